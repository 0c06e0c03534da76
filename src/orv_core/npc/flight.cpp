// The DOS-engine flight of a non-player ship with thrust limits: its float state carried
// into a fixed-point Motion and back each frame, the guidance asked once a game second,
// and the attack manoeuvres of a fighter that attacks the player (waypoint beside the
// target, run, pass, break-away). Also the obstacle test and avoidance goal, and the
// re-selection of the frame of reference.
#include "orv_core/npc/npc.hpp"
#include "orv_core/npc/persisted.hpp"
#include "orv_core/npc/vector_math.hpp"
#include "orv_core/world/frames.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace orv_core::npc {

using namespace orv_core::vector_math;
using namespace orv_core::fixed;

namespace {

// Equal to kUnitsPerSecond / 512, so a velocity word is 1/512 of a position unit per game-clock
// unit; 9,707 units a second rounds to 100 words.
constexpr double kVelocityUnit = 97.0703125;  // position units per second in a velocity word
constexpr double kUnitsPerSecond = 49700.0;
// Ten units longer than a second of kUnitsPerSecond, so the guidance slips slowly against whole
// seconds.
constexpr std::uint32_t kThinkInterval = 49710;
constexpr double kAxisScale = 2147483647.0;
// Compared per component. One step of an orientation word is about 4.7e-10, so conversion noise
// passes while a turn made on the floats themselves is caught.
constexpr double kRebuildTolerance = 1e-7;
constexpr std::int64_t kWaypointScale = 1024;

// A row of zeros has no direction and yields the x axis instead of dividing by zero.
Vector row_unit(const physics::Triple32& row) {
    return unit_or({static_cast<double>(row[0]), static_cast<double>(row[1]), static_cast<double>(row[2])}, {1, 0, 0});
}

// The clamp keeps a component that rounding pushed past 1 inside the word range; 1.0 becomes
// 2147483647 and -1.0 its exact negative.
physics::Triple32 row_words(const Vector& v) {
    physics::Triple32 out{};
    for (std::size_t i = 0; i < 3; ++i)
        out[i] = decimal::to_saturating<std::int32_t>(std::clamp(v[i], -1.0, 1.0) * kAxisScale);
    return out;
}

// A waypoint word counts 1,024 position units, so a word of 1,023 lies 1,047,552 units from the
// goal. The sum wraps at the ends of the 64-bit range.
Triple64 beside(const Triple64& goal, const Triple16& waypoint) {
    Triple64 out{};
    for (std::size_t i = 0; i < 3; ++i) out[i] = wrapping_add(goal[i], std::int64_t{waypoint[i]} * kWaypointScale);
    return out;
}

// The goal's direction of the guidance (low 16 bits of each word) at unit length, its
// high halves dotted with the high halves of the nose: ahead within about 60 degrees
// gives phase 2, else phase 1.
std::uint8_t nose_phase(const autopilot::Guidance& g, const physics::Matrix& orientation) {
    physics::Triple32 d{};
    for (std::size_t i = 0; i < 3; ++i) d[i] = static_cast<std::int16_t>(g.offset[i]);
    const physics::Triple32 u = physics::normalise(d);
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < 3; ++i) sum += std::int64_t{u[i] >> 16} * (orientation[2][i] >> 16);
    // Two equal unit vectors give about 0x7FFF squared, 0x3FFF0001; the threshold is half of that,
    // the cosine of 60 degrees.
    return sum >= 0x20000001 ? 2 : 1;
}

// (row . v) as the DOS engine sums it for the break-away: the x product subtracted.
std::int64_t lateral(const physics::Triple32& row, const physics::Triple32& v) {
    // Division truncates toward zero where a shift would round down: a product of -5 gives 0, not
    // -1, which matters because break_away tests a single bit of the sum.
    const auto term = [](std::int32_t a, std::int32_t b) { return mul_wide(a, b) / (std::int64_t{1} << 31); };
    return term(row[1], v[1]) + term(row[2], v[2]) - term(row[0], v[0]);
}

}  // namespace

// Runs one frame: floats into the Motion, guidance if an interval has elapsed, turn and
// integration, then the Motion back into the floats. A dt that rounds to zero units leaves the
// ship untouched, while 1/60 second gives 828 units.
void NpcShip::fly(const Triple64& goal, const thrust::Limits& thrust_limits, double dt) {
    const std::uint32_t ticks = decimal::round_saturating<std::uint32_t>(dt * kUnitsPerSecond);
    if (ticks == 0) return;
    // Capped so the cast to a signed step cannot turn negative on a huge dt.
    const std::int32_t step = static_cast<std::int32_t>(std::min<std::uint32_t>(ticks, 0x7FFFFFFF));

    // Into the DOS engine.
    const Vector right_raw = cross(up, forward);
    // Used only if the matrix is rebuilt below; parallel up and forward vectors fall back to the x
    // axis.
    const Vector right = unit_or(right_raw, {1, 0, 0});
    motion.model = model;
    motion.position = position;
    for (std::size_t i = 0; i < 3; ++i)
        motion.velocity[i] = decimal::round_saturating<std::int32_t>(velocity[i] / kVelocityUnit);

    // The matrix is rebuilt only when the floats have drifted from it, so the engine's own
    // rounding carries from tick to tick.
    const Vector row_up = row_unit(motion.orientation[1]);
    const Vector row_forward = row_unit(motion.orientation[2]);
    // The tests are written as a negated "within tolerance" so that a NaN component also counts as
    // drift.
    bool same = true;
    for (std::size_t i = 0; i < 3; ++i)
        if (!(std::fabs(row_up[i] - up[i]) <= kRebuildTolerance) ||
            !(std::fabs(row_forward[i] - forward[i]) <= kRebuildTolerance))
            same = false;
    // The end of this method reads up and forward back from these same rows, so a rebuild happens
    // only after something else has changed the floats or the matrix.
    if (!same) motion.orientation = {row_words(right), row_words(up), row_words(forward)};

    // Saturates instead of wrapping, since a wrapped count would fall below the interval and skip
    // the guidance.
    think_tics = think_tics > std::numeric_limits<std::uint32_t>::max() - ticks ? std::numeric_limits<std::uint32_t>::max()
                                                                               : think_tics + ticks;
    const bool attacker = hostile && !npc_target && (state == State::Attack || state == State::Pass);

    if (think_tics >= kThinkInterval) {
        // The remainder carries over: 49,000 + 828 leaves 118. A frame spanning several intervals
        // still asks the guidance only once.
        think_tics %= kThinkInterval;
        // Only phase 0 flies to the point beside the target; later phases aim at the target
        // itself.
        const Triple64 aim = attacker && attack_phase == 0 ? beside(goal, waypoint) : goal;
        const autopilot::Guidance g = autopilot::guide_detail(motion, position, aim, {0, 0, 0}, thrust_limits, 1, 0);
        if (!attacker) {
            motion.cap = g.velocity_change;
            motion.thrust = g.thrust;
            motion.autopilot = g.turn;
        } else {
            const std::int32_t c = g.distance_shift;
            const std::int32_t w = player_words[0];
            if (attack_phase == 0 && w != 0) {
                // Larger player_words[0] values trigger the placement from farther out. With w = 1
                // and a velocity shift of 2 or less, k is the distance shift less 3, so shift 11
                // clears for_timeout and shift 8 places the ship.
                const std::int64_t k = std::int64_t{c} - (w >> 2) - w - std::max(g.velocity_shift, 2);
                if (k <= 8) for_timeout = 0;
                if (k <= 5) {
                    // A zero waypoint would put the ship exactly on the goal. The one drawn by
                    // reposition is never all zero, as its first two words are a sine and cosine
                    // pair.
                    if (waypoint == Triple16{0, 0, 0}) reposition();
                    place_at(beside(goal, waypoint), {player_words[1], player_words[2], player_words[3]});
                    // The placement replaces this frame's flight: no turn, integration or retro
                    // update follows it.
                    return;
                }
            }
            motion.cap = g.velocity_change;
            motion.thrust = g.thrust;
            motion.autopilot = g.turn;
            if (attack_phase != 2) pass_hits = 0;
            // Taken before the phase changes below, so a ship that leaves phase 0 now gets the
            // velocity pull only from the next guidance on.
            in_fudge = attack_phase != 0 && c < 11;
            // In phase 0 the ship keeps heading for its waypoint until the distance shift is 9 or
            // less, then starts its run at the target. In the later phases of Attack, 11 and up
            // draws a new waypoint, 9 and 10 give phase 1, 5 to 8 is the firing run, and 4 or less
            // begins the pass.
            if (state == State::Attack && attack_phase == 0) {
                if (c <= 9) {
                    attack_phase = 1;
                    waypoint = {0, 0, 0};
                }
            } else if (state == State::Pass) {
                break_away(g, thrust_limits);
            } else if (c >= 11) {
                reposition();
            } else if (c <= 4) {
                state = State::Pass;
                attack_phase = 3;
                break_away(g, thrust_limits);
            } else if (c >= 9) {
                attack_phase = 1;
            } else {
                // In the firing run the clamped request replaces the guidance's own thrust words;
                // the turn words set above stay.
                motion.thrust = thrust::request_clamp(thrust_limits, g.request).words;
                if (attack_phase == 1 || attack_phase == 2) attack_phase = nose_phase(g, motion.orientation);
                attempt_launch();
            }
        }
    }

    physics::Scanner scratch{};  // the engine's turn addition, not kept for ships
    motion.orient(step, true, step, scratch);
    motion.integrate(step, true, 16);

    // The pull of an attacker's velocity toward the player's, while close in.
    if (ticks <= kThinkInterval - 1 && in_fudge) {
        for (std::size_t i = 0; i < 3; ++i) {
            const std::int64_t difference = std::int64_t{motion.velocity[i]} - combat_velocity[i];
            // Differences of up to 100 words are left alone, so the two velocities are matched
            // only roughly.
            if (difference > 100 || difference < -100) {
                // The shift by 31 after the factor 8,192 divides by 262,144 in all: a difference
                // of 10,000 words over 828 units removes 31 words, or roughly a fifth of the
                // difference in a second.
                const i128 pull = mul_wide(difference, std::int64_t{ticks}) * 8192;
                motion.velocity[i] = wrapping_sub(motion.velocity[i], low32(static_cast<std::int64_t>(pull >> 31)));
            }
        }
    }

    physics::advance_position(motion.position, motion.velocity, ticks);
    motion.renormalise();

    // Back to floats.
    position = motion.position;
    for (std::size_t i = 0; i < 3; ++i) velocity[i] = motion.velocity[i] * kVelocityUnit;
    // Reading the axes from the matrix keeps both forms in step, so the next frame's drift test
    // passes and the matrix is kept.
    forward = row_unit(motion.orientation[2]);
    up = row_unit(motion.orientation[1]);
    speed = length(velocity);
    // Two levels of reverse thrust: -3,000 gives 1, -5,000 gives 2, and -2,724 itself still gives
    // 0.
    retro = motion.thrust[2] < -4904 ? 2 : motion.thrust[2] < -2724 ? 1 : 0;
}

// Turns the ship away from the target at full thrust, then uses the distance shift to decide
// whether the pass goes on. It overwrites the turn and thrust that fly has just taken from the
// guidance, so it must run after them.
void NpcShip::break_away(const autopilot::Guidance& g, const thrust::Limits& thrust_limits) {
    const physics::Triple16 direction{static_cast<std::int16_t>(g.offset[0]), static_cast<std::int16_t>(g.offset[1]),
                                      static_cast<std::int16_t>(g.offset[2])};
    motion.autopilot = autopilot::face_away(motion.orientation, direction);

    // Full side thrust, turned hard over when the sideways drift has bit 29 set.
    const std::int64_t drift[2] = {lateral(motion.orientation[1], motion.velocity),
                                   lateral(motion.orientation[0], motion.velocity)};
    for (std::size_t axis = 0; axis < 2; ++axis) {
        std::int32_t c = thrust_limits.upper(axis);
        // For drifts smaller than 2^29 either way, bit 29 acts as a sign test. With limits of
        // -8,000 and 8,000, a drift of 5 gives 8,000 and a drift of -5 gives -8,000.
        if ((static_cast<std::uint64_t>(drift[axis]) & 0x20000000) != 0) c = std::min(c, -32767);
        motion.thrust[axis] = static_cast<std::int16_t>(std::max(thrust_limits.lower(axis), c));
    }
    motion.thrust[2] = static_cast<std::int16_t>(std::max(thrust_limits.lower(2), thrust_limits.upper(2)));

    const std::int32_t c = g.distance_shift;
    if (c >= 11) {
        reposition();
        return;
    }
    // A pass begins at shift 4 or less but ends only at 7 or more; the gap keeps a ship near the
    // boundary from flipping between the two states.
    if (c >= 7) {
        state = State::Attack;
        attack_phase = 1;
        attack_phase = nose_phase(g, motion.orientation);
    } else if (attack_phase == 1 || attack_phase == 2) {
        attack_phase = nose_phase(g, motion.orientation);
    }
    attempt_launch();
}

// Draws a new waypoint beside the target and restarts the attack at phase 0. The angle and the
// third word both come from the generator's value before it is stepped.
void NpcShip::reposition() {
    const std::uint32_t a = missile_rng.a;
    missile_rng.xor_step();
    const auto angle = [](std::uint32_t units) { return (units & 0xFFFF) * 2.0 * std::numbers::pi / 65536.0; };
    const auto scaled_word = [](double s) {
        return static_cast<std::int16_t>(sar32(static_cast<std::int32_t>(std::trunc(32767.0 * s)), 5));
    };
    // Adding 0x4000 is a quarter turn, so the first two words lie on a circle of radius about
    // 1,023 and the third is 0 to 1,023. For a = 0x4000 the waypoint is {1023, 0, 32}.
    waypoint = {scaled_word(std::sin(angle(a))), scaled_word(std::sin(angle(a + 0x4000))),
                static_cast<std::int16_t>((a >> 9) & 0x3FF)};
    state = State::Attack;
    attack_phase = 0;
}

// Sets the fixed-point and float states together, since fly would otherwise carry the old position
// or velocity back in. The orientation is kept.
void NpcShip::place_at(const Triple64& at, const Triple32& velocity_words) {
    position = at;
    motion.position = at;
    motion.velocity = velocity_words;
    motion.thrust = {0, 0, 0};
    motion.rate = {0, 0, 0};
    motion.autopilot = {0, 0, 0};
    for (std::size_t i = 0; i < 3; ++i) velocity[i] = velocity_words[i] * kVelocityUnit;
    speed = length(velocity);
    placed = true;
}

// Sets a goal on the far side from the obstacle, bent a quarter toward the present heading so the
// ship swerves and does not simply reverse.
void NpcShip::steer_avoid(const Triple64& obstacle, double reach) {
    const Vector v = unit_or(sum(scaled(forward, 0.25), away(position, obstacle)), {1, 0, 0});
    // At least as far off as the obstacle is now, and never nearer than `reach`.
    avoid_goal = offset_truncated(position, scaled(v, std::max(reach, distance(position, obstacle))));
    // Fills the count so the next fly asks the guidance at once.
    think_tics = kThinkInterval;
    avoid_timeout = 0;
}

// The ship's own slot is left out first, so it can never become its own frame of reference.
std::uint8_t NpcShip::update_frame_of_reference(std::span<const frames::FrameBody> bodies) {
    std::vector<frames::FrameBody> others;
    others.reserve(bodies.size());
    for (const frames::FrameBody& b : bodies)
        if (b.slot != slot) others.push_back(b);
    frame_parent = frames::select_frame_of_reference(position, frame_parent, others);
    // The absolute position stays when the parent is not in the list or lies exactly at the ship,
    // so a zero offset is never stored.
    frame_position = position;
    for (const frames::FrameBody& b : others) {
        if (b.slot != frame_parent) continue;
        Triple64 relative{};
        for (std::size_t i = 0; i < 3; ++i) relative[i] = wrapping_sub(position[i], b.position[i]);
        if (relative != Triple64{0, 0, 0}) frame_position = relative;
        break;
    }
    return frame_parent;
}

// Finds the sphere that the straight path would touch before the ship could stop, taking the one
// whose centre comes first along the heading. Spheres with centres behind the ship are ignored,
// even if they overlap it.
std::optional<Obstruction> obstruction_along(const Triple64& position, const Vector& heading, double speed,
                                             double braking_rate, double own_radius, std::span<const Sphere> spheres) {
    const Vector u = unit_or(heading, {1, 0, 0});
    // Stopping distance v^2 / 2a: speed 2,000 with a rate of 100 gives 20,000 units. The floors
    // keep a zero rate from dividing by zero.
    const double braking = std::max(0.5 * speed * speed / std::max(braking_rate, 1.0), 1.0);
    std::optional<Obstruction> best;
    double nearest = 0;
    for (const Sphere& s : spheres) {
        const Vector d = difference(position, s.centre);
        const double d2 = dot(d, d);
        if (d2 < 1) continue;
        const double w = dot(d, u);
        const double reach = s.radius + own_radius;
        if (w <= 0 || w > braking + reach) continue;
        // The sideways miss distance by Pythagoras; the floor at 0 guards against rounding that
        // makes the difference slightly negative.
        if (std::sqrt(std::max(d2 - w * w, 0.0)) >= reach) continue;
        if (!best || w < nearest) {
            best = Obstruction{s.centre, reach};
            nearest = w;
        }
    }
    return best;
}

}  // namespace orv_core::npc
