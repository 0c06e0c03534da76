#include "orvane/app/play.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/format.hpp"
#include "orvane/app/game_flow.hpp"
#include "orvane/capture/shots.hpp"
#include "orvane/display/game_window.hpp"
#include "orvane/docked/docked_stage.hpp"
#include "orvane/fmv/docked_clips.hpp"
#include "orvane/frame/compose.hpp"
#include "orvane/frame/contract_rows.hpp"
#include "orvane/frame/drawing.hpp"
#include "orvane/frame/end_of_frame.hpp"
#include "orvane/frame/keys/dispatch.hpp"
#include "orvane/frame/keys/maps_state.hpp"
#include "orvane/frame/keys/station_keys.hpp"
#include "orvane/frame/flight_stage.hpp"
#include "orvane/frame/loop_head.hpp"
#include "orvane/frame/map_scenes.hpp"
#include "orvane/frame/mission_stage.hpp"
#include "orvane/frame/screen_switches.hpp"
#include "orvane/frame/script_commerce.hpp"
#include "orvane/frame/view_lists.hpp"
#include "orvane/frame/world_lists.hpp"
#include "orvane/frame/world_order.hpp"
#include "orvane/frame/world_tick.hpp"
#include "orvane/gamepad/gamepads.hpp"
#include "orvane/platform/heap_pages.hpp"
#include "orvane/prefs/config_from_prefs.hpp"
#include "orvane/scripts/commerce.hpp"
#include "orvane/scripts/entry_points.hpp"
#include "orvane/scripts/queries.hpp"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>

namespace orvane {

using orv_core::Error;
using orv_core::format;
using orv_core::Result;

namespace {

// Flight input is live: the window active, no page, pause or developer tool open, no
// death sequence, and the live world (when there is one) showing its cockpit view, not a
// navigation view whose keys move a map or a list.
bool flight_live(const RunState& state, const session::Frame& frame) {
    return frame.active != 0 && !state.prefs.open && !state.paused && !state.port_services && !state.status_open &&
           !state.player.death && !state.keys.tool_open() &&
           (!state.navigator || state.navigator->view == navigation::View::Closed);
}

// The custom controls are live in flight with nothing open over the cockpit: the flight
// input's conditions and no galaxy, route or system map.
bool custom_controls_live(const RunState& state) {
    return state.player.mode == flight::Mode::Flight && !state.prefs.open && !state.paused && !state.port_services &&
           !state.status_open && !state.player.death && !state.keys.tool_open() && !keys::open_maps(state).any() &&
           (!state.navigator || state.navigator->view == navigation::View::Closed);
}

// The world order's two questions to the mission scripts: asked of the live world, with
// the station commerce of the frame. Without the scripts or a navigator they cannot answer.
frame::ScriptQuestions script_questions(RunState& state, const scripts::Assets* assets,
                                        const scripts::Commerce& commerce) {
    if (!assets || !state.navigator || !state.cache) return {};
    const auto world = [&state, &commerce](auto&& ask) {
        const orv_content::CacheLookup lookup(*state.cache);
        scripts::World w{state.player, *state.navigator, lookup, commerce, std::cerr};
        return ask(w);
    };
    return {.permits = [world, assets](std::uint32_t global, std::int32_t value) {
                return world([&](scripts::World& w) { return scripts::permits(w, &assets->image, global, value); });
            },
            .damage = [world, assets](std::int32_t victim, std::int32_t second, std::uint32_t amount) {
                return world([&](scripts::World& w) { return scripts::damage(w, &assets->image, victim, second, amount); });
            }};
}

// Steps 2 to 13 of the loop head, after the end conditions: the frame's times, input,
// simulation step and rate, the frame timer, the audio, the window, the held keys, the
// mouse, the preferences, the death sequence's clock and the trace line. Gives the frame
// and its simulation step.
struct Head {
    session::Frame input;
    double step = 0;
    bool accel_forced = false;  // the menu hold put the acceleration back to 1X
    bool game_over = false;  // the game-over screen takes this frame
    std::uint32_t units = 0;  // the frame timer's game-clock units at the frame's rate
};

Result<Head> loop_head(const Options& opts, RunState& state, platform::Clock& clock) {
    const frame::Timing timing = frame::measure(clock, state.last_instant);

    const bool custom = state.config.modern && state.config.custom;
    const bool custom_live = custom_controls_live(state);
    gamepad::NoPad pads;
    session::Frame input = state.session.frame_with(
        state.window,
        [&](session::Frame& f) {
            state.gamepads.poll(pads);
            if (custom)
                state.gamepads.apply_custom(state.config.custom_controls, custom_live, f);
            else
                state.gamepads.apply(f);
        },
        timing.frame);
    // The classic flag (no modern scheme) steers the flight keys in the key dispatch.
    if (!custom) input.remap(state.remap);

    const double step = frame::simulation_step(opts, input.dt);
    // With the mission fixes on, an open script menu of a docked player holds time at 1X.
    const bool menu_hold = state.config.enhancements.mission_fixes && state.player.mode == flight::Mode::Docked &&
                           state.player.scripts && state.player.scripts->engine.menu.active;
    const frame::RateChoice rate = frame::choose_rate(state.time_accel, menu_hold);
    if (rate.reset && state.original) state.original->time_rate = frame::kRates[0];
    const std::uint32_t units = state.timer.advance(rate.rate, step).accelerated;
    state.last_instant = timing.instant;

    if (state.game_over)
        return Head{.input = std::move(input), .step = step, .accel_forced = rate.reset, .game_over = true, .units = units};

    const double audio = frame::audio_seconds(opts, state.session.is_replay(), timing.audio, step);
    state.audio.tick(std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(std::isfinite(audio) ? std::max(audio, 0.0) : 0.0)));

    const display::WindowRequest request = display::window_request(state.config.display, state.prefs.fullscreen);
    if (request != state.request) {
        ORV_TRY(display::GameWindow window, display::open_window(std::string(display::kWindowTitle), request));
        state.window = std::move(window);
        state.request = request;
        state.presenter.forget_viewport();
        state.held.disarm(input.keys_down);
        frame::forget_mouse(state.mouse);
    }

    const bool live = flight_live(state, input);
    state.held.update(input.keys_down, input.pressed_repeat, live);

    if (frame::update_mouse(state.mouse, input, live, state.config.modern, state.player.mode == flight::Mode::Flight))
        state.window.set_cursor_visibility(!state.mouse.flying);

    settings::Config folded = config_from_prefs(state.prefs, state.config);
    if (!(folded == state.config)) {
        if (folded.modern != state.config.modern) {
            state.mouse.look_offsets = {};
            state.held.disarm(input.keys_down);
        }
        state.config = std::move(folded);
        // A refusal is said where the player made the change, on the preference pages, and
        // queued for the message log, which shows it once the game goes on.
        if (!state.session.is_replay()) {
            if (auto saved = settings::save_config(state.saves, state.config); !saved) {
                std::cerr << format("SETTINGS: {}\n", saved.error().text) << std::flush;
                state.settings_refusal = format("SETTINGS NOT SAVED: {}", saved.error().text);
                state.pending_log.push({.text = state.settings_refusal,
                                        .replace = false,
                                        .repeat = false,
                                        .kind = frame::kStatusKind,
                                        .unique = true});
            } else {
                state.settings_refusal.clear();
            }
        }
    }
    // The preferences the screen draws by; "Lock external view to ship" is also the
    // external camera's orbit flag for the camera keys.
    frame::copy_screen_switches(state.config, state.screen);
    state.view.camera_flag = state.screen.camera_flag;

    // The death sequence's clock turns the external camera round the explosion.
    frame::count_down_death(state.player, state.view.external.yaw, step);

    if (state.trace) {
        const double t = state.session.elapsed();
        if (std::floor(2 * t) != std::floor(2 * (t - step)))
            std::cerr << frame::state_trace_line(t, state.player, state.navigator ? &*state.navigator : nullptr,
                                                 state.status_line)
                      << std::flush;
    }
    return Head{.input = std::move(input), .step = step, .accel_forced = rate.reset, .game_over = false, .units = units};
}

// The end of every frame: presenting, the replay state line (played frames only), the
// frame counter and the end conditions. False when the loop ends.
Result<bool> present_and_count(const Options& opts, RunState& state, bool played) {
    // The frame's work is done: the heap's margin is made good again on the side while the
    // frame is shown and the pacing waits.
    platform::keep_heap_margin_aside();
    // A window of no size shows nothing, and the frame still counts.
    ORV_TRY_VOID(state.presenter.present(state.window, state.screen.rgb, state.config.display));

    const navigation::Navigator* nav = state.navigator ? &*state.navigator : nullptr;
    if (played && state.replay_state_trace) {
        frame::ReplayWorld world{.navigator = nav,
                                 .original = state.original ? &*state.original : nullptr,
                                 .berth = state.start_berth,
                                 .galaxy_cursor = {}};
        if (state.maps.galaxy) world.galaxy_cursor = std::pair{state.maps.galaxy->cursor_x, state.maps.galaxy->cursor_y};
        ORV_TRY(std::string line, frame::replay_state_line(state.frame_counter, state.player, state.view.view, world));
        std::cerr << line << std::flush;
    }
    const std::uint64_t f = state.frame_counter++;
    if (played)
        if (auto line = frame::start_state_line(opts, f, state.player, nav)) std::cerr << *line << std::flush;
    if (opts.capture_gameover && state.frame_counter >= kGameOverCaptureFrames) return false;
    return !frame::loop_ends(opts, state.frame_counter, state.takeoff_watch, nav);
}

}  // namespace

Result<bool> play_frame(const Options& opts, RunState& state, platform::Clock& clock) {
    ORV_TRY(Head head, loop_head(opts, state, clock));
    const session::Frame& input = head.input;
    const double step = head.step;
    if (head.game_over) {
        ORV_TRY(const bool goes_on, game_over_frame(opts, state, input, step));
        state.left_before = input.left;
        if (!goes_on) return false;
        return present_and_count(opts, state, false);
    }
    const bool new_input = !input.pressed.empty() || (input.left && !state.left_before);  // for the station videos
    state.left_before = input.left;

    // The world tick: the live world moves (the transit or the clock with its traffic, the
    // mission scripts), the hyperspace sound follows the charge and the transit, then an
    // arrival lands and the pad take-off turns with the body under it.
    {
        const orv_content::CacheLookup lookup(*state.cache);
        const frame::WorldFrame moving{.step = step, .units = head.units, .focused = input.active != 0};
        const bool arrived = frame::move_world(state, lookup, moving, std::cerr);
        const navigation::Navigator* nav = state.navigator ? &*state.navigator : nullptr;
        std::optional<hyperspace_sound::Transit> transit;
        if (nav && nav->transit && state.config.enhancements.hyperspace_streaks) {
            const auto [elapsed, total] = nav->transit->real_seconds();
            transit = hyperspace_sound::Transit{.elapsed = elapsed, .total = total};
        }
        const bool charging = state.keys.jump_charge.has_value() && !(nav && nav->transit);
        frame::world_tick(state.hyperspace_sound, state.audio.engine(), charging, transit);
        if (arrived) frame::arrive(state, lookup);
        frame::carry_pad_bodies(state);
    }
    // The death sequence has run out: the game-over screen shows from the next frame.
    if (!state.game_over) {
        state.game_over = game_over_of(state.player, state.commander, state.navigator ? &*state.navigator : nullptr);
        if (state.game_over) {
            auto front = model_viewer::ModelViewer::create(*state.cache);
            if (front) state.game_over_viewer.emplace(std::move(*front));
        }
    }

    // The key and click dispatch; the map keys find Enter on the galaxy view themselves.
    // Every script run from here on reaches the station commerce.
    const scripts::Assets* script_assets = state.scripts ? &*state.scripts : nullptr;
    const scripts::Commerce commerce = frame::script_commerce(state);
    const keys::Context dispatch{.opts = opts,
                                 .frame = input,
                                 .step = step,
                                 .clock = clock,
                                 .accel_forced = head.accel_forced,
                                 .scripts = script_assets,
                                 .commerce = &commerce};
    ORV_TRY(const keys::End end, keys::dispatch(state, dispatch));
    if (end == keys::End::Quit) return false;
    // A frame the pause chain took (the preference pages drew and presented it) ends as
    // every frame does: a smoke or capture run stops at its count there too.
    if (end == keys::End::Frame)
        return !frame::loop_ends(opts, state.frame_counter, state.takeoff_watch,
                                 state.navigator ? &*state.navigator : nullptr);

    // The player's flight step, then the rest of the star system in its order (the launch
    // completion runs there, on the frame the ship leaves the station).
    const frame::FlightContext flight{.opts = opts, .frame = input, .step = step};
    ORV_TRY_VOID(frame::flight_stage(state, flight));
    {
        const frame::WorldContext world{.units = head.units,
                                        .step = step,
                                        .focused = input.active != 0,
                                        .fire_held = state.held.contains(input::WindowKey::Space),
                                        .viewer_open = state.keys.tool_viewer.has_value() || state.keys.model_lab.has_value(),
                                        .scripts = script_questions(state, script_assets, commerce),
                                        .flight = &flight,
                                        .contract_text = frame::contract_text(state, script_assets, commerce),
                                        .video_errors = &std::cerr,
                                        .new_input = new_input,
                                        .capture_traffic = opts.capture_traffic.has_value()};
        ORV_TRY_VOID(frame::world_order(state, world));
    }

    const model_viewer::ModelViewer* viewer = state.model_viewer ? &*state.model_viewer : nullptr;
    // The view lists: from the live world when there is one (ORV_DBG_SCAN prints its
    // bodies first), else empty.
    if (state.navigator) {
        frame::world_lists(state, std::getenv("ORV_DBG_SCAN") ? &std::cerr : nullptr);
    } else {
        frame::store_passengers(state.player);
        frame::lists_without_world(state.screen);
    }
    // The map scenes of the open maps, early in the frame.
    frame::map_scenes(state, frame::frame_pointer(state, input));

    // The missions kept in step with the world: the kills of this frame settled, the
    // outcomes paid.
    frame::mission_stage(state);
    // The docked pages of this frame, from the world as it now stands.
    docked::docked_rows(state, step);

    frame::autosave_after_docking(state);
    frame::refresh_hull_and_shields(state.player, viewer);
    if (opts.dev && !state.player.death) {
        const char* at = std::getenv("ORV_DEV_DESTROY_AT");
        if (frame::destroy_due(at ? std::optional<std::string_view>(at) : std::nullopt, state.session.elapsed()))
            state.player.hull[0] = 0;
    }
    destroy_at_empty_hull(state);
    // F5's save of the game as the frame leaves it, or its load of a game in its place.
    keys::save_keys_at_frame_end(state, input.keys_down);
    // The HUD and the console show the ship as the frame leaves it, then the mission
    // tracker's lines under the target line.
    frame::hud_and_console(state);
    frame::mission_tracker_lines(state);

    // The messages, then the frame composed from the player's record or its lift view.
    frame::post_messages(state, input, step);
    {
        const orv_content::CacheLookup lookup(*state.cache);
        frame::compose_frame(state, lookup, state.session.elapsed());
    }
    fmv::draw_clip(state.docked_stage.clip, state.screen);

    // A capture picture that cannot be written is passed over.
    if (auto shot = frame::capture_shot(opts, state.frame_counter))
        (void)write_shot(shot->folder, shot->name, state.screen.output);
    // An open developer tool takes the screen (a model lab that cannot draw ends the run),
    // else the open navigation view is drawn over the frame.
    ORV_TRY_VOID(frame::draw_overlays(state));

    return present_and_count(opts, state, true);
}

Result<void> play(const Options& opts, RunState& state, platform::Clock& clock) {
    while (state.window.is_open() && !state.session.should_exit()) {
        ORV_TRY(const bool goes_on, play_frame(opts, state, clock));
        if (!goes_on) break;
    }
    return frame::loop_result(opts, state.frame_counter, std::cout);
}

}  // namespace orvane
