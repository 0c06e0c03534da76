// The head of every frame: frame and audio time from the loop's clock, the simulation step,
// the time-acceleration rate, the mouse and mouse look, the death sequence's clock and the
// developer's state trace.
// The loop in app/run.cpp calls these in their order; each is a plain step on the values
// it is given, so the frame's rules can be tested without a window.
#pragma once

#include "orvane/app/options.hpp"
#include "orvane/platform/pacer.hpp"
#include "orvane/session/frame.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace orvane::flight {
struct Flight;
}
namespace orvane::navigation {
struct Navigator;
}

namespace orvane::frame {

// Game-clock units per 20 ms tick at 1x, 10x, 100x, 1,000x and 10,000x.
inline constexpr std::array<std::uint32_t, 5> kRates{994, 9'942, 99'420, 994'200, 9'942'000};
// The rate of a time-acceleration index; an index above 4 takes the largest.
std::uint32_t rate_of(std::uint64_t time_accel);

// The simulation never takes more than 0.1 s of a frame, the audio not more than 0.5 s:
// time spent in a stall or a modal loop is dropped beyond that.
inline constexpr double kMaxFrameSeconds = 0.1;
inline constexpr double kMaxAudioSeconds = 0.5;

struct Timing {
    std::chrono::nanoseconds instant{};  // the top of this frame: the next `last_instant`
    double frame = 0;                    // seconds since the last frame, at most 0.1
    double audio = 0;                    // the same, at most 0.5
};
Timing measure(platform::Clock& clock, std::chrono::nanoseconds last_instant);

// The simulation step: 0.1 s under --capture-planet, 0.02 s under --capture-gameover or
// --capture-start, else the input frame's own time (the recorded one in a replay).
double simulation_step(const Options& opts, double input_dt);

// The seconds the audio advances: the simulation step in the fixed-step captures and in a
// replay (so a replay sounds as it was recorded), else the measured audio time.
double audio_seconds(const Options& opts, bool replay, double audio_time, double step);

// The rate of the frame. With the mission-fixes enhancement, docked and the mission-script
// menu active, time runs at 1x and a raised index returns to 0; `reset` then tells the
// caller to put the DOS flight's rate word back to 994.
struct RateChoice {
    std::uint32_t rate = kRates[0];
    bool reset = false;
};
RateChoice choose_rate(std::uint64_t& time_accel, bool held_to_normal);

// The mouse across frames: the last rounded position, mouse look and its offsets, and
// whether the ship is flown by the mouse (the cursor is hidden then).
struct Mouse {
    std::optional<std::pair<std::int32_t, std::int32_t>> previous;
    bool look = false;
    std::array<std::int32_t, 2> look_offsets{};
    bool flying = false;
    std::array<std::int32_t, 2> motion{};  // this frame's movement (the override, else the position's change)
};

// A pointer coordinate rounded to whole pixels, saturating (NaN gives 0).
std::int32_t round_pixel(float value);

// Steps the mouse with the frame: mouse look runs while the right button is held, flight
// input is live and the classic scheme is in use; its first frame takes no motion. Returns
// whether `flying` changed (the caller shows or hides the cursor).
bool update_mouse(Mouse& mouse, const session::Frame& frame, bool flight_live, bool modern_scheme,
                  bool player_in_flight);

// After the window was opened anew: no motion this frame, mouse look starts over.
void forget_mouse(Mouse& mouse);

// The death sequence's clock, each frame while the ship explodes (death::count_down): the
// external camera's yaw turns round the explosion, the tracked explosion moves, and the
// seconds left run out into the game-over phase.
void count_down_death(flight::Flight& player, std::uint16_t& camera_yaw, double step);

// Whether the player's death sequence has run out (its game-over phase).
bool death_finished(const flight::Flight& player);

// The developer's state trace line ("trace state t=..."): the session clock, the record's
// mode, death, ship, drives and hull, then the live world's docked station name, landed
// state, sequence, dust particles, altitude and locks (each None without a navigator),
// and the status line quoted.
std::string state_trace_line(double t, const flight::Flight& player, const navigation::Navigator* navigator,
                             std::string_view status_line);

}  // namespace orvane::frame
