// The flight state from the player's record and back: the orientation, velocity,
// position, thrust ranges and set speed of a record, the resume words taken back when the
// record still matches them, the write-back after every step, the absolute position and
// the conversion into and out of a landing body's rotating frame.
#include "orvane/original_flight/original_flight.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/player/player.hpp"
#include "orvane/flight/flight.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::original_flight {

using orv_core::decimal::round_saturating;
using orv_core::decimal::to_saturating;
namespace player = orv_core::player;

namespace {

constexpr double kPositionScale = 9700.0;         // DOS position units per record unit
constexpr double kVelocityWord = 97.0703125;      // position units per second per velocity word
constexpr double kAxisScale = 1.0 / 2147483648.0; // 2^-31
constexpr double kAxisWord = 2147483647.0;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kPitchLimit = 1.4;

// The default thrust ranges: z maximum 16,350 and minimum -4,905; x and y +-4,905.
constexpr std::uint32_t kDefaultForward = 0xECD73FDEu;
constexpr std::int16_t kDefaultLateral = 4905;
constexpr std::int16_t kClassTwoLateral = 4905;
constexpr std::int16_t kClassOneLateral = 2725;

constexpr std::uint32_t range_word(std::int16_t maximum, std::int16_t minimum) {
    return std::uint32_t{static_cast<std::uint16_t>(maximum)} | (std::uint32_t{static_cast<std::uint16_t>(minimum)} << 16);
}
constexpr std::int16_t range_max(std::uint32_t word) { return static_cast<std::int16_t>(word & 0xFFFFu); }

// The record's values and the DOS words, each written one way only, so that a word
// written by `apply` compares equal when `from_flight` reads it back.
double record_velocity(std::int32_t word) { return static_cast<double>(word) * kVelocityWord / kPositionScale; }
double record_axis(std::int32_t word) { return static_cast<double>(word) * kAxisScale; }

FloatMatrix rows_from_angles(double yaw, double pitch) {
    const double sy = std::sin(yaw), cy = std::cos(yaw), sp = std::sin(pitch), cp = std::cos(pitch);
    return {{{cy, 0, -sy}, {-sy * sp, cp, -cy * sp}, {sy * cp, sp, cy * cp}}};
}

std::array<std::uint32_t, 3> thrust_ranges(const flight::Flight& record,
                                          const std::optional<orv_core::ships::ShipStats>& stats) {
    if (record.damage.engine_failed) return {0, 0, 0};
    if (const auto& t = record.damage.thrusters)
        return {range_word((*t)[0], (*t)[1]), range_word((*t)[2], (*t)[3]), range_word((*t)[4], (*t)[5])};
    if (stats) {
        // The statistics' thrust word is the z range; x and y take the reverse thrust m
        // (negative) as their minimum and -m as their maximum.
        const std::int16_t m = stats->reverse_thrust();
        const auto lateral = range_word(static_cast<std::int16_t>(-m), m);
        return {lateral, lateral, stats->thrust};
    }
    const auto lateral = range_word(kDefaultLateral, static_cast<std::int16_t>(-kDefaultLateral));
    return {lateral, lateral, kDefaultForward};
}

// Resume words are taken back only for the record they were written with: the same
// velocity and axes to the last bit, the same ship and a set speed, and, in the root frame,
// the same position. A pad take-off's words (whose motion lies in the pad's frame) match
// the same way but for the position, which is the caller's to check once the take-off's
// table stands again (`take_pad_resume`). Any other frame never matches: `write` gives
// its words with parent 0 alone or with a pad take-off's table.
bool resume_matches(const flight::Flight& record) {
    const auto& r = record.resume;
    if (!r || !record.axes || !record.set_speed) return false;
    const auto& m = r->motion;
    if (m.model != record.ship || m.parent != (r->pad ? 2 : 0)) return false;
    for (std::size_t i = 0; i < 3; ++i) {
        if (!r->pad && record_position(m.position[i]) != record.position[i]) return false;
        if (record_velocity(m.velocity[i]) != record.velocity[i]) return false;
        for (std::size_t j = 0; j < 3; ++j)
            if (record_axis(m.orientation[i][j]) != (*record.axes)[i][j]) return false;
    }
    return true;
}

}  // namespace

double record_position(std::int64_t word) { return static_cast<double>(word) / kPositionScale; }

bool OriginalFlight::resumes(const flight::Flight& record) { return resume_matches(record); }

void OriginalFlight::set_thrust_limits(const std::array<std::int16_t, 6>& t) {
    player.thrust_range = {range_word(t[0], t[1]), range_word(t[2], t[3]), range_word(t[4], t[5])};
    const std::int16_t lateral = range_max(player.thrust_range[0]);
    thruster_class = lateral >= kClassTwoLateral ? 2 : lateral >= kClassOneLateral ? 1 : 0;
    forward_thrust_max = range_max(player.thrust_range[2]);
}

OriginalFlight OriginalFlight::from_flight(const flight::Flight& record,
                                           const std::optional<orv_core::ships::ShipStats>& stats) {
    OriginalFlight s;
    player::Player& p = s.player;
    orv_core::physics::Motion& m = p.motion;

    const FloatMatrix rows = record.axes ? *record.axes : rows_from_angles(record.yaw, record.pitch);
    p.thrust_range = thrust_ranges(record, stats);
    const std::int16_t lateral = range_max(p.thrust_range[0]);
    s.thruster_class = lateral >= kClassTwoLateral ? 2 : lateral >= kClassOneLateral ? 1 : 0;
    s.forward_thrust_max = range_max(p.thrust_range[2]);
    if (record.set_speed) {
        p.set_speed = *record.set_speed;
    } else {
        const auto& v = record.velocity;
        const double along = rows[2][0] * v[0] + rows[2][1] * v[1] + rows[2][2] * v[2];
        p.set_speed = round_saturating<std::int32_t>(along * kPositionScale / kVelocityWord);
    }

    // A pad take-off's words need its table, which `take_pad_resume` makes again.
    if (resume_matches(record) && !record.resume->pad) {
        s.take_resume(*record.resume, record.ship, stats);
    } else {
        for (std::size_t i = 0; i < 3; ++i) {
            for (std::size_t j = 0; j < 3; ++j) m.orientation[i][j] = round_saturating<std::int32_t>(rows[i][j] * kAxisWord);
            m.velocity[i] = to_saturating<std::int32_t>(record.velocity[i] * kPositionScale / kVelocityWord);
            m.position[i] = round_saturating<std::int64_t>(record.position[i] * kPositionScale);
        }
        m.model = record.ship;
        m.drift = 60;
        m.craft = 1;
        m.gun_mounts = stats ? static_cast<std::int8_t>(stats->gun_mountings) : 0;
        s.gear_word = kGearDown;
        s.gear_down = true;
    }
    p.controls_enabled = 1;
    return s;
}

void OriginalFlight::take_resume(const ResumeState& r, std::uint32_t ship,
                                 const std::optional<orv_core::ships::ShipStats>& stats) {
    player::Player& p = player;
    orv_core::physics::Motion& m = p.motion;
    m = r.motion;
    m.model = ship;
    if (stats) m.gun_mounts = static_cast<std::int8_t>(stats->gun_mountings);
    p.mode = r.mode;
    p.flags = r.flags;
    p.altitude = r.altitude;
    p.reference_counter = r.reference_counter;
    p.combat = r.combat;
    p.combat_velocity = r.combat_velocity;
    p.scanner = r.scanner;
    p.mouse_previous = r.mouse_previous;
    p.view = r.view;
    p.turret = r.turret;
    p.gravity_vector = r.gravity_vector;
    p.contact_flags = r.contact_flags;
    gear_down = r.gear_down;
    gear_word = r.gear_word;
    speed_word = r.speed_word;
    collision_radius = r.collision_radius;
    guidance = r.guidance;
    time_carry = r.time_carry % (20 * kTimeGranule);
    real_carry = r.real_carry % (20 * kRealGranule);
}

OriginalFlight OriginalFlight::with_time_acceleration(std::uint32_t step) const {
    OriginalFlight out = *this;
    out.time_rate = kTimeRates[std::min<std::size_t>(step, kTimeRates.size() - 1)];
    return out;
}

void OriginalFlight::apply(flight::Flight& record) const {
    write(record);
    ++record.ticks;
}

void OriginalFlight::write(flight::Flight& record) const {
    const orv_core::physics::Motion& m = player.motion;
    const Triple64 p = absolute_position();
    flight::Axes axes{};
    for (std::size_t i = 0; i < 3; ++i) {
        record.position[i] = record_position(p[i]);
        record.velocity[i] = record_velocity(m.velocity[i]);
        for (std::size_t j = 0; j < 3; ++j) axes[i][j] = record_axis(m.orientation[i][j]);
    }
    record.axes = axes;
    record.set_speed = player.set_speed;
    record.gear = gear_word;

    const auto& forward = axes[2];
    double yaw = std::fmod(std::atan2(forward[0], forward[2]), kTwoPi);
    if (yaw < 0) yaw += kTwoPi;
    record.yaw = yaw;
    record.pitch = std::clamp(std::asin(std::clamp(forward[1], -1.0, 1.0)), -kPitchLimit, kPitchLimit);
    const double divisor = std::max<std::int16_t>(forward_thrust_max, 1);
    record.thrust = std::clamp(m.thrust[2] / divisor, -1.0, 1.0);

    // A pad take-off's words go with its table's, or not at all (a table without its cache
    // is one the take-off is leaving).
    std::optional<PadResume> pad;
    if (pad_bodies || pad_cache) {
        if (!pad_bodies || !pad_cache) {
            record.resume.reset();
            return;
        }
        pad = pad_resume();
    }
    const player::Player& s = player;
    record.resume = ResumeState{m,          s.mode,          s.flags,           s.altitude,     s.reference_counter,
                                s.combat,   s.combat_velocity, s.scanner,       s.mouse_previous, s.view,
                                s.turret,   s.gravity_vector, s.contact_flags,  gear_down,      gear_word,
                                speed_word, collision_radius, guidance,         std::move(pad),
                                time_carry, real_carry};
}

PadWords OriginalFlight::rotating_words() const {
    const orv_core::physics::Motion& m = player.motion;
    const PadWords linear{m.position, m.velocity, m.orientation};
    if (pad_cache && pad_cache->linear == linear) return pad_cache->rotating;
    return pad_turn(*pad_bodies, linear, true);
}

Triple64 OriginalFlight::absolute_position() const {
    if (!pad_bodies || !pad_cache) return player.motion.position;
    const PadWords rotating = rotating_words();
    orv_core::frames::Bodies table = *pad_bodies;
    orv_core::frames::Body& ship = table.bodies[1];
    ship.position = rotating.position;
    ship.velocity = rotating.velocity;
    ship.orientation = rotating.orientation;
    ship.parent = 2;
    ship.rotating = 1;
    player::mark_stale(table, 1);
    return table.absolute(1).value_or(player.motion.position);
}

PadWords OriginalFlight::pad_turn(const orv_core::frames::Bodies& table, const PadWords& words, bool into_rotating) {
    orv_core::frames::Bodies copy = table;
    orv_core::frames::Body& ship = copy.bodies[1];
    ship.position = words.position;
    ship.velocity = words.velocity;
    ship.orientation = words.orientation;
    ship.parent = 2;
    ship.rotating = into_rotating ? 0 : 1;
    player::mark_stale(copy, 1);
    if (into_rotating)
        copy.to_rotating(1, 2);
    else
        copy.to_linear(1, 2);
    return {ship.position, ship.velocity, ship.orientation};
}

}  // namespace orvane::original_flight
