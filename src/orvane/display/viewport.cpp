/*
 * Fits the picture into a window by integer arithmetic and runs the same fit backwards for the
 * mouse. logical_point asks viewport for the rectangle on each call, so a point is measured
 * against the size passed with it. Its float position goes through truncate_saturating before any
 * bounds test.
 */
#include "orvane/display/viewport.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane::display {
namespace {

// Window sizes may come from a recording, so products are taken in 128 bits.
using Wide = unsigned __int128;

std::int64_t truncate_saturating(float value) {
    if (std::isnan(value)) return 0;
    // 2^63 is exact as a float while the largest int64 is not, and casting a float outside the
    // range is undefined.
    if (value >= 9223372036854775808.0f) return std::numeric_limits<std::int64_t>::max();
    if (value < -9223372036854775808.0f) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

}  // namespace

std::optional<Viewport> viewport(FitMode fit, PixelAspect aspect, std::size_t w, std::size_t h) {
    if (w == 0 || h == 0) return std::nullopt;
    const std::size_t base = aspect == PixelAspect::Wide ? 200 : 240;
    std::size_t pw = 0, ph = 0;
    // 640x480 at base 240 gives k = 2 and fills the window; at base 200 it gives 640x400 with y =
    // 40. A window too small for one whole multiple has k = 0 and takes the fill branches.
    const std::size_t k = std::min(w / kFrameWidth, h / base);
    if (fit == FitMode::PixelPerfect && k > 0) {
        pw = kFrameWidth * k;
        ph = base * k;
    } else if (Wide(w) * base < Wide(h) * kFrameWidth) {
        pw = w;
        ph = static_cast<std::size_t>(Wide(w) * base / kFrameWidth);
    } else {
        pw = static_cast<std::size_t>(Wide(h) * kFrameWidth / base);
        ph = h;
    }
    Viewport v;
    // Rounding down can reach 0: 1x1000 at base 200 gives a height of 200 / 320 = 0.
    v.width = std::max<std::size_t>(std::min(pw, w), 1);
    v.height = std::max<std::size_t>(std::min(ph, h), 1);
    v.x = (w - v.width) / 2;
    v.y = (h - v.height) / 2;
    return v;
}

std::optional<std::pair<std::int32_t, std::int32_t>> logical_point(const DisplaySettings& settings, std::size_t w,
                                                                   std::size_t h, float x, float y) {
    const auto v = viewport(settings, w, h);
    if (!v) return std::nullopt;
    const std::int64_t px = truncate_saturating(x), py = truncate_saturating(y);
    if (px < 0 || py < 0) return std::nullopt;
    const auto ux = static_cast<std::uint64_t>(px), uy = static_cast<std::uint64_t>(py);
    if (ux < v->x || uy < v->y || ux - v->x >= v->width || uy - v->y >= v->height) return std::nullopt;
    const Wide lx = Wide(ux - v->x) * kFrameWidth / v->width;
    const Wide ly = Wide(uy - v->y) * kFrameHeight / v->height;
    return std::pair{static_cast<std::int32_t>(std::min<Wide>(lx, 319)),
                     static_cast<std::int32_t>(std::min<Wide>(ly, 199))};
}

}  // namespace orvane::display
