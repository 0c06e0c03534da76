// The flight state's frame: the frame's keys into the two keyboards and the steering words,
// a free-flight step, a step in the rotating frame of a planet or moon with the collision
// and atmosphere tests, carrying the ship with a rotating body, the autopilot hooks and
// direct placement.
#include "orvane/original_flight/original_flight.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model_math.hpp"
#include "orv_core/world/objects.hpp"
#include "orvane/input/flight_input.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::original_flight {

using namespace orv_core::fixed;
using orv_core::decimal::round_saturating;
using orv_core::decimal::to_saturating;
namespace frames = orv_core::frames;
namespace physics = orv_core::physics;
namespace player = orv_core::player;

namespace {

constexpr double kMaxFrameSeconds = 0.1;
constexpr std::uint32_t kRealRate = 994;            // game-clock units per 20 ms, unaccelerated
constexpr std::uint8_t kSteeringBits = 0x3F;
constexpr std::int32_t kSwitchHold = 127;
constexpr double kShrink = 0.99999;                 // orientation words while in the surface frame
constexpr std::uint32_t kDragSpeed = 3000;
constexpr std::int32_t kAtmosphereAltitude = 20'000'000;
constexpr std::uint8_t kInsideAtmosphere = 0x01;
constexpr std::uint8_t kOtherContacts = 0x60;
constexpr double kAxisWord = 2147483647.0;

std::uint32_t speed_of(const Triple32& velocity) {
    const std::uint32_t length = orv_core::model_math::length({velocity[0], velocity[1], velocity[2]});
    return std::min<std::uint32_t>(length, 2147483647u);
}

std::int32_t clamp_axis_word(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -2147483647, 2147483647)); }

using Vec = std::array<double, 3>;
Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(const Vec& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void fly_guided(player::Player& ship, const Guidance& g, std::uint32_t dt) {
    physics::Motion& m = ship.motion;
    m.cap = g.cap;
    m.thrust = g.thrust;
    m.autopilot = g.autopilot;
    const auto t = static_cast<std::int32_t>(dt);
    m.accelerate(t);
    m.orient(t, true, t, ship.scanner);
    m.advance(dt);
}

template <typename Word, std::size_t N>
std::array<Word, N> difference(const std::array<Word, N>& a, const std::array<Word, N>& b) {
    std::array<Word, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = wrapping_sub(a[i], b[i]);
    return out;
}

// base + the change turned from the frame's axes back to the linear ones (the row vector
// times the 1.31 matrix), rounded to the nearest word.
template <typename Word>
std::array<Word, 3> plus_turned_back(const std::array<Word, 3>& base, const std::array<Word, 3>& change,
                                     const physics::Matrix& m) {
    std::array<Word, 3> out{};
    for (std::size_t i = 0; i < 3; ++i) {
        double sum = 0;
        for (std::size_t j = 0; j < 3; ++j) sum += static_cast<double>(change[j]) * (static_cast<double>(m[j][i]) / 2147483648.0);
        out[i] = wrapping_add(base[i], round_saturating<Word>(sum));
    }
    return out;
}

// The velocity words turned into a frame's axes (the 1.31 matrix times the column),
// rounded to the nearest word.
Triple32 turned(const Triple32& v, const physics::Matrix& m) {
    Triple32 out{};
    for (std::size_t j = 0; j < 3; ++j) {
        double sum = 0;
        for (std::size_t i = 0; i < 3; ++i) sum += static_cast<double>(m[j][i]) / 2147483648.0 * static_cast<double>(v[i]);
        out[j] = round_saturating<std::int32_t>(sum);
    }
    return out;
}

// The ship (entry 1) into the rotating frame of the world (entry 2). The velocity goes in
// rounded, not through the frame's floored 1.31 products as in the DOS engine: kept apart
// on purpose, since a floored word on every step would slow a slow ship by up to a word on
// each axis. The round-trip trial goes in the same way, so that the loss it measures is
// the one the step's way back has to make good.
void enter_world_frame(frames::Bodies& table) {
    const Triple32 linear_velocity = table.bodies[1].velocity;
    table.to_rotating(1, 2);
    table.bodies[1].velocity = turned(linear_velocity, table.bodies[2].orientation);
}

}  // namespace

Guidance words_of(const orv_core::autopilot::Guidance& g) { return {g.velocity_change, g.thrust, g.turn}; }

std::uint32_t OriginalFlight::prepare(const input::OriginalKeyState& input, double seconds) {
    player::Player& p = player;
    speed_word = speed_of(p.motion.velocity);
    atmosphere_hit = false;

    const double clamped = std::clamp(seconds, 0.0, kMaxFrameSeconds);
    const std::uint64_t before_ms = clock_us / 1000;
    clock_us += round_saturating<std::uint64_t>(clamped * 1'000'000.0);  // unsigned: wraps
    const auto d = static_cast<std::uint32_t>(clock_us / 1000 - before_ms);

    keys.read(input.scan_codes);
    steering_keys.read({std::uint64_t{input.control} & kSteeringBits, 0, 0, 0});
    keys.advance(d);
    steering_keys.advance(d);
    p.key_hold = keys.current_held;
    // Whole granules of the time this frame and the carry (twentieths of a unit), the rest
    // carried on.
    const auto granules = [d](std::uint32_t rate, std::uint32_t& carry, std::uint32_t granule) {
        const std::uint64_t total = std::uint64_t{d} * rate + carry;
        const std::uint64_t whole = total / (20 * std::uint64_t{granule}) * granule;
        carry = static_cast<std::uint32_t>(total - whole * 20);
        return static_cast<std::uint32_t>(whole);
    };
    p.real_frame_time = granules(kRealRate, real_carry, kRealGranule);
    p.frame_time = granules(time_rate, time_carry, kTimeGranule);

    if (!guidance) {
        player::SteerKeys steer;
        for (std::size_t i = 0; i < steer.held.size(); ++i) steer.held[i] = steering_keys.held[i];
        if (input.mouse_steering) {
            steer.mouse = input.mouse_position;
            // The option word's bytes are copied as they come: its low byte is 1 while the
            // left-right reversal is OFF, so the DOS engine negates mouse x by default.
            p.mouse_x_reversed = (input.mouse_options & 0xFFu) != 0;
            p.mouse_y_reversed = (input.mouse_options >> 8) != 0;
        } else {
            p.mouse_previous = 0;
            p.mouse_x_reversed = false;
            p.mouse_y_reversed = false;
        }
        steer.speed_up = input.thrust_up;
        steer.speed_down = input.thrust_down;
        p.update_set_speed(steer);
    }
    return p.frame_time;
}

orv_core::Result<void> OriginalFlight::step(const input::OriginalKeyState& input, double seconds) {
    const std::uint32_t t = prepare(input, seconds);
    if (guidance) {
        fly_guided(player, *guidance, t);
        return {};
    }
    return player.step(player::kNoThrusterKeys, t);
}

orv_core::Result<orv_core::collision::Sweep> tick_guided(player::Player& ship, const std::optional<Guidance>& guidance,
                                                         std::uint32_t dt, frames::Bodies& table,
                                                         const orv_core::surface::Context* shapes) {
    if (!guidance) return ship.tick_with(player::kNoThrusterKeys, dt, table, 1, shapes);
    fly_guided(ship, *guidance, dt);
    std::optional<orv_core::collision::Sweep> contact = ship.sweep(table, 1, shapes);
    if (!contact) return orv_core::Error{"The autopilot contact needs the models' collision records."};
    return *contact;
}

orv_core::Result<orv_core::collision::Sweep> OriginalFlight::step_scan(
    const input::OriginalKeyState& input, const frames::Body& body, const Triple64& body_position,
    const std::optional<FramedBody>& starport, double seconds, const orv_core::objects::ModelInfo& ship_model,
    const orv_core::surface::Context* shapes) {
    const std::uint32_t t = prepare(input, seconds);
    physics::Motion& m = player.motion;

    Triple64 relative{};
    for (std::size_t i = 0; i < 3; ++i) relative[i] = wrapping_sub(m.position[i], body_position[i]);
    m.position = relative;
    m.rotating = 0;
    m.updated = 0;
    m.switch_delay = 0;
    m.craft = 1;
    m.parent = 2;
    player.reference_counter = player::kReferenceReload;
    // The DOS engine shrinks the rows a little for the surface frame and grows them back
    // afterwards (step 9), so that the rotations in between cannot push a row past 1.
    for (auto& row : m.orientation)
        for (std::int32_t& w : row) w = to_saturating<std::int32_t>(static_cast<double>(w) * kShrink);

    auto [table, last] = surface_table(static_cast<std::int32_t>(t), relative, m, ship_model, body, body_position,
                                       starport, gear_word);
    // The port rides in the world's rotating frame, as the ship does from step 5 on, so
    // that the collision query turns the ship's probes and the port's shape in one frame
    // (as at a pad take-off). Left linear, the port's axes and the ship's rows would stand
    // in different frames and a probe under the hull would point beside the pad.
    if (last == 3) table.to_rotating(3, 2);
    frames::Body& ship = table.bodies[1];

    // What a trip into the rotating frame and back loses to the 1.31 products, added back
    // on the way out when the step has left the world's frame.
    frames::Bodies trial = table;
    enter_world_frame(trial);
    trial.to_linear(1, 2);
    Triple64 position_loss{};
    Triple32 velocity_loss{};
    for (std::size_t i = 0; i < 3; ++i) {
        position_loss[i] = wrapping_sub(ship.position[i], trial.bodies[1].position[i]);
        velocity_loss[i] = wrapping_sub(ship.velocity[i], trial.bodies[1].velocity[i]);
    }

    const Triple64 linear_position = ship.position;
    const Triple32 linear_velocity = ship.velocity;
    enter_world_frame(table);
    const Triple64 rotating_position = ship.position;
    const Triple32 rotating_velocity = ship.velocity;
    ship.switch_delay = kSwitchHold;
    ship.give_motion(m);

    orv_core::Result<orv_core::collision::Sweep> contact = tick_guided(player, guidance, t, table, shapes);
    if (contact) {
        const std::uint8_t flags = contact->flags;
        const bool counts = player.mode == kModeAutopilot || (player.mode == kModeNormal && (flags & kOtherContacts) == 0);
        if ((flags & kInsideAtmosphere) != 0 && counts) {
            if (speed_word >= kDragSpeed && player.altitude <= kAtmosphereAltitude) {
                const std::int64_t k = std::int64_t{std::min<std::uint32_t>(player.frame_time, 65535)} * 2048;
                for (std::int32_t& v : m.velocity) v = wrapping_sub(v, orv_core::fixed::low32((std::int64_t{v} * k) >> 31));
            }
            atmosphere_hit = true;
            atmosphere_speed = speed_word;
        }
    }

    // Back out of the surface frame, whether the step succeeded or not: the ship must
    // not be left in the private table's coordinates.
    player::store_motion(table, 1, m);
    if (ship.parent == 2 && ship.rotating != 0) {
        // Still in the world's frame: only the step's own change is turned back. This
        // departs from the DOS engine on purpose. The DOS engine turns the whole position
        // and velocity back and adds the trial's loss, as the other branch does; past
        // 2^28 units from the centre (every world larger than 268 km) the position goes
        // through the frame's 28-bit fit in steps of two units or more, and the step's move
        // is lost to it, so a ship slower than one fit step a frame stands still on some
        // axes. Turning back only the change keeps its motion.
        const physics::Matrix turn = table.bodies[2].orientation;
        const Triple64 moved = ship.position;
        const Triple32 sped = ship.velocity;
        table.to_linear(1, 2);
        ship.position = plus_turned_back(linear_position, difference(moved, rotating_position), turn);
        ship.velocity = plus_turned_back(linear_velocity, difference(sped, rotating_velocity), turn);
    } else {
        if (ship.rotating != 0) table.to_linear(1, 2);
        for (std::size_t i = 0; i < 3; ++i) {
            ship.position[i] = wrapping_add(ship.position[i], position_loss[i]);
            ship.velocity[i] = wrapping_add(ship.velocity[i], velocity_loss[i]);
        }
    }
    player::mark_stale(table, 1);
    ship.give_motion(m);
    for (auto& row : m.orientation)
        for (std::int32_t& w : row) w = clamp_axis_word(round_saturating<std::int64_t>(static_cast<double>(w) / kShrink));
    m.position = table.absolute(1).value_or(relative);
    m.parent = 0;
    m.rotating = 0;
    m.updated = 0;
    m.switch_delay = 0;
    return contact;
}

void OriginalFlight::co_rotate(const Triple64& centre, const FloatMatrix& matrix) {
    if (pad_bodies) return;
    physics::Motion& m = player.motion;
    const auto turn = [&](const Vec& v) {
        Vec out{};
        for (std::size_t i = 0; i < 3; ++i) out[i] = matrix[i][0] * v[0] + matrix[i][1] * v[1] + matrix[i][2] * v[2];
        return out;
    };
    Vec offset{};
    for (std::size_t i = 0; i < 3; ++i) offset[i] = static_cast<double>(wrapping_sub(m.position[i], centre[i]));
    const Vec moved = turn(offset);
    const Vec velocity = turn({static_cast<double>(m.velocity[0]), static_cast<double>(m.velocity[1]),
                               static_cast<double>(m.velocity[2])});
    for (std::size_t i = 0; i < 3; ++i) {
        m.position[i] = wrapping_add(centre[i], round_saturating<std::int64_t>(moved[i]));
        m.velocity[i] = round_saturating<std::int32_t>(velocity[i]);
    }
    for (auto& row : m.orientation) {
        const Vec r = turn({static_cast<double>(row[0]), static_cast<double>(row[1]), static_cast<double>(row[2])});
        for (std::size_t i = 0; i < 3; ++i) row[i] = round_saturating<std::int32_t>(r[i]);
    }
    m.renormalise();
}

orv_core::autopilot::Guidance guidance_record(const OriginalFlight& flight, const Triple64& target,
                                              const Triple32& target_velocity, std::int32_t gain) {
    const player::Player& p = flight.player;
    return orv_core::autopilot::guide(p.motion, flight.absolute_position(), target, target_velocity, p.limits(), gain);
}

orv_core::autopilot::Guidance body_guidance_record(const OriginalFlight& flight, const Triple64& target,
                                                   const Triple32& target_velocity, std::int64_t radius) {
    const player::Player& p = flight.player;
    return orv_core::autopilot::guide_to_radius(p.motion, flight.absolute_position(), target, target_velocity,
                                                p.limits(), static_cast<std::int32_t>(flight.thruster_class), radius);
}

Guidance guidance(const OriginalFlight& flight, const Triple64& target, const Triple32& target_velocity,
                  std::int32_t gain) {
    return words_of(guidance_record(flight, target, target_velocity, gain));
}

Guidance body_guidance(const OriginalFlight& flight, const Triple64& target, const Triple32& target_velocity,
                       std::int64_t radius) {
    return words_of(body_guidance_record(flight, target, target_velocity, radius));
}

bool OriginalFlight::clear_guidance() {
    const bool active = guidance.has_value();
    guidance.reset();
    if (active && player.mode == kModeAutopilot) {
        player.set_speed = static_cast<std::int32_t>(speed_of(player.motion.velocity));
        player.mode = kModeNormal;
    }
    return active;
}

void OriginalFlight::move_to(const Triple64& position) {
    if (pad_bodies) {
        // During a take-off the pad frame moves, not the ship's words in it.
        const Triple64 current = absolute_position();
        frames::Body& land = pad_bodies->bodies[2];
        for (std::size_t i = 0; i < 3; ++i)
            land.position[i] = wrapping_add(land.position[i], wrapping_sub(position[i], current[i]));
        ++pad_bodies->generation;
        return;
    }
    player.motion.position = position;
}

void OriginalFlight::teleport(const Triple64& position) {
    move_to(position);
    player.motion.velocity = {};
    player.set_speed = 0;
}

void OriginalFlight::shift(const Triple64& position) { move_to(position); }

void OriginalFlight::place(const Triple64& position, const Matrix& orientation) {
    teleport(position);
    player.motion.orientation = orientation;
    player.motion.rate = {};
    player.motion.thrust = {};
}

FloatMatrix rows_along(const std::array<double, 3>& direction, double floor) {
    const double length = std::max(norm(direction), floor);
    const Vec f{direction[0] / length, direction[1] / length, direction[2] / length};
    const Vec reference = std::abs(f[1]) > 0.99 ? Vec{1, 0, 0} : Vec{0, 1, 0};
    Vec side = cross(reference, f);
    const double side_length = std::max(norm(side), floor);
    for (double& c : side) c /= side_length;
    return {side, cross(f, side), f};
}

void OriginalFlight::face(const Triple64& target) {
    const Triple64 own = absolute_position();
    const Vec d{static_cast<double>(target[0]) - static_cast<double>(own[0]),
                static_cast<double>(target[1]) - static_cast<double>(own[1]),
                static_cast<double>(target[2]) - static_cast<double>(own[2])};
    if (norm(d) < 1) return;
    const FloatMatrix rows = rows_along(d, 1e-12);
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) player.motion.orientation[i][j] = to_saturating<std::int32_t>(rows[i][j] * kAxisWord);
}

void OriginalFlight::align_to(const FloatMatrix& m) {
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) player.motion.orientation[i][j] = to_saturating<std::int32_t>(m[i][j] * kAxisWord);
}

void OriginalFlight::docked_rows() { player.motion.renormalise(); }

Atmosphere OriginalFlight::take_atmosphere() {
    const Atmosphere out{atmosphere_hit && player.altitude <= kAtmosphereAltitude, atmosphere_speed};
    atmosphere_hit = false;
    return out;
}

SurfaceTable surface_table(std::int32_t step, const Triple64& relative, const physics::Motion& motion,
                           const orv_core::objects::ModelInfo& ship_model, const frames::Body& body,
                           const Triple64& body_position, const std::optional<FramedBody>& starport,
                           std::uint16_t gear_word) {
    SurfaceTable out;
    frames::Bodies& table = out.table;
    table.step = step;
    table.player_index = 1;
    const auto radii = ship_model.radii();
    frames::Body& ship = table.bodies[1];
    ship.position = relative;
    ship.radius_a = radii[0];
    ship.radius_b = radii[1];
    ship.velocity = motion.velocity;
    ship.orientation = motion.orientation;
    ship.model = motion.model;
    ship.set_gear_word(gear_word);
    ship.parent = 2;
    ship.slot = 1;
    ship.class_ = ship_model.class_byte();
    frames::Body& land = table.bodies[2];
    land = body;
    land.position = body_position;
    land.parent = 0;
    land.rotating = 0;
    land.slot = 2;
    if (starport) {
        frames::Body& port = table.bodies[3];
        port = starport->entry;
        for (std::size_t i = 0; i < 3; ++i) port.position[i] = wrapping_sub(starport->position[i], body_position[i]);
        port.parent = 2;
        port.rotating = 0;
        port.slot = 3;
        out.last = 3;
    }
    for (std::size_t i = 1; i <= out.last; ++i) {
        table.frame_candidates[i] = 1;
        table.collision_candidates[i] = 1;
        player::mark_stale(table, i);
    }
    return out;
}

}  // namespace orvane::original_flight
