// PNG files written through libpng, for the pictures of the content cache. Only the chunks
// asked for are written (no time stamp, no text), so the same picture always gives the
// same bytes and two cache builds stay byte-identical.
#pragma once

#include "orv_core/base/result.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orv_convert {

// PNG colour types.
inline constexpr std::uint8_t kPngColourGrey = 0;
inline constexpr std::uint8_t kPngColourRgb = 2;
inline constexpr std::uint8_t kPngColourIndexed = 3;
inline constexpr std::uint8_t kPngColourGreyAlpha = 4;
inline constexpr std::uint8_t kPngColourRgba = 6;

// A PNG file of `width` by `height` pixels of the colour type at 8 bits a sample. `pixels`
// holds the rows top first, each width·samples bytes, nothing between them. The palette
// (red, green, blue per entry) becomes the PLTE chunk, the transparency values, as the
// tRNS chunk holds them, the tRNS chunk; both only when given. Compression and filters are
// the encoder's defaults.
orv_core::Result<std::vector<std::uint8_t>> encode_png_alpha(std::uint32_t width, std::uint32_t height,
                                                             std::uint8_t colour_type,
                                                             std::span<const std::uint8_t> pixels,
                                                             std::optional<std::span<const std::uint8_t>> palette,
                                                             std::optional<std::span<const std::uint8_t>> transparency);

}  // namespace orv_convert
