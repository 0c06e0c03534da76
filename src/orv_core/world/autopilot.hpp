// Autopilot guidance in the DOS engine's fixed point: from a flight state and a target,
// the thrust request along the ship's axes (clamped to its thrust limits) and the turn
// words that Motion::orient applies through the Motion's `autopilot` words. The control
// law drives the velocity toward the target's plus an approach speed that grows with the
// square root of the remaining distance, and turns the nose toward the target, hard over
// when it is behind. Beside it: full braking, matching another body's axes, the velocity
// normalisation those use, and turning away from a point. Integer arithmetic throughout
// but for the braking measure; no allocation.
#pragma once

#include "orv_core/world/physics.hpp"
#include "orv_core/world/thrust.hpp"

#include <array>
#include <cstdint>

namespace orv_core::autopilot {

struct Guidance {
    physics::Triple32 velocity_change{};  // wanted change of velocity in the parent frame
    std::int32_t distance_shift = 0;      // the shift that fitted the target offset into 13 bits
    physics::Triple16 thrust{};           // the request clamped to the limits
    physics::Triple16 turn{};             // (pitch, 0, yaw) for rate words 0, 1, 2
    physics::Triple32 offset{};           // the fitted offset, less the stopping radius
    physics::Triple32 request{};          // the unclamped request
    std::int32_t velocity_shift = 0;      // p - 14 of the velocity difference
    friend bool operator==(const Guidance&, const Guidance&) = default;
};

// guide_detail with radius 0.
Guidance guide(const physics::Motion& motion, const physics::Triple64& own, const physics::Triple64& target,
               const physics::Triple32& target_velocity, const thrust::Limits& limits, std::int32_t gain);
Guidance guide_to_radius(const physics::Motion& motion, const physics::Triple64& own,
                         const physics::Triple64& target, const physics::Triple32& target_velocity,
                         const thrust::Limits& limits, std::int32_t gain, std::int64_t radius);
// A radius above 99,999,999 is taken off the offset: the ship stops at that distance.
// Each thrust word is the request with the lower limit winning below it and the upper
// limit above it: with crossed limits a request at or above the lower one gets the upper.
Guidance guide_detail(const physics::Motion& motion, const physics::Triple64& own, const physics::Triple64& target,
                      const physics::Triple32& target_velocity, const thrust::Limits& limits, std::int32_t gain,
                      std::int64_t radius);

struct Request {
    physics::Triple32 request{};          // along the ship's axes
    physics::Triple32 velocity_change{};  // in the parent frame
    friend bool operator==(const Request&, const Request&) = default;
};

// The core of the control law, from the velocity difference dv (normalised, with its
// shift sv) and the offset x (fitted, with its shift s).
Request request(const physics::Matrix& orientation, const physics::Triple32& dv, std::int32_t sv,
                physics::Triple32 x, std::int32_t s, std::int32_t gain);

struct Braking {
    physics::Triple16 thrust{};
    double measure = 0;
    friend bool operator==(const Braking&, const Braking&) = default;
};

// Full thrust against the velocity along every axis (floating point, as the DOS engine
// computes it), and a measure of the braking.
Braking retro_thrust(const thrust::Limits& limits, const physics::Matrix& orientation,
                     const std::array<double, 3>& velocity);

// Turn words that bring axes A toward B: the roll word always, pitch and yaw when full.
physics::Triple16 match_orientation(const physics::Matrix& a, const physics::Matrix& b, bool full);

// Shifts v until its largest magnitude has its top bit at bit 14; returns p - 14, the
// shift to the right (negative: to the left).
std::int32_t normalise_velocity(physics::Triple32& v);

// Turn words that turn the nose away from the direction d.
physics::Triple16 face_away(const physics::Matrix& orientation, const physics::Triple16& direction);

}  // namespace orv_core::autopilot
