// The pad the player's take-off runs from, read out of the live world for the DOS flight
// rules: the port the player is at and the body that carries it, their absolute positions
// and their orientations as the DOS engine's 1.31 words. The main loop hands the parent's
// pose to the flight state every frame of a take-off, so that the ship turns with the
// world under it.
#pragma once

#include "orv_core/world/physics.hpp"

#include <optional>

namespace orvane::navigation {
struct Navigator;
}

namespace orvane {

struct PadBodies {
    orv_core::physics::Triple64 parent_position{};
    orv_core::physics::Triple64 pad_position{};
    orv_core::physics::Matrix parent_orientation{};
    orv_core::physics::Matrix pad_orientation{};
    friend bool operator==(const PadBodies&, const PadBodies&) = default;
};

// The pad body is the port the player is docked at (the take-off's port), else the body
// the player has landed on. None unless it and its parent are both in the body list.
// Orientation words are the floating-point axes x 2,147,483,647, truncated and saturated.
std::optional<PadBodies> pad_bodies(const navigation::Navigator& navigator);

}  // namespace orvane
