// The player's ship as the DOS engine flies it: a physics::Motion and the control words
// around it (set speed, thrust limits, steering accumulators, turret angles, the
// frame-of-reference counter and the results of the last collision scan). Here: the set
// speed and steering from the frame's keys and mouse, the clamped thrust request (set
// speed, lift-off or engines off), one integration step, and the collision scan after it.
// The player's flight state (orvane's original_flight) owns one Player and calls all of
// this; nothing else does.
//
// Units: positions and velocities are the DOS engine's integer words, orientation rows
// 1.31 fixed point, times game-clock units (994 per 20 ms, or the accelerated amount). A
// thrust range word holds a signed maximum in its low 16 bits and a signed minimum in its
// high 16 bits.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/world/collision.hpp"
#include "orv_core/world/frames.hpp"
#include "orv_core/world/physics.hpp"
#include "orv_core/world/thrust.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace orv_core::surface {
struct Context;
}

namespace orv_core::player {

// DOS flight-mode codes the ship reacts to itself.
inline constexpr std::uint8_t kModeLiftOff = 36;  // lift-off from a surface
inline constexpr std::uint8_t kModeClimb = 38;    // the climb that follows it

// Bits of `flags`.
inline constexpr std::uint8_t kEnginesOff = 0x01;
inline constexpr std::uint8_t kBraking = 0x80;  // speed-down braked a positive set speed and is still held

// DOS view codes of `view`.
inline constexpr std::uint8_t kViewTopTurret = 2;
inline constexpr std::uint8_t kViewBottomTurret = 3;
inline constexpr std::uint8_t kViewOther = 4;

inline constexpr std::int8_t kReferenceReload = 13;
inline constexpr std::int32_t kNoAltitude = 2147483647;

// The ten thruster keys of the engines-off request, bit i for flag i: flags 0 and 2 push
// forward (+z), 1 and 3 backward, 4 and 5 up (+y), 6 and 7 down, 8 along +x, 9 along -x.
using ThrusterKeys = std::uint16_t;
inline constexpr ThrusterKeys kNoThrusterKeys = 0;

// The steering input of one frame.
struct SteerKeys {
    // Hold counts of the six steering keys: pitch-minus, pitch-plus, yaw-plus, yaw-minus,
    // roll-plus, roll-minus.
    std::array<std::uint32_t, 6> held{};
    std::uint32_t mouse = 0;  // mouse position word (x low, y high); 0 when it does not steer
    bool speed_up = false;
    bool speed_down = false;
};

// The steering amount of a key held for `n` 20 ms ticks: (min(n, 70) + 2) x frame >> 6.
std::uint32_t key_ramp(std::uint32_t n, std::uint32_t real_frame_time);

struct Player {
    physics::Motion motion;
    physics::Scanner scanner;
    std::array<std::uint32_t, 3> thrust_range{};  // x (lateral), y (vertical), z (forward)
    std::int32_t set_speed = 0;                   // negative: reverse thrust
    std::int32_t altitude = kNoAltitude;          // to the nearest surface, from the last scan
    std::uint32_t frame_time = 0;                 // this frame's step, accelerated
    physics::Triple32 combat_velocity{};          // of the combat target
    std::uint32_t real_frame_time = 0;            // this frame's step without acceleration
    std::uint32_t key_hold = 0;                   // hold count of the scan-code keyboard's current key
    std::uint32_t mouse_previous = 0;
    std::array<std::int16_t, 2> turret{};         // azimuth, elevation
    physics::Triple32 gravity_vector{};
    bool mouse_x_reversed = false;
    bool mouse_y_reversed = false;
    bool combat = false;                          // switches on the engines-off drift damping
    std::uint8_t controls_enabled = 0;            // keys are read only when 1
    std::uint8_t mode = 0;                        // DOS flight-mode code
    std::uint8_t flags = 0;                       // kEnginesOff, kBraking; other bits pass through
    std::int8_t reference_counter = kReferenceReload;
    std::uint8_t view = kViewOther;
    std::uint8_t contact_flags = 0;

    // The thrust ranges as autopilot limits: the low half of each word the upper limit,
    // the high half the lower.
    thrust::Limits limits() const;

    // The speed keys, then `steer`; nothing at all unless `controls_enabled` is 1.
    void update_set_speed(const SteerKeys& keys);
    // This frame's mouse and key steering into the motion's rate words, or in a turret
    // view into `turret`.
    void steer(const SteerKeys& keys);

    // Rotation, gravity, levelling, the frame-of-reference check and the thrust request
    // for one step of the ship in entry `slot` of `bodies`. Fails with "A station's velocity
    // is not ported." when the frame check is refused.
    Result<void> orient_and_thrust_in(ThrusterKeys keys, frames::Bodies& bodies, std::size_t slot);
    // The same for a ship without a world: an empty table, slot 1. Fails with "A parent
    // frame needs a world: use orient_and_thrust_in." unless the motion's parent is 0.
    Result<void> orient_and_thrust(ThrusterKeys keys);
    // The thrust request with the engines off: drift damping against the combat target,
    // overridden by the thruster keys.
    physics::Triple32 engines_off_request(ThrusterKeys keys) const;

    // orient_and_thrust, then integration and the position advance (free flight).
    Result<void> step(ThrusterKeys keys, std::uint32_t dt);
    // orient_and_thrust_in, then integration and the position advance.
    Result<void> step_in(ThrusterKeys keys, std::uint32_t dt, frames::Bodies& bodies, std::size_t slot);
    // The collision sweep of the ship's entry at the table's own step: the motion stored
    // into the entry, and on a contact taken back with the altitude and contact flags.
    // None when the sweep needs the models' records.
    std::optional<collision::Sweep> sweep(frames::Bodies& bodies, std::size_t slot, const surface::Context* shapes);
    // `sweep` over this frame's time. Fails with "The collision scan needs the models'
    // records for this touch." when the sweep does.
    Result<collision::Sweep> scan(frames::Bodies& bodies, std::size_t slot, const surface::Context* shapes);
    // step_in, then scan.
    Result<collision::Sweep> tick_with(ThrusterKeys keys, std::uint32_t dt, frames::Bodies& bodies, std::size_t slot,
                                       const surface::Context* shapes);

    friend bool operator==(const Player&, const Player&) = default;
};

// Writes a motion into a table entry (frames::Body::take_motion) and stamps the entry's
// cached absolute position stale. A table's cache is valid while an entry's stamp equals
// the table's generation, and a new table holds both at 0: without the stamp `absolute`
// would answer the position cached before the entry was written (in a new table, the
// origin).
void store_motion(frames::Bodies& bodies, std::size_t slot, const physics::Motion& motion);
// The same stamp for an entry written field by field.
void mark_stale(frames::Bodies& bodies, std::size_t slot);

}  // namespace orv_core::player
