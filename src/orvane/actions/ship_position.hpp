// Where the player's ship is, for the main loop and the views: its absolute position in
// DOS position units under either flight model, and the axes that look from one point at
// another.
#pragma once

#include "orv_core/world/physics.hpp"

#include <array>

namespace orvane::flight {
struct Flight;
}
namespace orvane::original_flight {
struct OriginalFlight;
}

namespace orvane {

// With the DOS flight model (`dos_model` given) its absolute position; with the prototype
// model the record's position x 9,700, rounded half away from zero and saturated.
orv_core::physics::Triple64 ship_position(const original_flight::OriginalFlight* dos_model,
                                          const flight::Flight& record);

// Side, up and forward rows of a frame at `from` whose forward axis points at `to`; the
// direction's and the side axis's lengths are floored at 1e-9.
std::array<std::array<double, 3>, 3> axes_looking_at(const std::array<double, 3>& from, const std::array<double, 3>& to);

}  // namespace orvane
