#include "orvane/screen/projection.hpp"

#include "orvane/screen/screen.hpp"

#include "orv_core/base/decimal.hpp"

#include <cmath>

namespace orvane::screen {
namespace {

constexpr double kFocal = 256, kCentreX = 160, kCentreY = 79;
constexpr double kLabelLimit = 2000;

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

Vec3 camera_coordinates(const camera::Camera& camera, const Vec3& point) {
    const Vec3 d = {point[0] - camera.eye[0], point[1] - camera.eye[1], point[2] - camera.eye[2]};
    return {dot(camera.axes[0], d), dot(camera.axes[1], d), dot(camera.axes[2], d)};
}

std::vector<LabelPosition> body_label_positions(std::span<const BodyLabel> labels, const camera::Camera& camera) {
    std::vector<LabelPosition> out;
    for (const BodyLabel& label : labels) {
        const Vec3 c = camera_coordinates(camera, label.position);
        if (!(c[2] > kNearestDepth)) continue;
        const double fx = kFocal * c[0] / c[2] + kCentreX;
        const double fy = kCentreY - kFocal * c[1] / c[2];
        if (std::abs(fy) > kLabelLimit || std::abs(fx) > kLabelLimit) continue;
        const std::int32_t x = orv_core::decimal::to_i32_saturating(fx);
        const std::int32_t y = orv_core::decimal::to_i32_saturating(fy);
        if (x < 1 || x > 312 || y < 1 || y > 152) continue;
        out.push_back({label.name, x + 4, y - 4});
    }
    return out;
}

void Screen::ring_value(std::span<std::uint32_t> pixels, std::int32_t cx, std::int32_t cy, std::int32_t r,
                        std::uint32_t value) {
    const auto plot = [&](std::int64_t x, std::int64_t y) {
        if (x < 0 || x >= kWidth || y < 0 || y >= kViewHeight) return;
        const auto i = static_cast<std::size_t>(y * kWidth + x);
        if (i < pixels.size()) pixels[i] = value;
    };
    std::int64_t x = r, y = 0, d = 1 - std::int64_t{r}, step = 3;
    while (x >= y) {
        for (const auto& [px, py] : {std::pair{x, y}, std::pair{y, x}}) {
            plot(cx + px, cy + py);
            plot(cx - px, cy + py);
            plot(cx + px, cy - py);
            plot(cx - px, cy - py);
        }
        ++y;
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
