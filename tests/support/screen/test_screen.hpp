// Screens on the synthetic screen cache for the drawer tests: glyphs of the coded test
// font (advance 4 or 3, readable with frame_probe's read_text) or solid glyphs of a
// chosen advance. Each call makes a fresh Screen from a cache built once.
#pragma once

#include "orvane/screen/screen.hpp"

#include <cstdint>

namespace orv_test::screen {

orvane::screen::Screen coded_screen(std::uint8_t advance = 4);
orvane::screen::Screen solid_screen(std::uint8_t advance);

}  // namespace orv_test::screen
