// The sights and markers of the flight view: the gunsight, the target tunnel, the arrow
// toward a target outside the view, the velocity and retrograde markers and the scanner's
// contact bars, drawn straight into the RGB frame.
#include "orvane/screen/screen.hpp"

#include "orv_core/base/debug_text.hpp"
#include "orv_core/base/decimal.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/fixed/wrapping.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orvane::screen {
namespace {

namespace fx = orv_core::fixed;

constexpr std::size_t kGunsightBitmap = 97;
constexpr std::int32_t kGunsightX = 129, kGunsightY = 48;
constexpr std::uint8_t kBoxColour = 17, kRingColour = 16;
constexpr std::int32_t kCentreX = 160, kCentreY = 79;
constexpr std::int32_t kBoxHalfSize = 4;
constexpr std::int32_t kRingX = 159, kRingDiameter = 12;
constexpr std::uint8_t kScannerBit = 4;     // bit 2 of the scanner bits
constexpr std::int32_t kLastBarRow = 198;   // a bar never reaches the frame's last row
constexpr std::uint8_t kPlaneFirst = 40, kPlaneLast = 43;  // the scanner plane's indexed colours

// The cast keeps the low 8 bits after the shift, so channel(0xF0A030, 8) drops the 0xF0 above and
// gives 0xA0.
std::uint8_t channel(std::uint32_t word, int shift) { return static_cast<std::uint8_t>(word >> shift); }

// Distance from p to the segment a-b, the foot of the perpendicular held to the segment.
double segment_distance(double px, double py, const std::array<double, 2>& a, const std::array<double, 2>& b) {
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double length2 = dx * dx + dy * dy;
    // The clamp holds the nearest point between the ends: for a = (0, 0), b = (10, 0) and p = (13,
    // 4), t is 1.3, held to 1, and the distance is 5. When both ends coincide the division is
    // skipped and the result is the distance to a.
    const double t = length2 > 0 ? std::clamp(((px - a[0]) * dx + (py - a[1]) * dy) / length2, 0.0, 1.0) : 0.0;
    const double ex = px - (a[0] + t * dx), ey = py - (a[1] + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

constexpr std::size_t kVelocityBitmap = 98;
constexpr std::int32_t kMarkerLeft = 15, kMarkerRight = 305, kMarkerTop = 15, kMarkerBottom = 143;
constexpr std::int32_t kVelocityDx = 19, kVelocityDy = 18;  // the bitmap's corner from the marker
constexpr std::uint32_t kRetroShadow = 0x101010, kRetroColour = 0xF0A030;  // RGB words, not palette indices

// Where a velocity projects: the view centre for a vector of |a| + |b| + |c| below 1e-12,
// else inside the marker bounds or nowhere.
std::optional<Point> marker_place(const Vec3& v, const camera::Camera& camera) {
    // The velocity is resolved along the camera's axes: a moves the marker right, b moves it up
    // and c is the depth that both are divided by.
    const double a = v[0] * camera.axes[0][0] + v[1] * camera.axes[0][1] + v[2] * camera.axes[0][2];
    const double b = v[0] * camera.axes[1][0] + v[1] * camera.axes[1][1] + v[2] * camera.axes[1][2];
    const double c = v[0] * camera.axes[2][0] + v[1] * camera.axes[2][1] + v[2] * camera.axes[2][2];
    // This has to come before the depth test, which would otherwise reject a zero vector and leave
    // no marker at rest.
    if (std::abs(a) + std::abs(b) + std::abs(c) < 1e-12) return Point{kCentreX, kCentreY};
    // Written as a negation so that a NaN depth is rejected along with zero and negative ones.
    if (!(c > 0)) return std::nullopt;
    // 256 pixels per unit of a / c: a ratio of 0.5 lands at x 288, while 0.6 passes kMarkerRight
    // and gives no marker. A tiny c makes the quotient huge, which the saturating conversion turns
    // into a value outside the bounds instead of an overflow.
    const std::int32_t px = orv_core::decimal::to_i32_saturating(kCentreX + 256 * a / c);
    if (px < kMarkerLeft || px > kMarkerRight) return std::nullopt;
    const std::int32_t py = orv_core::decimal::to_i32_saturating(kCentreY - 256 * b / c);
    if (py < kMarkerTop || py > kMarkerBottom) return std::nullopt;
    return Point{px, py};
}

// Saturated to 32 bits but returned as 64, so that a caller can add a margin to an extreme value
// without overflow.
std::int64_t floor_i32(double v) { return orv_core::decimal::to_i32_saturating(std::floor(v)); }
std::int64_t ceil_i32(double v) { return orv_core::decimal::to_i32_saturating(std::ceil(v)); }

}  // namespace

void Screen::draw_gunsight(camera::ViewMode view) {
    const auto mount = static_cast<std::size_t>(view);
    // The range test must stay first, since it guards the index into lasers. A view numbered above
    // 3, or one whose laser entry is 0, gets neither the sight nor the blinking ring.
    if (mount > 3 || lasers[mount] == 0) return;
    if (const auto& bitmap = secondary[kGunsightBitmap]) bitmap->blit_rgb(rgb, blit_table(), kGunsightX, kGunsightY);
    if (targeter != 0) {
        if (sight_style == 0) {
            const std::uint32_t value = palette[kBoxColour];
            for (const targeter::Edge& e : targeter::box_edges(kCentreX, kCentreY, kBoxHalfSize))
                line_value(rgb, {e.x0, e.y0}, {e.x1, e.y1}, value);
        } else if (sight_style == 1) {
            circle(kRingX, kCentreY, kRingDiameter, kRingColour);
        }
    }
    // The blinking ring shows whatever the style and the targeter switch.
    if (ring != 0 && blink != 0) circle(kRingX, kCentreY, kRingDiameter, kRingColour);
}

void Screen::draw_target_tunnels() {
    if (!tunnels) return;
    using fx::sar32;
    using fx::wrapping_add;
    using fx::wrapping_mul;
    // The target's x enters as x - 1 in every box but the first; the shifts floor, as the
    // DOS engine's arithmetic shifts do.
    const std::int32_t x = fx::wrapping_sub(tunnels->x, 1), y = tunnels->y, s = tunnels->half_size;
    const std::uint32_t value = palette[tunnels->colour & 0x7F];
    // The centres lie 0, 1/4, 1/2 and 3/4 of the way from the view centre to the target, each box
    // half the size of the one before. A target at (240, 119) with half size 32 enters as x 239
    // and gives (160, 79) with 32, (179, 89) with 16, (199, 99) with 8 and (219, 109) with 4.
    const std::array<std::array<std::int32_t, 3>, 4> boxes = {{
        {kCentreX, kCentreY, s},
        {sar32(wrapping_add(x, 480), 2), sar32(wrapping_add(y, 237), 2), sar32(s, 1)},
        {sar32(wrapping_add(x, 160), 1), sar32(wrapping_add(y, 79), 1), sar32(s, 2)},
        {sar32(wrapping_add(wrapping_mul(3, x), 160), 2), sar32(wrapping_add(wrapping_mul(3, y), 79), 2), sar32(s, 3)},
    }};
    for (const auto& [cx, cy, h] : boxes)
        for (const targeter::Edge& e : targeter::box_edges(cx, cy, h)) line_value(rgb, {e.x0, e.y0}, {e.x1, e.y1}, value);
}

void Screen::draw_velocity_marker(const flight::Flight& flight, const camera::Camera& camera) {
    const auto place = marker_place(flight.velocity, camera);
    if (!place) return;
    // A place at the low bounds (15, 15) gives the corner (-4, -3), so blit_rgb is handed negative
    // corners here.
    if (const auto& bitmap = secondary[kVelocityBitmap])
        bitmap->blit_rgb(rgb, blit_table(), place->x - kVelocityDx, place->y - kVelocityDy);
}

void Screen::draw_retrograde_marker(std::span<std::uint32_t> frame, const flight::Flight& flight,
                                    const camera::Camera& camera) {
    const Vec3& v = flight.velocity;
    // Without this return marker_place would put a ship at rest at the view centre, as it does for
    // the velocity marker.
    if (std::abs(v[0]) + std::abs(v[1]) + std::abs(v[2]) < 1e-9) return;
    // The reversed velocity has positive depth only when the ship moves backward relative to the
    // camera.
    const auto place = marker_place({-v[0], -v[1], -v[2]}, camera);
    if (!place) return;
    const auto [px, py] = *place;
    // The dark rings go first, so that the coloured ring of size 5 is drawn over them and keeps a
    // dark edge on both sides.
    ring_value(frame, px, py, 5, kRetroShadow);
    ring_value(frame, px, py, 6, kRetroShadow);
    ring_value(frame, px, py, 4, kRetroShadow);
    ring_value(frame, px, py, 5, kRetroColour);
    // Seven rows make a diagonal cross; at i = 0 both arms write the same pixel.
    for (std::int32_t i = -3; i <= 3; ++i) {
        for (const std::int32_t x : {px + i, px - i}) {
            const std::int32_t y = py + i;
            // The column is tested by itself because an x outside the row would index a pixel of a
            // neighbouring row.
            if (x < 0 || x >= kWidth || y < 0 || y >= kViewHeight) continue;
            const auto at = static_cast<std::size_t>(y * kWidth + x);
            if (at < frame.size()) frame[at] = kRetroColour;
        }
    }
}

void Screen::draw_edge_indicator() {
    if (!edge_indicator) return;
    const auto& p = edge_indicator->points;
    double min_x = p[0][0], max_x = p[0][0], min_y = p[0][1], max_y = p[0][1];
    for (const auto& q : p) {
        min_x = std::min(min_x, q[0]);
        max_x = std::max(max_x, q[0]);
        min_y = std::min(min_y, q[1]);
        max_y = std::max(max_y, q[1]);
    }
    // The margin of 2 leaves room for the outline, which reaches 0.9 pixels beyond the sides. A
    // triangle wholly outside the view leaves an empty range, and nothing is drawn.
    const std::int64_t x0 = std::max<std::int64_t>(floor_i32(min_x) - 2, 0);
    const std::int64_t x1 = std::min<std::int64_t>(ceil_i32(max_x) + 2, kWidth - 1);
    const std::int64_t y0 = std::max<std::int64_t>(floor_i32(min_y) - 2, 0);
    const std::int64_t y1 = std::min<std::int64_t>(ceil_i32(max_y) + 2, kViewHeight - 1);
    const std::uint32_t fill = palette[edge_indicator->colour & 0x7F], outline = palette[0];
    for (std::int64_t y = y0; y <= y1; ++y) {
        for (std::int64_t x = x0; x <= x1; ++x) {
            int edges = 0, fills = 0;
            for (int j = 0; j < 4; ++j) {
                for (int i = 0; i < 4; ++i) {
                    // Sixteen samples per pixel, at offsets 0.125, 0.375, 0.625 and 0.875 on both
                    // axes, measure how much of it the outline and the fill cover.
                    const double sx = static_cast<double>(x) + 0.125 + 0.25 * i;
                    const double sy = static_cast<double>(y) + 0.125 + 0.25 * j;
                    double nearest = segment_distance(sx, sy, p[0], p[1]);
                    nearest = std::min(nearest, segment_distance(sx, sy, p[1], p[2]));
                    nearest = std::min(nearest, segment_distance(sx, sy, p[2], p[0]));
                    // The outline wins over the fill, even inside the triangle. A sample counts
                    // once at most, so edges + fills never exceeds 16.
                    if (nearest < 0.9) {
                        ++edges;
                        continue;
                    }
                    bool inside = false;  // even-odd crossings
                    for (std::size_t k = 0; k < 3; ++k) {
                        const auto& a = p[k];
                        const auto& b = p[(k + 1) % 3];
                        // The two strict comparisons differ only when the side crosses the
                        // sample's row, so a horizontal side never reaches the division and a
                        // shared corner is not counted twice.
                        if ((sy < a[1]) != (sy < b[1]) && sx < a[0] + (sy - a[1]) * (b[0] - a[0]) / (b[1] - a[1]))
                            inside = !inside;
                    }
                    if (inside) ++fills;
                }
            }
            if (edges + fills == 0) continue;
            const double e = edges / 16.0, f = fills / 16.0;
            std::uint32_t& pixel = rgb[static_cast<std::size_t>(y * kWidth + x)];
            std::uint32_t out = 0;
            for (const int shift : {16, 8, 0}) {
                // The outline is laid over the old pixel at 80% strength, then the fill over both.
                // With e = f = 0.5 and channels of 200 for the fill, 0 for the outline and 100 for
                // the pixel, the result is 100 + 0.5 * 60 = 130.
                const double v = f * channel(fill, shift) +
                                 (1 - f) * (0.8 * e * channel(outline, shift) + (1 - 0.8 * e) * channel(pixel, shift));
                out |= static_cast<std::uint32_t>(std::clamp(std::round(v), 0.0, 255.0)) << shift;
            }
            pixel = out;
        }
    }
}

void Screen::draw_scanner_contacts() {
    if ((console_status.scanner_bits & kScannerBit) == 0 || !scanner) return;
    const scanner::View& view = *scanner;
    // The trace goes to stderr on each call while the variable is set, and lists contacts that
    // accepts refuses too; the drawing below is the same either way.
    if (std::getenv("ORV_DBG_SCAN") != nullptr) {
        namespace dbg = orv_core::debug;
        std::string trace = orv_core::format("scan pos={} frame={} axes={}\n", dbg::of(view.position),
                                             dbg::of(view.frame), dbg::of(view.axes));
        for (const scanner::Contact& c : view.contacts)
            trace += orv_core::format("  contact {} vis={} mark={}\n", dbg::of(c), view.accepts(c), dbg::of(view.mark(c)));
        std::fputs(trace.c_str(), stderr);
    }
    for (const scanner::Mark& m : view.marks()) {
        const std::uint32_t value = palette[m.colour & 0x7F];
        const bool above = m.stalk >= 0;
        // A stalk of zero or more runs up from the mark, a negative one down, with one extra row
        // at the far end. For y = 100, a stalk of 5 fills rows 94 to 100 and -5 fills rows 100 to
        // 106. Widening to 64 bits first keeps extreme values from overflowing.
        const std::int64_t top = above ? std::int64_t{m.y} - m.stalk - 1 : m.y;
        const std::int64_t bottom = above ? std::int64_t{m.y} : std::int64_t{m.y} - m.stalk + 1;
        const std::int64_t first_row = std::max<std::int64_t>(top, 0), last_row = std::min<std::int64_t>(bottom, kLastBarRow);
        // A bar is four columns wide, from x - 1 to x + 2, before clipping to the frame.
        const std::int64_t first_column = std::max<std::int64_t>(std::int64_t{m.x} - 1, 0);
        const std::int64_t last_column = std::min<std::int64_t>(std::int64_t{m.x} + 2, kWidth - 1);
        for (std::int64_t row = first_row; row <= last_row; ++row) {
            for (std::int64_t column = first_column; column <= last_column; ++column) {
                // One index serves both indexed and rgb, so their rows must share the same layout.
                // Bars are written to rgb alone, so one bar does not change the plane test for the
                // next.
                const auto i = static_cast<std::size_t>(row * kWidth + column);
                // A bar below the scanner plane leaves the plane's pixels as they are.
                if (!above && indexed[i] >= kPlaneFirst && indexed[i] <= kPlaneLast) continue;
                rgb[i] = value;
            }
        }
    }
}

}  // namespace orvane::screen
