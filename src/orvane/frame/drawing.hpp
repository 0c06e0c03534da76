// The message stage of the frame's drawing: the date text of the message times, the docked
// prompt taken from the status line, the pending log drained into the HUD message log (each
// new entry with its sound, and time acceleration back to 1x for the kinds that call for
// it), the log's animation and its scrolling by PageUp and PageDown.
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

// The status line reaches the log only as a docked screen prompt, posted once when it
// changes (kind 10); any change becomes the last status line. `is_prompt` tells a prompt.
void note_status_line(const std::string& status_line, std::string& last_status_line, PendingLog& log,
                      const std::function<bool(std::string_view)>& is_prompt);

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
// date text (empty without one), the docked prompt, the drain (a jump is pending while the
// hyperdrive charges or the transit runs; slowed time puts the DOS flight's rate word back
// to 994), the log animation at the frame's rate, and the scroll keys (scroll_messages).
void post_messages(RunState& state, const session::Frame& input, double step);

}  // namespace orvane::frame
