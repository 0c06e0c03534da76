// The end of every frame that is played: the hull and shield refresh from the player's
// hull model, the developer destruction hook, the capture shots, the replay state line, the
// start-capture state line, the frame counter and the conditions that end the loop, and the
// loop's result (the PASS line of --smoke-frames).
#pragma once

#include "orv_core/base/result.hpp"
#include "orvane/app/options.hpp"
#include "orvane/camera/camera.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::flight {
struct Flight;
}
namespace orvane::model_viewer {
class ModelViewer;
}
namespace orvane::navigation {
struct Navigator;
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

// "REPLAY_STATE {...}" and a line feed: frame F and the player's state as one compact JSON
// object, keys sorted. With a navigator "dock" is the docked body's index and "time" its
// clock (null when not finite); the navigator's other fields ("altitude", "takeoff",
// "port") are null and "on_pad" false until the live world fills them, and without the
// DOS flight "gear_down", "set_speed" and "source_mode" are null.
orv_core::Result<std::string> replay_state_line(std::uint64_t frame, const flight::Flight& player,
                                                camera::ViewMode view,
                                                const navigation::Navigator* navigator = nullptr);

// "STATE t={} mode={} takeoff={} alt={}" for --capture-start when F lies in 69..399 and
// F + 1 is a multiple of 20; the take-off stage and altitude are the live world's.
std::optional<std::string> start_state_line(const Options& opts, std::uint64_t frame, const flight::Flight& player);

// Whether the loop ends after `count` frames (the counter after its increment), tested in
// order: the smoke count, --capture at 1,000, --capture-planet at 6,000, --capture-traffic
// at 80, --capture-start beyond 1,499. The conditions that watch the live world (a
// take-off that finished, the autopilot let go) are tested where the navigator is built.
bool loop_ends(const Options& opts, std::uint64_t count);

// The run's result when the loop has ended after `count` frames. Under --smoke-frames the
// PASS line goes to `out` only when the count was reached; a loop ended sooner (the window
// closed, a replay run out) is an error naming both numbers.
orv_core::Result<void> loop_result(const Options& opts, std::uint64_t count, std::ostream& out);

}  // namespace orvane::frame
