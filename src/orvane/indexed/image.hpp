// Small pictures in the fixed low palette (indices below 128) and their blits: into the
// screen's indexed 320x200 frame, or through a table of pixel words into its RGB frame.
// Made and checked once at screen set-up, then only read.
#pragma once

#include "orv_core/base/result.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace orvane::indexed {

inline constexpr std::size_t kFrameWidth = 320;
inline constexpr std::size_t kFrameHeight = 200;

class IndexedImage {
public:
    // Width 1..320, height 1..255, width·height pixel bytes, each below 128; otherwise
    // "Expected a bounded bitmap using the fixed low palette.". The pixels are copied.
    static orv_core::Result<IndexedImage> create(std::uint32_t width, std::uint32_t height, std::int16_t x_offset,
                                                 std::int16_t y_offset, bool masked_zero,
                                                 std::span<const std::uint8_t> pixels);

    // Draws the image with its top-left corner at (x + x offset, y + y offset), clipped to
    // the frame; with masked zero, pixels of value 0 are not drawn.
    void blit(std::span<std::uint8_t> frame, std::int32_t x, std::int32_t y) const;
    // As blit, leaving the frame rows above `first_row` untouched.
    void blit_clipped(std::span<std::uint8_t> frame, std::int32_t x, std::int32_t y, std::int32_t first_row) const;
    // As blit, into an RGB frame, each pixel through the table.
    void blit_rgb(std::span<std::uint32_t> frame, const std::array<std::uint32_t, 256>& table, std::int32_t x,
                  std::int32_t y) const;

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    std::int16_t x_offset() const { return x_offset_; }
    std::int16_t y_offset() const { return y_offset_; }
    bool masked_zero() const { return masked_zero_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

private:
    IndexedImage() = default;
    template <class Put>
    void draw(std::int64_t x, std::int64_t y, std::int64_t first_row, Put put) const;

    std::vector<std::uint8_t> pixels_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::int16_t x_offset_ = 0;
    std::int16_t y_offset_ = 0;
    bool masked_zero_ = false;
};

}  // namespace orvane::indexed
