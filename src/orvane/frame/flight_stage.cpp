#include "orvane/frame/flight_stage.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/decimal.hpp"
#include "orvane/app/run_state.hpp"
#include "orvane/boot/ship_stats.hpp"
#include "orvane/frame/drawing.hpp"
#include "orvane/frame/keys/key_reads.hpp"
#include "orvane/frame/keys/launch_keys.hpp"
#include "orvane/input/flight_input.hpp"
#include "orvane/navigation/autopilot.hpp"
#include "orvane/navigation/library.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/navigation/surface_sites.hpp"
#include "orv_core/base/debug_text.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/npc/vector_math.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string>
#include <string_view>

namespace orvane::frame {

namespace {

namespace of = original_flight;
namespace decimal = orv_core::decimal;
using navigation::Kind;
using navigation::Navigator;
using orv_core::Error;
using orv_core::Result;

constexpr double kPrototypeStep = 0.02;  // the prototype model's fixed step, seconds
constexpr std::uint32_t kAutopilotFitted = 0x200000;  // loadout bit

// DOS flight-mode codes the stage reads and writes.
constexpr std::uint8_t kModeOnPad = 36;        // waiting to lift off, or stopped at a bay
constexpr std::uint8_t kModeLiftingOff = 38;
constexpr std::uint8_t kModeSurfaceStates = 40;  // this and above: on or at a surface
constexpr std::uint8_t kModeStarport = 46;
constexpr std::uint8_t kModeSurface = 52;
constexpr std::uint8_t kNoLandedRecord = 48;   // the landed state without a navigator record

constexpr std::uint16_t kDefaultCollisionMass = 25;
constexpr double kGearWarningSpeed = 100'000;  // velocity words
constexpr double kSpeedUnit = 97.0703125;

constexpr std::uint8_t kNoticeKind = 3;
constexpr std::uint8_t kGearWarningKind = 11;
constexpr std::uint8_t kHullHitSound = 12;
constexpr std::uint8_t kShieldHitSound = 13;
constexpr std::uint8_t kDockingSound = 19;

constexpr std::uint8_t kCollision = 0x80;
constexpr std::uint8_t kInsidePort = 0x20;

constexpr std::string_view kPrototypeBarred =
    "Source flight is unavailable; prototype physics requires the explicit --dev toggle.";
constexpr std::string_view kLaunchFirst = "Launch before engaging the autopilot.";
constexpr std::string_view kNoAutopilot = "No autopilot fitted.";
constexpr std::string_view kGearWarning = "WARNING: Undercarriage down.\n   (It may be damaged by micrometeorites)";
using keys::kLiftingOff;  // the one lift-off line, which the launch keys set as well
constexpr std::string_view kClear = "Clear of the surface: free flight.";
constexpr std::string_view kBackOnPad = "Back on the pad: lifting off again.";
// Each pair names the key that raises first: Z raises the nose (the DOS engine's pitch bit),
// as Enter raises the speed, although the action table calls Z `pitch_down`.
constexpr std::string_view kLaunchedClassic =
    "Launched. Hold right mouse to steer; Enter/Shift speed, Z/A pitch, comma/period yaw, [ ] roll.";
constexpr std::string_view kLaunchedModern =
    "Launched. W/S speed, arrows pitch and yaw, Q/E roll; the map icons list systems.";

constexpr std::string_view kCaptureStarport = "Capture: starport {}.";

// The developer captures' automation.
constexpr std::uint64_t kCaptureStartCruise = 80;  // --capture-start speeds up from this frame on
constexpr double kCaptureClimbSpeed = 500;        // --capture's take-off speeds up below this

constexpr double kTraceInterval = 0.1;  // seconds between developer trace lines

constexpr std::uint32_t kLaunchSpeed = 2909;  // the speed word a station's lift leaves the ship with
constexpr double kRecordUnit = 9700.0;        // DOS position units per record unit

// The camera views as the two flight models' steering sees them: the turrets steer
// nothing in the prototype model, the external view is its own case; every other view
// steers as the front view does.
input::SteerMode steer_of(camera::ViewMode view) {
    switch (view) {
        case camera::ViewMode::TopTurret:
        case camera::ViewMode::BottomTurret: return input::SteerMode::Turret;
        case camera::ViewMode::External: return input::SteerMode::External;
        default: return input::SteerMode::Forward;
    }
}

std::uint8_t turret_byte(camera::ViewMode view) {
    if (view == camera::ViewMode::TopTurret) return orv_core::player::kViewTopTurret;
    if (view == camera::ViewMode::BottomTurret) return orv_core::player::kViewBottomTurret;
    return orv_core::player::kViewOther;
}

bool stage_runs(const RunState& s, const FlightContext& ctx) {
    return !s.player.death && ctx.frame.active != 0 && !s.paused && !s.port_services && !s.keys.tool_open() &&
           !(s.navigator && s.navigator->transit);
}

const model_viewer::ModelViewer* model_front(const RunState& s) { return s.model_viewer ? &*s.model_viewer : nullptr; }

std::optional<orv_core::ships::ShipStats> front_stats(const RunState& s) {
    const auto* front = model_front(s);
    if (!front || s.player.ship >= front->ship_stats.size()) return std::nullopt;
    return front->ship_stats[s.player.ship];
}

Result<void> prototype_steps(RunState& s, const input::FlightDemand& demand, double step) {
    FlightStageState& own = s.flight_stage;
    if (std::isfinite(step) && step > 0) own.prototype_time += step;
    while (own.prototype_time >= kPrototypeStep) {
        ORV_TRY(const auto text, s.player.step(demand));
        if (text) s.status_line = std::string(*text);
        own.prototype_time -= kPrototypeStep;
    }
    return {};
}

// The "Reverse left-right controls" and "Reverse up-down controls" options in force.
input::ReverseOptions reverse_of(const RunState& s) {
    return {.left_right = s.config.other[settings::kReverseLeftRight], .up_down = s.config.other[settings::kReverseUpDown]};
}

// The DOS keyboard state of the frame's held keys.
input::OriginalKeyState keyboard(const RunState& s, bool classic) {
    const auto x = s.mouse.motion[0];
    const auto y = static_cast<std::int16_t>(std::clamp<std::int32_t>(s.mouse.motion[1], -32768, 32767));
    return input::original_keys(classic, steer_of(s.view.view), s.held.held(), x, y, s.mouse.flying, reverse_of(s));
}

// The flight view shows: no system or galaxy overlay (odd navigation views) and no status
// page.
bool cockpit_shown(const RunState& s) {
    const bool overlay = s.navigator && static_cast<unsigned>(s.navigator->view) % 2 == 1;
    return !overlay && !s.status_open;
}

void clear_motion(of::OriginalFlight& f) {
    f.player.motion.velocity = {};
    f.player.motion.thrust = {};
    f.player.set_speed = 0;
    f.speed_word = 0;
    f.guidance.reset();
}

// The ship held on the body it is landed on: on the stored pose when it is this body's,
// else on its pad seat at a starport; the pose is stored again.
void hold_on_body(RunState& s, const Navigator& nav, of::OriginalFlight& f) {
    if (!nav.landed || nav.landed->index >= nav.bodies.size()) {
        s.flight_stage.landed_pose.reset();
        return;
    }
    const std::size_t index = nav.landed->index;
    const navigation::Body& body = nav.bodies[index];
    auto& pose = s.flight_stage.landed_pose;
    if (pose && pose->body == index) {
        // The pose stays as it was taken: taken again from the pinned ship it would gain
        // nothing under true rotation axes, and under axes whose rows fall short of unit
        // length (a generated port's composed axes may) every frame would draw the ship
        // further from its seat towards the body's centre.
        f.pin_to_body(pose->pose, body.position, body.composed_matrix);
        return;
    }
    if (body.kind == Kind::Starport) {
        const navigation::Library models(s.cache);
        if (const auto ship = models.model(s.player.ship)) {
            const auto height = decimal::to_saturating<std::int32_t>(static_cast<double>(ship->radii()[1]));
            auto seat = nav.parked_pad_seat(index, height);
            if (!seat) seat = nav.takeoff_seat(index, height);
            if (seat) f.place(*seat, body.composed_matrix);
        }
    }
    pose = LandedPose{.body = index, .pose = f.pose_in_body(body.position, body.composed_matrix)};
}

// --capture-planet, once per run: the autopilot flies to the starport nearest the ship.
void capture_starport(RunState& s, Navigator& nav, const of::OriginalFlight& f) {
    const auto ship = f.absolute_position();
    std::optional<std::size_t> nearest;
    double best = 0;
    for (std::size_t i = 0; i < nav.bodies.size(); ++i) {
        if (nav.bodies[i].kind != Kind::Starport) continue;
        const double d = orv_core::vector_math::distance(nav.bodies[i].position, ship);
        if (!nearest || d < best) {
            nearest = i;
            best = d;
        }
    }
    if (!nearest) return;
    s.flight_stage.capture_locked = true;
    nav.locked = *nearest;
    if (const navigation::Body* body = nav.engage_locked())
        s.status_line = orv_core::format(kCaptureStarport, body->name);
}

// A docking sequence has begun at `station`, by a bay contact or by the autopilot's
// completion under time acceleration: time back to 1x, the docking sound and the notice.
// Every docking start goes through here, so that none docks with the clock accelerated
// (the keys 6 to 0 act only in flight, so nothing would slow it again while docked).
void docking_begun(RunState& s, const Navigator& nav, of::OriginalFlight& f, std::size_t station) {
    s.time_accel = 0;
    f.time_rate = of::kTimeRates[0];
    s.audio.play(kDockingSound, 0);
    s.pending_log.push(messages::Event{.text = nav.bodies[station].name + ": docking, aligning with the lift.",
                                       .replace = true,
                                       .repeat = false,
                                       .kind = kNoticeKind});
}

// Steps 7 and 8: the sequence hold, else the autopilot's hand-over. `keys` is cleared when
// the autopilot flies.
void autopilot_handover(RunState& s, const Options& opts, Navigator& nav, of::OriginalFlight& f,
                        input::OriginalKeyState& keys) {
    if (nav.sequence && !nav.sequence->launching) {
        f.teleport(f.absolute_position());
        if (const auto moved = nav.follow(f.absolute_position()).shifted) f.shift(*moved);
        return;
    }
    nav.station_approach = navigation::station_approach_of(static_cast<std::uint32_t>(s.config.station_approach));
    nav.starport_approach = navigation::starport_approach_of(static_cast<std::uint32_t>(s.config.starport_approach));

    const bool fitted = (s.player.loadout.general & kAutopilotFitted) != 0;
    const bool landed = nav.landed_view();
    if ((nav.target || nav.ship_target) && (landed || f.player.mode >= kModeSurfaceStates || !fitted)) {
        nav.disengage();
        s.status_line = std::string(fitted ? kLaunchFirst : kNoAutopilot);
    }

    // The DOS flight record asks to let go of the autopilot; a pad take-off the autopilot
    // had taken over ends with it.
    if (f.disengage_request) {
        f.disengage_request = false;
        nav.disengage();
        if (nav.autopilot_takeoff_handoff() != 0) f.end_pad_takeoff();
    }

    // The autopilot flies: the navigator's command of this frame when it gives one (it bars
    // itself while landed or in a sequence, and gives nothing without a target). A target
    // held without a command keeps the words already installed, or the ship's own motion
    // words from this frame on; off the autopilot the words are dropped.
    const bool holding =
        (nav.target || nav.ship_target) && !nav.sequence && !landed && f.player.mode != kModeStarport;
    // The system's bodies are worked out afresh once a game second, and the frame body's
    // move since comes to the ship as drift. The ship is carried first, so that the
    // autopilot aims from where it stands beside its frame body: carried after the command,
    // the frame body's whole second of travel would look like an offset to the aim point,
    // and the guidance would answer it with a burst at full thrust every second.
    if (!f.pad_bodies)
        if (const auto carried_to = nav.follow(f.absolute_position()).shifted) f.shift(*carried_to);
    const orv_content::CacheLookup lookup(*s.cache);
    const auto command = nav.source_command_with(lookup, f, s.config.enhancements);
    // No docking ran before the command (the hold above returns): one running now was begun
    // by the autopilot's completion under time acceleration.
    if (nav.sequence && !nav.sequence->launching) docking_begun(s, nav, f, nav.sequence->station);
    if (command) {
        f.guidance = of::words_of(command->guidance);
        f.player.mode = of::kModeAutopilot;
        keys = {};
    } else if (holding) {
        if (!f.guidance) {
            const auto& m = f.player.motion;
            f.guidance = of::Guidance{.cap = m.cap, .thrust = m.thrust, .autopilot = m.autopilot};
            f.guidance_counter = 0;
        }
        f.player.mode = of::kModeAutopilot;
        keys = {};
    } else {
        f.clear_guidance();
    }

    if (nav.clearance_cue) {
        nav.clearance_cue = false;
        s.audio.clearance_music();
    }
    if (nav.pending_notice) {
        s.pending_log.add(*nav.pending_notice, kNoticeKind);
        nav.pending_notice.reset();
        frame::slow_before_flight(s, kNoticeKind);
    }

    const auto moved = nav.follow(f.absolute_position()).shifted;
    if (!f.pad_bodies) {
        if (moved) f.shift(*moved);
        hold_on_body(s, nav, f);
    }

    if (opts.capture_planet && !s.flight_stage.capture_locked) capture_starport(s, nav, f);
}

// The rotation that carries a point fixed in a station from its `before` axes to its
// `after` axes, as `co_rotate` turns vectors (rows).
of::FloatMatrix carried(const navigation::Axes& before, const navigation::Axes& after) {
    of::FloatMatrix m{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            for (std::size_t k = 0; k < 3; ++k) m[i][j] += after[k][i] * before[k][j];
    return m;
}

constexpr navigation::Axes kIdentity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

struct Stepped {
    std::optional<orv_core::collision::Sweep> sweep;
    std::optional<Contact> contact;
    std::optional<std::size_t> scanned;  // the approached body
};

// Step 9: one of the DOS engine's step routines.
Result<Stepped> step_routine(RunState& s, Navigator* nav, of::OriginalFlight& f, const input::OriginalKeyState& keys,
                             double step) {
    const navigation::Library models(s.cache);
    const auto ship_model = models.model(s.player.ship);
    if (ship_model) f.collision_radius = ship_model->radii()[1];

    const auto tables = s.cache->asset("base:terrain/tables");
    const auto maps = s.cache->asset("base:terrain/maps");
    std::optional<orv_core::surface::Context> context;
    if (tables && maps) context = orv_core::surface::Context{.shapes = &models, .tables = *tables, .maps = *maps, .detail_bias = 1};
    const orv_core::surface::Context* shapes = context ? &*context : nullptr;

    FlightStageState& own = s.flight_stage;
    Stepped out;
    if (nav && nav->landed_view()) {
        own.last_station.reset();
        f.step_landed(keys, nav->landed ? nav->landed->state : kNoLandedRecord, step);
        return out;
    }
    if (f.pad_bodies) {
        own.last_station.reset();
        ORV_TRY(out.sweep, f.step_pad(keys, shapes, step));
        return out;
    }
    std::optional<Approach> approach;
    if (nav && s.player.system_flight)
        approach = approach_context(*nav, models, f.absolute_position(), ship_model,
                                    s.config.enhancements.autopilot_collisions);
    if (!approach) {
        own.last_station.reset();
        ORV_TRY_VOID(f.step(keys, step));
        return out;
    }

    const Approach& a = *approach;
    out.scanned = a.index;
    if (a.starport) {
        own.last_station.reset();
        ORV_TRY(out.sweep, f.step_starport_landing(keys, a.surface, a.position, *a.starport, step, a.ship_model, shapes));
        out.contact = contact_of(Routine::Starport, a.index, outcome_of(*out.sweep), own.launch_port);
        return out;
    }
    if (nav->bodies[a.index].kind == Kind::Station) {
        const orv_content::CacheLookup lookup(*s.cache);
        const navigation::Axes rows = nav->spun_rows(lookup, a.index).value_or(kIdentity);
        if (own.last_station == a.index && own.last_rotation) f.co_rotate(a.position, carried(*own.last_rotation, rows));
        own.last_station = a.index;
        own.last_rotation = rows;
        ORV_TRY(out.sweep, f.step_landing(keys, a.surface, a.position, step, a.ship_model, shapes));
        out.contact = contact_of(Routine::Station, a.index, outcome_of(*out.sweep), own.launch_port);
        return out;
    }
    own.last_station.reset();
    ORV_TRY(out.sweep, f.step_landing(keys, a.surface, a.position, step, a.ship_model, shapes));
    out.contact = contact_of(Routine::Surface, a.index, outcome_of(*out.sweep), own.launch_port);
    return out;
}

// Step 10: the undercarriage follows the autopilot's final leg; lowered at speed it warns
// once until it is raised. The gear word then travels by half this frame's game-clock
// units towards the commanded end.
void undercarriage(RunState& s, const Navigator* nav, of::OriginalFlight& f) {
    if (nav && nav->target) {
        f.gear_down = nav->final_leg;
        s.keys.gear_warned = false;
    } else {
        // Raising the gear does not arm the warning again: the gear key and the autopilot do.
        const bool landed = nav && nav->landed_view();
        if (f.gear_down && !landed && !s.keys.gear_warned &&
            s.player.speed() * flight::kVelocityWordsPerUnit >= kGearWarningSpeed) {
            s.pending_log.add(kGearWarning, kGearWarningKind);
            s.keys.gear_warned = true;
        }
    }
    const std::uint32_t travel = std::min<std::uint32_t>(f.player.frame_time / 2, of::kGearDown);
    const std::uint32_t word = f.gear_word;
    f.gear_word = static_cast<std::uint16_t>(f.gear_down ? std::min<std::uint32_t>(word + travel, of::kGearDown)
                                                          : word - std::min(word, travel));
}

// Step 16: the touchdown on a starport's pad or on a planet or moon.
void touch_down(RunState& s, Navigator& nav, of::OriginalFlight& f, std::size_t index) {
    if (index >= nav.bodies.size()) return;
    const Kind kind = nav.bodies[index].kind;
    if (kind == Kind::Starport) {
        if (!nav.land_at_starport(index)) return;
        s.audio.landed(1);
        clear_motion(f);
        f.player.mode = kModeStarport;
    } else if (kind == Kind::Planet || kind == Kind::Moon) {
        if (!nav.land_on_surface(index)) return;
        clear_motion(f);
        f.player.mode = kModeSurface;
    } else {
        return;
    }
    f.apply(s.player);
}

// Step 15: a bay contact at a station or starport.
void bay(RunState& s, Navigator& nav, of::OriginalFlight& f, const Contact& contact) {
    const navigation::TouchAnswer answer = nav.region_touch(contact.body, contact.bay);
    const auto warn = [&] {
        if (answer.warning) s.pending_log.add(*answer.warning, kNoticeKind);
    };
    switch (answer.outcome) {
        case navigation::Touch::Nothing:
            if (nav.bodies[contact.body].kind == Kind::Starport) {
                touch_down(s, nav, f, contact.body);
            } else if (nav.begin_docking(contact.body)) {
                docking_begun(s, nav, f, contact.body);
            }
            return;
        case navigation::Touch::NoClearance:
            f.player.mode = kModeOnPad;
            warn();
            return;
        case navigation::Touch::WrongBay: warn(); return;
        case navigation::Touch::Ignored: return;
    }
}

// Step 17: a pad take-off under way.
void takeoff(RunState& s, Navigator& nav, of::OriginalFlight& f, const std::optional<StepOutcome>& outcome) {
    if (!nav.takeoff) return;
    constexpr std::int32_t kFar = std::numeric_limits<std::int32_t>::max();
    std::int32_t distance = kFar;
    if (*nav.takeoff == kModeOnPad) {
        if (f.player.mode != kModeLiftingOff) return;
    } else if (outcome && outcome->distance >= 0) {
        distance = outcome->distance;
    }
    const auto speed = static_cast<std::int32_t>(std::min<std::uint32_t>(f.speed_word, 0x7FFFFFFF));
    const std::uint8_t answer = nav.takeoff_step(distance, speed, outcome ? outcome->status : 0);
    switch (answer) {
        case navigation::kLiftOffBegun:
            if (nav.takeoff) f.player.mode = *nav.takeoff;
            s.status_line = std::string(kLiftingOff);
            return;
        case navigation::kTakeoffComplete:
            f.player.mode = of::kModeNormal;
            if (f.pad_bodies) f.end_pad_takeoff();
            f.apply(s.player);
            s.status_line = std::string(kClear);
            return;
        case navigation::kBackOnPad:
            f.player.mode = kModeOnPad;
            f.player.motion.velocity = {};
            f.player.motion.thrust = {};
            f.player.set_speed = 0;
            f.speed_word = 0;
            s.status_line = std::string(kBackOnPad);
            return;
        default: return;
    }
}

// Step 18: the launch-port guard lasts until the ship is clear of the launch station's port.
void launch_guard(RunState& s, const Navigator& nav, const of::OriginalFlight& f) {
    auto& guard = s.flight_stage.launch_port;
    if (!guard) return;
    if (*guard >= nav.bodies.size()) {
        guard.reset();
        return;
    }
    const auto ship = f.absolute_position();
    const auto distance_to = [&](const of::Triple64& p) {
        double sum = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            const double d = static_cast<double>(ship[i]) - static_cast<double>(p[i]);
            sum += d * d;
        }
        return std::sqrt(sum);
    };
    if (const auto port = nav.port(*guard)) {
        if (distance_to(port->point(port->distance)) > port->radius * 1.1 + 1000) guard.reset();
    } else {
        const navigation::Body& body = nav.bodies[*guard];
        if (distance_to(body.position) > static_cast<double>(body.radius)) guard.reset();
    }
}

// Steps 5 to 19 under the DOS rules.
Result<void> original_step(RunState& s, const FlightContext& ctx, bool classic) {
    if (!s.cache) return Error{"The content cache is not loaded."};
    of::OriginalFlight& f = *s.original;
    Navigator* nav = s.navigator ? &*s.navigator : nullptr;

    f.set_thrust_limits(s.player.limits(front_stats(s)));
    f.cockpit_view = cockpit_shown(s);
    input::OriginalKeyState keys = keyboard(s, classic);
    capture_automation(s, ctx.opts, f, keys);

    if (nav) autopilot_handover(s, ctx.opts, *nav, f, keys);

    f.player.view = turret_byte(s.view.view);
    f.player.turret = {static_cast<std::int16_t>(s.view.turret_azimuth),
                       static_cast<std::int16_t>(s.view.turret_elevation)};
    auto stepped = step_routine(s, nav, f, keys, ctx.step);
    if (!stepped) return Error{"Original flight cannot continue: " + stepped.error().text};
    std::optional<StepOutcome> outcome;
    if (stepped->sweep) outcome = outcome_of(*stepped->sweep);

    undercarriage(s, nav, f);
    f.apply(s.player);
    if (s.trace && trace_due(s.flight_stage.trace_timer, ctx.step, std::getenv("ORV_TRACE_ALL") != nullptr))
        std::cerr << flight_trace_line(s, f, keys, outcome, stepped->scanned) << std::flush;
    if (stepped->sweep) contact_damage(s, *stepped->sweep);

    if (nav) {
        const bool landed = nav->landed_view();
        nav->altitude = landed ? 0
                        : outcome && outcome->distance >= 0 ? outcome->distance
                                                            : std::numeric_limits<std::int32_t>::max();
        if (stepped->contact) act_on_contact(s, *nav, f, *stepped->contact);
        // The flight captures' take-off watch looks once this step is done, whether the
        // take-off stepped or waited on the pad.
        const bool taking_off = nav->takeoff.has_value();
        takeoff(s, *nav, f, outcome);
        if (taking_off) watch_takeoff(s.takeoff_watch, ctx.opts, *nav, s.frame_counter);
        launch_guard(s, *nav, f);
    }

    if (s.view.view == camera::ViewMode::TopTurret || s.view.view == camera::ViewMode::BottomTurret) {
        s.view.view = f.player.view == orv_core::player::kViewBottomTurret ? camera::ViewMode::BottomTurret
                                                                           : camera::ViewMode::TopTurret;
        s.view.turret_azimuth = static_cast<std::uint16_t>(f.player.turret[0]);
        s.view.turret_elevation = static_cast<std::uint16_t>(f.player.turret[1]);
    }
    return {};
}

}  // namespace

std::optional<Contact> contact_of(Routine routine, std::size_t body, const StepOutcome& outcome,
                                  std::optional<std::size_t>& launch_port) {
    if (routine == Routine::Surface) {
        if (!touchdown(outcome.status)) return std::nullopt;
        return Contact{.kind = ContactKind::Touchdown, .body = body, .bay = 0};
    }
    if (routine == Routine::Station && launch_port == body) {
        if ((outcome.status & kInsidePort) == 0) launch_port.reset();
        return std::nullopt;
    }
    if (!bay_contact(outcome.status)) return std::nullopt;
    return Contact{.kind = ContactKind::Bay, .body = body, .bay = outcome.bay};
}

void act_on_contact(RunState& s, navigation::Navigator& nav, original_flight::OriginalFlight& f,
                    const Contact& contact) {
    if (contact.body >= nav.bodies.size()) return;
    if (contact.kind == ContactKind::Bay) bay(s, nav, f, contact);
    else touch_down(s, nav, f, contact.body);
}

void contact_damage(RunState& s, const orv_core::collision::Sweep& sweep) {
    if ((sweep.flags & kCollision) == 0 || s.player.death) return;
    const auto stats = front_stats(s);
    const auto mass = stats ? static_cast<std::uint16_t>(stats->mass) : kDefaultCollisionMass;
    const flight::HitResult hit = s.player.take_contact_damage(sweep, mass);
    if (hit.code == 1 || hit.code == 2) s.audio.play(kHullHitSound, 0);
    else if (hit.code == 0) s.audio.play(kShieldHitSound, 0);
}

StepOutcome outcome_of(const orv_core::collision::Sweep& sweep) {
    return StepOutcome{.distance = static_cast<std::int32_t>(sweep.nearest),
                       .status = sweep.flags,
                       .bay = sweep.surface_code,
                       .extra = {static_cast<std::uint8_t>(sweep.outcome), sweep.touched,
                                 static_cast<std::uint8_t>(sweep.value)}};
}

std::optional<Approach> approach_context(const navigation::Navigator& navigator, const navigation::Library& models,
                                         const original_flight::Triple64& ship,
                                         const std::optional<orv_core::objects::ModelInfo>& ship_model,
                                         bool every_body) {
    if (!ship_model) return std::nullopt;
    const std::int64_t reach = ship_model->radii()[0];
    const navigation::ParentAnswer parent =
        every_body ? navigator.every_body_parent(ship, reach) : navigator.landing_parent(ship, reach);
    if (!parent.index || *parent.index >= navigator.bodies.size()) return std::nullopt;
    const std::size_t index = *parent.index;
    const navigation::Body& body = navigator.bodies[index];
    const auto body_model = models.model(body.model());
    if (!body_model) return std::nullopt;
    if (body.kind != Kind::Starport)
        return Approach{.surface = navigation::landing_body(body, *body_model),
                        .position = body.position,
                        .index = index,
                        .ship_model = *ship_model,
                        .starport = std::nullopt};
    if (!body.parent || *body.parent >= navigator.bodies.size()) return std::nullopt;
    const navigation::Body& ground = navigator.bodies[*body.parent];
    const auto ground_model = models.model(ground.model());
    if (!ground_model) return std::nullopt;
    return Approach{.surface = navigation::landing_body(ground, *ground_model),
                    .position = ground.position,
                    .index = index,
                    .ship_model = *ship_model,
                    .starport = of::FramedBody{.entry = navigation::landing_body(body, *body_model),
                                               .position = body.position}};
}

void capture_automation(const RunState& s, const Options& opts, const original_flight::OriginalFlight& f,
                        input::OriginalKeyState& keys) {
    const Navigator* nav = s.navigator ? &*s.navigator : nullptr;
    if (opts.capture_start && s.frame_counter >= kCaptureStartCruise) {
        const bool taking_off = f.pad_bodies || (nav && nav->takeoff);
        const bool landed = nav && nav->landed_view();
        if (!taking_off && !landed) keys.thrust_up = true;
    }
    if (opts.capture && s.flight_stage.capture_takeoff) {
        // Off an upright pad the set speed alone carries the ship out of the port's airspace.
        if (static_cast<double>(f.speed_word) * kSpeedUnit / 1000.0 < kCaptureClimbSpeed) keys.thrust_up = true;
    }
}

bool trace_due(double& timer, double step, bool every_frame) {
    if (std::isfinite(step)) timer += step;
    if (!every_frame && !(timer >= kTraceInterval)) return false;
    timer = 0;
    return true;
}

std::string flight_trace_line(const RunState& s, const original_flight::OriginalFlight& f,
                              const input::OriginalKeyState& keys, const std::optional<StepOutcome>& outcome,
                              std::optional<std::size_t> scanned) {
    namespace debug = orv_core::debug;
    using orv_core::format;
    const Navigator* nav = s.navigator ? &*s.navigator : nullptr;
    const auto at = f.absolute_position();
    // A body as ("name", index), or ("name", index, kind) for the frame body.
    const auto named = [&](std::optional<std::size_t> index) -> std::string {
        if (!nav || !index || *index >= nav->bodies.size()) return "None";
        return format("Some(({:?}, {}))", nav->bodies[*index].name, *index);
    };
    std::string frame = "None";
    if (nav && nav->frame && *nav->frame < nav->bodies.size())
        frame = format("Some(({:?}, {}, {}))", nav->bodies[*nav->frame].name, *nav->frame,
                       static_cast<unsigned>(nav->bodies[*nav->frame].kind));
    std::optional<std::int64_t> world_km;
    std::optional<std::int64_t> station_m;
    if (nav) {
        if (const auto world = nav->nearest_world(at))
            world_km = decimal::round_saturating<std::int64_t>(orv_core::vector_math::distance(*world, at) / 1e6);
        std::optional<double> nearest;
        for (const navigation::Body& b : nav->bodies)
            if (b.kind == Kind::Station) {
                const double d = orv_core::vector_math::distance(b.position, at);
                if (!nearest || d < *nearest) nearest = d;
            }
        if (nearest) station_m = decimal::round_saturating<std::int64_t>(*nearest / 1000.0);
    }
    const std::string contact =
        outcome && outcome->distance >= 0 ? format("Some(({}, {}))", outcome->distance, outcome->status) : "None";
    const std::string steering = format("({}, {}, {:#x}, {})", keys.thrust_up, keys.thrust_down,
                                        keys.control, keys.mouse_steering);
    return format(
        "trace t={:.1} keys={} mode={:#x} pad={} gear={} set={} thrust={} vel={} contact={} frame={} scan={} "
        "world_km={} target={} behind={} station_m={} at={}\n",
        s.session.elapsed(), steering, f.player.mode, f.pad_bodies.has_value(), f.gear_down, f.player.set_speed,
        debug::of(f.player.motion.thrust), debug::of(f.player.motion.velocity), contact, frame, named(scanned),
        debug::of(world_km), named(nav ? nav->target : std::nullopt), named(s.flight_stage.launch_port),
        debug::of(station_m), debug::of(at));
}

Result<void> flight_stage(RunState& s, const FlightContext& ctx) {
    if (!stage_runs(s, ctx)) return {};
    // The classic scheme is the one whose flight keys are inverted.
    const bool classic = !s.config.modern;
    const input::PointerMotion pointer{.x = s.mouse.motion[0], .y = s.mouse.motion[1], .steering = s.mouse.flying};
    const input::FlightDemand demand =
        input::flight_controls(classic, steer_of(s.view.view), s.held.held(), pointer, reverse_of(s));

    const bool in_flight = s.player.mode == flight::Mode::Flight;
    // The launch key at a port (landed, or on the start pad without its pad frame) leaves
    // the ship as the station's lift leaves it: the frame counts it docked until the launch
    // completion, later in this frame, seats it on its pad. Until then it does not fly, as a
    // docked ship does not; stepped from where the dropped flight state left it, the port
    // around the seat would be a contact that takes the whole hull.
    if (in_flight && s.world_order.docked_before) return {};
    if (in_flight && !ctx.opts.dev && s.cache) ORV_TRY_VOID(boot::ship_stats(*s.cache, s.player.ship));

    // The developer's O key drops the flight state and clears `system_flight`: that is the
    // prototype's selection.
    const bool prototype = !s.player.system_flight;
    if (!s.original && !prototype && in_flight) {
        ORV_TRY_VOID(keys::renew_original_flight(s, ctx.opts.dev));
    }
    if (!s.original) {
        if (!in_flight) return {};
        if (!(ctx.opts.dev && prototype)) return Error{std::string(kPrototypeBarred)};
        return prototype_steps(s, demand, ctx.step);
    }

    // A docked record's flight state (a new game's, before its first frame) has no step to
    // run: the world order drops it in this frame, and a launch builds the next one.
    if (!in_flight) return {};

    ORV_TRY_VOID(original_step(s, ctx, classic));

    // The end of the step: the prototype's end rules do nothing under the DOS rules, but a
    // text they give means the record moved, and the flight state is made anew from it.
    if (const auto text = s.player.finish_step()) {
        s.status_line = std::string(*text);
        if (s.player.mode == flight::Mode::Flight) {
            ORV_TRY_VOID(keys::renew_original_flight(s, ctx.opts.dev));
        }
    }

    // The external camera never comes nearer than the model front's minimum for the ship.
    if (const auto* front = model_front(s))
        if (const auto minimum = front->camera_minimum(s.player.ship)) {
            const auto floor = -static_cast<std::int64_t>(*minimum);
            if (s.view.external.distance > floor) s.view.external.distance = static_cast<std::int32_t>(std::max<std::int64_t>(floor, INT32_MIN));
        }
    if (s.player.mode == flight::Mode::Docked) s.view.view = camera::ViewMode::Front;
    return {};
}

Result<void> complete_launch(RunState& s, const FlightContext& ctx) {
    s.status_open = false;
    Navigator* nav = s.navigator ? &*s.navigator : nullptr;
    const bool modern = s.config.modern;

    if (!nav || !nav->takeoff) {
        // Released by a station's lift: out of its port, facing away from it.
        ORV_TRY_VOID(keys::renew_original_flight(s, ctx.opts.dev));
        of::OriginalFlight& f = *s.original;
        if (nav) {
            const std::optional<std::size_t> station = nav->docked;
            if (station && *station < nav->bodies.size()) {
                if (const auto seat = nav->launch_seat(*station)) f.teleport(*seat);
                // The frame's drift gathered while docked is already in the station's
                // place, where the seat was taken: it must not move the ship again.
                (void)nav->follow(f.absolute_position());
                const orv_content::CacheLookup lookup(*s.cache);
                const auto port = nav->port(*station);
                const auto rows = nav->spun_rows(lookup, *station);
                if (port && rows) {
                    f.align_to(*rows);
                    f.docked_rows();
                } else if (port) {
                    f.face(port->point(port->radius + 1e12));
                } else if (const auto world = nav->nearest_world(f.absolute_position())) {
                    f.face(*world);
                }
                if (nav->bodies[*station].kind == Kind::Station) s.flight_stage.launch_port = station;
                // The ship is placed with the station's present rows: the spin of the steps
                // before the docking must not carry it through all the time spent docked.
                s.flight_stage.last_station.reset();
                s.flight_stage.last_rotation.reset();
            } else if (const auto world = nav->nearest_world(f.absolute_position())) {
                f.face(*world);
            }
            // The ship is out: the station that placed it no longer holds it.
            nav->docked.reset();
        }
        f.speed_word = kLaunchSpeed;
        f.apply(s.player);
        s.player.system_flight = true;
        s.status_line = std::string(modern ? kLaunchedModern : kLaunchedClassic);
        return {};
    }

    // Lifting off a starport's pad: the ship stands on its seat, and the pad frame turns
    // with the world under it.
    const std::optional<std::size_t> index = nav->landed ? std::optional(nav->landed->index) : nav->docked;
    if (!index || *index >= nav->bodies.size()) return {};
    const navigation::Library models(s.cache);
    const auto ship_model = models.model(s.player.ship);
    const std::int32_t height =
        ship_model ? decimal::to_saturating<std::int32_t>(static_cast<double>(ship_model->radii()[1])) : 0;
    const auto seat = nav->takeoff_seat(*index, height);
    if (!seat) return {};
    const navigation::Body& port = nav->bodies[*index];
    for (std::size_t i = 0; i < 3; ++i) s.player.position[i] = static_cast<double>((*seat)[i]) / kRecordUnit;
    s.player.velocity = {};
    s.player.axes = port.axes;
    s.player.mode = flight::Mode::Flight;
    s.player.system_flight = true;
    ORV_TRY_VOID(keys::renew_original_flight(s, ctx.opts.dev));
    of::OriginalFlight& f = *s.original;
    if (ship_model) {
        f.player.mode = kModeOnPad;
        clear_motion(f);
        const navigation::Body& ground =
            port.parent && *port.parent < nav->bodies.size() ? nav->bodies[*port.parent] : port;
        const auto ground_model = models.model(ground.model());
        const auto port_model = models.model(port.model());
        if (ground_model && port_model)
            f.begin_pad_takeoff(navigation::landing_body(ground, *ground_model), ground.position,
                                navigation::landing_body(port, *port_model), port.position, *ship_model);
    }
    f.apply(s.player);
    s.status_line = std::string(kLiftingOff);
    return {};
}

}  // namespace orvane::frame
