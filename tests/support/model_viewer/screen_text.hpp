// A bare Screen whose font shows each glyph's own code: glyph c has the high four bits of c
// on its top row, the low four on the next, and an advance of 4, so that a test can read
// back from the RGB frame which text was drawn where and in which low-palette colour.
#pragma once

#include "orvane/screen/screen.hpp"

#include <cstdint>
#include <string>

namespace orv_test::model_viewer {

// The Screen with every RGB word `blank`.
orvane::screen::Screen code_font_screen(std::uint32_t blank = 0);

// The text drawn from (x, y) in low-palette colour `colour`: glyph slots 4 pixels apart,
// up to the first slot without a glyph of that colour.
std::string read_text(const orvane::screen::Screen& screen, std::int32_t x, std::int32_t y, std::uint8_t colour);

}  // namespace orv_test::model_viewer
