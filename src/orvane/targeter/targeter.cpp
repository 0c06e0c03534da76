/*
 * Works out the target's HUD marks as text, edges, corner points, pixels and ids, for a 3D view
 * 320 pixels wide and 158 high. The functions share only constants and hold no state, so they can
 * be called in any order. Positions come in already projected, except for the edge arrow, which
 * projects the target itself.
 */
#include "orvane/targeter/targeter.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model_dot.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace orvane::targeter {

using namespace orv_core::fixed;

namespace {

// With this focal length a point at x 100, z 256 lands 100 pixels right of the centre, at column
// 260.
constexpr double kCentreX = 160, kCentreY = 79;
constexpr double kFocal = 256;

}  // namespace

namespace {

// The sign is taken off first, because dividing would lose it on small values: -50 gives
// "-0.50km". The fraction is zero-padded, to three digits for AU and two for km.
std::string range_with(std::int32_t range, bool au, std::string_view gap) {
    const std::string_view sign = range < 0 ? "-" : "";
    const std::uint32_t m = unsigned_abs(range);
    if (au) return orv_core::format("{}{}.{:03}{}AU", sign, m / 1000, m % 1000, gap);
    return orv_core::format("{}{}.{:02}{}km", sign, m / 100, m % 100, gap);
}

// The words around the range on the line of each status (bytes 0x7F and 0x80 are glyphs
// of the game's font); a status not listed shows the range alone.
struct Around {
    std::uint8_t status;
    std::string_view before, after;
};
constexpr Around kAround[] = {
    {0, "} Target ", ""},
    {1, "Target ", " ~"},
    {2, "\x7F Target ", ""},
    {3, "Target ", " \x80"},
    {5, "Target ", " Behind"},
    {6, "Target Out of Range (", ")"},
};

}  // namespace

std::string range_number(std::int32_t range, bool au) { return range_with(range, au, ""); }
std::string range_spaced(std::int32_t range, bool au) { return range_with(range, au, " "); }

// For example, status 5 with range 1205 gives "Target 12.05km Behind". Copying into unsigned bytes
// keeps the glyph 0x80 as 128 even where char is signed.
std::vector<std::uint8_t> range_text(std::uint8_t status, std::int32_t range, bool au) {
    std::string text = range_number(range, au);
    for (const Around& a : kAround)
        if (a.status == status) text = std::string(a.before) + text + std::string(a.after);
    return {text.begin(), text.end()};
}

std::vector<Edge> box_edges(std::int32_t cx, std::int32_t cy, std::int32_t h) {
    // The wrapping helpers keep extreme centres or sizes from being signed overflow, which is
    // undefined.
    const std::int32_t left = wrapping_sub(cx, h), right = wrapping_add(cx, h);
    const std::int32_t top = wrapping_sub(cy, h), bottom = wrapping_add(cy, h);
    std::vector<Edge> out;
    if (left > 320 || top > 158 || right < 0 || bottom < 0) return out;
    const std::int32_t xl = std::max(left, 0), xr = std::min(right, 319);
    const std::int32_t yt = std::max(top, 0), yb = std::min(bottom, 157);
    // A side is given only if its own line lies in the view; its ends are clipped. With centre
    // (10, 79) and h 20 the left side, at -10, is dropped and the top runs from 0 to 30.
    if (left >= 0 && left <= 319) out.push_back({xl, yt, xl, yb});
    if (right >= 0 && right <= 319) out.push_back({right, yt, right, yb});
    if (top >= 0 && top <= 157) out.push_back({xl, yt, xr, yt});
    if (bottom >= 0 && bottom <= 157) out.push_back({xl, bottom, xr, bottom});
    return out;
}

std::optional<EdgeIndicator> edge_indicator(bool on, const std::array<double, 3>& relative, std::uint8_t colour) {
    if (!on) return std::nullopt;
    const auto [x, y, z] = relative;
    double dx = 0, dy = 0;
    if (z > 1e-6) {
        const double sx = kCentreX + kFocal * x / z, sy = kCentreY - kFocal * y / z;
        if (sx >= 0 && sx < 320 && sy >= 0 && sy < 158) return std::nullopt;
        dx = sx - kCentreX;
        dy = sy - kCentreY;
    } else {
        // At or behind the eye the projection would divide by zero or flip the direction, so the
        // sideways offset is used directly; y is negated because rows grow downward.
        dx = x;
        dy = -y;
    }
    // A target straight behind has no direction, so the arrow points down; this also keeps length
    // above zero.
    if (std::abs(dx) < 1e-6 && std::abs(dy) < 1e-6) dy = 1;

    // Scales the direction until the tip meets a rectangle reaching 156 columns and 75 rows from
    // the centre. With dx 312 and dy 0, t is 0.5, the tip (316, 79) and the base corners (304, 86)
    // and (304, 72).
    const double t = std::min(156 / std::max(std::abs(dx), 1e-6), 75 / std::max(std::abs(dy), 1e-6));
    const double px = kCentreX + t * dx, py = kCentreY + t * dy;
    const double length = std::hypot(dx, dy);
    const double ux = dx / length, uy = dy / length;
    const double bx = px - 12 * ux, by = py - 12 * uy;
    EdgeIndicator out{{{{px, py}, {bx - 7 * uy, by + 7 * ux}, {bx + 7 * uy, by - 7 * ux}}}, colour};

    // Kept inside the frame: columns 3..317, rows 3..155.
    const auto shift = [&](std::size_t axis, double high) {
        double lo = out.points[0][axis], hi = lo;
        for (const auto& p : out.points) {
            lo = std::min(lo, p[axis]);
            hi = std::max(hi, p[axis]);
        }
        // The arrow is far smaller than the frame, so at most one term is non-zero, and moving all
        // three points alike keeps its shape.
        const double s = std::max(3 - lo, 0.0) - std::max(hi - high, 0.0);
        for (auto& p : out.points) p[axis] += s;
    };
    shift(0, 317);
    shift(1, 155);
    return out;
}

std::optional<std::uint32_t> acquire(std::span<const Candidate> candidates, std::optional<std::uint32_t> current,
                                     std::optional<std::uint32_t> skip) {
    // List order decides, not closeness. An offset of (3, 3) sums to 6 and is taken; (4, 3) is
    // not.
    for (const Candidate& c : candidates) {
        if (c.id == current || c.id == skip) continue;
        if (c.x < 1 || c.x > 312 || c.y < 1 || c.y > 152) continue;
        const std::int64_t off = std::abs(std::int64_t{c.x} - 160) + std::abs(std::int64_t{c.y} - 79);
        if (off <= 6) return c.id;
    }
    return std::nullopt;
}

std::vector<Point> circle(std::int32_t cx, std::int32_t cy, std::int32_t diameter) {
    std::vector<Point> out;
    for (const orv_core::model_dot::Span& s : orv_core::model_dot::circle(cx, cy, diameter))
        for (std::int32_t i = 0; i < s.width; ++i) out.push_back({s.x + i, s.row});
    return out;
}

}  // namespace orvane::targeter
