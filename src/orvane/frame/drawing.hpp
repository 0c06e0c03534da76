// The message stage of the frame's drawing: the date text of the message times, the status
// line's changes, the pending log drained into the HUD message log (each new entry with its
// sound, and time acceleration back to 1x for the kinds that call for it), the log's
// animation and its scrolling by PageUp and PageDown.
#pragma once

#include "orvane/frame/pending_log.hpp"
#include "orvane/messages/messages.hpp"
#include "orvane/session/frame.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {
struct RunState;
}

namespace orvane::frame {

// Kinds whose new log entry returns time acceleration to 1x: 3, 4, 5, 6, 7, 9, 11 and 13.
inline constexpr std::uint32_t kSlowingKinds = 0x2AF8;
// The message sound of a new log entry.
inline constexpr std::uint8_t kMessageSound = 3;

// The status line's texts go to the log as kind 10, the kind of the station services and
// the docked prompts, which leaves time acceleration alone: "Time acceleration 10000X."
// must not undo itself.
inline constexpr std::uint8_t kStatusKind = 10;

// The status line reaches the log when it changes: the docked screens' prompts, the
// take-off's stages, the key dispatch's answers and refusals (F5's "Saved ...", "LOAD
// ERROR: ..."). The DOS game posts only the docked prompts; here every text goes, since the
// only screen that draws the line is the navigator's systems list (in place of its help
// line), and elsewhere a text not posted is never seen. A changed, non-empty text is
// posted once, as a unique entry: one that comes back (a take-off that bounces on its pad,
// saves between changes of rate) takes the place of its earlier entry instead of stacking.
// A text the frame already queued for the log is not queued twice. Any change becomes the
// last status line.
void note_status_line(const std::string& status_line, std::string& last_status_line, PendingLog& log);

// What draining did to time: whether the index was returned to 0 (the caller then puts
// the DOS flight's rate word back to 994).
struct Drained {
    std::size_t posted = 0;  // events that added a log entry
    bool slowed = false;
};

// Posts every queued event, front first, through `channel`. Each new entry plays the
// message sound; a new entry of a slowing kind sets a raised `time_accel` to 0 unless a
// hyperspace jump is pending. Every event leaves the queue whatever its post's result.
Drained drain(PendingLog& log, messages::Channel& channel, messages::MessageLog& messages, std::string_view stamp,
              std::uint64_t& time_accel, bool jump_pending, const std::function<void(std::uint8_t)>& play);

// The slowing of `drain` for an event of `kind` queued before this frame's flight step,
// taken at once instead of when the log takes the event at the frame's end: a raised
// `time_accel` becomes 0 (unless a hyperspace jump is pending) and the DOS flight's rate
// word 994. Used for the autopilot's notices: a clearance denied at the approach point
// under 10,000x would otherwise leave the ship, at rest over the world, a whole
// accelerated step (some 166 s of game time) to fall into it.
void slow_before_flight(RunState& state, std::uint8_t kind);

// The log animation's time: frame seconds x 50 x rate, truncated and clamped to 32 bits.
std::uint32_t log_tick(double frame_seconds, std::uint32_t rate);

// The scroll step of the frame's keys: older for PageUp alone, newer for PageDown alone,
// none for both or neither (keys pressed without key repeat).
std::optional<bool> scroll_older(const session::Frame& frame);

// The scroll keys over the loop state: PageUp and PageDown scroll the HUD message log while
// the window has the focus, the commander lives, the game is not paused, the player is in
// flight and no navigation view (the places list, the galaxy view) or developer tool is open.
void scroll_messages(RunState& state, const session::Frame& input);

// The whole stage over the loop state, `step` the frame's simulation step: the navigator's
// date text (empty without one), the status line's change, the drain (a jump is pending
// while the hyperdrive charges or the transit runs; slowed time puts the DOS flight's rate
// word back to 994), the log animation at the frame's rate, and the scroll keys.
void post_messages(RunState& state, const session::Frame& input, double step);

}  // namespace orvane::frame
