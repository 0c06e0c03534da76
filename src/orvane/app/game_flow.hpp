// The game's course through the frame loop: the player's destruction once the hull is
// gone, the game-over screen raised when the death sequence has run out, its frames, and
// the restart that follows it (straight into a new game, or through the intro into a new
// or a loaded game). The choices are plain functions of their inputs; the steps that
// change the running game work on the loop's state.
#pragma once

#include "orv_core/base/result.hpp"
#include "orvane/app/options.hpp"
#include "orvane/app/run_state.hpp"
#include "orvane/front_end/intro_loop.hpp"
#include "orvane/session/frame.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace orvane {

inline constexpr std::string_view kNewGameStatus = "New game.";
inline constexpr std::string_view kServicesPrompt = "Which service do you require?";
// The tombstone of the game-over capture.
inline constexpr std::string_view kCaptureCommander = "TARQUELL";
// The game-over capture writes every 20th frame and ends at 700 frames.
inline constexpr std::uint64_t kGameOverShotEvery = 20;
inline constexpr std::uint64_t kGameOverCaptureFrames = 700;

// The ship's destruction at the end of a frame: with a navigator, no death running, a
// maximum hull that is not 0 and the current hull at 0, the ship is destroyed
// (`playership_destroyed`); an escape plays the destroyed-with-escape sounds and queues
// "{vehicle} launched." on the escape channel, a loss plays the destroyed sounds. True
// when the ship was destroyed.
bool destroy_at_empty_hull(RunState& state);

// The game-over screen of a death sequence that has run out: Showing at its start counter,
// the commander's name in ASCII capitals and the date of the navigator's clock counted
// from its start clock (time 0 without a navigator). None while no death has run out.
std::optional<gameover::GameOver> game_over_of(const flight::Flight& player, const saves::Commander& commander,
                                               const navigation::Navigator* navigator);

// Whether the player ends the game-over screen early: only in a live session (not a
// replay), with the window active and no game-over capture, by a key newly pressed or the
// left button pressed (down now, up in the frame before).
bool game_over_dismissed(const session::Frame& input, bool left_before, bool replay, bool capture);

// Where a game over leads: straight into a new game of the start type in use when the
// player ended it early or under --skip-intro or a capture mode; else through the intro.
enum class Restart : std::uint8_t { NewGame, Intro };
Restart restart_route(bool ended_early, bool skip_intro, bool capture_mode);

// The game-over frame after the loop head: the screen runs down by the step; a screen
// that has run out ends undrawn; otherwise it is drawn (with its own model front), taken
// as a capture shot every 20th frame under --capture-gameover, and may be ended early by
// the player. An ended screen ends the run under --capture-gameover, else the game
// restarts. False when the run ends here (the capture, or Quit in the intro); the caller
// presents the frame otherwise.
orv_core::Result<bool> game_over_frame(const Options& opts, RunState& state, const session::Frame& input, double step);

// The restart's new game of `start_type` and its load of `save`, each followed by the
// restart's resets: a fresh screen and an empty log; the world tick's, the flight
// stage's, the world order's, the pages', the maps' and the keys' states about the game
// before at their start values (the docked-last-frame flag as the game now in place
// stands); the camera record at its start; the held keys disarmed; the docked sound when
// docked. The load's error names the save.
orv_core::Result<void> restart_new_game(RunState& state, std::uint8_t start_type);
orv_core::Result<void> restart_load(RunState& state, const std::filesystem::path& save);

// Every load's one way in (the start-up's `--load` and the intro's Load, the game over's,
// the preference pages' and Shift+F5): `save` made the running game as `apply_save` makes
// it, the ports' geometry set and the restart's resets made, so that one save gives one
// game whichever way it is loaded and whatever game ran before. On failure nothing
// changes and the text says why.
orv_core::Result<void> load_into(RunState& state, saves::SaveGame save);

// Each port model's depth and radius from the model front handed to the navigator.
void set_port_geometry(navigation::Navigator& navigator, const model_viewer::ModelViewer* model_front);

// The intro with the arguments of the start-up: the loop's window, presenter, display
// settings, screen, model front, audio, saves folder, session and full-screen flag, and
// `default_start`; the window request follows a full-screen toggle.
orv_core::Result<IntroChoice> run_intro_of(RunState& state, std::uint8_t default_start);

}  // namespace orvane
