/*
 * Reads and writes little-endian fields in a fixed-size object record and plants such a record in
 * a special-system block. The u8 to u64 setters share one bounds-checked writer. The planted
 * record is stored as pokes, which the block applies last when its bytes are built.
 */
#include "support/world/object_bytes.hpp"

#include <stdexcept>

namespace orv_test::world {

RecordBytes& RecordBytes::put(std::size_t at, std::uint64_t v, std::size_t width) {
    // Checked before the loop, so a rejected write changes nothing; a u32 fits at 334 but not at
    // 335.
    if (at + width > kSize) throw std::out_of_range("object record offset");
    for (std::size_t i = 0; i < width; ++i) bytes_[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    return *this;
}

RecordBytes& RecordBytes::pattern(std::uint8_t salt) {
    for (std::size_t i = 0; i < kSize; ++i) bytes_[i] = static_cast<std::uint8_t>(i + salt);
    return *this;
}

std::uint64_t RecordBytes::read(std::size_t at, std::size_t width) const {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i) v |= std::uint64_t{bytes_.at(at + i)} << (8 * i);
    return v;
}

SystemBlock block_with_template(std::uint32_t records, const RecordBytes& tmpl) {
    // The template lies at block offset 54 N + 2,826 (DOS address 20,592).
    SystemBlock block(records);
    const std::size_t base = 54 * std::size_t{records} + 2826;
    // Pokes are whole words, so the 338 bytes are padded to 340: 85 words, the last ending in two
    // zero bytes.
    std::array<std::uint8_t, 340> padded{};
    std::copy(tmpl.bytes().begin(), tmpl.bytes().end(), padded.begin());
    for (std::size_t w = 0; w < padded.size() / 4; ++w) {
        const std::uint32_t word = padded[4 * w] | padded[4 * w + 1] << 8 | padded[4 * w + 2] << 16 |
                                   static_cast<std::uint32_t>(padded[4 * w + 3]) << 24;
        block.poke_u32(base + 4 * w, word);
    }
    return block;
}

}  // namespace orv_test::world
