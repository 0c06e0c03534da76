// From the finished 320x200 RGB frame to the window image: clear to black, scale into the
// viewport (nearest, linear, or nearest after one of the doubling filters), then the
// scanlines over the whole window image. The presenter calls it each frame; the developer
// display capture calls it directly.
#pragma once

#include "orvane/display/display_settings.hpp"
#include "orvane/display/viewport.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orvane::display {

// Makes `out` exactly width·height words, black, and draws the 320x200 frame (64,000
// words, row by row) into it. A frame of any other size, or a zero width or height, leaves
// it black. `out` keeps its capacity from call to call.
void compose(std::span<const std::uint32_t> frame, const DisplaySettings& settings, std::size_t width,
             std::size_t height, std::vector<std::uint32_t>& out);

// Scales a source image of source_width by source_height words into the viewport rectangle
// of the destination (`stride` words a row). A row that would not fit in the destination is
// skipped. Linear sampling works in 16.16 fixed point with pixel centres aligned, rounding
// each of the three steps (top, bottom, between them) to the nearest.
void blit(std::span<const std::uint32_t> source, std::size_t source_width, std::size_t source_height,
          std::span<std::uint32_t> destination, std::size_t stride, const Viewport& viewport, bool linear);

}  // namespace orvane::display
