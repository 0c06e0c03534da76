// The start-up after the audio (the cached tables, the model front, the game-over
// capture's screen, the intro, the loaded or new game) and the frame loop.
#pragma once

#include "orv_core/base/result.hpp"
#include "orvane/app/options.hpp"
#include "orvane/app/run_state.hpp"
#include "orvane/platform/pacer.hpp"

#include <cstdint>

namespace orvane {

// The sound of a start in a station.
inline constexpr std::uint8_t kDockedStartSound = 21;

// The start-up steps from the cached tables to the first frame, then the loop; the clock
// gives the frames' instants.
orv_core::Result<void> start_and_play(const Options& opts, RunState& state, platform::Clock& clock);
// The start-up steps alone, up to the first frame: false when the intro's Quit ends the run
// there.
orv_core::Result<bool> start_game(const Options& opts, RunState& state, platform::Clock& clock);

// One frame of play, from the loop head to the end-of-frame checks: false when an end
// condition of the frame ends the loop.
orv_core::Result<bool> play_frame(const Options& opts, RunState& state, platform::Clock& clock);

// The frame loop until the window closes, a replay with --replay-exit runs out or an end
// condition of the frame holds; its result under --smoke-frames says whether the count was
// reached.
orv_core::Result<void> play(const Options& opts, RunState& state, platform::Clock& clock);

}  // namespace orvane
