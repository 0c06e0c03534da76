// Where the 320x200 picture lies in a window: the viewport rule shared by composing,
// presenting and mouse mapping. The picture keeps the DOS game's proportions (320 by 240
// for "dos-4:3", square pixels for "wide"), at a whole multiple ("pixel-perfect") or as
// large as fits ("fill-window"), centred between black bars.
#pragma once

#include "orvane/display/display_settings.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace orvane::display {

inline constexpr std::size_t kFrameWidth = 320;
inline constexpr std::size_t kFrameHeight = 200;
inline constexpr std::size_t kFrameWords = kFrameWidth * kFrameHeight;

// In window pixels; width and height are never 0.
struct Viewport {
    std::size_t x = 0;
    std::size_t y = 0;
    std::size_t width = 0;
    std::size_t height = 0;
    bool operator==(const Viewport&) const = default;
};

// The viewport for a window of that size; nothing when the width or height is 0.
std::optional<Viewport> viewport(FitMode fit, PixelAspect aspect, std::size_t window_width, std::size_t window_height);
inline std::optional<Viewport> viewport(const DisplaySettings& settings, std::size_t window_width,
                                        std::size_t window_height) {
    return viewport(settings.fit, settings.aspect, window_width, window_height);
}

// The logical frame position (0..319, 0..199) under a window position; nothing outside the
// picture or for a window of zero size. The position is truncated toward zero first.
std::optional<std::pair<std::int32_t, std::int32_t>> logical_point(const DisplaySettings& settings,
                                                                   std::size_t window_width,
                                                                   std::size_t window_height, float x, float y);

}  // namespace orvane::display
