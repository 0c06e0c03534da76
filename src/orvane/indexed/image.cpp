/*
 * Validates a small picture once, then copies it into frames. The public blits share one clipping
 * loop, which hands each visible pixel's frame index and value to a callable; the callable stores
 * either the raw value or its table word.
 */
#include "orvane/indexed/image.hpp"

#include <algorithm>

namespace orvane::indexed {

orv_core::Result<IndexedImage> IndexedImage::create(std::uint32_t width, std::uint32_t height, std::int16_t x_offset,
                                                    std::int16_t y_offset, bool masked_zero,
                                                    std::span<const std::uint8_t> pixels) {
    // The dimension limits are tested first, so the product is at most 81,600, and the pixel scan
    // runs only when the size matches.
    const bool bounded = width >= 1 && width <= 320 && height >= 1 && height <= 255 &&
                         pixels.size() == std::size_t{width} * height &&
                         std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t p) { return p < 128; });
    if (!bounded) return orv_core::Error{"Expected a bounded bitmap using the fixed low palette."};
    IndexedImage image;
    image.pixels_.assign(pixels.begin(), pixels.end());
    image.width_ = width;
    image.height_ = height;
    image.x_offset_ = x_offset;
    image.y_offset_ = y_offset;
    image.masked_zero_ = masked_zero;
    return image;
}

template <class Put>
void IndexedImage::draw(std::int64_t x, std::int64_t y, std::int64_t first_row, Put put) const {
    // The sums are 64-bit, so an extreme 32-bit position plus a 16-bit offset cannot overflow.
    const std::int64_t left = x + x_offset_, top = y + y_offset_;
    for (std::int64_t j = 0; j < height_; ++j) {
        const std::int64_t row = top + j;
        // Both limits are frame rows, not image rows: with top at -5 and first_row 0, drawing
        // starts at j = 5.
        if (row < 0 || row >= static_cast<std::int64_t>(kFrameHeight) || row < first_row) continue;
        for (std::int64_t i = 0; i < width_; ++i) {
            const std::int64_t column = left + i;
            if (column < 0 || column >= static_cast<std::int64_t>(kFrameWidth)) continue;
            const std::uint8_t p = pixels_[static_cast<std::size_t>(j * width_ + i)];
            if (masked_zero_ && p == 0) continue;
            // After clipping both casts are non-negative; row 199, column 319 gives 63,999, the
            // last index of a full frame.
            put(static_cast<std::size_t>(row) * kFrameWidth + static_cast<std::size_t>(column), p);
        }
    }
}

void IndexedImage::blit(std::span<std::uint8_t> frame, std::int32_t x, std::int32_t y) const {
    draw(x, y, 0, [&](std::size_t at, std::uint8_t p) {
        if (at < frame.size()) frame[at] = p;
    });
}

void IndexedImage::blit_clipped(std::span<std::uint8_t> frame, std::int32_t x, std::int32_t y,
                                std::int32_t first_row) const {
    draw(x, y, first_row, [&](std::size_t at, std::uint8_t p) {
        if (at < frame.size()) frame[at] = p;
    });
}

void IndexedImage::blit_rgb(std::span<std::uint32_t> frame, const std::array<std::uint32_t, 256>& table,
                            std::int32_t x, std::int32_t y) const {
    draw(x, y, 0, [&](std::size_t at, std::uint8_t p) {
        // Values below 128 are all that create admits, so just the first half of the table is
        // read.
        if (at < frame.size()) frame[at] = table[p];
    });
}

}  // namespace orvane::indexed
