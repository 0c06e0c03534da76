// The end of every frame that is played: the automatic save after docking, the hull and
// shield refresh from the player's hull model, the developer destruction hook, the capture
// shots, the replay state line, the start-capture state line, the take-off watch of the
// flight captures, the frame counter and the conditions that end the loop, and the loop's
// result (the PASS line of --smoke-frames).
#pragma once

#include "orv_core/base/result.hpp"
#include "orvane/app/options.hpp"
#include "orvane/camera/camera.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace orvane {
struct RunState;
}
namespace orvane::flight {
struct Flight;
}
namespace orvane::model_viewer {
class ModelViewer;
}
namespace orvane::navigation {
struct Navigator;
}
namespace orvane::original_flight {
struct OriginalFlight;
}

namespace orvane::frame {

// The model front's figures for the player's hull: both hull words become 4 x the hull
// mass's low 14 bits when that is not 0 and differs from the maximum; both shield words
// become 64 x the fitted generators when that differs from the maximum. Nothing without
// the model front or statistics for the player's model.
void refresh_hull_and_shields(flight::Flight& player, const model_viewer::ModelViewer* viewer);

// The developer destruction hook (ORV_DEV_DESTROY_AT): due when the value reads as a
// number and the session clock has reached it; a value that is not a number never is.
bool destroy_due(std::optional<std::string_view> value, double session_clock);

// The capture shot of frame F (counted before its increment), the first capture option
// given deciding: its folder and file name, or none for this frame.
struct Shot {
    std::filesystem::path folder;
    std::string name;
    bool operator==(const Shot&) const = default;
};
std::optional<Shot> capture_shot(const Options& opts, std::uint64_t frame);

// The automatic save once the station traffic reported the player docked in this frame
// (`autosave_requested`, consumed here): with the `autosave` enhancement on, no game-over
// screen and no death sequence, the record is brought up to the flight state, saved as
// autosave.json, and "Game saved automatically." or "Automatic save failed: {}" queued
// (kind 3). A failure never stops the game.
inline constexpr std::uint8_t kAutosaveKind = 3;
void autosave_after_docking(RunState& state);

// Where a new game put the player: the docked body, the system's code and the start bay.
// Recorded as the frame loop begins; the replay state's "port" reads it.
struct StartBerth {
    std::size_t body = 0;
    std::uint32_t system = 0;
    std::uint16_t bay = 0;
    bool operator==(const StartBerth&) const = default;
};
// Docked with the navigator's new-game record: its berth; else none.
std::optional<StartBerth> start_berth(const navigation::Navigator* navigator);

// What the replay state line reads besides the frame: the player's record and view, and
// the live world when there is one.
struct ReplayWorld {
    const navigation::Navigator* navigator = nullptr;
    const original_flight::OriginalFlight* original = nullptr;
    std::optional<StartBerth> berth{};
    // The open galaxy map's cursor words (x, y); none while no galaxy map is open.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> galaxy_cursor{};
};

// "REPLAY_STATE {...}" and a line feed: frame F and the player's state as one compact JSON
// object, keys sorted. Without a navigator "altitude", "dock", "fines", "offences", "port",
// "sequence", "system", "takeoff" and "time" are null and "cleared" and "on_pad" false; without the DOS
// flight "gear_down", "set_speed", "source_mode" and "time_rate" are null; "galaxy_cursor"
// is null while no galaxy map is open.
orv_core::Result<std::string> replay_state_line(std::uint64_t frame, const flight::Flight& player,
                                                camera::ViewMode view, const ReplayWorld& world = {});

// "STATE t={} mode={} takeoff={} alt={}" for --capture-start when F lies in 69..399 and
// F + 1 is a multiple of 20: the take-off stage in debug form (Some(36), None) and the
// altitude word, 0 without a navigator.
std::optional<std::string> start_state_line(const Options& opts, std::uint64_t frame, const flight::Flight& player,
                                            const navigation::Navigator* navigator = nullptr);

// The take-off watch of --capture and --capture-start: whether --capture began during a pad
// take-off, and the frames on which a take-off finished, each set once.
struct TakeoffWatch {
    bool capture_takeoff = false;
    std::optional<std::uint64_t> capture_end;  // --capture: the take-off it began in finished
    std::optional<std::uint64_t> start_end;    // --capture-start: a take-off finished
    bool operator==(const TakeoffWatch&) const = default;
};
// As the frame loop begins.
TakeoffWatch begin_takeoff_watch(const Options& opts, const navigation::Navigator* navigator);
// After the flight step's pad take-off step of frame `frame` (before its count), in a frame
// whose navigator held a take-off record as that step began, whether it ran the take-off or
// not: a record gone now finished the take-off in this frame. Only this step is watched; a
// record that goes anywhere else in the frame ends no capture.
void watch_takeoff(TakeoffWatch& watch, const Options& opts, const navigation::Navigator& navigator,
                   std::uint64_t frame);

// Whether the loop ends after `count` frames (the counter after its increment), tested in
// order: the smoke count; --capture at 1,000 or 100 frames after the take-off it began in;
// --capture-planet at 6,000 or once the autopilot has let go (a navigator with neither a
// body nor a ship target, no smoke count); --capture-traffic at 80; --capture-start 40
// frames after a take-off or beyond 1,499.
bool loop_ends(const Options& opts, std::uint64_t count, const TakeoffWatch& watch = {},
               const navigation::Navigator* navigator = nullptr);

// The run's result when the loop has ended after `count` frames. Under --smoke-frames the
// PASS line goes to `out` only when the count was reached; a loop ended sooner (the window
// closed, a replay run out) is an error naming both numbers.
orv_core::Result<void> loop_result(const Options& opts, std::uint64_t count, std::ostream& out);

}  // namespace orvane::frame
