/*
 * Checks that an indexed picture is consistent and encodes it as PNG, with validation placed in
 * front of the encoder.
 */
#include "orv_convert/media/indexed_image.hpp"

#include "orv_convert/media/png.hpp"

#include <algorithm>

namespace orv_convert {

using orv_core::Error;
using orv_core::Result;

Result<void> IndexedImage::validate() const {
    const std::uint64_t count = std::uint64_t{width} * height;
    if (width < 1 || width > kMaxImageSide || height < 1 || height > kMaxImageSide || count > kMaxImagePixels ||
        pixels.size() != count)
        return Error{"invalid image dimensions or index count"};
    const std::size_t entries = palette.size() / 3;
    // Being a multiple of 3 as well, the palette can reach at most 768 bytes, or 256 entries.
    if (palette.size() < 3 || palette.size() > 770 || palette.size() % 3 != 0 ||
        std::any_of(pixels.begin(), pixels.end(), [&](std::uint8_t p) { return p >= entries; }))
        return Error{"invalid image palette or index"};
    return {};
}

Result<std::vector<std::uint8_t>> IndexedImage::indexed_png() const {
    // Needed first because the encoder call doesn't itself compare indices with the palette size.
    ORV_TRY_VOID(validate());
    return encode_png_alpha(width, height, kPngColourIndexed, pixels, palette, std::nullopt);
}

}  // namespace orv_convert
