#include "orvane/app/game_flow.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"
#include "orvane/actions/death_actions.hpp"
#include "orvane/boot/new_commander.hpp"
#include "orvane/capture/shots.hpp"
#include "orvane/death/escape.hpp"
#include "orvane/frame/keys/maps_state.hpp"
#include "orvane/frame/loop_head.hpp"
#include "orvane/frame/screen_switches.hpp"
#include "orvane/galaxy_map/galaxy_map.hpp"
#include "orvane/app/play.hpp"
#include "orvane/saves/folder.hpp"
#include "orvane/saving/apply.hpp"
#include "orvane/ships/ship_list.hpp"

#include <algorithm>
#include <array>

namespace orvane {

using orv_core::Result;

namespace {

// The port models whose depth and radius the navigator takes from the model front.
constexpr std::array<std::uint32_t, 10> kPortModels{69, 72, 73, 74, 75, 76, 77, 78, 79, 80};

// The camera record back to its start: the front view, the turrets, the combat and the
// external cameras. The labels switch and the console readouts live for the whole run.
void reset_camera(screen::ViewRecord& view) {
    view.view = camera::ViewMode::Front;
    view.missile.reset();
    view.external = {};
    view.turret_azimuth = 0;
    view.turret_elevation = 0;
    view.combat_zoom = 0;
    view.combat_angle = 0;
}

// What every restart resets once the new or loaded game is in place: everything the frame
// keeps from one frame to the next about the game before, so that the game now in place
// plays alike whichever way it came. The screen starts over as the blank screen, copied
// over the one in use so that its frames and pictures keep their storage (a restart
// touches no new memory for them).
void after_restart(RunState& state) {
    state.game_over.reset();
    state.game_over_viewer.reset();
    state.screen = *state.blank_screen;
    frame::copy_screen_switches(state.config, state.screen);  // before the game's first frame
    state.last_status_line.clear();
    state.pending_log.clear();
    state.channel = {};
    state.timer.carry = 0;
    state.paused = false;
    state.status_open = false;
    state.port_services = false;
    // The key dispatch's status pages and console, and every map, start over; the keys'
    // hold on the game before (a hyperspace charge under way, the jump's report, the
    // combat targeting's pick, the gear warning) is dropped.
    keys::reset_maps(state);
    state.keys.start_over();
    state.keys.forget_game();
    // The docked screens start over: no script run seen, no Script screen, no video.
    if (state.docked_stage.clip) state.audio.engine().stop_stream();
    state.docked_stage = docked::StageState{};
    state.held.disarm(state.session.keys_down());
    state.keys.hold_since.clear();
    // The world tick's scripts start as at a start: no run seen, nothing watched yet.
    state.world = frame::WorldTickState{};
    state.world.docked_before = state.navigator && state.navigator->docked.has_value();
    // The flight stage's and the world order's words about the ship: none landed, no port
    // just left, no station's spin carrying it, no beam, no kill, no offence; docked at the
    // last frame as the game now is, so that no launch completes on a game in flight.
    state.flight_stage.forget_game();
    state.world_order.forget_game();
    state.world_order.docked_before = state.player.mode == flight::Mode::Docked;
    state.transit_watch = {};
    state.combat_tilt = 0;
    state.autosave_requested = false;
    if (state.player.mode == flight::Mode::Docked) state.audio.play(kDockedStartSound, 0);
}

// The blank screen a new or loaded game starts from, made from the content cache at the
// first restart that finds none.
Result<void> keep_blank_screen(RunState& state) {
    if (state.blank_screen) return {};
    ORV_TRY(screen::Screen made, screen::Screen::create(*state.cache));
    state.blank_screen.emplace(std::move(made));
    return {};
}

}  // namespace

bool destroy_at_empty_hull(RunState& state) {
    flight::Flight& player = state.player;
    if (!state.navigator || player.death || player.hull[1] == 0 || player.hull[0] != 0) return false;
    const model_viewer::ModelViewer* front = state.model_viewer ? &*state.model_viewer : nullptr;
    camera::ViewInputs view = state.view.camera_inputs();
    const std::optional<bool> escaped =
        playership_destroyed(player, state.original ? &*state.original : nullptr, *state.navigator, front, view,
                             static_cast<std::uint32_t>(std::min<std::uint64_t>(state.time_accel, 4)));
    state.view.view = view.mode;
    state.view.external = view.external;
    if (!escaped) {
        death::play_destroyed_audio(state.audio);
        return true;
    }
    death::play_destroyed_escape_audio(state.audio);
    state.pending_log.add(death::launched_message(*escaped), kEscapeChannel);
    return true;
}

std::optional<gameover::GameOver> game_over_of(const flight::Flight& player, const saves::Commander& commander,
                                               const navigation::Navigator* navigator) {
    if (!frame::death_finished(player)) return std::nullopt;
    // The date counts from the navigator's start clock, as every date the navigator shows.
    const double seconds = navigator ? navigator->clock - navigator->start_clock : 0.0;
    return gameover::GameOver::tombstone(orv_core::text::ascii_upper(commander.name),
                                         galaxy_map::date_short_text(seconds));
}

bool game_over_dismissed(const session::Frame& input, bool left_before, bool replay, bool capture) {
    if (replay || capture || input.active == 0) return false;
    return !input.pressed.empty() || (input.left && !left_before);
}

Restart restart_route(bool ended_early, bool skip_intro, bool capture_mode) {
    return ended_early || skip_intro || capture_mode ? Restart::NewGame : Restart::Intro;
}

void set_port_geometry(navigation::Navigator& navigator, const model_viewer::ModelViewer* model_front) {
    for (std::uint32_t model : kPortModels) {
        const model_viewer::ViewerModel* entry = model_front ? model_front->find(model) : nullptr;
        std::optional<double> radius;
        if (entry && entry->radius) radius = *entry->radius;
        navigator.set_port_geometry(model, entry ? entry->deepest : std::nullopt, radius);
    }
}

Result<IntroChoice> run_intro_of(RunState& state, std::uint8_t default_start) {
    model_viewer::ModelViewer* front = state.model_viewer ? &*state.model_viewer : nullptr;
    // A chosen save that would not restore stays in the picker with its reason: the
    // intro's load, at the start and after a game over, has no running game to go back to.
    auto choice = run_intro(state.window, state.presenter, state.config.display, state.screen, front, state.audio,
                            state.saves, state.session, state.prefs.fullscreen, default_start,
                            restore_trial(*state.cache));
    state.request = display::window_request(state.config.display, state.prefs.fullscreen);
    return choice;
}

Result<void> restart_new_game(RunState& state, std::uint8_t start_type) {
    const orv_content::CacheLookup lookup(*state.cache);
    // The hulls of the start's traffic: the spawn at the start port makes its ships of them.
    const orv_core::npc::SpecSource specs = [&lookup](std::uint32_t model) { return ships::npc_spec(lookup, model); };
    ORV_TRY(navigation::Navigator navigator, navigation::Navigator::for_new_game(lookup, start_type, specs));
    ORV_TRY(auto made, boot::new_commander(*state.cache, navigator));
    ORV_TRY_VOID(keep_blank_screen(state));
    set_port_geometry(navigator, state.model_viewer ? &*state.model_viewer : nullptr);
    state.navigator.emplace(std::move(navigator));
    state.player = std::move(made.first);
    state.original.emplace(std::move(made.second));
    state.commander = saves::Commander::defaults();
    state.view = screen::ViewRecord{};
    state.dock = station::DockState{};
    state.time_accel = 0;
    state.status_line = std::string(kNewGameStatus);
    after_restart(state);
    return {};
}

Result<void> load_into(RunState& state, saves::SaveGame save) {
    // Made first: a load that fails changes nothing.
    ORV_TRY_VOID(keep_blank_screen(state));
    ORV_TRY_VOID(apply_save(*state.cache, std::move(save), state.player, state.navigator, state.original, state.dock,
                            state.time_accel, state.commander, state.status_line, &state.fresh_starts));
    if (state.navigator) set_port_geometry(*state.navigator, state.model_viewer ? &*state.model_viewer : nullptr);
    reset_camera(state.view);
    after_restart(state);
    return {};
}

Result<void> restart_load(RunState& state, const std::filesystem::path& save) {
    ORV_TRY(saves::SaveGame loaded, saves::load_game(save));
    if (auto applied = load_into(state, std::move(loaded)); !applied)
        return orv_core::Error{saves::load_refusal(save, applied.error().text)};
    return {};
}

Result<bool> game_over_frame(const Options& opts, RunState& state, const session::Frame& input, double step) {
    gameover::GameOver& screen = *state.game_over;
    screen.advance(step);
    bool early = false;
    if (!screen.finished()) {
        if (state.game_over_viewer)
            if (auto drawn = screen.draw(state.screen, *state.game_over_viewer)) ORV_TRY_VOID(*drawn);
        if (opts.capture_gameover && state.frame_counter % kGameOverShotEvery == 0)
            (void)write_shot(*opts.capture_gameover, orv_core::format("gameover-{:04}.ppm", state.frame_counter),
                             state.screen.output);
        early = game_over_dismissed(input, state.left_before, state.session.is_replay(), opts.capture_gameover.has_value());
        if (!early) return true;
    }
    if (opts.capture_gameover) return false;
    if (restart_route(early, opts.skip_intro, state.capture_mode) == Restart::NewGame) {
        ORV_TRY_VOID(restart_new_game(state, state.start_type));
        return true;
    }
    ORV_TRY(const IntroChoice choice, run_intro_of(state, state.start_type));
    switch (choice.kind) {
        case IntroChoice::Kind::Quit: return false;
        case IntroChoice::Kind::Start: ORV_TRY_VOID(restart_new_game(state, choice.start)); return true;
        case IntroChoice::Kind::Load: ORV_TRY_VOID(restart_load(state, choice.save)); return true;
    }
    return true;
}

}  // namespace orvane
