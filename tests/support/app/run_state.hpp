// A loop state for the tests of the frame loop's stretches: the synthetic floppy
// installation's content cache and screen, default preferences, a headless 640x480
// window, the model front, no navigator, and game audio whose engine records every
// call (every sound flag on). The saves folder is the caller's; an input replay may be
// given, from which the modal loops (the save prompt, the pickers) read their frames.
#pragma once

#include "orvane/app/run_state.hpp"
#include "orvane/platform/pacer.hpp"
#include "orvane/session/frame.hpp"
#include "support/audio/recording_sinks.hpp"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv_test::app {

struct Loop {
    audio::CallLog calls = std::make_shared<std::vector<std::string>>();
    std::unique_ptr<orvane::RunState> state;

    // The sound events played since the last call (each effect played mapped back to its
    // event: 0 gear, 1 console beep (the chaff's too), 2 lock, 3 bong, 5 ECM, 6 naval ECM, 15 launch
    // (the jettison's, the missile's and the escape's), 16 jump, 17 view change, 20
    // engines; the flight stage's 12 hull hit, 13 shield hit, 19 docking); other audio
    // calls are dropped.
    std::vector<int> take_sounds();
};

// Empty `state` when the synthetic installation's cache cannot be made. With `replay_exit`
// the run ends when the replay runs out, as --replay-exit makes it; without it a replay that
// has run out leaves the loop running until something else ends it.
Loop loop_state(const std::filesystem::path& saves, const std::optional<std::filesystem::path>& replay = std::nullopt,
                bool replay_exit = false);

// A new game on the synthetic installation docked at the neighbour Talvenor's orbital
// station, on its Services screen: a type-0 game as the game starts one (with the
// mission-script assets and the message tables loaded), moved to Talvenor and docked there
// as the lift docks a ship, then one world tick played (which starts the new game's mission
// scripts and their first news issue). Empty `state` when it cannot be made; a failure
// fails the calling test.
Loop docked_loop(const std::filesystem::path& saves, const std::optional<std::filesystem::path>& replay = std::nullopt);

// A frame of a focused 640x480 window in which `pressed` went down (held as well) and
// `held` stay down, no button and no pointer, lasting `dt` seconds.
orvane::session::Frame key_frame(std::vector<orvane::input::WindowKey> pressed,
                                 std::vector<orvane::input::WindowKey> held = {}, double dt = 0.02);
// A frame with the left button down at 320x200 frame point (x, y) (the window's pixel at
// twice that).
orvane::session::Frame click_frame(std::int32_t x, std::int32_t y, double dt = 0.02);

// A clock that stands still unless moved.
class StillClock final : public orvane::platform::Clock {
public:
    std::chrono::nanoseconds now() override { return at; }
    void sleep_until(std::chrono::nanoseconds instant) override { at = std::max(at, instant); }
    std::chrono::nanoseconds at{};
};

}  // namespace orv_test::app
