/*
 * Acts on one frame's launch, gear, engine, label, escape and camera input by writing into the run
 * state: the navigator, the DOS flight state, the view, the status line and the log. launch_keys
 * goes first through a flight block, where a launch trigger is sent either to launch_at_port or,
 * for a ship already away, to launch_button. Escape and the view request follow, unless the status
 * pages or a galaxy map own those keys. Turret aim and the external camera come next, since they
 * work on the view chosen just before. Leaving the port services comes last, so the key that
 * leaves them has no flight meaning in the same frame.
 */
#include "orvane/frame/keys/launch_keys.hpp"

#include "orv_core/base/debug_text.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/player/player.hpp"
#include "orv_core/terrain/surface.hpp"
#include "orvane/actions/death_actions.hpp"
#include "orvane/actions/ship_position.hpp"
#include "orvane/camera/camera.hpp"
#include "orvane/death/escape.hpp"
#include "orvane/frame/keys/console_keys.hpp"
#include "orvane/frame/keys/key_reads.hpp"
#include "orvane/navigation/library.hpp"
#include "orvane/navigation/surface_sites.hpp"
#include "orvane/screen/projection.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace orvane::keys {

namespace {

using camera::ViewMode;
using input::WindowKey;
using Kind = console::Click::Kind;
using orv_core::Result;

// General equipment bits.
constexpr std::uint32_t kCombatComputer = 1u << 6;
constexpr std::uint32_t kMissileViewer = 1u << 9;
constexpr std::uint32_t kAutopilot = 1u << 21;

// Both numbers are written to two places, the DOS record's mode and the navigator's takeoff.
// launch_button moves the two from 36 to 38 together, and the gear key is refused while takeoff is
// 36.
constexpr std::uint8_t kLiftOff = 36;
constexpr std::uint8_t kLifted = 38;
// Divides the ship's record position into the units of the clearance test, so 19,400 becomes 2.0.
// It is also the camera scale when the model front gives none.
constexpr double kRecordUnit = 9700.0;
constexpr std::int32_t kCombatRange = 800;
constexpr std::int16_t kTurretLimit = 16383;

// Sound events.
constexpr std::uint8_t kGearSound = 0;
constexpr std::uint8_t kViewSound = 17;
constexpr std::uint8_t kEngineSound = 20;

// The systems buttons of the flight console.
constexpr std::uint8_t kLaunchButton = 0;
constexpr std::uint8_t kGearButton = 3;

// The pointer is borrowed from the optional in the state and is null without a model viewer. It
// must not be kept past a change of that optional.
const model_viewer::ModelViewer* model_front(const RunState& state) {
    return state.model_viewer ? &*state.model_viewer : nullptr;
}

// True only for a new game that still stands docked at a starport, with no sequence or take-off
// begun. Such a ship is not `landed`, so launch_keys needs this second test to send its trigger to
// launch_at_port. The docked index is checked against the body list before it is used.
bool on_start_pad(const RunState& state) {
    if (!state.navigator) return false;
    const navigation::Navigator& nav = *state.navigator;
    return !nav.landed && nav.docked && *nav.docked < nav.bodies.size() &&
           nav.bodies[*nav.docked].kind == navigation::Kind::Starport && !nav.sequence && !nav.takeoff &&
           nav.new_game.has_value();
}

// A true answer also proves that state.original exists, which launch_at_port relies on when it
// dereferences it.
bool pad_bodies(const RunState& state) { return state.original && state.original->pad_bodies.has_value(); }

// The DOS flight state at a pad take-off: real time, lift-off mode, speed, thrust and
// guidance cleared.
void lift_off(original_flight::OriginalFlight& flight) {
    flight.time_rate = original_flight::kTimeRates[0];
    flight.player.mode = kLiftOff;
    flight.player.set_speed = 0;
    flight.speed_word = 0;
    flight.clear_guidance();
}

// Needs a navigator. A landed ship takes the surface launch; otherwise the caller has found the
// ship on its start pad, and the second half applies. A failed launch only sets the status line,
// so time acceleration and the docking flag keep their values.
void launch_at_port(RunState& state, const Context& ctx) {
    navigation::Navigator& nav = *state.navigator;
    if (nav.launch_needs_permission()) {
        for (const std::string& text : nav.unauthorised_launch()) state.pending_log.add(text, 6);
        // Missing permission does not stop the launch: the messages are logged, the ship is marked
        // as cleared and the code goes on below.
        nav.launch_cleared = true;
    }
    if (nav.landed) {
        // The body and its kind are read before begin_surface_launch, so the choice below does not
        // depend on what that call leaves in nav.landed.
        const std::size_t body = nav.landed->index;
        const bool starport = body < nav.bodies.size() && nav.bodies[body].kind == navigation::Kind::Starport;
        if (auto launched = nav.begin_surface_launch(); !launched) {
            state.status_line = launched.error().text;
            return;
        }
        state.time_accel = 0;
        if (starport) {
            if (state.original) {
                // The DOS state is applied to the player before it is dropped. In the other order
                // there would be nothing left to apply.
                state.original->apply(state.player);
                state.original.reset();
            }
            // The ship leaves the port as it leaves a station: the launch completion, later in
            // this frame, puts it on the pad's seat.
            state.world_order.docked_before = true;
        } else {
            // Away from a starport the DOS state stays in force and is only put into lift-off
            // mode; the ship then has to be flown up.
            if (state.original) lift_off(*state.original);
            state.status_line = kLiftingOff;
        }
        return;
    }
    // The scripts are asked first, and begin_launch is not called when they refuse. The refusal is
    // turned into an error so that it shares the failure path of a launch that the navigator
    // rejects.
    Result<void> launched = scripts_permit(state, ctx, 4, 1) ? nav.begin_launch() : Result<void>(orv_core::Error{""});
    if (!launched) {
        if (state.trace) std::cerr << "LAUNCH begin_launch ERR: " << orv_core::debug::of(launched.error().text) << "\n";
        state.status_line = launched.error().text;
        return;
    }
    state.time_accel = 0;
    // With pad bodies the ship rises under the DOS flight rules. Without them docked_before is
    // raised, the same flag that the surface starport uses above, and the launch completion does
    // the rest.
    const bool on_pad = pad_bodies(state);
    if (state.trace) std::cerr << orv_core::format("LAUNCH begin_launch OK on_pad={}\n", on_pad);
    if (on_pad) {
        lift_off(*state.original);
        state.status_line = kLiftingOff;
    } else {
        state.world_order.docked_before = true;
    }
}

// Needs both the navigator and the DOS state, which the caller checks. One click does one thing,
// in this order of precedence: finish the lift-off, cancel a target, stop the engines, start them.
// A click that meets a target therefore never touches the engines.
void launch_button(RunState& state) {
    navigation::Navigator& nav = *state.navigator;
    original_flight::OriginalFlight& flight = *state.original;
    if (nav.takeoff == kLiftOff) {
        nav.takeoff = kLifted;
        flight.player.mode = kLifted;
        state.audio.play(kEngineSound, 0);
    } else if (nav.target || nav.ship_target) {
        // Guidance is cleared and the message shown only when the navigator reports that it
        // cancelled something.
        if (nav.cancel()) {
            flight.clear_guidance();
            state.status_line = "Autopilot off.";
            state.pending_log.push({.text = "", .replace = false, .repeat = true, .kind = 0});
        }
    } else if ((flight.player.flags & orv_core::player::kEnginesOff) == 0) {
        flight.player.flags = static_cast<std::uint8_t>(flight.player.flags | orv_core::player::kEnginesOff);
        state.status_line = "Engines off: the thrusters alone move the ship.";
    } else {
        // The complement widens to int, so the result is cast back to eight bits; the other flags
        // keep their values.
        flight.player.flags = static_cast<std::uint8_t>(flight.player.flags & ~orv_core::player::kEnginesOff);
        state.audio.play(kEngineSound, 0);
        state.status_line = "Engines on.";
        // Starting the engines also resumes the autopilot towards the locked body, given the
        // equipment bit, a lock and a ship that is not in the landed view. A null answer from
        // engage_locked leaves the log alone.
        if ((state.player.loadout.general & kAutopilot) != 0 && nav.locked && !nav.landed_view())
            if (const auto* body = nav.engage_locked())
                state.pending_log.push({.text = orv_core::format("Autopilot to {}.", body->name),
                                        .replace = false,
                                        .repeat = true,
                                        .kind = 0});
    }
}

void escape_key(RunState& state, const Context& ctx, const FrameKeys& keys) {
    const bool trigger =
        (pressed(ctx, WindowKey::F12) && !ctrl(ctx)) || pressed(ctx, WindowKey::X) || clicked(keys, Kind::Capsule);
    // While the galaxy view shows a map, F12 and the capsule button belong to it: the system map
    // uses both to zoom out.
    if (!trigger || galaxy_with_map(state)) return;
    const auto vehicle = death::escape_vehicle(state.player.loadout.general);
    if (!vehicle) {
        state.status_line = "No escape capsule fitted.";
        return;
    }
    // A working copy. Only its mode goes back into the state, at the end of the function and for
    // both branches.
    camera::ViewInputs view = state.view.camera_inputs();
    original_flight::OriginalFlight* flight = state.original ? &*state.original : nullptr;
    const auto acceleration = static_cast<std::uint32_t>(state.time_accel);
    if (state.navigator) {
        manual_escape(state.player, flight, *state.navigator, model_front(state), view, acceleration, state.audio,
                      state.pending_log);
    } else {
        // Without a navigator the steps are done here. The statistics are those of the escape
        // vehicle, not of the ship being left, and the DOS state is rebuilt after boarding so that
        // it starts from the player as board left it. The time acceleration is carried over.
        const auto stats = model_stats(model_front(state), death::vehicle_model(*vehicle));
        death::board(state.player, *vehicle, stats);
        view.mode = ViewMode::Front;
        if (flight)
            *flight = original_flight::OriginalFlight::from_flight(state.player, stats).with_time_acceleration(acceleration);
        death::play_escape_audio(state.audio);
        state.pending_log.add(death::launched_message(*vehicle), kEscapeChannel);
    }
    state.view.view = view.mode;
}

// The camera request of this frame's keys, else of its console click; F1 and CycleView
// ask for the next view, F10 and Missile for the missile view.
enum class Request : std::uint8_t { None, Front, Rear, Turret, External, Next, Missile, Combat };

// Yields at most one request a frame, and keys come before clicks. When F1 or CycleView has just
// closed a map, that input is spent, and only a click on Missile still counts.
Request view_request(const Context& ctx, const FrameKeys& keys) {
    if (keys.view_closed_map) return clicked(keys, Kind::Missile) ? Request::Missile : Request::None;
    struct KeyRow {
        WindowKey key;
        Request request;
    };
    static constexpr KeyRow kKeys[] = {
        {WindowKey::F1, Request::Next},     {WindowKey::F6, Request::Front},    {WindowKey::F7, Request::Rear},
        {WindowKey::F8, Request::Turret},   {WindowKey::F9, Request::External}, {WindowKey::F10, Request::Missile},
        {WindowKey::F11, Request::Combat},
    };
    // The first matching row wins: with F1 and F9 pressed in the same frame the answer is Next,
    // not External.
    for (const KeyRow& row : kKeys)
        if (pressed(ctx, row.key)) return row.request;
    struct ClickRow {
        Kind kind;
        Request request;
    };
    static constexpr ClickRow kClicks[] = {
        {Kind::Front, Request::Front},       {Kind::Rear, Request::Rear},       {Kind::Turret, Request::Turret},
        {Kind::External, Request::External}, {Kind::Combat, Request::Combat},   {Kind::CycleView, Request::Next},
        {Kind::Missile, Request::Missile},
    };
    for (const ClickRow& row : kClicks)
        if (clicked(keys, row.kind)) return row.request;
    return Request::None;
}

// Turns the request into a view mode and applies it only if it differs from the current one. A
// request that cannot be met leaves `next` empty, and the view stays.
void camera_view(RunState& state, const Context& ctx, const FrameKeys& keys) {
    const Request request = view_request(ctx, keys);
    if (request == Request::None) return;
    const ViewMode current = state.view.view;
    const std::int8_t turrets = turret_value(state);
    const auto turret = [&]() -> std::optional<ViewMode> {
        // A turret value below 3 gives no turret view, so F8 does nothing and F1 passes from Rear
        // to External. Otherwise the sign of the stored word decides: 65,535 reads as -1 and gives
        // the top turret, 200 gives the bottom one.
        if (turrets < 3) return std::nullopt;
        return static_cast<std::int16_t>(state.view.turret_elevation) < 0 ? ViewMode::TopTurret : ViewMode::BottomTurret;
    };
    const std::uint32_t general = state.player.loadout.general;
    std::optional<ViewMode> next;
    switch (request) {
        case Request::Front: next = ViewMode::Front; break;
        case Request::Rear: next = ViewMode::Rear; break;
        case Request::External: next = ViewMode::External; break;
        case Request::Turret: next = turret(); break;
        case Request::Next:
            // F1 runs Front, Rear, turret, External and back to Front. The missile and combat
            // views lie outside the ring and return to Front.
            switch (current) {
                case ViewMode::Front: next = ViewMode::Rear; break;
                case ViewMode::Rear: next = turret().value_or(ViewMode::External); break;
                case ViewMode::TopTurret: case ViewMode::BottomTurret: next = ViewMode::External; break;
                case ViewMode::External: case ViewMode::Missile: case ViewMode::Combat: next = ViewMode::Front; break;
            }
            break;
        case Request::Missile:
            // In the missile view already, F10 is ignored without a message. Otherwise missing
            // equipment is reported before a missing missile.
            if (current == ViewMode::Missile) break;
            if ((general & kMissileViewer) == 0)
                state.status_line = "F10: fit the Missile Viewer at a starport.";
            else if (!state.navigator || !state.navigator->missile_view)
                state.status_line = "F10: no missile of yours is in flight.";
            else
                next = ViewMode::Missile;
            break;
        case Request::Combat:
            if ((general & kCombatComputer) == 0) {
                state.status_line = "F11: fit the Combat Computer at a starport.";
                break;
            }
            next = ViewMode::Combat;
            // Range and angle are set only on entering the view, so F11 pressed again keeps the
            // player's zoom. The packed value is 800 + 800 x 65,536 = 52,429,600.
            if (current != ViewMode::Combat) {
                // The combat camera's two range words, low and high half of one field.
                state.view.combat_zoom = kCombatRange | (kCombatRange << 16);
                state.view.combat_angle = 0;
            }
            break;
        case Request::None: break;
    }
    // Asking for the view already shown plays no sound and does not raise camera_changed.
    if (!next || *next == current) return;
    state.view.view = *next;
    state.audio.play(kViewSound, 0);
    if (state.config.enhancements.mission_fixes) state.keys.camera_changed = true;
}

// The turret aim of the prototype flight model, as the aim while paused: a negative
// elevation is the top turret's, a non-negative one the bottom turret's when the hull has
// it, else it becomes -1 and the view stays.
void turret_aim(RunState& state, const Context& ctx) {
    const ViewMode view = state.view.view;
    if ((view != ViewMode::TopTurret && view != ViewMode::BottomTurret) || state.original || state.port_services)
        return;
    const TurretTurn turn = turret_turn(state, ctx);
    state.view.turret_azimuth = static_cast<std::uint16_t>(state.view.turret_azimuth + turn.heading);
    // The sum wraps to 16 bits and is then read as signed, so crossing zero changes turrets. From
    // 65,530 (-6) a turn of 10 gives 4: the bottom turret if the hull has one, else -1. Each side
    // is held within 16,383 of zero; -20,000 becomes -16,383.
    auto elevation = static_cast<std::int16_t>(static_cast<std::uint16_t>(state.view.turret_elevation + turn.elevation));
    if (elevation < 0) {
        elevation = std::max<std::int16_t>(elevation, -kTurretLimit);
        state.view.view = ViewMode::TopTurret;
    } else if (turret_value(state) > 3) {
        elevation = std::min(elevation, kTurretLimit);
        state.view.view = ViewMode::BottomTurret;
    } else {
        elevation = -1;
    }
    state.view.turret_elevation = static_cast<std::uint16_t>(elevation);
}

// Steps the orbit camera from the held keys. With a navigator and both terrain assets each move is
// tested against the world; otherwise the camera moves untested.
void external_camera(RunState& state, const Context& ctx) {
    if (state.view.view != ViewMode::External || state.port_services) return;
    const auto held = [&](WindowKey a, std::optional<WindowKey> b) {
        const bool is_down = down(ctx, a) || (b && down(ctx, *b));
        // Two keys can drive one movement. The longer hold counts: with one key held for 0.5 s
        // (25) and the other for 0.25 s (12), the count is 25.
        const std::uint32_t count = std::max(hold_count(state, a), b ? hold_count(state, *b) : 0u);
        return camera::HeldKey{.held = is_down, .count = count};
    };
    const camera::OrbitKeys orbit = {held(WindowKey::Left, std::nullopt), held(WindowKey::Right, std::nullopt),
                                    held(WindowKey::Up, std::nullopt),   held(WindowKey::Down, std::nullopt),
                                    held(WindowKey::NumPadMinus, WindowKey::Minus),
                                    held(WindowKey::NumPadPlus, WindowKey::Equal)};
    // Whole milliseconds, so 0.0167 s gives 17. A step that is not finite counts as 0, and the
    // clamp keeps the later cast to 32 unsigned bits in range.
    const double ms = std::isfinite(ctx.frame.dt) ? std::clamp(std::round(ctx.frame.dt * 1000.0), 0.0, 4'294'967'295.0) : 0.0;
    const auto* front = model_front(state);
    const auto minimum = front ? front->camera_minimum(state.player.ship).value_or(0) : 0u;
    // The minimum is unsigned; capping it at the largest signed value keeps the cast from turning
    // it negative.
    const auto limit = static_cast<std::int32_t>(std::min<std::uint32_t>(minimum, 0x7FFFFFFF));
    const auto tables = state.cache ? state.cache->asset("base:terrain/tables") : std::nullopt;
    const auto maps = state.cache ? state.cache->asset("base:terrain/maps") : std::nullopt;
    if (!state.navigator || !tables || !maps) {
        state.view.external.step(orbit, static_cast<std::uint32_t>(ms), limit);
        return;
    }
    // The world's hulls come from the model library: without them nothing would block the
    // camera.
    const navigation::Library models(state.cache);
    // The context borrows `models` by pointer, so the library has to outlive the step_checked call
    // below.
    const orv_core::surface::Context context{.shapes = &models, .tables = *tables, .maps = *maps, .detail_bias = 1};
    const auto stats = model_stats(front, state.player.ship);
    const double scale = screen::model_scale(front).value_or(kRecordUnit);
    const auto at = ship_position(state.original ? &*state.original : nullptr, state.player);
    const navigation::FlightPoint ship{at[0] / kRecordUnit, at[1] / kRecordUnit, at[2] / kRecordUnit};
    const navigation::Navigator& nav = *state.navigator;
    camera::ViewInputs inputs = state.view.camera_inputs();
    // The candidate camera goes into the local copy of the inputs, and the eye built from it is
    // what gets tested. The state's own view inputs are not used as scratch space.
    state.view.external.step_checked(orbit, static_cast<std::uint32_t>(ms), limit, [&](const camera::ExternalCamera& moved) {
        inputs.external = moved;
        const camera::Camera eye = camera::Camera::create(state.player, inputs, stats, scale);
        return navigation::external_camera_is_clear(eye.eye, ship, nav, context);
    });
}

void leave_port_services(RunState& state, const Context& ctx, const FrameKeys& keys) {
    if (!state.port_services) return;
    // F1 and CycleView leave from any services screen, Backspace only from the root menu. A
    // capture run leaves at frame 60, ahead of its launch trigger at frame 70, which needs the
    // services closed.
    const bool root_menu = state.dock.screen == station::Screen::Services;
    const bool leave = pressed(ctx, WindowKey::F1) || clicked(keys, Kind::CycleView) ||
                       (pressed(ctx, WindowKey::Backspace) && root_menu) ||
                       (ctx.opts.capture_start && state.frame_counter == 60);
    if (!leave) return;
    if (state.navigator) {
        const navigation::Navigator& nav = *state.navigator;
        const std::string name = nav.docked && *nav.docked < nav.bodies.size() ? nav.bodies[*nav.docked].name
                                                                               : std::string("the starport");
        state.status_line = orv_core::format("Landed at {}. F4 for services, L to launch.", name);
    }
    state.held.disarm(ctx.frame.keys_down);
    state.port_services = false;
}

}  // namespace

// The flight block looks at port_services before leave_port_services can clear it. The F1 that
// closes the services therefore does not also change the camera view in that frame.
Result<void> launch_keys(RunState& state, const Context& ctx, FrameKeys& keys) {
    if (state.keys.tool_open() || state.paused) return {};
    if (state.player.mode == flight::Mode::Flight && !state.port_services) {
        navigation::Navigator* nav = state.navigator ? &*state.navigator : nullptr;
        const std::uint8_t systems = systems_button(state, keys);
        const bool launch_clicked = systems == kLaunchButton;
        const bool trigger = pressed(ctx, WindowKey::L) || pressed(ctx, WindowKey::Tab) || launch_clicked ||
                             (ctx.opts.capture_start && state.frame_counter == 70);
        const bool pad = on_start_pad(state);
        // The developer's trace names every launch trigger and what the game stood in.
        if (trigger && state.trace) {
            std::cerr << orv_core::format(
                "LAUNCH t={} landed={} pad_landed={} mode={} on_pad={} takeoff={} seq={}\n", state.frame_counter,
                nav && nav->landed.has_value(), pad, flight::mode_names()[static_cast<std::size_t>(state.player.mode)],
                pad_bodies(state), nav && nav->takeoff.has_value(), nav && nav->sequence.has_value());
        }
        // The gear needs the DOS state and cannot be moved while the take-off is still at its
        // first stage, 36.
        if ((pressed(ctx, WindowKey::U) || systems == kGearButton) && state.original &&
            !(nav && nav->takeoff == kLiftOff)) {
            state.original->gear_down = !state.original->gear_down;
            state.audio.play(kGearSound, 0);
            state.keys.gear_warned = false;
        }
        if (nav && nav->takeoff) state.keys.combat_console = false;
        // L, Tab and the launch button all launch from the ground or the start pad. Once away, L
        // switches the labels, Tab has no effect here, and the button goes to launch_button.
        if (trigger && nav && (nav->landed || pad)) {
            launch_at_port(state, ctx);
        } else {
            if (launch_clicked && state.original && nav) launch_button(state);
            // With the DOS state in force, a launch click uses up the frame's trigger, so an L
            // pressed with it does not switch the labels as well.
            if (!(launch_clicked && state.original) && (pressed(ctx, WindowKey::L) || clicked(keys, Kind::Labels))) {
                state.view.labels = !state.view.labels;
                state.status_line = state.view.labels ? "Text labels on." : "Text labels off.";
            }
        }
        // The F1 that closed the status pages in this frame must not also move the camera on to
        // the next view.
        if (!state.status_open && !keys.f1_closed_pages) {
            escape_key(state, ctx, keys);
            if (!galaxy_with_map(state)) camera_view(state, ctx, keys);
        }
    }
    // Called outside the flight block, since each of the three makes its own checks of view and
    // port services. The turret aim may change the view, so it precedes the external camera.
    turret_aim(state, ctx);
    external_camera(state, ctx);
    leave_port_services(state, ctx, keys);
    return {};
}

}  // namespace orvane::keys
