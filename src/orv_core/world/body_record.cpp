/*
 * Locates fixed-size records in a run of bytes by index and reads the list's end and names from
 * them. The views refer to the caller's bytes, which must outlive them.
 */
#include "orv_core/world/body_record.hpp"

#include <algorithm>
#include <cassert>

namespace orv_core::body_record {

View at(std::span<const std::uint8_t> records, std::size_t index) {
    assert(index < capacity(records));
    return View(records.subspan(index * kSize).first<kSize>());
}

MutableView at(std::span<std::uint8_t> records, std::size_t index) {
    assert(index < capacity(records));
    return MutableView(records.subspan(index * kSize).first<kSize>());
}

std::size_t list_length(std::span<const std::uint8_t> records) {
    const std::size_t n = capacity(records);
    for (std::size_t i = 0; i < n; ++i)
        if (at(records, i).ends_list()) return i;
    return n;
}

std::string list_name(std::span<const std::uint8_t> records, std::size_t index) {
    // Bounding the index first keeps index * kSize from wrapping to a small offset. An index equal
    // to the capacity passes, since a partial last record may still hold name bytes.
    if (index >= records.size() / kSize + 1) return {};
    const std::size_t start = index * kSize + kNameOffset;
    if (start >= records.size()) return {};
    const auto rest = records.subspan(start);
    const auto end = std::find(rest.begin(), rest.end(), std::uint8_t{0});
    return std::string(rest.begin(), end);
}

}  // namespace orv_core::body_record
