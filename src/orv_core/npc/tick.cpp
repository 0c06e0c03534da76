// The per-frame tick of a non-player ship: timers, AI sub-steps, the behaviour states
// with their station dealings, the goal of each state and the simple steering of ships
// without thrust limits; and the small operations the live world calls between ticks.
#include "orv_core/npc/npc.hpp"
#include "orv_core/npc/persisted.hpp"
#include "orv_core/npc/vector_math.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orv_core::npc {

using namespace orv_core::vector_math;

namespace {

constexpr double kSubStep = 0.02;              // seconds per AI sub-step
constexpr std::uint8_t kFrameReload = 19;      // once-a-second counter: every 20 s
constexpr std::uint8_t kAvoidReload = 16;      // per-tick counter: every 17th tick
constexpr double kHeatPerSecond = 1024.0;
constexpr double kFleeSeconds = 3.0;
constexpr double kGiveUp = 30.0;               // seconds of waiting for clearance
constexpr double kArrival = 350000.0;
constexpr double kPassDistance = 1200000.0;
constexpr double kPassSeconds = 1.4;
constexpr double kAlertRange = 8388608.0;
constexpr double kEscortBreak = 4800000.0;
constexpr double kDepartReach = 2000000.0;
constexpr std::uint32_t kUnitsPerSecond = 49700;  // frame time in game-clock units
constexpr std::uint32_t kGameSecond = 49710;      // a whole game second

// The behaviour a Jump ends in, by the remembered AI code 0..36; codes above give Attack.
// Unlike `set_ai`, every code has a state here: those `set_ai` ignores attack.
constexpr State kStateAfterJump[37] = {
    State::Transit,  State::Attack,  State::Attack,   State::Pass,     State::Attack,   State::Attack,   // 0-5
    State::Hold,     State::Depart,  State::Transit,  State::Trading,  State::Escort,   State::Escort,   // 6-11
    State::Evade,    State::Hold,    State::Hold,     State::Hold,     State::Attack,   State::Jump,     // 12-17
    State::Jump,     State::Attack,  State::Attack,   State::Attack,   State::Attack,   State::Hold,     // 18-23
    State::Attack,   State::Attack,  State::Attack,   State::Attack,   State::Attack,   State::Flee,     // 24-29
    State::Attack,   State::Launch,  State::Docked,   State::Launch,   State::Attack,   State::Approach, // 30-35
    State::Docked,                                                                                     // 36
};

State state_after_jump(std::uint8_t code) { return code < 37 ? kStateAfterJump[code] : State::Attack; }

// A saved clock brought into [0, step): its remainder, 0 for a value that is not a number.
// A clock loaded from a save is never checked, and a huge one would never count down.
double into_step(double clock, double step) {
    // A clock already in range comes back untouched. NaN fails both comparisons and an infinite
    // clock has a NaN remainder, so either ends as 0.
    if (clock >= 0 && clock < step) return clock;
    double r = std::fmod(clock, step);
    if (std::isnan(r)) return 0;
    // fmod keeps the sign of the clock: -0.3 with a step of 1 becomes 0.7.
    if (r < 0) r += step;
    // A tiny negative remainder plus the step can round to the step itself, which would break the
    // half-open range, so it becomes 0.
    return r < step ? r : 0;
}

// Callers pass 2 x acceleration x distance, so this is 70 % of the speed that could still be
// braked to zero within that distance. A negative product gives NaN and falls back to the full
// speed.
double root(double x, double max_speed) {
    const double r = 0.7 * std::sqrt(x);
    return std::isnan(r) ? max_speed : r;
}

bool in(State s, std::initializer_list<State> set) { return std::find(set.begin(), set.end(), s) != set.end(); }

}  // namespace

// With a unit axis this lies well beyond the radius + kDepartReach at which a departing ship is
// let go, so the ship is released before it reaches its goal.
Triple64 Station::launch_point() const {
    return offset_rounded(centre, scaled(axis, 2 * radius + port_radius + 2000000.0));
}

Triple64 Station::bay_point() const {
    if (pad_point) return *pad_point;
    return offset_rounded(centre, scaled(axis, 0.9 * port_radius));
}

// Runs the numbered steps in order. Dead, Escaped, Jump, Docked and Launch return early and never
// reach the flying code; the other states pick a goal in step 7 and move toward it in step 9. An
// empty `view` means there is no station to deal with in this tick. Requests to the station are
// appended to `events`; the ship does not wait for an answer here but reads the outcome from a
// later `view`.
void NpcShip::tick_with_station(std::uint32_t elapsed, const Triple64& target, const std::optional<Triple64>& escort,
                                const std::optional<Station>& view, std::vector<DockEvent>& events, double dt) {
    // 1. The dead and the gone only wait to be dropped.
    if (state == State::Dead || state == State::Escaped) {
        // `finished` keeps a dead ship until this clock reaches 0; an escaped one counts as
        // finished at once.
        death = std::max(death - dt, 0.0);
        return;
    }

    // 2. Timers.
    flash = std::max(flash - dt, 0.0);
    if (shot) {
        shot->seconds -= dt;
        if (shot->seconds <= 0) shot.reset();
    }
    if (guns.refire != 0)
        guns.refire = elapsed >= 65536 || guns.refire <= elapsed ? 0 : static_cast<std::uint16_t>(guns.refire - elapsed);
    // The cooling is truncated in each tick: a dt of 0.02 gives 20.48 and takes off 20. The cap
    // keeps the amount within the 16 bits of the heat, and a negative dt cools nothing.
    const std::uint32_t cooled =
        std::min<std::uint32_t>(decimal::to_saturating<std::uint32_t>(std::max(dt, 0.0) * kHeatPerSecond), 65535);
    guns.heat = guns.heat > cooled ? static_cast<std::uint16_t>(guns.heat - cooled) : 0;
    dock_retry = std::max(dock_retry - dt, 0.0);
    // The old clock is brought into range before dt is added, so a tick of several seconds still
    // runs the loop once for each second that passed.
    timer_clock = into_step(timer_clock, 1.0) + dt;
    while (timer_clock >= 1) {
        timer_clock -= 1;
        if (smoke_timeout > 0) --smoke_timeout;
        if (ecm_timeout > 0) --ecm_timeout;
        if (for_timeout == 0) {
            frame_due = true;
            for_timeout = kFrameReload;
        } else {
            --for_timeout;
        }
    }
    // This counter moves once a tick, whatever dt is, and stands still in the other states.
    if (in(state, {State::Transit, State::Depart, State::Escort})) {
        if (avoid_timeout == 0) {
            avoid_due = true;
            avoid_timeout = kAvoidReload;
        } else {
            --avoid_timeout;
        }
    }

    // 3. A hostile fighter with its hull down to a quarter of its limit flees.
    if (hostile && (state == State::Attack || state == State::Pass)) {
        // The limit is four times the mass, held at 65535 because 4 x 16384 no longer fits 16
        // bits. A mass of 100 gives 400, so the ship flees at a hull of 100 or less. Mass 0 gives
        // a limit of 1, which keeps the division below defined.
        std::uint32_t limit = damage.mass >= 16384 ? 65535u : 4u * damage.mass;
        if (limit < 2) limit = 1;
        const double left = static_cast<double>(std::min<std::uint32_t>(damage.hull, limit)) / limit;
        if (left <= 0.25) {
            // The AI code is taken while the state is still Attack or Pass; after the change to
            // Flee the behaviour to remember would be gone.
            jump.post_mode = ai_state();
            jump.jump_time = 0;
            jump_clock = {0, 0};
            state = State::Flee;
            flee = kFleeSeconds;
        }
    }

    // 4. Countdowns.
    switch (state) {
        case State::Pass:
            // A hostile ship with thrust limits that is not after another NPC does not have its
            // pass ended by this clock.
            if (!(limits && hostile && !npc_target)) {
                pass -= dt;
                if (pass <= 0) state = State::Attack;
            }
            break;
        case State::Jump:
            speed = 0;
            velocity = {};
            // A jump reuses the flee clock as its countdown. The remembered code is read before
            // `jump` is cleared, and the return leaves the new behaviour to start with the next
            // tick.
            flee -= dt;
            if (flee <= 0) {
                state = state_after_jump(jump.post_mode);
                jump = {};
                jump_clock = {0, 0};
                flee = 0;
            }
            return;
        case State::Flee:
            flee -= dt;
            if (flee <= 0) {
                state = State::Escaped;
                velocity = {};
                return;
            }
            break;
        default:
            break;
    }

    // 5. AI sub-steps: missile launches and the ECM decision.
    control_clock = into_step(control_clock, kSubStep) + dt;
    while (control_clock >= kSubStep) {
        control_clock -= kSubStep;
        if (state == State::Attack || state == State::Pass) {
            if (hostile && (!limits || npc_target)) {
                const double d = distance(position, target);
                // An attacking ship needs a minimum distance as well as a maximum; in a pass only
                // the wider upper bound applies.
                const bool in_range = state == State::Attack ? d >= 262144.0 && d < 4194304.0 : d < 8388608.0;
                if (in_range) attempt_launch();
            }
        } else if (state == State::Evade && !ecm_attempted) {
            const std::uint32_t a = missile_rng.xor_step();
            // The draw passes for 24575 of 65536 values, about 37.5 % a sub-step. Either of the
            // two bits in `general` allows the attempt, but only 0x800000 makes it a burst: with
            // 0x080000 alone the attempt is used up without one. Once `ecm_attempted` is set no
            // more numbers are drawn here.
            if ((a & 0xFFFF) >= 40961 && (general & 0x880000) != 0) {
                ecm_burst = (general & 0x800000) != 0;
                ecm_attempted = true;
            }
        }
    }

    // 6. Stations.
    const auto send = [&](DockEvent::Kind kind, std::uint64_t index) { events.push_back({kind, id, index}); };
    const auto stop = [&] {
        speed = 0;
        velocity = {};
    };
    const auto leave_bay = [&] {
        bay.reset();
        pad.reset();
    };
    // The station's own pad point goes first, then the pad the ship remembers, then the point in
    // the bay.
    const auto docked_point = [&](const Station& s) { return s.pad_point ? *s.pad_point : pad ? *pad : s.bay_point(); };

    if (state == State::Docked) {
        stop();
        // The station is gone, so the ship cannot stay docked: it forgets its bay and goes back to
        // Transit, naming the station it remembers, or 0.
        if (!view) {
            state = State::Transit;
            leave_bay();
            dock_timer = 0;
            dock_retry = 1;
            send(DockEvent::Kind::LeaveSystem, station.value_or(0));
            return;
        }
        // The position is set again in each tick so that the ship follows its station. While
        // docking is busy neither the stay nor the wait below advances.
        position = docked_point(*view);
        if (view->docking_busy) return;
        // The docking clearance has to be given back before the stay is counted. The event repeats
        // in each tick until the view no longer shows the clearance.
        if (view->holds_clearance && bay) {
            send(DockEvent::Kind::EndClearance, view->index);
            return;
        }
        dock_timer = std::max(dock_timer - dt, 0.0);
        if (dock_timer > 0) return;
        dock_wait += dt;
        // The exact comparison works because step 2 stops this clock at exactly 0. Setting it to 1
        // spaces the requests a second apart.
        if (dock_retry == 0) {
            send(DockEvent::Kind::RequestLaunch, view->index);
            dock_retry = 1;
        }
        // The bay is released before the ship is reported as leaving, the same order as in the
        // launch below.
        if (dock_wait >= kGiveUp) {
            send(DockEvent::Kind::ReleaseBay, view->index);
            send(DockEvent::Kind::LeaveSystem, view->index);
            state = State::Transit;
            leave_bay();
            dock_wait = 0;
        }
        return;
    }
    if (state == State::Launch) {
        stop();
        if (!view) return;
        dock_wait += dt;
        position = docked_point(*view);
        if (scrambled) {
            // A launch step is a game second of 49,710 units, counted in frame units of
            // 49,700 a second; the remainder carries. A scrambled ship never gives up.
            const std::uint32_t units = decimal::round_saturating<std::uint32_t>(dt * kUnitsPerSecond);
            // The sum saturates instead of wrapping. A dt of 1 adds 49,700, which is 10 short of a
            // launch step; a further 0.02 s adds 994, and the step then leaves 984 to carry.
            scramble_tics = scramble_tics > std::numeric_limits<std::uint32_t>::max() - units
                                ? std::numeric_limits<std::uint32_t>::max()
                                : scramble_tics + units;
            if (scramble_tics < kGameSecond) return;
            scramble_tics %= kGameSecond;
            // The door is tested only when a launch step completes. If it is blocked, the next
            // test comes one game second later.
            if (view->door_clear) {
                turned = hostile = responding = true;
                scrambled = false;
                state = State::Attack;
                position = view->launch_point();
                station.reset();
                dock_wait = 0;
            }
            return;
        }
        if (view->door_clear) {
            send(DockEvent::Kind::ReleaseBay, view->index);
            state = State::Depart;
            stop();
            leave_bay();
            dock_timer = 0;
            // From here `dock_wait` changes its meaning: in Depart it counts down, and step 10
            // lets the ship go after at most this one second while a station is in view.
            dock_wait = 1;
        } else if (dock_wait >= kGiveUp) {
            send(DockEvent::Kind::ReleaseBay, view->index);
            send(DockEvent::Kind::LeaveSystem, view->index);
            state = State::Transit;
            leave_bay();
            dock_wait = 0;
        }
        return;
    }
    // Without clearance or a bay the approach is dropped. The block below then handles the ship as
    // Transit in the same tick, but a new request has to wait a second.
    if (state == State::Approach && view && (!view->holds_clearance || !view->bay)) {
        state = State::Transit;
        leave_bay();
        dock_timer = 0;
        dock_retry = 1;
    }
    if (state == State::Transit && view) {
        // Only an unbroken stay near the station counts toward giving up, since leaving the zone
        // resets the wait. After giving up the state stays Transit and the count starts again.
        if (distance(position, view->centre) <= view->radius + view->port_radius) {
            dock_wait += dt;
            if (dock_retry == 0) {
                send(DockEvent::Kind::RequestDocking, view->index);
                dock_retry = 1;
            }
            if (dock_wait >= kGiveUp) {
                send(DockEvent::Kind::LeaveSystem, view->index);
                dock_wait = 0;
            }
        } else {
            dock_wait = 0;
        }
    }

    // 7. The goal of the state.
    Triple64 goal = position;
    switch (state) {
        case State::Transit:
            if (view)
                goal = view->bay_point();
            else if (role == Role::Shuttle)
                goal = offset_truncated(anchor, scaled(away(position, anchor), orbit_radius));
            else
                goal = anchor;
            break;
        case State::Trading:
        case State::Attack:
        case State::Pass:
            goal = target;
            break;
        case State::Approach:
            goal = view ? docked_point(*view) : anchor;
            break;
        case State::Depart:
            goal = view ? view->launch_point() : anchor;
            break;
        case State::Hold: {
            // The angle advances by speed over radius, so the goal runs round the circle at 35 %
            // of the top speed: 1000 with a radius of 7000 gives 0.05 radians a second. The lower
            // bound of 1 avoids a division by zero.
            phase += 0.35 * max_speed / std::max(orbit_radius, 1.0) * dt;
            const double r = orbit_radius;
            goal = offset_truncated(anchor, {r * std::cos(phase), 0.12 * r * std::sin(phase), r * std::sin(phase)});
            break;
        }
        case State::Escort:
            if (!escort)
                goal = target;
            else if (!hostile)
                goal = *escort;
            else
                goal = distance(target, position) <= kEscortBreak ? target : *escort;
            break;
        case State::Evade:
            goal = offset_truncated(target, scaled(forward, 2000000.0));
            break;
        case State::Flee:
            // The goal is set anew from the current position in each tick, so the ship never
            // arrives at it.
            goal = offset_truncated(position, scaled(away(position, target), 4000000.0));
            break;
        default:
            break;
    }
    // An avoidance goal replaces the state's goal for one tick only. The distance below is then
    // measured to it, and the checks on `d` further down use that distance too.
    if (avoid_goal) {
        goal = *avoid_goal;
        avoid_goal.reset();
    }
    const double d = distance(position, goal);

    // 8. Combat flags.
    const bool attacker = hostile && !npc_target && (state == State::Attack || state == State::Pass);
    if (attacker) {
        // The alert is raised once, on coming into range. `in_combat` then holds even if the
        // distance grows again, until the ship stops being an attacker.
        if (d < kAlertRange && !in_combat) in_combat = alert = true;
    } else {
        in_combat = false;
    }

    // 9. Flying.
    if (limits) {
        const State before = state;
        bool pass_check = true;
        // Against a target that is not an NPC, `fly` alone handles a hostile ship that began this
        // step in Attack or Pass, so the pass check is skipped for it. Other ships fly straight
        // ahead during a pass and start one here on getting close.
        if (hostile && !npc_target) {
            fly(goal, *limits, dt);
            pass_check = before != State::Attack && before != State::Pass;
        } else {
            fly(state == State::Pass ? offset_truncated(position, scaled(forward, 4000000.0)) : goal, *limits, dt);
        }
        if (pass_check && state == State::Attack && d < kPassDistance) {
            state = State::Pass;
            pass = kPassSeconds;
        }
    } else {
        steer(goal, d, dt);
    }

    // 10. End checks.
    if (!view && state == State::Transit && d <= kArrival) {
        state = State::Hold;
        stop();
    }
    // The state is not changed here; the event is sent again in each tick until something else
    // moves the ship on from Approach.
    if (view && state == State::Approach && d <= kArrival) {
        send(DockEvent::Kind::Arrived, view->index);
        stop();
    }
    if (state == State::Depart) {
        // The clock also runs down with no station in view, so the ship may leave as soon as one
        // appears again.
        dock_wait -= dt;
        if (view && (dock_wait <= 0 || distance(position, view->centre) > view->radius + kDepartReach)) {
            send(DockEvent::Kind::LeaveSystem, view->index);
            station.reset();
            state = State::Hold;
            stop();
        }
    }
}

// Turns the nose along the arc toward the goal, rebuilds `up`, then moves the speed toward a
// target that depends on the state and the distance. `forward` must have unit length and `d` must
// be the distance to `goal`. The new speed and heading already apply to this tick's move.
void NpcShip::steer(const Triple64& goal, double d, double dt) {
    // Heading: turn toward the goal at most turn_rate x dt.
    const Vector u = d > 1 ? scaled(difference(position, goal), 1.0 / d) : forward;
    // Rounding can push the dot product just past 1, for which acos would give NaN.
    const double angle = std::acos(std::clamp(dot(forward, u), -1.0, 1.0));
    Vector heading = forward;
    if (angle >= 1e-6) {
        const double s = std::sin(angle);
        // Here the goal is straight behind. The interpolation would divide by almost zero, so the
        // ship turns round at once.
        if (std::fabs(s) < 1e-6) {
            heading = u;
        } else {
            // The share of the arc covered in this tick: a turn rate of 0.5, a dt of 0.1 and an
            // angle of 1 give 0.05. The cap of 1 prevents turning past the goal.
            const double t = std::clamp(turn_rate * dt / angle, 0.0, 1.0);
            heading = unit_or(scaled(sum(scaled(forward, std::sin((1 - t) * angle)), scaled(u, std::sin(t * angle))), 1 / s),
                              {1, 0, 0});
        }
    }
    const Vector side = cross({0, 1, 0}, heading);
    const double side_length = length(side);
    // The ship is kept upright against the y axis and does not bank. A heading along that axis
    // leaves no side direction, so z serves as up.
    up = side_length < 1e-6 ? Vector{0, 0, 1} : unit_or(cross(heading, scaled(side, 1 / side_length)), {1, 0, 0});
    forward = heading;

    // Target speed by state.
    const auto r = [&](double x) { return root(x, max_speed); };
    double p = 0;
    switch (state) {
        case State::Transit:
        case State::Depart:
            // Braking aims at the edge of the arrival zone. With an acceleration of 100,000 and a
            // distance of 550,000 the root of 4e10 is 200,000, so the target speed is 140,000.
            p = d <= kArrival ? 0 : std::min(max_speed, r(2 * accel * (d - kArrival)));
            break;
        case State::Trading:
        case State::Approach:
            p = std::min(max_speed, r(2 * accel * d));
            break;
        case State::Hold:
            p = std::min(0.5 * max_speed, r(2 * accel * d));
            break;
        case State::Escort:
            p = std::min(max_speed, r(2 * accel * std::max(d - kPassDistance, 0.0)));
            break;
        case State::Attack: {
            const double closing = std::max(d - kPassDistance, 0.0);
            p = std::min(max_speed, r(2 * accel * closing));
            // A responding ship may exceed its own top speed when farther than 5,000,000 away: at
            // 6,000,000 this allows about 442,700. The factor 400,000 is twice the least
            // acceleration such a ship gets below.
            if (responding) p = std::max(p, std::min(r(400000.0 * std::max(d - 5000000.0, 0.0)), 2000000.0));
            // The last test asks whether the ship is too fast to stop before the pass distance; if
            // so it flies through instead of braking.
            if (speed > 0.5 * max_speed && d >= kPassDistance && d < kEscortBreak && speed * speed > 2 * accel * closing) {
                state = State::Pass;
                pass = kPassSeconds;
            }
            break;
        }
        case State::Pass:
        case State::Evade:
        case State::Flee:
            p = max_speed;
            break;
        default:
            break;
    }
    double a = accel;
    if (responding && a < 200000.0) a = 200000.0;
    // The speed changes by at most a x dt in a tick and never drops below 0.
    speed = std::max(speed + std::clamp(p - speed, -a * dt, a * dt), 0.0);
    velocity = scaled(heading, speed);
    position = offset_rounded(position, scaled(velocity, dt));
}

// Only a ship without ties is dropped for distance. Hostile ships, those bound to a station,
// shuttles, police and military ships with a leader stay until they die or escape.
bool NpcShip::finished(const Triple64& player) const {
    if (state == State::Dead) return death <= 0;
    if (state == State::Escaped) return true;
    if (station || hostile || role == Role::Shuttle || role == Role::Police || (role == Role::Military && leader))
        return false;
    return distance(position, player) > 30000000.0;
}

void NpcShip::jump_out(const object_record::HyperspaceWords& words, std::uint64_t clock) {
    jump.post_mode = ai_state();
    state = State::Flee;
    speed = 0;
    velocity = {};
    jump.destination = words.destination;
    jump.jump_time = words.jump_time;
    jump.max_range = words.max_range;
    // The clock holds days in its upper 32 bits and the fraction of a day in its lower 32, while
    // the jump time counts 1/65536 days. From a fraction of 0xC0000000, a jump time of 0x8000 adds
    // half a day and ends at 0x40000000 of the next day.
    const std::uint64_t leaves = clock + (std::uint64_t{words.jump_time} << 16);  // one 64-bit sum: carries a day
    jump_clock = {static_cast<std::uint32_t>(leaves), static_cast<std::uint32_t>(leaves >> 32)};
    // The same time in seconds: 0x8000 gives 43,200. With a jump time of 0 the flee clock keeps
    // the value it had.
    if (words.jump_time != 0) flee = words.jump_time * 86400.0 / 65536.0;
}

void NpcShip::attempt_launch() {
    const std::uint32_t a = missile_rng.xor_step();
    // One draw in eight goes on. The number is drawn before the waiting launch is looked at, so
    // the random sequence advances either way. The low three bits of the same draw choose the
    // pylon, and an empty one ends the attempt.
    if ((a & 0xE000) != 0) return;
    // One launch a tick reaches the live world: while one waits, another would overwrite
    // it and lose its missile, so the pylons are left alone.
    if (launch) return;
    const std::size_t pylon = a & 7;
    if (pylons[pylon] == 0) return;
    const std::uint8_t code = pylons[pylon];
    pylons[pylon] = 0;
    launch = MissileLaunch{
        .owner = id,
        .target = 0xFFFFFFFF,
        .code = code,
        .pylon = pylon + 1,
        .position = position,
        .axes = axes(),
        .launcher_radius = radius,
    };
}

// Only the listed states can hit the ground; a ship that is, say, in Transit or Hold passes this
// test at any distance.
bool NpcShip::hits_ground(const Triple64& centre, double body_radius) const {
    return in(state, {State::Trading, State::Attack, State::Pass, State::Evade, State::Flee}) &&
           distance(position, centre) < body_radius;
}

// Sparks appear only while the smoke timeout runs, which the tick lowers once a second.
std::optional<effects::Effect> NpcShip::smoke_spark(RandomState& rng) const {
    if (smoke_timeout == 0 || in(state, {State::Docked, State::Launch, State::Jump, State::Dead, State::Escaped}))
        return std::nullopt;
    return effects::hit(position, velocity, speed, rng);
}

double distance_between(const Triple64& a, const Triple64& b) { return distance(a, b); }

Vector normalise(const Vector& v) { return unit_or(v, {1, 0, 0}); }

}  // namespace orv_core::npc
