/*
 * Turns world points into pixels of the flight view, and finds which object a click chose. A point
 * goes through camera_coordinates, then a depth test, then a perspective divide, with the same
 * centre and focal constants for labels, markers and picking. The Screen methods first build the
 * camera from the flight, the view and the model viewer, while the label code takes one that is
 * ready. Nothing is kept between calls. The ring drawer stands apart: it works on pixel positions
 * already found and writes into the buffer it is given.
 */
#include "orvane/screen/projection.hpp"

#include "orvane/screen/screen.hpp"

#include "orv_core/base/decimal.hpp"
#include "orvane/model_viewer/model_viewer.hpp"

#include <cmath>

namespace orvane::screen {
namespace {

// A point 10 right of the camera's axis at depth 100 lands 256 * 10 / 100 = 25.6 pixels right of
// the centre, at x 185.6.
constexpr double kFocal = 256, kCentreX = 160, kCentreY = 79;
constexpr double kLabelLimit = 2000;
// Marker sizes are clamped to this range, so a distant body still has a marker of 10 pixels and a
// near one stops at 120.
constexpr double kMarkerMin = 10, kMarkerMax = 120;
// The bounds reach 20 pixels past each edge of the 320x158 view, so a marker centred just outside
// it still counts.
constexpr double kScreenLeft = -20, kScreenRight = 340, kScreenTop = -20, kScreenBottom = 178;
constexpr double kScaleDivisor = 40;  // model 74's radius over this is the world scale

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

// An empty result makes view_camera use kFallbackScale; a radius of 388,000 would give the same
// 9,700.
std::optional<double> model_scale(const model_viewer::ModelViewer* viewer) {
    if (viewer == nullptr) return std::nullopt;
    const model_viewer::ViewerModel* station = viewer->find(kReferenceStation);
    if (station == nullptr || !station->radius) return std::nullopt;
    return *station->radius / kScaleDivisor;
}

// The offset from the eye is projected onto each camera axis. The third result is the depth, which
// callers must test before they divide by it.
Vec3 camera_coordinates(const camera::Camera& camera, const Vec3& point) {
    const Vec3 d = {point[0] - camera.eye[0], point[1] - camera.eye[1], point[2] - camera.eye[2]};
    return {dot(camera.axes[0], d), dot(camera.axes[1], d), dot(camera.axes[2], d)};
}

std::vector<LabelPosition> body_label_positions(std::span<const BodyLabel> labels, const camera::Camera& camera) {
    std::vector<LabelPosition> out;
    for (const BodyLabel& label : labels) {
        const Vec3 c = camera_coordinates(camera, label.position);
        // Written as a negated comparison so that a NaN depth is dropped too. It also keeps the
        // divisions below away from zero and from points behind the eye.
        if (!(c[2] > kNearestDepth)) continue;
        const double fx = kFocal * c[0] / c[2] + kCentreX;
        const double fy = kCentreY - kFocal * c[1] / c[2];
        if (std::abs(fy) > kLabelLimit || std::abs(fx) > kLabelLimit) continue;
        const std::int32_t x = orv_core::decimal::to_i32_saturating(fx);
        const std::int32_t y = orv_core::decimal::to_i32_saturating(fy);
        // The test is on the projected point, not on the text: after the shift below, texts start
        // at x 5..316 and y -3..148.
        if (x < 1 || x > 312 || y < 1 || y > 152) continue;
        out.push_back({label.name, x + 4, y - 4});
    }
    return out;
}

camera::Camera Screen::view_camera(const flight::Flight& flight, const ViewRecord& view,
                                   const model_viewer::ModelViewer* viewer) {
    std::optional<orv_core::ships::ShipStats> stats;
    // A ship number past the end of the table leaves the stats empty instead of reading outside
    // it.
    if (viewer != nullptr && flight.ship < viewer->ship_stats.size()) stats = viewer->ship_stats[flight.ship];
    return camera::Camera::create(flight, view.camera_inputs(), stats, model_scale(viewer).value_or(kFallbackScale));
}

Vec3 Screen::camera_point(const flight::Flight& flight, const ViewRecord& view, const model_viewer::ModelViewer* viewer,
                          const Vec3& point) {
    return camera_coordinates(view_camera(flight, view, viewer), point);
}

namespace {

// A point's pixel centre and marker size through a camera; nothing at or behind the near depth.
std::optional<std::array<double, 3>> projection_pixels(const camera::Camera& camera, const Vec3& point, double radius) {
    const Vec3 c = camera_coordinates(camera, point);
    if (!(c[2] > kNearestDepth)) return std::nullopt;
    // Height is subtracted because pixel rows grow downwards. A radius of 10 at depth 50 gives a
    // size of 51.2; a radius of 0 gives the minimum, 10.
    return std::array<double, 3>{kCentreX + kFocal * c[0] / c[2], kCentreY - kFocal * c[1] / c[2],
                                 std::min(std::max(kFocal * radius / c[2], kMarkerMin), kMarkerMax)};
}

}  // namespace

// The result may lie far outside the view: only the depth test applies here, and callers that need
// a visible body add on_screen themselves.
std::optional<std::array<double, 3>> Screen::body_projection_pixels(const flight::Flight& flight,
                                                                    const ViewRecord& view,
                                                                    const model_viewer::ModelViewer* viewer,
                                                                    const Vec3& point, double radius) {
    return projection_pixels(view_camera(flight, view, viewer), point, radius);
}

// The radius of 0 is a filler, as the size is dropped. Positions outside the view are returned
// too, unlike in body_screen.
std::optional<std::pair<std::int32_t, std::int32_t>> Screen::body_projection(const flight::Flight& flight,
                                                                             const ViewRecord& view,
                                                                             const model_viewer::ModelViewer* viewer,
                                                                             const Vec3& point) {
    const auto p = body_projection_pixels(flight, view, viewer, point, 0);
    if (!p) return std::nullopt;
    return std::pair{orv_core::decimal::to_i32_saturating((*p)[0]), orv_core::decimal::to_i32_saturating((*p)[1])};
}

namespace {

// The left and top limits are included, the right and bottom ones are not: x -20 passes and x 340
// fails.
bool on_screen(const std::array<double, 3>& p) {
    return p[0] >= kScreenLeft && p[0] < kScreenRight && p[1] >= kScreenTop && p[1] < kScreenBottom;
}

std::array<std::int32_t, 3> to_integers(const std::array<double, 3>& p) {
    return {orv_core::decimal::to_i32_saturating(p[0]), orv_core::decimal::to_i32_saturating(p[1]),
            orv_core::decimal::to_i32_saturating(p[2])};
}

}  // namespace

std::optional<std::array<std::int32_t, 3>> Screen::body_screen(const flight::Flight& flight, const ViewRecord& view,
                                                               const model_viewer::ModelViewer* viewer,
                                                               const Vec3& point, double radius) {
    const auto p = body_projection_pixels(flight, view, viewer, point, radius);
    if (!p || !on_screen(*p)) return std::nullopt;
    return to_integers(*p);
}

// Builds the camera once for all entries, then keeps the entry whose centre is nearest to the
// click among those whose marker size reaches it. Depth plays no part in the choice between
// overlapping markers.
std::optional<std::uint64_t> Screen::pick(const flight::Flight& flight, const ViewRecord& view,
                                          const model_viewer::ModelViewer* viewer,
                                          std::span<const PickEntry> entries, std::int32_t click_x,
                                          std::int32_t click_y) {
    std::optional<std::uint64_t> best;
    double best_distance = 0;
    const camera::Camera camera = view_camera(flight, view, viewer);
    for (const PickEntry& entry : entries) {
        const auto p = projection_pixels(camera, entry.position, entry.radius);
        if (!p || !on_screen(*p)) continue;
        const auto [x, y, size] = to_integers(*p);
        // The squared sum is formed in 32-bit integers, wrapping as the DOS engine's did.
        const std::uint32_t dx = static_cast<std::uint32_t>(x) - static_cast<std::uint32_t>(click_x);
        const std::uint32_t dy = static_cast<std::uint32_t>(y) - static_cast<std::uint32_t>(click_y);
        // Unsigned arithmetic makes the wrap well defined, and a negative difference still squares
        // correctly: -3 gives 9. A sum that wraps to a negative value has a NaN root, which the
        // next test rejects.
        const auto sum = static_cast<std::int32_t>(dx * dx + dy * dy);
        const double distance = std::sqrt(static_cast<double>(sum));
        // The marker size serves as the click radius. A click 6 columns and 8 rows away has
        // distance 10 and still hits a marker of size 10.
        if (!(static_cast<double>(size) >= distance)) continue;
        // The strict comparison keeps the earlier entry when two are equally near.
        if (!best || distance < best_distance) {
            best = entry.id;
            best_distance = distance;
        }
    }
    return best;
}

// Draws a circle outline with integer steps: one eighth is walked from (r, 0) to the diagonal and
// mirrored into the other seven. A radius of 0 plots the centre, a negative one nothing.
void Screen::ring_value(std::span<std::uint32_t> pixels, std::int32_t cx, std::int32_t cy, std::int32_t r,
                        std::uint32_t value) {
    const auto plot = [&](std::int64_t x, std::int64_t y) {
        // Clipping each pixel keeps a ring that crosses the side edge from continuing on the
        // neighbouring row.
        if (x < 0 || x >= kWidth || y < 0 || y >= kViewHeight) return;
        const auto i = static_cast<std::size_t>(y * kWidth + x);
        if (i < pixels.size()) pixels[i] = value;
    };
    // For r 3 the walk visits (3, 0), (3, 1) and (2, 2), then stops as x falls below y. The 64-bit
    // values keep centre plus radius from overflowing.
    std::int64_t x = r, y = 0, d = 1 - std::int64_t{r}, step = 3;
    while (x >= y) {
        for (const auto& [px, py] : {std::pair{x, y}, std::pair{y, x}}) {
            plot(cx + px, cy + py);
            plot(cx - px, cy + py);
            plot(cx + px, cy - py);
            plot(cx - px, cy - py);
        }
        ++y;
        // The sign of d tells whether the next midpoint is inside the circle: if so x stays,
        // otherwise it moves in by one. The decrement must come before d is updated, since the
        // formula uses the new x.
        if (d < 0) {
            d += step;
        } else {
            --x;
            d += step - 2 * x;
        }
        step += 2;
    }
}

}  // namespace orvane::screen
