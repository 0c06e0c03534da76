/*
 * Searches a frame of 200 rows by 320 words for one exact colour word. Each look-up goes through
 * holds, which treats positions off the frame as not drawn but needs the vector to have all 64,000
 * entries. read_text stops at the first cell without a glyph's frame.
 */
#include "support/screen/frame_probe.hpp"

#include <algorithm>

namespace orv_test::screen {
namespace {

bool holds(const std::vector<std::uint32_t>& rgb, int x, int y, std::uint32_t word) {
    return x >= 0 && x < 320 && y >= 0 && y < 200 && rgb[static_cast<std::size_t>(y * 320 + x)] == word;
}

}  // namespace

std::optional<Box> drawn(const std::vector<std::uint32_t>& rgb, std::uint32_t word, Box region) {
    std::optional<Box> box;
    for (int y = std::max(region.y0, 0); y <= std::min(region.y1, 199); ++y)
        for (int x = std::max(region.x0, 0); x <= std::min(region.x1, 319); ++x) {
            if (!holds(rgb, x, y, word)) continue;
            // Starts from the first hit, because a default Box already spans the whole frame and
            // could not shrink.
            if (!box) box = Box{x, y, x, y};
            box->x0 = std::min(box->x0, x);
            box->x1 = std::max(box->x1, x);
            box->y0 = std::min(box->y0, y);
            box->y1 = std::max(box->y1, y);
        }
    return box;
}

std::size_t count(const std::vector<std::uint32_t>& rgb, std::uint32_t word, Box region) {
    std::size_t n = 0;
    for (int y = std::max(region.y0, 0); y <= std::min(region.y1, 199); ++y)
        for (int x = std::max(region.x0, 0); x <= std::min(region.x1, 319); ++x) n += holds(rgb, x, y, word);
    return n;
}

std::string read_text(const std::vector<std::uint32_t>& rgb, int x, int y, std::uint32_t word, int advance) {
    std::string text;
    for (int pen = x; pen < 320; pen += advance) {
        // Rows 0 and 8 must both have their three left columns set.
        for (int c = 0; c < 3; ++c)
            if (!holds(rgb, pen + c, y, word) || !holds(rgb, pen + c, y + 8, word)) return text;
        int code = 0;
        // Rows 1 to 7 carry bits 0 to 6 in the third column: rows 1 and 6 give 1 + 32 = 33, and 32
        // + 33 is 'A'.
        for (int r = 1; r <= 7; ++r)
            if (holds(rgb, pen + 2, y + r, word)) code |= 1 << (r - 1);
        text.push_back(static_cast<char>(32 + code));
    }
    return text;
}

}  // namespace orv_test::screen
