// The two ships-in-range button pictures that the program carries, used when no picture
// file of the same name lies beside it: 25x25 RGBA PNGs of a bevelled console button with
// a targeting ring and cross hairs, green when up and amber, sunk by one pixel, when
// pressed. Drawn for this program; the user may replace either by a file.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace orvane::combat_computer {

inline constexpr std::string_view kTargetingIconFile = "npc-targeting.png";
inline constexpr std::string_view kTargetingIconPressedFile = "npc-targeting-p.png";

std::span<const std::uint8_t> targeting_icon_png();
std::span<const std::uint8_t> targeting_icon_pressed_png();

}  // namespace orvane::combat_computer
