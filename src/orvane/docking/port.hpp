// A docking port as the world places it: the absolute position of the body that carries
// it and the port's offset from that body.
#pragma once

#include "orv_core/world/physics.hpp"

#include <array>

namespace orvane::docking {

struct Port {
    orv_core::physics::Triple64 position{};  // the body's absolute position
    std::array<double, 3> offset{};

    // The port's world point: position + offset x scale, each component rounded half away
    // from zero and saturated, the sum wrapping.
    orv_core::physics::Triple64 point(double scale) const;
};

}  // namespace orvane::docking
