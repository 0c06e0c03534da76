// The pixel writers that the rasterisers of the model renderer are instantiated with: each
// stores a 24-bit colour as the word 0x00RRGGBB at index row * 320 + column of a 320x200
// RGB frame. They differ only in the clipping they add: the polygon-outline and curve
// writer drops pixels outside columns 0..319 and rows 0..height-1; the flat-face, line
// and texel writers add no test of their own because their rasterisers keep inside the
// frame, and treat a pixel outside it as a broken invariant (asserted in debug builds,
// dropped otherwise, never stored).
#pragma once

#include "orv_core/render/model_lighting.hpp"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <limits>
#include <span>

namespace orv_core::model_pixels {

inline constexpr std::int32_t kWidth = 320;
inline constexpr std::int32_t kHeight = 200;
inline constexpr std::size_t kPixels = static_cast<std::size_t>(kWidth) * kHeight;

constexpr std::uint32_t rgb_word(model_lighting::Rgb c) {
    return std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
}

namespace detail {
inline bool in_frame(std::span<const std::uint32_t> frame, std::int32_t row, std::int32_t column) {
    return column >= 0 && column < kWidth && row >= 0 &&
           static_cast<std::size_t>(row) * kWidth + static_cast<std::size_t>(column) < frame.size();
}

// Stores `colour` at the columns from..to-1 of a row that lie in columns 0..319, rows
// 0..rows-1 and the frame; false when any of them lay outside.
inline bool fill_span(std::span<std::uint32_t> frame, std::uint32_t colour, std::int32_t row, std::int32_t from,
                      std::int32_t to, std::int32_t rows) {
    if (from >= to) return true;
    if (row < 0 || row >= rows) return false;
    const std::int32_t left = std::max(from, 0), right = std::min(to, kWidth);
    const std::size_t start = static_cast<std::size_t>(row) * kWidth;
    if (left < right) {
        const std::size_t first = start + static_cast<std::size_t>(left);
        const std::size_t end = std::min(start + static_cast<std::size_t>(right), frame.size());
        if (first < end)
            std::fill(frame.begin() + static_cast<std::ptrdiff_t>(first), frame.begin() + static_cast<std::ptrdiff_t>(end),
                      colour);
    }
    return left == from && right == to && start + static_cast<std::size_t>(to) <= frame.size();
}
}  // namespace detail

// Flat faces and lines.
struct FlatWriter {
    std::span<std::uint32_t> frame;
    std::uint32_t colour = 0;

    void operator()(std::int32_t row, std::int32_t column) const {
        const bool ok = detail::in_frame(frame, row, column);
        assert(ok && "a flat face or line left the frame");
        if (ok) frame[static_cast<std::size_t>(row) * kWidth + static_cast<std::size_t>(column)] = colour;
    }

    // Columns from..to-1 of a row, as that many calls would store them.
    void span(std::int32_t row, std::int32_t from, std::int32_t to) const {
        [[maybe_unused]] const bool ok = detail::fill_span(frame, colour, row, from, to, std::numeric_limits<std::int32_t>::max());
        assert(ok && "a flat face or line left the frame");
    }
};

// Polygon outlines and curves.
struct ClippedWriter {
    std::span<std::uint32_t> frame;
    std::uint32_t colour = 0;
    std::int32_t height = 158;

    void operator()(std::int32_t row, std::int32_t column) const {
        if (column < 0 || column >= kWidth || row < 0 || row >= height) return;
        if (!detail::in_frame(frame, row, column)) return;
        frame[static_cast<std::size_t>(row) * kWidth + static_cast<std::size_t>(column)] = colour;
    }

    // Columns from..to-1 of a row, as that many calls would store them.
    void span(std::int32_t row, std::int32_t from, std::int32_t to) const {
        detail::fill_span(frame, colour, row, from, to, height);
    }
};

// Textured faces: texel t is entry t of the face's colour list (0x00RRGGBB words), black
// past the end of the list.
struct TexelWriter {
    std::span<std::uint32_t> frame;
    std::span<const std::uint32_t> colours;

    void operator()(std::int32_t row, std::int32_t column, std::uint8_t texel) const {
        const bool ok = detail::in_frame(frame, row, column);
        assert(ok && "a textured face left the frame");
        if (!ok) return;
        frame[static_cast<std::size_t>(row) * kWidth + static_cast<std::size_t>(column)] = word(texel);
    }

    std::uint32_t word(std::uint8_t texel) const { return texel < colours.size() ? colours[texel] : 0; }

    // The frame words of columns from..to-1 of a row, for a rasteriser that stores a whole
    // row itself; null when any of them lies outside the frame (each pixel then goes
    // through the call above).
    std::uint32_t* row_words(std::int32_t row, std::int32_t from, std::int32_t to) const {
        if (from >= to || !detail::in_frame(frame, row, from) || !detail::in_frame(frame, row, to - 1)) return nullptr;
        return frame.data() + static_cast<std::size_t>(row) * kWidth + static_cast<std::size_t>(from);
    }
};

}  // namespace orv_core::model_pixels
