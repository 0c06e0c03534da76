// Games of the synthetic floppy installation played frame by frame through the game's own
// frame (`play_frame`). `PlayedGame`, a new game: the loop state of support/app/run_state with the
// galaxy, system and sine tables, the navigator, the player's record and the DOS flight
// of a new commander (no mission scripts), a still clock that
// moves `frame_length` (20 ms) before each frame, and the keys, clicks and pointer of each frame handed to
// the headless window as the window system would.
#pragma once

#include "orv_core/base/result.hpp"
#include "orvane/app/options.hpp"
#include "orvane/app/run_state.hpp"
#include "orvane/input/window_key.hpp"
#include "orvane/platform/window.hpp"
#include "support/app/run_state.hpp"
#include "support/session/recording.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orv_test::app {

// One frame's input: the keys that go down this frame (held as well), the keys held from
// before, and a left press at a 320x200 frame point.
struct FrameInput {
    std::vector<orvane::input::WindowKey> pressed;
    std::vector<orvane::input::WindowKey> held;
    std::optional<std::pair<std::int32_t, std::int32_t>> click;
};

class PlayedGame {
public:
    // The new game of `start_type` (0: on a starport's pad in Gateway; 3: docked in an
    // orbital station); not ready when the installation or the game cannot be made.
    explicit PlayedGame(std::uint8_t start_type);
    ~PlayedGame();
    PlayedGame(const PlayedGame&) = delete;
    PlayedGame& operator=(const PlayedGame&) = delete;

    bool ready() const { return ready_; }
    orvane::RunState& state() { return *loop_.state; }
    Loop& loop() { return loop_; }
    orvane::Options opts;
    // The clock's step before each frame.
    std::chrono::microseconds frame_length{20'000};

    // One frame: `pressed` go down (and are held), `held` stay down, a left press at
    // `click` (a 320x200 frame point); the frame's own answer (false: the loop ends).
    orv_core::Result<bool> frame(std::vector<orvane::input::WindowKey> pressed = {},
                                 std::vector<orvane::input::WindowKey> held = {},
                                 std::optional<std::pair<std::int32_t, std::int32_t>> click = std::nullopt);
    // The same; a frame that fails fails the calling test and gives false.
    bool play(std::vector<orvane::input::WindowKey> pressed = {}, std::vector<orvane::input::WindowKey> held = {},
              std::optional<std::pair<std::int32_t, std::int32_t>> click = std::nullopt);
    // `frames` frames with `held` down all along (pressed in the first).
    void hold(std::vector<orvane::input::WindowKey> held, std::size_t frames);
    void idle(std::size_t frames);

    // Puts the ship in free flight three radii out from the planet nearest the start port,
    // at rest and facing it, no port holding it; the next frame builds its DOS flight.
    void to_free_flight();

private:
    std::filesystem::path root_;
    Loop loop_;
    StillClock clock_;
    bool ready_ = false;
};

// `DockedReplay`: the game docked at the neighbour's station of `docked_loop`, in a folder of
// its own, playing a recording of input as a replayed session hands it over, a frame a call.
class DockedReplay {
public:
    explicit DockedReplay(const session::RecordingBuilder& frames);
    ~DockedReplay();
    DockedReplay(const DockedReplay&) = delete;
    DockedReplay& operator=(const DockedReplay&) = delete;

    bool ready() const { return loop_.state != nullptr; }
    orvane::RunState& state() { return *loop_.state; }
    Loop& loop() { return loop_; }
    const std::filesystem::path& root() const { return root_; }
    orvane::Options opts;

    // The next `count` recorded frames; a frame that fails or ends the loop fails the calling
    // test.
    void frames(std::size_t count = 1);

private:
    std::filesystem::path root_;
    Loop loop_;
    StillClock clock_;
};

// The window's input state of a frame: the keys, and a left press over the middle of the
// window pixels of a 320x200 frame point, for a window of `width` x `height` under the
// default display settings.
orvane::platform::InputState input_state(const FrameInput& input, std::size_t width, std::size_t height);

}  // namespace orv_test::app
