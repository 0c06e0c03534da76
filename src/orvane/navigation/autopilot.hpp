// The autopilot's geometry in the DOS engine's manner, apart from the navigator's state:
// the approach point in front of a station or above a starport, the time-acceleration
// snap, the detour around worlds in the way and the braking before a world. The
// navigator's per-frame step that strings them together, with the clearance request and
// the final leg, is Navigator::source_command_with (autopilot.cpp); these parts are in
// autopilot_paths.cpp.
#pragma once

#include "orvane/navigation/body.hpp"
#include "orv_core/world/autopilot.hpp"
#include "orv_core/world/physics.hpp"
#include "orv_core/world/thrust.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace orvane::navigation {

// One frame of the autopilot: the guidance record for the flight step, with a copy of the
// target body when the target is a body.
struct AutopilotCommand {
    orv_core::autopilot::Guidance guidance;
    std::optional<Body> body;
    friend bool operator==(const AutopilotCommand&, const AutopilotCommand&) = default;
};

// The navigator's approach settings (millions of millimetres) from the preference
// choices: station 0 none, 1..3 give 3, 2, 1; starport 0 none, 1..4 give 4, 3, 2, 1.
// Other choices give none.
std::optional<std::uint32_t> station_approach_of(std::uint32_t choice);
std::optional<std::uint32_t> starport_approach_of(std::uint32_t choice);

// Where the autopilot flies to before clearance: out along a station's third axis row
// (the setting, else 4,096,000 mm), up along a starport's up row (the setting, else the
// DOS engine's 6,144,000 mm on its 1,024 grid), or a world's centre.
Triple64 approach_point(const Body& body, std::optional<std::uint32_t> station_setting,
                        std::optional<std::uint32_t> starport_setting);

// The exponent T of an accelerated time rate (9,942: 3, 99,420: 7, 994,200: 10,
// 9,942,000: 12); none at the normal rate or any other.
std::optional<std::int32_t> acceleration_exponent(std::uint32_t rate);

// Whether a port approach jumps to its aim point this frame: D - (T + T/4 + max(s, 2))
// <= 5, s the normalised shift of (target velocity - ship velocity).
bool snaps(std::int32_t exponent, std::int32_t distance_shift, const orv_core::physics::Triple32& target_velocity,
           const orv_core::physics::Triple32& ship_velocity);

// An intermediate aim point around the star, planet or moon nearest the ship among those
// in the way from `ship` to `aim` (never the target body itself); none when the switch
// is off or nothing blocks.
std::optional<Triple64> waypoint_detour(bool on, std::span<const Body> bodies, const Triple64& ship,
                                        const Triple64& aim, std::size_t target);

// Full retro thrust once the ship closing on `aim` can just stop short of the body's
// surface; none when the switch is off, the ship is not closing or still far enough.
std::optional<orv_core::autopilot::Guidance> braking_guidance(
    bool on, const Body& body, const orv_core::physics::Motion& motion, const orv_core::thrust::Limits& limits,
    const Triple64& ship, const Triple64& aim, const orv_core::physics::Triple32& target_velocity,
    const orv_core::autopilot::Guidance& ordinary);

}  // namespace orvane::navigation
