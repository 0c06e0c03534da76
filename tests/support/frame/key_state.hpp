// A loop state for the key dispatch's tests: the synthetic floppy installation's content
// cache, screen, preferences and model front, a headless window, and the game's audio over
// a recording engine with every event flag on; the player record in free flight, no
// navigator. Frames of input are made from the keys pressed and held.
#pragma once

#include "orvane/app/run_state.hpp"
#include "orvane/session/frame.hpp"
#include "support/audio/recording_sinks.hpp"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace orv_test::frame {

// Null when the cache cannot be made.
std::unique_ptr<orvane::RunState> key_state(const audio::CallLog& log);

// A 20 ms frame with `pressed` going down now (pressed and held) and `held` down from
// before; the window has the focus.
orvane::session::Frame keys_frame(std::initializer_list<orvane::input::WindowKey> pressed,
                                  std::initializer_list<orvane::input::WindowKey> held = {});

// The effects played since the last call (the sample ids of "play_sample"), the log
// emptied.
std::vector<int> played(const audio::CallLog& log);

}  // namespace orv_test::frame
