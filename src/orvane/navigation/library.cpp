/*
 * Turns a model number into views of the cache's bytes. Both queries fetch their assets by name
 * through one helper, which hides whether the library owns the cache or borrows a lookup. A shape
 * is built only after its table entry and its data run have been checked against the payload
 * sizes, so the bounds tests must stay ahead of the reads.
 */
#include "orvane/navigation/library.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"

#include <span>

namespace orvane::navigation {

namespace le = orv_core::le;

namespace {

// The collision table: an entry of (data offset, program length, probe length) per model,
// then the data; a model's probe list comes first and its program follows directly.
constexpr std::size_t kCollisionEntry = 12;
constexpr std::size_t kCollisionData = 5592;  // 466 entries

}  // namespace

// The borrowed lookup is used when there is one; cache_ is then null and must not be touched.
std::optional<std::span<const std::uint8_t>> Library::payload(std::string_view id) const {
    return lookup_ != nullptr ? lookup_->payload(id) : cache_->asset(id);
}

std::optional<orv_core::surface::Shape> Library::shape(std::uint32_t model) const {
    const auto records = payload("base:model/records");
    const auto collision = payload("base:model/collision");
    if (!records || !collision) return std::nullopt;
    // Widened to 64 bits before multiplying, so a huge model number cannot wrap round to a small
    // offset and pass the checks below.
    const std::uint64_t record = std::uint64_t{model} * orv_core::objects::kModelRecordSize;
    const std::uint64_t entry = std::uint64_t{model} * kCollisionEntry;
    if (record + orv_core::objects::kModelRecordSize > records->size()) return std::nullopt;
    // Model 465 ends exactly at 5592 and passes; 466 would read the data as an entry.
    if (entry + kCollisionEntry > kCollisionData || entry + kCollisionEntry > collision->size()) return std::nullopt;

    const auto at = static_cast<std::size_t>(entry);
    const std::uint64_t offset = le::u32(*collision, at);
    const std::uint64_t program_length = le::u32(*collision, at + 4);
    const std::uint64_t probe_length = le::u32(*collision, at + 8);
    if (program_length == 0) return std::nullopt;
    // Offsets count from the end of the entries: offset 0 with 100 probe bytes puts the probes at
    // 5592 and the program at 5692.
    const std::uint64_t start = kCollisionData + offset;
    if (start + probe_length + program_length > collision->size()) return std::nullopt;

    orv_core::surface::Shape s;
    s.vertices = payload(orv_core::format("base:model-vertices/{:03}", model)).value_or(std::span<const std::uint8_t>{});
    s.normals = payload(orv_core::format("base:model-normals/{:03}", model)).value_or(std::span<const std::uint8_t>{});
    s.scale_a = le::u32(*records, static_cast<std::size_t>(record));
    s.scale_b = le::u32(*records, static_cast<std::size_t>(record) + 4);
    s.probes = collision->subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(probe_length));
    s.program = collision->subspan(static_cast<std::size_t>(start + probe_length), static_cast<std::size_t>(program_length));
    return s;
}

std::optional<orv_core::objects::ModelInfo> Library::model(std::uint32_t model) const {
    const auto records = payload("base:model/records");
    const auto stats = payload("base:ship/stats");
    if (!records || !stats) return std::nullopt;
    return orv_core::objects::ModelInfo::read(*records, *stats, model);
}

}  // namespace orvane::navigation
