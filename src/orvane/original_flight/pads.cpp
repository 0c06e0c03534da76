// The ship on and near a surface: the pad frame table of a take-off (the ship held in the
// rotating frame of the body that carries the pad, so that the body's spin carries it),
// the ship pinned to a body while landed, the landed and landing frames, and the
// autopilot's final placement on a pad.
#include "orvane/original_flight/original_flight.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/world/objects.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/input/flight_input.hpp"

#include <algorithm>

namespace orvane::original_flight {

using namespace orv_core::fixed;
using orv_core::decimal::round_saturating;
namespace frames = orv_core::frames;
namespace physics = orv_core::physics;
namespace player = orv_core::player;

namespace {

constexpr std::int32_t kSwitchHold = 127;
constexpr double kAxisScale = 1.0 / 2147483648.0;        // 2^-31
constexpr double kRowScale = kAxisScale * kAxisScale;     // 2^-62

PadWords words_of(const physics::Motion& m) { return {m.position, m.velocity, m.orientation}; }

void take_words(physics::Motion& m, const PadWords& w) {
    m.position = w.position;
    m.velocity = w.velocity;
    m.orientation = w.orientation;
}

// What the ship's rotating position `rotating` loses on the way out of the body's rotating
// frame (entry 2 of `table`) and back in, as linear words relative to the body. A world's
// axes come from the sine table and fall a little short of unit length, so turning out by
// them and back in is not the identity: on a world of 15,000 km the ship comes back a few
// hundred metres nearer the centre, under the ground it has just left.
Triple64 round_trip_remainder(const frames::Bodies& table, const PadWords& rotating) {
    const PadWords back = OriginalFlight::pad_turn(table, OriginalFlight::pad_turn(table, rotating, false), true);
    PadWords lost = rotating;
    for (std::size_t i = 0; i < 3; ++i) lost.position[i] = wrapping_sub(rotating.position[i], back.position[i]);
    return OriginalFlight::pad_turn(table, lost, false).position;
}

}  // namespace

void OriginalFlight::begin_pad_takeoff(const frames::Body& landing, const Triple64& landing_position,
                                       const frames::Body& port, const Triple64& port_position,
                                       const orv_core::objects::ModelInfo& ship_model) {
    const auto radii = ship_model.radii();
    collision_radius = radii[1];
    physics::Motion& m = player.motion;
    const Triple64 own = absolute_position();
    Triple64 relative{};
    for (std::size_t i = 0; i < 3; ++i) relative[i] = wrapping_sub(own[i], landing_position[i]);

    std::optional<FramedBody> starport;
    if (port_position != landing_position || port.model != landing.model) starport = FramedBody{port, port_position};
    auto [table, last] = surface_table(static_cast<std::int32_t>(player.frame_time), relative, m, ship_model, landing,
                                       landing_position, starport, gear_word);
    if (last == 3) table.to_rotating(3, 2);

    m.position = relative;
    m.parent = 2;
    m.rotating = 0;
    m.updated = 0;
    m.switch_delay = kSwitchHold;
    player.altitude = 0;

    const PadWords linear = words_of(m);
    const PadWords rotating = pad_turn(table, linear, true);
    pad_bodies = std::move(table);
    pad_cache = PadCache{rotating, linear};
}

namespace {

PadEntry entry_words(const frames::Body& b) {
    return {.position = b.position,
            .absolute = b.absolute,
            .velocity = b.velocity,
            .orientation = b.orientation,
            .switch_delay = b.switch_delay,
            .parent = b.parent,
            .rotating = b.rotating,
            .generation = b.generation,
            .updated = b.updated};
}

void take_entry(frames::Body& b, const PadEntry& w) {
    b.position = w.position;
    b.absolute = w.absolute;
    b.velocity = w.velocity;
    b.orientation = w.orientation;
    b.switch_delay = w.switch_delay;
    b.parent = w.parent;
    b.rotating = w.rotating;
    b.generation = w.generation;
    b.updated = w.updated;
}

// The table's entries in use: the ship, the body that carries the pad, and the port when
// it is a body of its own (its entry then carries its own slot).
std::size_t last_entry(const frames::Bodies& table) { return table.bodies[3].slot == 3 ? 3 : 2; }

}  // namespace

PadResume OriginalFlight::pad_resume() const {
    const frames::Bodies& table = *pad_bodies;
    PadResume r{.cache = *pad_cache,
                .entries = {},
                .generation = table.generation,
                .step = table.step,
                .nearest = table.nearest,
                .surface_cache = table.surface_cache,
                .events = table.events};
    for (std::size_t i = 1; i <= last_entry(table); ++i) r.entries.push_back(entry_words(table.bodies[i]));
    return r;
}

bool OriginalFlight::take_pad_resume(const flight::Flight& record, const frames::Body& landing,
                                     const Triple64& landing_position, const frames::Body& port,
                                     const Triple64& port_position, const orv_core::objects::ModelInfo& ship_model,
                                     const std::optional<orv_core::ships::ShipStats>& stats) {
    if (!record.resume || !record.resume->pad || !resumes(record)) return false;
    const ResumeState& r = *record.resume;
    const PadResume& saved = *r.pad;
    OriginalFlight s = *this;
    s.take_resume(r, record.ship, stats);

    std::optional<FramedBody> starport;
    if (port_position != landing_position || port.model != landing.model) starport = FramedBody{port, port_position};
    auto [table, last] = surface_table(saved.step, s.player.motion.position, s.player.motion, ship_model, landing,
                                       landing_position, starport, s.gear_word);
    if (last == 3) table.to_rotating(3, 2);
    if (saved.entries.size() != last) return false;
    for (std::size_t i = 1; i <= last; ++i) take_entry(table.bodies[i], saved.entries[i - 1]);
    table.generation = saved.generation;
    table.step = saved.step;
    table.nearest = saved.nearest;
    table.surface_cache = saved.surface_cache;
    table.events = saved.events;
    s.pad_bodies = std::move(table);
    s.pad_cache = saved.cache;

    // The table must put the ship where the record has it.
    const Triple64 at = s.absolute_position();
    for (std::size_t i = 0; i < 3; ++i)
        if (record_position(at[i]) != record.position[i]) return false;
    *this = std::move(s);
    return true;
}

orv_core::Result<orv_core::collision::Sweep> OriginalFlight::step_pad(const input::OriginalKeyState& input,
                                                                      const orv_core::surface::Context* shapes,
                                                                      double seconds) {
    const std::uint32_t t = prepare(input, seconds);
    if (!pad_bodies || !pad_cache) return orv_core::Error{"No pad takeoff world to step."};
    physics::Motion& m = player.motion;
    take_words(m, rotating_words());
    m.parent = 2;
    m.rotating = 1;
    m.switch_delay = kSwitchHold;

    frames::Bodies& table = *pad_bodies;
    ++table.generation;
    table.step = static_cast<std::int32_t>(t);
    table.bodies[1].set_gear_word(gear_word);  // `U` may have moved it since the last frame
    orv_core::Result<orv_core::collision::Sweep> contact = tick_guided(player, guidance, t, table, shapes);

    // Back to linear words, also after a failed step. The sweep may already have taken the
    // ship out of the rotating frame; its rotating words are then made from the linear ones.
    const PadWords after = words_of(m);
    const bool rotating = m.rotating != 0;
    const PadWords linear = rotating ? pad_turn(table, after, false) : after;
    const PadWords turned = rotating ? after : pad_turn(table, after, true);
    take_words(m, linear);
    m.rotating = 0;
    pad_cache = PadCache{turned, linear};
    return contact;
}

void OriginalFlight::move_pad_bodies(const Triple64& position, const Matrix& orientation) {
    if (!pad_bodies || !pad_cache) return;
    const PadWords rotating = rotating_words();
    frames::Body& land = pad_bodies->bodies[2];
    land.position = position;
    land.orientation = orientation;
    ++pad_bodies->generation;
    const PadWords linear = pad_turn(*pad_bodies, rotating, false);
    physics::Motion& m = player.motion;
    take_words(m, linear);
    m.rotating = 0;
    m.updated = 0;
    pad_cache = PadCache{rotating, linear};
}

void OriginalFlight::end_pad_takeoff() {
    if (!pad_bodies) return;
    if (!pad_cache) {
        pad_bodies.reset();
        return;
    }
    const PadWords rotating = rotating_words();
    frames::Bodies table = std::move(*pad_bodies);
    pad_bodies.reset();
    pad_cache.reset();

    frames::Body& ship = table.bodies[1];
    ship.position = rotating.position;
    ship.velocity = rotating.velocity;
    ship.orientation = rotating.orientation;
    ship.parent = 2;
    ship.rotating = 1;
    // The DOS engine stamps the entry with the table's change counter here, which would
    // make `absolute` answer the position cached before this write; a stale stamp makes
    // it compute the ship's position anew.
    player::mark_stale(table, 1);
    physics::Motion& m = player.motion;
    m.position = table.absolute(1).value_or(rotating.position);
    // The next step near the surface takes the ship into the rotating frame again: the
    // remainder of that trip is added here, so that it finds the ship where the take-off
    // left it (without it, a take-off from a large world ends under the ground).
    const Triple64 lost = round_trip_remainder(table, rotating);
    for (std::size_t i = 0; i < 3; ++i) m.position[i] = wrapping_add(m.position[i], lost[i]);
    table.to_linear(1, 2);
    m.velocity = ship.velocity;
    m.orientation = ship.orientation;
    m.parent = 0;
    m.rotating = 0;
    m.updated = 0;
    m.switch_delay = 0;
}

BodyPose OriginalFlight::pose_in_body(const Triple64& body_position, const Matrix& body) const {
    const Triple64 own = absolute_position();
    std::array<double, 3> d{};
    for (std::size_t k = 0; k < 3; ++k) d[k] = static_cast<double>(wrapping_sub(own[k], body_position[k]));
    const Matrix& s = player.motion.orientation;
    BodyPose pose;
    for (std::size_t i = 0; i < 3; ++i) {
        double along = 0;
        for (std::size_t k = 0; k < 3; ++k) along += static_cast<double>(body[i][k]) * d[k];
        pose.position[i] = along * kAxisScale;
        for (std::size_t j = 0; j < 3; ++j) {
            double dot = 0;
            for (std::size_t k = 0; k < 3; ++k) dot += static_cast<double>(s[i][k]) * static_cast<double>(body[j][k]);
            pose.rows[i][j] = dot * kRowScale;
        }
    }
    return pose;
}

void OriginalFlight::pin_to_body(const BodyPose& pose, const Triple64& body_position, const Matrix& body) {
    Triple64 position{};
    for (std::size_t k = 0; k < 3; ++k) {
        double offset = 0;
        for (std::size_t j = 0; j < 3; ++j) offset += pose.position[j] * static_cast<double>(body[j][k]) * kAxisScale;
        position[k] = wrapping_add(body_position[k], round_saturating<std::int64_t>(offset));
    }
    teleport(position);
    physics::Motion& m = player.motion;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t k = 0; k < 3; ++k) {
            double w = 0;
            for (std::size_t j = 0; j < 3; ++j) w += pose.rows[i][j] * static_cast<double>(body[j][k]) * kAxisScale;
            const std::int64_t rounded = round_saturating<std::int64_t>(w * 2147483648.0);
            m.orientation[i][k] = static_cast<std::int32_t>(std::clamp<std::int64_t>(rounded, -2147483647, 2147483647));
        }
    m.rate = {};
}

std::uint32_t OriginalFlight::step_landed(const input::OriginalKeyState& input, std::uint8_t mode, double seconds) {
    player.mode = mode;
    input::OriginalKeyState held = input;
    held.thrust_up = false;
    held.thrust_down = false;
    // Landed, only turret aiming works.
    if (player.view != player::kViewTopTurret && player.view != player::kViewBottomTurret) {
        held.control = 0;
        held.mouse_position = 0;
        held.mouse_options = 0;
        held.mouse_steering = false;
    }
    const std::uint32_t t = prepare(held, seconds);
    player.altitude = 0;
    return t;
}

orv_core::Result<orv_core::collision::Sweep> OriginalFlight::step_landing(const input::OriginalKeyState& input,
                                                                          const frames::Body& body,
                                                                          const Triple64& body_position,
                                                                          double seconds,
                                                                          const orv_core::objects::ModelInfo& ship_model,
                                                                          const orv_core::surface::Context* shapes) {
    return step_scan(input, body, body_position, std::nullopt, seconds, ship_model, shapes);
}

orv_core::Result<orv_core::collision::Sweep> OriginalFlight::step_starport_landing(
    const input::OriginalKeyState& input, const frames::Body& body, const Triple64& body_position,
    const FramedBody& starport, double seconds, const orv_core::objects::ModelInfo& ship_model,
    const orv_core::surface::Context* shapes) {
    return step_scan(input, body, body_position, starport, seconds, ship_model, shapes);
}

void OriginalFlight::settle_autopilot_pad(const Triple64& position, const Matrix& orientation) {
    place(position, orientation);
    physics::Motion& m = player.motion;
    m.cap = {};
    m.fraction = {};
    player.mode = kModeSettled;
    guidance.reset();
    gear_down = true;
    gear_word = kGearDown;
}

}  // namespace orvane::original_flight
