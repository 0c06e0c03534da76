// A writer for the rasterisers that records the pixels they set, for tests that state
// rows, spans and counts instead of whole images.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>

namespace orv_test::render {

struct PixelLog {
    std::multiset<std::pair<std::int32_t, std::int32_t>> pixels;  // (row, column), repeats kept
    std::map<std::pair<std::int32_t, std::int32_t>, std::uint8_t> texels;

    auto writer() {
        return [this](std::int32_t row, std::int32_t column) { pixels.insert({row, column}); };
    }
    auto texel_writer() {
        return [this](std::int32_t row, std::int32_t column, std::uint8_t t) {
            pixels.insert({row, column});
            texels[{row, column}] = t;
        };
    }

    std::size_t count() const { return pixels.size(); }
    std::size_t distinct() const { return std::set(pixels.begin(), pixels.end()).size(); }
    // The rows set, first to last (-1, -1 when none).
    std::pair<std::int32_t, std::int32_t> rows() const {
        if (pixels.empty()) return {-1, -1};
        return {pixels.begin()->first, pixels.rbegin()->first};
    }
    // The first and last column set on a row (-1, -1 when none) and how many are set.
    std::pair<std::int32_t, std::int32_t> span(std::int32_t row) const {
        auto from = pixels.lower_bound({row, INT32_MIN});
        if (from == pixels.end() || from->first != row) return {-1, -1};
        auto to = std::prev(pixels.upper_bound({row, INT32_MAX}));
        return {from->second, to->second};
    }
    std::size_t on_row(std::int32_t row) const {
        return static_cast<std::size_t>(
            std::distance(pixels.lower_bound({row, INT32_MIN}), pixels.upper_bound({row, INT32_MAX})));
    }
    bool has(std::int32_t row, std::int32_t column) const { return pixels.count({row, column}) != 0; }
};

}  // namespace orv_test::render
