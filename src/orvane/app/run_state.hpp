// The main loop's state as the start-up leaves it: everything the run owns from the
// content cache to the window, in one record that the frame loop takes over. Made once the
// window is open and the audio made; the later start-up steps fill the rest, the running
// game among them (the navigator and the flight state of a new or loaded game).
#pragma once

#include "orv_content/cache/archive.hpp"
#include "orvane/display/game_window.hpp"
#include "orvane/display/presenter.hpp"
#include "orv_core/render/model_math.hpp"
#include "orv_core/text/message_strings.hpp"
#include "orv_core/world/names.hpp"
#include "orv_core/timing/frame_timer.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/sector.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/frame/compose.hpp"
#include "orvane/frame/flight_stage.hpp"
#include "orvane/frame/keys/key_state.hpp"
#include "orvane/frame/keys/maps_state.hpp"
#include "orvane/frame/loop_head.hpp"
#include "orvane/frame/pending_log.hpp"
#include "orvane/frame/world_tick.hpp"
#include "orvane/frame/world_order.hpp"
#include "orvane/frame/end_of_frame.hpp"
#include "orvane/gameover/gameover.hpp"
#include "orvane/navigation/fresh_starts.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/original_flight/original_flight.hpp"
#include "orvane/station/dock_state.hpp"
#include "orvane/docked/stage_state.hpp"
#include "orvane/hyperspace_sound/hyperspace_sound.hpp"
#include "orvane/input/held_controls.hpp"
#include "orvane/messages/messages.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/saves/save_game.hpp"
#include "orvane/scripts/assets.hpp"
#include "orvane/fmv/library.hpp"
#include "orvane/gamepad/gamepads.hpp"
#include "orvane/prefs/prefs.hpp"
#include "orvane/screen/screen.hpp"
#include "orvane/session/session.hpp"
#include "orvane/settings/config.hpp"
#include "orvane/sound/game_audio.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace orvane {

struct RunState {
    std::shared_ptr<const orv_content::VerifiedCache> cache;  // shared read-only for the whole run
    std::optional<fmv::Library> videos;                       // none: no cutscenes
    screen::Screen screen;
    std::filesystem::path saves;  // the data root's saves folder, a real folder
    settings::Config config;      // the preferences in force
    prefs::Prefs prefs;           // made from `config`, pages closed
    session::Session session;
    session::RemapTable remap;    // the "bind." remaps of `config`
    gamepad::Gamepads gamepads;
    display::GameWindow window;
    display::WindowRequest request;  // what `window` was opened with
    display::Presenter presenter;
    bool trace = false;  // ORV_TRACE is set
    sound::GameAudio audio;

    // Cached tables, each absent when its asset is missing or does not read.
    std::optional<orv_core::sector::Tables> galaxy_tables{};
    std::optional<orv_core::galaxy::Tables> system_tables{};
    std::optional<orv_core::message_strings::Messages> message_table{};
    std::optional<orv_core::model_math::SineTable> sine{};
    hyperspace_sound::HyperspaceSound hyperspace_sound = hyperspace_sound::HyperspaceSound::create(std::nullopt);
    std::optional<model_viewer::ModelViewer> model_viewer{};  // absent only in developer mode

    flight::Flight player{};
    saves::Commander commander{};
    screen::ViewRecord view{};
    std::string status_line{};
    std::string last_status_line{};  // the status line as last compared by the drawing stage
    // Why the preferences last changed could not be written; empty once they could. The
    // preference pages show it.
    std::string settings_refusal{};
    std::uint64_t time_accel = 0;  // 0..4; above 4 counts as 4
    PendingLog pending_log{};
    messages::Channel channel{};
    input::HeldControls held{};
    orv_core::FrameTimer timer{};
    std::uint64_t frame_counter = 0;
    std::chrono::nanoseconds last_instant{};  // the top of the last frame, on the loop's clock
    std::uint8_t start_type = 0;
    bool capture_mode = false;
    bool clips_enabled = false;  // hyperspace_streaks at start-up
    bool replay_state_trace = false;
    frame::WorldTickState world{};
    frame::Mouse mouse{};
    bool paused = false;
    bool status_open = false;
    bool port_services = false;

    // The running game: the star system's navigator (none until a game is made or loaded),
    // the flight state under the DOS game's flight rules, the docked menu, and the game-over
    // screen with its own model front once the death sequence has ended.
    std::optional<navigation::Navigator> navigator{};
    std::optional<original_flight::OriginalFlight> original{};
    station::DockState dock{};
    std::optional<gameover::GameOver> game_over{};
    std::optional<model_viewer::ModelViewer> game_over_viewer{};

    // The key dispatch's own state (frame/keys/): the status page shown and the page F2
    // opens, the equipment scroll, the console shown, the lift view, the hyperspace charge,
    // the targetters, the developer tools, the left button and the key hold times.
    keys::KeyState keys{};

    // The galaxy view's maps and the map keys' state (frame/keys/maps_state.hpp): the open,
    // remembered and set-aside maps, the planet page, the inspected star, the picture level,
    // the lit map keys and the drag point.
    keys::MapsState maps{};

    // The game flow: the left button as the previous frame had it, so that only a new press
    // ends the game-over screen.
    bool left_before = false;

    // The docked screens' own (docked/docked_stage.cpp): the screen the mission scripts
    // last saw, the Bulletin refresh, the Script screen's texts, the station video.
    docked::StageState docked_stage{};

    // The player's flight step (frame/flight_stage): the prototype model's unspent time,
    // the launch-port guard, the last station co-rotation, the landed pose, the trace timer.
    frame::FlightStageState flight_stage{};

    // The world order of the frame (frame/world_order.hpp): the kills it hands to the
    // mission stage, the drawn beam and its timer, the last offence, docked last frame.
    frame::WorldOrderState world_order{};

    // The frame drawing's (frame/compose.hpp): the streak transit watched for its end, and
    // the arrival display it leaves.
    frame::TransitWatch transit_watch{};

    // The world tick's: the mission-script assets, none when the cache lacks one of them or
    // it does not read (no script runs then).
    std::optional<scripts::Assets> scripts{};

    // The frame's world lists (frame/world_lists): the combat camera's eased tilt and the
    // name table of the combat labels, read from the cache the first time targeting needs
    // it (the inner none: the cache lacks it or it does not read).
    std::int32_t combat_tilt = 0;
    std::optional<std::optional<orv_core::names::Names>> label_names{};

    // The end of the frame's own (frame/end_of_frame.hpp): the autosave a docking reported
    // by the station traffic asks for (consumed in the same frame), the new game's berth
    // that the replay state's "port" reads, and the flight captures' take-off watch.
    bool autosave_requested = false;
    std::optional<frame::StartBerth> start_berth{};
    frame::TakeoffWatch takeoff_watch{};

    // The screen as the content cache makes it, before any frame drew on it (kept by the
    // start-up, else made at the first restart): every new or loaded game starts on a copy
    // of it (game_flow's restarts) rather than decoding the cockpit pictures and bitmaps
    // again.
    std::optional<screen::Screen> blank_screen{};

    // The fresh navigators every load rebuilds its navigator from, kept by start (the
    // start-up keeps its own); made of `cache`.
    navigation::FreshStarts fresh_starts{};
};

}  // namespace orvane
