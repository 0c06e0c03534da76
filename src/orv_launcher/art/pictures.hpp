// The launcher's two pictures, the project's own: the window icon (a 256 x 256 PNG) and the
// background (a 1536 x 1024 JPEG, the size of the canvas). They are drawn by the picture
// generator (art/make_art.cpp) at build time and compiled into the program.
#pragma once

#include <cstdint>
#include <span>

namespace orv_launcher::art {

inline constexpr int kIconSize = 256;
inline constexpr int kBackgroundWidth = 1536;
inline constexpr int kBackgroundHeight = 1024;

std::span<const std::uint8_t> icon_png();
std::span<const std::uint8_t> background_jpeg();

}  // namespace orv_launcher::art
