// PNG files through libpng: written for the pictures of the content cache, and read back
// by the game for its cockpit pictures and small icons. Only the chunks asked for are
// written (no time stamp, no text), so the same picture always gives the same bytes and
// two cache builds stay byte-identical.
#pragma once

#include "orv_core/base/result.hpp"

#include <cstdint>
#include <memory>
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

// The most memory a PNG may make the reader allocate: its chunks and its decoded rows.
inline constexpr std::uint64_t kPngReadLimit = 64ull << 20;

// A PNG being read with 16-bit samples cut to 8 bits and palette, low-depth and
// transparency-chunk images expanded to 8-bit channels: a palette image reads as RGB (RGBA
// with a transparency chunk), a grey one stays grey. Reading is two steps, so that a
// caller can refuse an image by its header before its rows are decoded.
class PngReader {
public:
    // Reads the signature and the header chunks; the error is the decoder's own text.
    static orv_core::Result<PngReader> open(std::span<const std::uint8_t> file);

    // The image as it reads after the expansions.
    std::uint32_t width() const;
    std::uint32_t height() const;
    std::uint8_t colour_type() const;  // one of the kPngColour values
    std::uint64_t line_bytes() const;  // bytes of one decoded row

    // Decodes the rows, top first, each `line_bytes` long; the error is the decoder's text.
    // Called once.
    orv_core::Result<std::vector<std::uint8_t>> pixels();

    PngReader(PngReader&&) noexcept;
    PngReader& operator=(PngReader&&) noexcept;
    ~PngReader();

    struct State;  // the decoder's objects, private to png.cpp

private:
    explicit PngReader(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace orv_convert
