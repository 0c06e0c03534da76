/*
 * Lays an 8-bit BMP out in memory in one pass. Sizes and offsets are worked out first, because the
 * headers that carry them come before the palette and rows. The patch functions overwrite a field
 * in place and leave the others as they were.
 */
#include "support/media/bmp_builder.hpp"

#include "orv_core/base/little_endian.hpp"

namespace orv_test::bmp {

Bytes build(const Picture& p) {
    // Rounds the row up to a multiple of 4: a width of 5 gives a stride of 8, so three padding
    // bytes follow each row.
    const std::uint32_t stride = (p.width + 3) & ~3u;
    const std::uint32_t data_size = stride * p.height;
    // With 768 palette bytes and no gap this is 54 + 256 * 4 = 1078.
    const std::uint32_t pixel_offset = static_cast<std::uint32_t>(kPalette + p.palette.size() / 3 * 4 + p.gap);
    const std::uint32_t height = p.top_down ? static_cast<std::uint32_t>(-static_cast<std::int32_t>(p.height)) : p.height;

    ByteBuilder b;
    b.text("BM").u32(pixel_offset + data_size).u32(0).u32(pixel_offset);
    b.u32(40).u32(p.width).u32(height).u16(1).u16(8).u32(0).u32(data_size).u32(2835).u32(2835).u32(p.colours_used).u32(0);
    for (std::size_t i = 0; i + 3 <= p.palette.size(); i += 3) b.u8(p.palette[i + 2]).u8(p.palette[i + 1]).u8(p.palette[i]).u8(0);
    b.zeros(p.gap);
    for (std::uint32_t s = 0; s < p.height; ++s) {
        const std::uint32_t row = p.top_down ? s : p.height - 1 - s;  // bottom-up files store the bottom row first
        // The pixels must hold width x height bytes, or subspan would reach past their end.
        b.raw(std::span(p.pixels).subspan(std::size_t{row} * p.width, p.width));
        for (std::uint32_t x = p.width; x < stride; ++x) b.u8(p.padding);
    }
    return b.take();
}

void patch_u16(Bytes& file, std::size_t at, std::uint16_t v) { orv_core::le::set_u16(file, at, v); }

void patch_u32(Bytes& file, std::size_t at, std::uint32_t v) { orv_core::le::set_u32(file, at, v); }

}  // namespace orv_test::bmp
