// The PNG pictures of the developer display capture: a frame of 0x00RRGGBB words written
// as an 8-bit RGB PNG through the one PNG encoder of the project.
#pragma once

#include "orv_core/base/result.hpp"

#include <cstdint>
#include <filesystem>
#include <span>

namespace orvane {

// Writes the first width x height words of `pixels` (rows top first; bits 24-31 ignored)
// as a PNG file of that size, written as every capture file is (`write_capture_file`:
// never through a link). Errors, the path first: "{}: {}" with the encoder's text (a slice
// shorter than the image is refused before anything is written) or the file system's.
orv_core::Result<void> write_png(const std::filesystem::path& path, std::span<const std::uint32_t> pixels,
                                 std::uint32_t width, std::uint32_t height);

}  // namespace orvane
