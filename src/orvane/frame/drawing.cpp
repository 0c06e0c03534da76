/*
 * Moves texts from the run state into the HUD message log and lets important ones end time
 * acceleration. post_messages fixes the order: the date stamp first, as the drain uses it, then
 * the status line, so a change is posted in the same frame, then the drain, and last the animation
 * and scrolling. slow_before_flight applies the drain's slowing rule earlier in the frame.
 */
#include "orvane/frame/drawing.hpp"

#include "orvane/app/run_state.hpp"
#include "orvane/frame/loop_head.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::frame {

void note_status_line(const std::string& status_line, std::string& last_status_line, PendingLog& log) {
    if (status_line == last_status_line) return;
    // Stored before the empty test, so a text that is cleared and then set again counts as a
    // change.
    last_status_line = status_line;
    if (status_line.empty()) return;  // an empty event would withdraw the replaceable entry
    const auto& queued = log.events();
    if (std::any_of(queued.begin(), queued.end(), [&](const messages::Event& e) { return e.text == status_line; }))
        return;
    log.push({.text = status_line, .replace = false, .repeat = false, .kind = kStatusKind, .unique = true});
}

namespace {

// The bound keeps the shift within 32 bits. Kind 11 shifts 0x2AF8 to 5, which is odd, so it slows;
// kind 10 gives 10, which is even, so it does not.
bool slows(std::uint8_t kind) { return kind < 32 && ((kSlowingKinds >> kind) & 1u) != 0; }

bool jump_pending(const RunState& state) {
    return state.keys.jump_charge.has_value() || (state.navigator && state.navigator->transit.has_value());
}

}  // namespace

Drained drain(PendingLog& log, messages::Channel& channel, messages::MessageLog& messages, std::string_view stamp,
              std::uint64_t& time_accel, bool jump_pending, const std::function<void(std::uint8_t)>& play) {
    Drained out;
    while (std::optional<messages::Event> event = log.take()) {
        // Read before the event is moved into the channel.
        const std::uint8_t kind = event->kind;
        // Any result but 1 means no new entry, hence no sound and no slowing.
        if (channel.post(messages, std::move(*event), stamp) != 1) continue;
        ++out.posted;
        if (play) play(kMessageSound);
        if (slows(kind) && !jump_pending && time_accel != 0) {
            time_accel = 0;
            out.slowed = true;
        }
    }
    return out;
}

void slow_before_flight(RunState& state, std::uint8_t kind) {
    if (!slows(kind) || jump_pending(state) || state.time_accel == 0) return;
    state.time_accel = 0;
    // Set here because the later drain finds the index already 0 and does not report a slowing.
    if (state.original) state.original->time_rate = original_flight::kTimeRates[0];
}

std::uint32_t log_tick(double frame_seconds, std::uint32_t rate) {
    const double amount = frame_seconds * 50.0 * static_cast<double>(rate);
    if (!(amount > 0)) return 0;  // also NaN
    // Clamped before the cast, as converting an out-of-range double is undefined. 0.05 s at rate
    // 10 gives 25; 0.01 s at rate 1 gives 0.5, cut to 0.
    return static_cast<std::uint32_t>(std::min(std::trunc(amount), 4'294'967'295.0));
}

std::optional<bool> scroll_older(const session::Frame& frame) {
    const bool up = frame.is_key_pressed(input::WindowKey::PageUp, session::KeyRepeat::No);
    const bool down = frame.is_key_pressed(input::WindowKey::PageDown, session::KeyRepeat::No);
    if (up == down) return std::nullopt;
    return up;
}

void post_messages(RunState& state, const session::Frame& input, double step) {
    const navigation::Navigator* nav = state.navigator ? &*state.navigator : nullptr;
    state.screen.stamp = nav ? nav->date_text() : std::string{};
    note_status_line(state.status_line, state.last_status_line, state.pending_log);
    const Drained drained =
        drain(state.pending_log, state.channel, state.screen.messages, state.screen.stamp, state.time_accel,
              jump_pending(state), [&](std::uint8_t sound) { state.audio.play(sound, 0); });
    if (drained.slowed && state.original) state.original->time_rate = original_flight::kTimeRates[0];
    // The rate is read after the drain, so a message that has just slowed time is animated at the
    // slowed rate.
    state.screen.tick_messages(log_tick(std::min(step, kMaxFrameSeconds), rate_of(state.time_accel)));
    scroll_messages(state, input);
}

void scroll_messages(RunState& state, const session::Frame& input) {
    const bool list_open = state.navigator && state.navigator->view != navigation::View::Closed;
    if (input.active != 0 && !state.player.death && !state.paused && state.player.mode == flight::Mode::Flight &&
        !list_open && !state.keys.tool_open())
        if (auto older = scroll_older(input)) state.screen.scroll_messages(*older);
}

}  // namespace orvane::frame
