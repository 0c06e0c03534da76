// The pictures of the look decoded for the window: the background picture as a texture and
// the window icon. A picture that cannot be decoded never stops the launcher.
#pragma once

#include "orv_launcher/shell/shell.hpp"

#include <cstdint>
#include <optional>
#include <span>

namespace orv_launcher::draw {

// An embedded PNG or JPEG decoded to straight RGBA; none when it cannot be decoded.
std::optional<shell::Image> decode_picture(std::span<const std::uint8_t> bytes);

// The background picture (1536 x 1024, opaque); when the embedded JPEG cannot be decoded, a
// single pixel of (7, 16, 12).
shell::Image background_picture(std::span<const std::uint8_t> jpeg);
shell::Image background_picture();

// The window icon (256 x 256); none when the embedded PNG cannot be decoded.
std::optional<shell::Image> window_icon();

// Makes the texture "background" (linear filtering) from the background picture.
ImTextureID background(shell::Context& ctx);

}  // namespace orv_launcher::draw
