// The whole game as one recording of input on the synthetic installation, stage by stage,
// as a player plays it: a new commander chosen at the intro, docked on the pad of a
// starport in Gateway; one good bought on its market; the take-off; the galaxy map and the
// jump to the neighbour Talvenor; the autopilot to its station and the docking; the good
// sold; the bulletin board; a quick save; the launch; the quick save loaded. The whole-game
// tests play it (in the game's test variant and headless in their own process), and the
// fuzz seed writer plays it up to the quick save for a save of a real game.
#pragma once

#include "orvane/station/texts.hpp"
#include "support/session/recording.hpp"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace orv_test::app {

// Every frame of the recording lasts 20 ms, in a 640x480 window.
inline constexpr double kWholeGameStep = 0.02;
inline constexpr std::size_t kWholeGameWidth = 640, kWholeGameHeight = 480;

// The window point over the middle of a click area of the 320x200 picture, under the
// default display settings ((0, 0) when no window pixel lies over it).
std::pair<float, float> window_point(std::int32_t x, std::int32_t y);
std::pair<float, float> window_point(const orvane::station::HotArea& area);
// The middle of the marker box of a row of the places list.
std::pair<float, float> place_point(std::size_t row);
// The Buy (or Sell) button of a market row (an empty area when there is none).
orvane::station::HotArea trade_button(std::size_t row, bool buy);

// One stage of the recorded game: its name, its input frames and the names of the
// pictures that its developer screenshots take, in order, with the stage's frame of each.
struct Stage {
    std::string name;
    session::RecordingBuilder input{kWholeGameWidth, kWholeGameHeight};
    std::vector<std::string> shots;
    std::vector<std::size_t> shot_frames;

    explicit Stage(std::string stage_name) : name(std::move(stage_name)) {}

    Stage& keys(std::initializer_list<orvane::input::WindowKey> keys);
    // Keys held down for `frames` frames.
    Stage& hold(std::initializer_list<orvane::input::WindowKey> keys, std::size_t frames);
    Stage& idle(std::size_t frames);
    // A left click: the button down over the point in one frame, up in the next.
    Stage& click(std::pair<float, float> at);
    // Ctrl+F11: the developer screenshot of the picture drawn in the frame before.
    Stage& shot(std::string picture);
    std::size_t size() const { return input.frames().size(); }
};

// The stages of the whole game, in order. The first is the intro, whose last frame
// chooses the start: the game's frame counter starts at 0 with the frame after it. The
// quick save is written in the last frame of the stage named "save".
std::vector<Stage> whole_game();

// Where a stage's frames lie in the recording.
struct Span {
    std::size_t first = 0, end = 0;
};

struct Recording {
    session::RecordingBuilder builder{kWholeGameWidth, kWholeGameHeight};
    std::vector<Span> spans;         // per stage
    std::vector<std::string> shots;  // every picture, in the order taken
    // The recording frame of each picture's Ctrl+F11, which is also the number of input
    // frames after which the picture it saves was shown.
    std::vector<std::size_t> shot_frames;
    std::size_t intro_frames = 0;    // recording frame i is game frame i - intro_frames
};

// The stages one after another, up to the end or to the stage named `last` included.
Recording assemble(const std::vector<Stage>& stages, const std::string& last = "");

}  // namespace orv_test::app
