// Reading back what the screen drew into its 320x200 RGB frame: where a colour was drawn
// inside a region, and the text that the coded test font (screen_assets'
// coded_font_bytes) wrote in a colour at a place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv_test::screen {

// Columns x0..x1 and rows y0..y1, both ends included.
struct Box {
    int x0 = 0, y0 = 0, x1 = 319, y1 = 199;
    bool operator==(const Box&) const = default;
};

// The smallest box around every pixel of `region` that holds `word`; none when there is none.
std::optional<Box> drawn(const std::vector<std::uint32_t>& rgb, std::uint32_t word, Box region = {});
// How many pixels of `region` hold `word`.
std::size_t count(const std::vector<std::uint32_t>& rgb, std::uint32_t word, Box region = {});

// The text of coded glyphs in colour `word` whose cells start at (x, y), `advance`
// columns apart, read until a cell holds no glyph in that colour.
std::string read_text(const std::vector<std::uint32_t>& rgb, int x, int y, std::uint32_t word, int advance = 4);

}  // namespace orv_test::screen
