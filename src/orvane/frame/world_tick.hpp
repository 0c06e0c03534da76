// The world tick of the frame, between the loop head and the key dispatch. With a live
// world it moves the star system forward (the hyperspace transit, or the clock with its
// traffic), runs the mission scripts (their time, the watched player values, the crossed
// days, docking, the actions they asked for, the ships closing in and the missions that
// went away), lands an arrival and carries the pad take-off with the turning world. The
// hyperspace sound runs in every frame that is not a game-over frame.
#pragma once

#include "orvane/hyperspace_sound/hyperspace_sound.hpp"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <vector>

namespace orv_audio::audio {
class Audio;
}
namespace orv_content {
class AssetLookup;
}
namespace orvane {
struct RunState;
}

namespace orvane::frame {

// The state of the world tick that lasts between frames; a restart resets it.
struct WorldTickState {
    std::vector<std::uint32_t> present_missions;  // mission ids present at the last script run, ascending
    bool docked_before = false;                   // docked at the last script run
    double script_clock = 0;                      // the navigator's clock at the last script run
    bool scripts_started = false;                 // a script run happened since the start or restart
    double hum_timer = 0;                         // seconds to the next fallback hum of a transit

    // The live world's part: the five watched player values and the current system's
    // code as the last script run saw them (none before the first run).
    std::optional<std::array<std::int32_t, 5>> watched;
    std::optional<std::uint32_t> script_system;
};

// The hyperspace sound of the frame: `charging` while a jump charges and its transit has
// not begun, `transit` the running transit's real seconds (with the streaks enhancement).
void world_tick(hyperspace_sound::HyperspaceSound& sound, orv_audio::audio::Audio& audio, bool charging,
                std::optional<hyperspace_sound::Transit> transit);

// --- the live world ---

// What the frame hands the world tick.
struct WorldFrame {
    double step = 0;           // the simulation step, seconds
    std::uint32_t units = 0;   // the frame timer's game-clock units at the frame's rate
    bool focused = false;      // the window is active
};

// Adds game-clock units to the once-a-second counter, which wraps at 49,710.
std::uint32_t add_second_units(std::uint32_t counter, std::uint32_t units);

// The scripts' elapsed units: 0 on the first run; later the clock's change since the last
// run, clamped to 0..86,400 seconds, x 49,710, truncated to 0..4,294,967,295.
std::uint32_t script_elapsed_units(bool started, double clock, double last_clock);

// Whether the world moves this frame: a navigator, the window active, no developer tool,
// no station video playing, no preference pages, not paused and no death sequence.
bool world_moves(const RunState& state, bool focused);

// The moving part of the tick when `world_moves`: the approach settings, then the transit
// step with its fallback hum (the counter takes the clock's change) or the clock advance
// with traffic (the counter takes the frame's units), then the mission-script run when the
// script assets are loaded. Script errors go to `errors` as "mission scripts: {}\n" and
// the game goes on. True when the transit ran out this frame: the caller lands the
// arrival after the hyperspace sound.
bool move_world(RunState& state, const orv_content::AssetLookup& cache, const WorldFrame& frame,
                std::ostream& errors);

// The arrival from hyperspace: the transit ends, time runs at 1x (the DOS flight's rate
// word too, its slots reset and the record written back), traffic is spawned around the
// player, a flash marks the arrival, the hyperspace music starts, and a pending jump
// report becomes "Hyperspace: ... Arrived in the {} system." (kind 2).
void arrive(RunState& state, const orv_content::AssetLookup& cache);

// The pad take-off turns with the body under it; parked on its starport seat, the DOS
// flight's pad counter counts the frame.
void carry_pad_bodies(RunState& state);

}  // namespace orvane::frame
