// The flight view's geometry shared by its drawers and the main loop: the world point in
// camera coordinates, its perspective projection into the 320x158 view (centre (160, 79),
// focal factor 256, nothing at a depth of 2.0 or less), the marker size of a body, the
// body under a mouse click and the places of the body labels. The world scale (model
// units per world unit) is model 74's radius / 40, or 9,700 without it.
#pragma once

#include "orvane/camera/camera.hpp"
#include "orvane/screen/world_records.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane::model_viewer {
class ModelViewer;
}

namespace orvane::screen {

inline constexpr double kFallbackScale = 9'700;  // world scale without model 74
inline constexpr double kNearestDepth = 2.0;     // nothing projects at this depth or nearer

// A label's text and the place where its text starts.
struct LabelPosition {
    std::string name;
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const LabelPosition&) const = default;
};

// A pickable object of the main loop: its identifier, position and radius.
struct PickEntry {
    std::uint64_t id = 0;
    Vec3 position{};
    double radius = 0;
};

// The world scale: the radius of the model front's first model 74 / 40; none without a
// model front, without model 74 or when its evaluation failed.
std::optional<double> model_scale(const model_viewer::ModelViewer* viewer);

// A world point in the camera's coordinates: right, up, depth.
Vec3 camera_coordinates(const camera::Camera& camera, const Vec3& point);

// The labels that project into the label area (1..312, 1..152), each with its text 4
// pixels right of and above the projected point.
std::vector<LabelPosition> body_label_positions(std::span<const BodyLabel> labels, const camera::Camera& camera);

}  // namespace orvane::screen
