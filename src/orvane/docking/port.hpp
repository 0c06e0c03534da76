// A docking port as the world places it: the absolute position of the body that carries
// it, the port's direction from that body, and the port's distance and radius.
#pragma once

#include "orv_core/world/physics.hpp"

#include <array>

namespace orvane::docking {

struct Port {
    orv_core::physics::Triple64 position{};  // the body's absolute position
    std::array<double, 3> offset{};  // a station's unit port axis
    double distance = 0;             // how far in front of the station its port lies
    double radius = 0;               // the port's radius

    // The port's world point: position + offset x scale, each component rounded half away
    // from zero and saturated, the sum wrapping.
    orv_core::physics::Triple64 point(double scale) const;
};

}  // namespace orvane::docking
