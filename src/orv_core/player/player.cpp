/*
 * Carries the player's ship through a frame: keys and mouse become a set speed and turning rates,
 * these become an orientation and a clamped thrust, and the motion is then integrated and swept
 * for collisions. `update_set_speed` hands over to `steer`; `step_in` turns the ship and sets the
 * thrust before it integrates, and `scan` follows it. The sweep stores the altitude that the next
 * `step_in` uses for levelling and for ending lift-off. The ship's motion is copied into its slot
 * of the body table before the table works on it, and copied back afterwards. `step` does the same
 * flying without a world, for a ship whose parent is 0.
 */
#include "orv_core/player/player.hpp"

#include "orv_core/fixed/wrapping.hpp"

#include <algorithm>
#include <cassert>
#include <limits>

namespace orv_core::player {

using namespace orv_core::fixed;
using physics::Triple32;

namespace {

constexpr std::uint32_t kRampCap = 70;
constexpr std::uint32_t kFastHold = 17;       // low 8 bits of a hold count from which speed steps grow
constexpr std::int32_t kFullSpeedStep = 0x7FFF;
constexpr std::int32_t kLargeSetSpeed = 1 << 27;
constexpr std::int32_t kLevelAltitude = 40'000'000;
constexpr std::int32_t kClimbAltitude = 200'000;
constexpr std::int32_t kLiftOffThrust = 3270;
constexpr std::int32_t kDampingDeadBand = 256;
constexpr std::int16_t kFullThrust = 32767;
constexpr std::int16_t kTurretLimit = 16383;

constexpr std::int16_t low_half(std::uint32_t word) { return static_cast<std::int16_t>(word & 0xFFFFu); }
constexpr std::int16_t high_half(std::uint32_t word) { return static_cast<std::int16_t>(word >> 16); }

// The sum is formed in 32 bits and then clamped, so 32000 + 1000 gives 32767 and not a negative
// number.
std::int16_t saturating_add16(std::int16_t a, std::int32_t b) {
    const std::int32_t sum = std::int32_t{a} + b;
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(sum, -32768, 32767));
}

// Sum over i of (row[i] x v[i]) >> 31, each term taken as 32 bits, the sum wrapping.
std::int32_t dot_1_31(const Triple32& row, const Triple32& v) {
    std::int32_t sum = 0;
    for (std::size_t i = 0; i < 3; ++i) sum = wrapping_add(sum, mul_1_31(row[i], v[i]));
    return sum;
}

}  // namespace

// The longer a key is held, the larger the step, up to 70 ticks. With a frame time of 1000 a count
// of 1 gives 3000 >> 6 = 46, and 70 or more gives 1125.
std::uint32_t key_ramp(std::uint32_t n, std::uint32_t real_frame_time) {
    if (n == 0) return 0;
    return wrapping_mul(std::min(n, kRampCap) + 2, real_frame_time) >> 6;
}

thrust::Limits Player::limits() const {
    thrust::Limits out;
    // Each range word packs the maximum in its low half and the minimum in its high half, both
    // signed.
    for (std::size_t i = 0; i < 3; ++i) out.axes[i] = {low_half(thrust_range[i]), high_half(thrust_range[i])};
    return out;
}

// Any `controls_enabled` other than 1 leaves speed and steering alone. With the engines off only
// the speed part is skipped, and `steer` still runs.
void Player::update_set_speed(const SteerKeys& keys) {
    if (controls_enabled != 1) return;
    if ((flags & kEnginesOff) == 0) {
        // The step grows with the speed already set. A negative set speed would give a useless
        // base, but neither of the two reverse cases below uses `change`.
        const std::int32_t base = set_speed < kLargeSetSpeed ? (set_speed >> 11) + 1 : kFullSpeedStep;
        // The scan-code keyboard's hold count, tested on its low 8 bits only: holds of
        // 256..272 ticks step at the base rate again, as in the DOS game.
        std::uint32_t step = static_cast<std::uint32_t>(base);
        // At a base of 100, a hold of 17 gives 106 and a hold of 32 gives 200.
        if ((key_hold & 0xFFu) >= kFastHold)
            step = std::min<std::uint32_t>(wrapping_mul(key_hold, static_cast<std::uint32_t>(base)) >> 4, kFullSpeedStep);
        const std::int64_t change = wrapping_mul(step, real_frame_time) >> 6;

        bool done = false;
        if (keys.speed_up) {
            if (set_speed < 0) {
                set_speed = 0;  // out of reverse in one frame; the speed-down key is not looked at
                done = true;
            } else {
                set_speed = static_cast<std::int32_t>(std::min<std::int64_t>(set_speed + change, 2147483647));
            }
        }
        if (!done) {
            if (keys.speed_down) {
                // Braking sets a flag that lasts until the key is released. The speed therefore
                // stops at 0, and a second press is needed to go into reverse.
                if (set_speed > 0) {
                    flags |= kBraking;
                    set_speed = static_cast<std::int32_t>(std::max<std::int64_t>(set_speed - change, 0));
                } else if ((flags & kBraking) == 0) {
                    // Reverse thrust builds up only in a press that did not brake a
                    // forward speed to zero.
                    const std::int64_t reverse = std::int64_t{set_speed} - (real_frame_time >> 8);
                    set_speed = static_cast<std::int32_t>(std::max<std::int64_t>(reverse, -2147483647 - 1));
                }
            } else {
                flags &= static_cast<std::uint8_t>(~kBraking);
            }
        }
    }
    steer(keys);
}

void Player::steer(const SteerKeys& keys) {
    const std::uint32_t now = keys.mouse;
    const std::uint32_t old = mouse_previous;
    // The word holds x in its low half and y in its high half. The upper bits left in `dx` vanish
    // in the cast to 16 bits, which with the factor 64 keeps the difference modulo 1024: a move of
    // 511 counts comes through, while 512 changes sign.
    std::uint32_t dx = wrapping_mul(wrapping_sub(now, old), 64u);
    std::uint32_t dy = wrapping_mul(wrapping_sub(now >> 16, old >> 16), 64u);
    mouse_previous = now;
    if (mouse_x_reversed) dx = wrapping_neg(dx);
    if (mouse_y_reversed) dy = wrapping_neg(dy);

    const auto r = [&](std::size_t i) { return key_ramp(keys.held[i], real_frame_time); };
    const auto pitch = static_cast<std::int16_t>(wrapping_add(wrapping_sub(dy, r(0)), r(1)));
    const auto yaw = static_cast<std::int16_t>(wrapping_sub(wrapping_add(dx, r(2)), r(3)));
    const auto roll = static_cast<std::int16_t>(wrapping_sub(r(4), r(5)));

    // In a turret view the input aims the turret and leaves the ship's rates alone. The sign of
    // the elevation picks the turret: negative is the top one, so crossing zero switches the view
    // if the hull has a bottom turret.
    if (view == kViewTopTurret || view == kViewBottomTurret) {
        turret[0] = static_cast<std::int16_t>(turret[0] - yaw);
        auto elevation = static_cast<std::int16_t>(turret[1] + pitch);
        if (elevation < 0) {
            view = kViewTopTurret;
            elevation = std::max<std::int16_t>(elevation, -kTurretLimit);
        } else if (motion.gun_mounts <= 3) {
            elevation = -1;  // the hull has no bottom turret
        } else {
            view = kViewBottomTurret;
            elevation = std::min(elevation, kTurretLimit);
        }
        turret[1] = elevation;
        return;
    }
    motion.rate[0] = saturating_add16(motion.rate[0], pitch);
    motion.rate[1] = saturating_add16(motion.rate[1], roll);
    motion.rate[2] = saturating_add16(motion.rate[2], -std::int32_t{yaw});
}

// Turns the ship, refreshes gravity, levels the wings when low, reconsiders the reference frame
// from time to time and finally sets the thrust. Thrust comes last because it depends on the new
// orientation and frame.
Result<void> Player::orient_and_thrust_in(ThrusterKeys keys, frames::Bodies& bodies, std::size_t slot) {
    // The slot is the caller's; the parent byte may come from a save and is checked where
    // it is read (a parent past the table has no mass, and no frame is chosen for it).
    assert(slot < frames::kEntries);
    // The turn is made in two halves of the frame time; an odd time loses one unit.
    const auto h = static_cast<std::int32_t>(frame_time >> 1);
    motion.orient(h, false, h, scanner);
    motion.orient(h, false, h, scanner);

    const std::uint32_t mass = motion.parent < frames::kEntries ? bodies.bodies[motion.parent].mass : 0;
    // When no gravity is returned the previous vector stays in use.
    if (const auto g = motion.gravity(mass, static_cast<std::int32_t>(frame_time))) gravity_vector = *g;

    if (altitude <= kLevelAltitude) {
        // Wings levelled against gravity through the roll words.
        std::int32_t dot = 0;
        for (std::size_t i = 0; i < 3; ++i)
            dot = wrapping_add(dot, wrapping_mul(motion.orientation[0][i] >> 16, gravity_vector[i]));
        // The roll rate is replaced, not added to, so roll input from `steer` has no effect at low
        // altitude.
        const auto w = static_cast<std::int16_t>(wrapping_neg(dot >> 18));
        motion.rate[1] = w;
        motion.autopilot[1] = w;
    }

    // After a reload of n the next frame choice comes n + 1 calls later. A failed choice returns
    // before the reload and before the thrust is set.
    reference_counter = static_cast<std::int8_t>(reference_counter - 1);
    if (reference_counter < 0) {
        store_motion(bodies, slot, motion);
        if (!bodies.select_frame(slot)) return Error{"A station's velocity is not ported."};
        bodies.bodies[slot].give_motion(motion);
        reference_counter = kReferenceReload;
    }

    Triple32 request{};
    if (mode == kModeLiftOff)
        request = {0, kLiftOffThrust, 0};
    else if ((flags & kEnginesOff) != 0)
        request = engines_off_request(keys);
    else
        request = motion.set_speed_request(set_speed);

    // The maximum first, then the minimum: where the two cross, the minimum wins.
    for (std::size_t i = 0; i < 3; ++i) {
        // A range word of 0xF0001000 allows -4096 to 4096, so a request of 32767 becomes 4096.
        std::int32_t v = std::min<std::int32_t>(request[i], low_half(thrust_range[i]));
        v = std::max<std::int32_t>(v, high_half(thrust_range[i]));
        motion.thrust[i] = static_cast<std::int16_t>(v);
    }
    return {};
}

Result<void> Player::orient_and_thrust(ThrusterKeys keys) {
    if (motion.parent != 0) return Error{"A parent frame needs a world: use orient_and_thrust_in."};
    frames::Bodies empty;
    return orient_and_thrust_in(keys, empty, 1);
}

// In combat the sideways and vertical drift relative to `combat_velocity` is countered with -4
// times its size, outside a dead band of 256: 1000 gives -4000, 200 gives nothing. Drift along the
// third axis is not damped. The keys are applied afterwards and override the damping on their
// axis.
Triple32 Player::engines_off_request(ThrusterKeys keys) const {
    Triple32 out{};
    if (combat) {
        Triple32 d{};
        for (std::size_t i = 0; i < 3; ++i) d[i] = wrapping_sub(motion.velocity[i], combat_velocity[i]);
        const std::int32_t a = dot_1_31(motion.orientation[0], d);
        const std::int32_t b = dot_1_31(motion.orientation[1], d);
        if (a < -kDampingDeadBand || a > kDampingDeadBand) out[0] = wrapping_mul(-4, a);
        if (b < -kDampingDeadBand || b > kDampingDeadBand) out[1] = wrapping_mul(-4, b);
    }
    const auto held = [&](unsigned flag) { return ((keys >> flag) & 1u) != 0; };
    // Later flags win: with 0 and 1 both held the thrust is negative. The same goes for the pairs
    // below.
    for (unsigned flag = 0; flag < 4; ++flag)
        if (held(flag)) out[2] = flag % 2 == 0 ? kFullThrust : -kFullThrust;
    if (held(4) || held(5)) out[1] = kFullThrust;
    if (held(6) || held(7)) out[1] = -kFullThrust;
    if (held(8)) out[0] = kFullThrust;
    if (held(9)) out[0] = -kFullThrust;
    return out;
}

Result<void> Player::step(ThrusterKeys keys, std::uint32_t dt) {
    ORV_TRY_VOID(orient_and_thrust(keys));
    const bool off = (flags & kEnginesOff) != 0;
    motion.integrate(static_cast<std::int32_t>(dt), !off, off ? 15 : 16);
    physics::advance_position(motion.position, motion.velocity, dt);
    return {};
}

Result<void> Player::step_in(ThrusterKeys keys, std::uint32_t dt, frames::Bodies& bodies, std::size_t slot) {
    // Lift-off is noted before the mode can change. On the frame that switches to climbing, the
    // thrust already follows the set speed, while the integration still runs with the lift-off
    // settings.
    const bool lift_off = mode == kModeLiftOff;
    if (lift_off && (altitude > kClimbAltitude || set_speed != 0)) mode = kModeClimb;
    ORV_TRY_VOID(orient_and_thrust_in(keys, bodies, slot));
    const bool off = lift_off || (flags & kEnginesOff) != 0;
    motion.integrate(static_cast<std::int32_t>(dt), !off, off ? 15 : 16);
    physics::advance_position(motion.position, motion.velocity, dt);
    return {};
}

// Stores the motion first so that the table tests the current position, then takes back what the
// collision made of it. Without a result the motion, altitude and contact flags stay as they were.
std::optional<collision::Sweep> Player::sweep(frames::Bodies& bodies, std::size_t slot, const surface::Context* shapes) {
    store_motion(bodies, slot, motion);
    std::optional<collision::Sweep> contact = bodies.collide_with(slot, shapes, true);
    if (!contact) return std::nullopt;
    bodies.bodies[slot].give_motion(motion);
    altitude = contact->nearest == 0xFFFFFFFFu ? kNoAltitude : static_cast<std::int32_t>(contact->nearest);
    contact_flags = contact->flags;
    return contact;
}

Result<collision::Sweep> Player::scan(frames::Bodies& bodies, std::size_t slot, const surface::Context* shapes) {
    // The table needs the length of the step before the sweep runs.
    bodies.step = static_cast<std::int32_t>(frame_time);
    std::optional<collision::Sweep> contact = sweep(bodies, slot, shapes);
    if (!contact) return Error{"The collision scan needs the models' records for this touch."};
    return *contact;
}

Result<collision::Sweep> Player::tick_with(ThrusterKeys keys, std::uint32_t dt, frames::Bodies& bodies,
                                           std::size_t slot, const surface::Context* shapes) {
    // A failed step returns here, so no sweep is made.
    ORV_TRY_VOID(step_in(keys, dt, bodies, slot));
    return scan(bodies, slot, shapes);
}

void store_motion(frames::Bodies& bodies, std::size_t slot, const physics::Motion& motion) {
    bodies.bodies[slot].take_motion(motion);
    mark_stale(bodies, slot);
}

void mark_stale(frames::Bodies& bodies, std::size_t slot) {
    // One less than the table's generation, wrapping from 0 to 255, can never equal it, so the
    // entry does not pass for current.
    bodies.bodies[slot].generation = static_cast<std::uint8_t>(bodies.generation - 1);
}

}  // namespace orv_core::player
