/*
 * Decodes a block of exactly 224 bytes into four tables of 14 little-endian 32-bit words, and
 * refuses it if a colour word needs more than 16 bits.
 */
#include "orv_core/render/star_points.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"

namespace orv_core::star_points {

Result<StarTables> StarTables::from_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kBytes)
        return Error{format("The star point tables must be {} bytes, not {}.", kBytes, bytes.size())};
    auto word = [&](std::size_t i) { return le::u32(bytes, 4 * i); };
    StarTables t;
    // This order is the byte layout: the tables follow one another whole, so the dot size of style
    // 3 is word 17, at byte 68.
    std::array<std::uint32_t, kStyles>* tables[4] = {&t.dot_colours, &t.dot_sizes, &t.visibility, &t.line_colours};
    for (std::size_t table = 0; table < 4; ++table) {
        for (std::size_t i = 0; i < kStyles; ++i) (*tables[table])[i] = word(table * kStyles + i);
    }
    for (std::size_t i = 0; i < kStyles; ++i) {
        // Only the colour words are checked; sizes and distances take any value.
        if (t.dot_colours[i] >= 0x10000 || t.line_colours[i] >= 0x10000)
            return Error{"A star material is not a 16-bit word."};
    }
    return t;
}

}  // namespace orv_core::star_points
