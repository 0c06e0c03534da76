// Builder of 8-bit indexed BMP files: a 14-byte file header, a 40-byte info header, the
// palette (blue, green, red, reserved) and the rows, padded to whole words, with the size
// fields filled in. Tests patch single fields afterwards to break one rule at a time.
#pragma once

#include "support/bytes/byte_builder.hpp"

#include <cstddef>
#include <cstdint>

namespace orv_test::bmp {

// Offsets of the header fields.
inline constexpr std::size_t kFileSize = 2, kPixelOffset = 10, kHeaderSize = 14, kWidth = 18, kHeight = 22,
                             kPlanes = 26, kBitsPerPixel = 28, kCompression = 30, kImageSize = 34, kColoursUsed = 46,
                             kPalette = 54;

struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Bytes pixels;                   // width·height indices, top row first
    Bytes palette;                  // red, green, blue per entry; every entry is written
    bool top_down = false;          // a negative height, rows stored top first
    std::uint32_t colours_used = 0; // the field as written (0 stands for 256)
    std::size_t gap = 0;            // bytes left between the palette and the rows
    std::uint8_t padding = 0xEE;    // the value of the bytes that pad each row
};

Bytes build(const Picture& picture);

// Overwrites a little-endian word of a built file.
void patch_u16(Bytes& file, std::size_t at, std::uint16_t v);
void patch_u32(Bytes& file, std::size_t at, std::uint32_t v);

}  // namespace orv_test::bmp
