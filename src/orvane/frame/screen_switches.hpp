// The preferences the screen draws by, copied into it at the head of every frame: the
// space colour, the background stars, the space dust and clouds, the external camera's
// lock, and the laser sight, velocity marker and mission-fix enhancements. A choice made on
// the preference pages (or read from config.cfg) shows in the next frame drawn.
#pragma once

#include "orvane/screen/screen.hpp"
#include "orvane/settings/config.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvane::frame {

// The colours of the space-colour choices Black, Very Dark Blue, Dark Blue, Medium Blue and
// Light Blue, as 0x00RRGGBB words: black and the DOS game's light blue at the ends, and the
// three blues between them an even ramp (a quarter, a half and three quarters of the light
// blue in each channel).
inline constexpr std::array<std::uint32_t, 5> kSpaceColours = {0x000000, 0x030313, 0x060626, 0x090939, 0x0C0C4C};

// The colour of a space-colour choice; a choice past the last counts as the last.
std::uint32_t space_colour(std::size_t choice);

// Writes the screen's background colour and its switches from the preferences in force.
void copy_screen_switches(const settings::Config& config, screen::Screen& screen);

}  // namespace orvane::frame
