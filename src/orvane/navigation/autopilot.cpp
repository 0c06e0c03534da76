// The autopilot's frame step and its engagement: the aim point of the target, the
// guidance from the player's flight state, the acceleration snap, the detour and braking
// refinements, the accelerated docking or landing, the clearance request and the final
// leg turned to match the station.
#include "orv_core/base/decimal.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model_animation.hpp"
#include "orv_core/render/model_math.hpp"
#include "orv_core/world/objects.hpp"
#include "orvane/frame/view_lists.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/original_flight/original_flight.hpp"
#include "orvane/settings/config.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

namespace orvane::navigation {

namespace decimal = orv_core::decimal;
namespace fixed = orv_core::fixed;
namespace of = orvane::original_flight;
using orv_core::autopilot::Guidance;
using orv_core::npc::NpcShip;
using orv_core::npc::State;
using orv_core::physics::Triple32;

namespace {

constexpr double kWordSpeed = 97.0703125;
constexpr std::int64_t kShipMargin = 500'000;
constexpr std::int32_t kFinalLegClass = -2;
constexpr std::int32_t kClearanceShift = 7;  // no component of the offset reaches 2^20 mm
constexpr std::uint8_t kLandingMode = 3;
constexpr std::uint8_t kPadState = 46;
constexpr std::uint8_t kPadStateSettled = 48;
constexpr std::uint8_t kSurfaceState = 50;
constexpr std::uint8_t kSurfaceStateSettled = 52;
constexpr double kOne31 = 2'147'483'647.0;
constexpr double kTwo31 = 2'147'483'648.0;

bool followable(const NpcShip& ship) {
    return ship.state != State::Docked && ship.state != State::Launch && ship.state != State::Jump &&
           ship.state != State::Dead && ship.state != State::Escaped;
}

// Converts millimetres a second to velocity words: 9,707.03125 becomes 100. The rounding
// saturates, so extreme speeds stay within 32 bits.
Triple32 velocity_words(const orv_core::npc::Vector& velocity) {
    Triple32 out{};
    for (std::size_t i = 0; i < 3; ++i) out[i] = decimal::round_saturating<std::int32_t>(velocity[i] / kWordSpeed);
    return out;
}

// `granted` is written on each path. A code outside the three refusals counts as a grant, so a new
// refusal code needs its own case here. Bays count from 0 inside and from 1 in the text.
std::string clearance_notice(const std::string& name, const orv_core::traffic::BayAnswer& answer, bool& granted) {
    granted = false;
    switch (answer.code) {
    case orv_core::traffic::kTooFar:
        return name + ": CLEARANCE DENIED.\nYou have large outstanding fine(s).";
    case orv_core::traffic::kBusy:
        return name + ": CLEARANCE DENIED.\nTraffic Control busy. Please try later.";
    case orv_core::traffic::kNoFreeBay:
        return name + ": CLEARANCE DENIED.\nAll bays full. Please try again later.";
    default:
        granted = true;
        return name + ": Clearance granted. Proceed to bay " + std::to_string(answer.bay + 1) + ".";
    }
}

// The guidance the flight state flies by now, as a record with no distance shift.
Guidance installed(const of::OriginalFlight& flight) {
    Guidance g{};
    if (flight.guidance) {
        g.velocity_change = flight.guidance->cap;
        g.thrust = flight.guidance->thrust;
        g.turn = flight.guidance->autopilot;
    } else {
        const auto& m = flight.player.motion;
        g.velocity_change = m.cap;
        g.thrust = m.thrust;
        g.turn = m.autopilot;
    }
    return g;
}

// Scales by 2^31 - 1 rather than 2^31, since 2^31 does not fit a signed word: an axis component of
// 1.0 becomes 2,147,483,647.
orv_core::physics::Matrix station_words(const Axes& rows) {
    orv_core::physics::Matrix m{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) m[i][j] = decimal::to_saturating<std::int32_t>(rows[i][j] * kOne31);
    return m;
}

std::optional<AutopilotCommand> step(Navigator& n, const orv_content::AssetLookup& cache, of::OriginalFlight& flight,
                                     const settings::Enhancements& switches, bool may_repeat);

// Sets the ship down on the player's pad of starport `index` (an accelerated arrival on
// the final leg). True when the frame ends here (set down, or an asset or the seat is
// missing: no command); false while another ship holds the clearance.
bool settle_on_pad(Navigator& n, const orv_content::AssetLookup& cache, of::OriginalFlight& flight,
                   std::size_t index, const Body& port) {
    auto& record = n.starport(index);
    // The holder is checked before the record is written, so another ship's clearance keeps its
    // mode and timeout.
    if (record.current != kPlayerBayKey) return false;
    record.mode = kLandingMode;
    record.timeout = orv_core::traffic::kClearanceSeconds;
    const auto records = cache.payload("base:model/records");
    const auto stats = cache.payload("base:ship/stats");
    if (!records || !stats) return true;
    const auto model = orv_core::objects::ModelInfo::read(*records, *stats, flight.player.motion.model);
    if (!model) return true;
    const auto radius = decimal::to_saturating<std::int32_t>(static_cast<double>(model->radii()[1]));
    const auto seat = n.takeoff_seat(index, radius);
    if (!seat) return true;
    flight.settle_autopilot_pad(*seat, port.composed_matrix);
    // Once the landing has taken, the state goes straight to its settled form: 50 becomes 52 and
    // 46 becomes 48; other states stay.
    if (n.land_at_starport(index) && n.landed) {
        if (n.landed->state == kSurfaceState) n.landed->state = kSurfaceStateSettled;
        else if (n.landed->state == kPadState) n.landed->state = kPadStateSettled;
    }
    return true;
}

std::optional<AutopilotCommand> step(Navigator& n, const orv_content::AssetLookup& cache, of::OriginalFlight& flight,
                                     const settings::Enhancements& switches, bool may_repeat) {
    if (n.autopilot_barred()) return std::nullopt;

    // A ship target comes before a body target. It has no clearance or final leg: the guidance
    // chases its current position and velocity.
    if (n.ship_target) {
        const NpcShip* ship = nullptr;
        // Searched by id afresh on each pass, so no pointer into the list is kept. If the ship is
        // gone the target is cleared, and a body target still set is taken up on the next frame.
        for (const auto& s : n.ships)
            if (s.id == *n.ship_target && followable(s)) {
                ship = &s;
                break;
            }
        if (!ship) {
            n.ship_target.reset();
            return std::nullopt;
        }
        // The radius is tested against INT64_MAX less the margin first, because signed overflow is
        // undefined; a huge radius saturates instead.
        const std::int64_t radius = ship->radius > INT64_MAX - kShipMargin ? INT64_MAX : ship->radius + kShipMargin;
        return AutopilotCommand{
            .guidance = of::body_guidance_record(flight, ship->position, velocity_words(ship->velocity), radius),
            .body = std::nullopt};
    }

    if (!n.target || *n.target >= n.bodies.size()) return std::nullopt;
    const std::size_t index = *n.target;
    const Body body = n.bodies[index];
    const bool port = is_port(body.kind);

    std::optional<Triple64> aim;
    // While the player holds a bay, the aim is that bay's pad. If the bay is lost, the final leg
    // ends here and the same pass falls back to the approach point, where clearance can be asked
    // for again.
    if (n.final_leg) {
        const auto record = n.traffic.find(index);
        const auto bay = record == n.traffic.end() ? std::nullopt : record->second.bay_of(kPlayerBayKey);
        if (!bay) {
            n.final_leg = false;
        } else {
            if (!n.pads) return std::nullopt;
            const auto offset = body.pad_offset(*n.pads, *bay, 0, true);
            if (!offset) return std::nullopt;
            aim = plus(body.position, *offset);
        }
    }
    if (!aim) aim = approach_point(body, n.station_approach, n.starport_approach);

    Triple32 velocity{};
    const std::int32_t gain = n.final_leg ? kFinalLegClass : static_cast<std::int32_t>(flight.thruster_class);
    Guidance g{};
    if (port) {
        g = of::guidance_record(flight, *aim, velocity, gain);
    } else {
        // body.words serve as the target velocity only when the ship's frame and the body's parent
        // match: both absent, or the same body. A ship in the target's own frame, or in an
        // unrelated one, uses zero.
        const bool in_parent_frame = n.frame && body.parent && *n.frame == *body.parent && *n.frame != index;
        if ((!n.frame && !body.parent) || in_parent_frame)
            for (std::size_t i = 0; i < 3; ++i) velocity[i] = static_cast<std::int32_t>(body.words[i]);
        g = of::body_guidance_record(flight, *aim, velocity, body.radius);
    }

    // At the normal rate the exponent is empty, so neither the snap nor the immediate arrival
    // further down can happen.
    const auto exponent = acceleration_exponent(flight.time_rate);
    bool snapped = false;
    if (port && exponent && snaps(*exponent, g.distance_shift, velocity, flight.player.motion.velocity)) {
        flight.teleport(*aim);
        // The flight state's teleport keeps its guidance; the snap drops it.
        flight.clear_guidance();
        // The earlier record was measured from the old position; measuring again lets the
        // clearance and arrival tests below see the distance after the jump.
        g = of::guidance_record(flight, *aim, velocity, gain);
        snapped = true;
    }

    // A snapped ship is already at its aim, so detour and braking are skipped. Otherwise a detour
    // returns first, ahead of braking and of the clearance request, so no clearance is asked for
    // while rounding a world.
    if (!snapped) {
        const Triple64 ship = flight.absolute_position();
        if (const auto waypoint = waypoint_detour(switches.autopilot_waypoint, n.bodies, ship, *aim, index))
            return AutopilotCommand{.guidance = of::guidance_record(flight, *waypoint, {}, 0), .body = body};
        if (!port)
            if (auto braking = braking_guidance(switches.autopilot_braking, body, flight.player.motion,
                                                flight.player.limits(), ship, *aim, velocity, g))
                return AutopilotCommand{.guidance = *braking, .body = body};
    }

    // An accelerated arrival ends at once instead of flying out the last stretch. A false result
    // falls through to the ordinary final leg, so the ship keeps its guidance and can try again
    // next frame.
    if (g.distance_shift <= 0 && n.final_leg && exponent) {
        if (body.kind == Kind::Starport) {
            if (settle_on_pad(n, cache, flight, index, body)) return std::nullopt;
        } else if (body.kind == Kind::Station) {
            if (n.begin_docking(index)) return std::nullopt;
        }
    }

    if (n.final_leg) {
        // spun_rows is empty for a starport or without the sine table; the body's own axes serve
        // then. Only the turn is replaced, so velocity change and thrust still come from the
        // guidance above.
        const Axes rows = n.spun_rows(cache, index).value_or(body.axes);
        g.turn = orv_core::autopilot::match_orientation(flight.player.motion.orientation, station_words(rows), true);
        return AutopilotCommand{.guidance = g, .body = body};
    }
    // With a shift of 6 or less the request goes out on each pass that gets here until one is
    // granted; from then on the final leg returns above this point.
    if (port && g.distance_shift < kClearanceShift) {
        const std::uint32_t fine = n.legal.owed(n.allegiance);
        const auto answer = n.starport(index).request_docking(kPlayerBayKey, true, fine);
        bool granted = false;
        n.autopilot_notice(clearance_notice(body.name, answer, granted));
        if (granted) {
            n.final_leg = true;
            n.clearance_cue = true;
            // After a snap the step runs once more, now on the final leg, so the aim moves to the
            // pad in the same frame. Passing false limits this to one repeat.
            if (snapped && may_repeat) return step(n, cache, flight, switches, false);
        }
        // Unless the step repeats, the frame that asks for clearance flies on with the guidance
        // already in force, whatever the answer, and drops g.
        return AutopilotCommand{.guidance = installed(flight), .body = body};
    }
    return AutopilotCommand{.guidance = g, .body = body};
}

}  // namespace

bool Navigator::autopilot_barred() const {
    if (landed || sequence) return true;
    return new_game && docked && *docked < bodies.size() && bodies[*docked].kind == Kind::Starport && !takeoff;
}

std::optional<AutopilotCommand> Navigator::source_command_with(const orv_content::AssetLookup& cache,
                                                               of::OriginalFlight& flight,
                                                               const settings::Enhancements& switches) {
    return step(*this, cache, flight, switches, true);
}

// The cursor picks a row of listed(), which in turn holds an index into bodies, so both are
// range-checked. A refusal returns before the first write and leaves the current target as it was.
const Body* Navigator::engage() {
    const auto shown = listed();
    if (selected < 0 || static_cast<std::size_t>(selected) >= shown.size()) return nullptr;
    const std::size_t index = shown[static_cast<std::size_t>(selected)];
    if (autopilot_barred() || index >= bodies.size()) return nullptr;
    target = index;
    locked = index;
    ship_target.reset();
    final_leg = false;
    last_notice.reset();
    clear_autopilot_progress();
    view = View::Closed;
    return &bodies[index];
}

void Navigator::disengage() {
    target.reset();
    ship_target.reset();
    final_leg = false;
    pending_notice.reset();
    clear_autopilot_progress();
}

bool Navigator::cancel() {
    const bool active = target || ship_target || final_leg;
    disengage();
    return active;
}

std::optional<Axes> Navigator::spun_rows(const orv_content::AssetLookup& cache, std::size_t index) const {
    if (index >= bodies.size() || bodies[index].kind != Kind::Station) return std::nullopt;
    const auto bytes = cache.payload("base:math/sine");
    if (!bytes) return std::nullopt;
    const auto sine = orv_core::model_math::SineTable::from_bytes(*bytes);
    if (!sine) return std::nullopt;
    const Body& b = bodies[index];
    // The speed is port_byte read as a signed byte, so values from 128 up turn the other way: 255
    // gives -1.
    const orv_core::model_animation::OrbitalRotation spin{
        .angle = 0, .speed = static_cast<std::int8_t>(b.port_byte), .axis_flag = 1};
    const auto words = spin.matrix(*sine, frame::time_word(clock)).value_or(orv_core::model_math::kIdentity);
    Axes out{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            double sum = 0;
            // Row i of the result mixes the station's own axes by row i of the spin. Reversing the
            // product would turn about the outer frame's axes instead.
            for (std::size_t k = 0; k < 3; ++k) sum += words[3 * i + k] / kTwo31 * b.axes[k][j];
            out[i][j] = sum;
        }
    return out;
}

}  // namespace orvane::navigation
