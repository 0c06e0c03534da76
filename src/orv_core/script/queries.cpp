/*
 * Converts the query table between its stored bytes and a vector, and looks up ids by name.
 * Decoding checks each length before it reads and must use up the input exactly; encoding refuses
 * tables that could not be read back as given.
 */
#include "orv_core/script/queries.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/base/text.hpp"

#include <algorithm>
#include <limits>

namespace orv_core::script {

Result<std::vector<Query>> decode_queries(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2) return Error{"script queries cut short"};
    const std::uint16_t count = le::u16(bytes, 0);
    std::vector<Query> out;
    // The count is only a claim, so the input size caps the reservation: 12 bytes reserve at most
    // 2 queries even if the count says 65,535.
    out.reserve(std::min<std::size_t>(count, (bytes.size() - 2) / 5));  // a query takes at least 5 bytes
    std::size_t pos = 2;
    for (std::uint16_t i = 0; i < count; ++i) {
        if (pos + 4 > bytes.size()) return Error{"script queries cut short"};
        const std::uint32_t id = le::u32(bytes, pos);
        pos += 4;
        auto zero = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.end(), 0);
        if (zero == bytes.end()) return Error{"unterminated script query"};
        const auto name_end = static_cast<std::size_t>(zero - bytes.begin());
        std::string_view name(reinterpret_cast<const char*>(bytes.data()) + pos, name_end - pos);
        out.push_back(Query{id, text::lossy_utf8(name)});
        // Steps over the terminator; an empty name is just that one byte.
        pos = name_end + 1;
    }
    if (pos != bytes.size()) return Error{"trailing bytes after the script queries"};
    return out;
}

Result<std::vector<std::uint8_t>> encode_queries(std::span<const Query> queries) {
    // Checked before the cast below, which would turn 65,536 into 0.
    if (queries.size() > std::numeric_limits<std::uint16_t>::max()) return Error{"too many script queries"};
    std::vector<std::uint8_t> out;
    le::put_u16(out, static_cast<std::uint16_t>(queries.size()));
    for (std::size_t i = 0; i < queries.size(); ++i) {
        const Query& q = queries[i];
        // A zero inside a name would end it early on decoding, and the rest would be read as the
        // next id.
        if (q.name.find('\0') != std::string::npos) return Error{format("script query {} holds a NUL", i)};
        le::put_u32(out, q.id);
        out.insert(out.end(), q.name.begin(), q.name.end());
        out.push_back(0);
    }
    return out;
}

// Scans in table order, so the first of several equal names wins. No match gives nullopt, which
// keeps it apart from an id of 0.
std::optional<std::uint32_t> query_id(std::span<const Query> queries, std::string_view name) {
    for (const Query& q : queries)
        if (text::equals_ignoring_ascii_case(q.name, name)) return q.id;
    return std::nullopt;
}

}  // namespace orv_core::script
