// The recorded games that the program tests play through the game's test variant, each
// with the arguments it is played with, in one list: the whole game; a new commander's
// lift-off from the starport pad and the climb; the same flight with the galaxy map's keys;
// a new commander's launch from the station, the flight and the autopilot's docking; the
// README's first minutes from the default start and from start type 3; the player's paths
// (the galaxy map's cursor, a landing at the start port and the lift-off, a save and load
// in a three-body system). The
// tests that replay one take its input from here, and the restore check (RestoresEqual)
// walks the whole list: a recording added here is checked with the others.
#pragma once

#include "support/app/pad_climb.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/session/recording.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace orv_test::app {

struct ProgramRecording {
    std::string name;
    // The game's arguments besides --root, --replay and --replay-exit.
    std::vector<std::string> args;
    session::RecordingBuilder input{};
    exe::Release release = exe::Release::Floppy;
};

// The names of the recordings, in the list's order.
std::vector<std::string> program_recording_names();

// The recording of that name; one that is not in the list fails the calling test and is
// empty.
ProgramRecording program_recording(std::string_view name);

// Frames of the pad take-off recordings, before the galaxy map's keys: the intro's Space,
// the wait, L, the wait, the climb off the pad and the climb on.
inline constexpr std::size_t kLiftOffFrames = 5 + 1 + 60 + 1 + 5 + kPadClimbPitchFrames + kPadClimbSpeedFrames + 400;
// The frames the galaxy map's Enter is held, open and then closed.
inline constexpr std::size_t kGalaxyMapHold = 25;

}  // namespace orv_test::app
