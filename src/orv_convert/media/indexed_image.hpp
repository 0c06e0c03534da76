// An 8-bit indexed picture as the converters carry it: palette indices row by row, top row
// first, and the palette it indexes (1 to 256 entries of red, green, blue). Larger and
// looser than the screen's indexed images: it holds a whole cockpit picture in the
// installation's own colours on its way into the content cache as PNG.
#pragma once

#include "orv_core/base/result.hpp"

#include <cstdint>
#include <vector>

namespace orv_convert {

inline constexpr std::uint32_t kMaxImageSide = 8192;
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t{1} << 24;

struct IndexedImage {
    std::vector<std::uint8_t> pixels;   // width·height indices, row-major, top row first, no padding
    std::vector<std::uint8_t> palette;  // 3 bytes an entry: red, green, blue
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    // Sides 1..8,192, at most 2^24 pixels and exactly width·height of them; a palette of 1 to
    // 256 whole entries; every pixel below the number of entries.
    orv_core::Result<void> validate() const;

    // The validated image as an indexed PNG file: colour type 3 at 8 bits, the palette
    // unchanged as PLTE, no transparency.
    orv_core::Result<std::vector<std::uint8_t>> indexed_png() const;

    bool operator==(const IndexedImage&) const = default;
};

}  // namespace orv_convert
