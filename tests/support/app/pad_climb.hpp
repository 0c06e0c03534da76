// The climb off a starport's pad that follows L in the recorded paths: the set speed raised
// (classic Enter, modern W) with the nose pitched up (classic Z, modern Up) for its first
// frames, then the set speed alone, which takes the ship up and away from the start world.
// And the climb a player makes before a jump, since the drive refuses within 12 km of a
// world's ground: the nose raised further, the set speed raised, the clock at 10000x
// for some frames and back to 1x. Frames of 0.02 s.
#pragma once

#include "orvane/input/window_key.hpp"
#include "support/session/recording.hpp"

#include <cstddef>

namespace orv_test::app {

inline constexpr double kPadClimbStep = 0.02;
inline constexpr std::size_t kPadClimbPitchFrames = 35;
inline constexpr std::size_t kPadClimbSpeedFrames = 30;

inline orvane::input::WindowKey pad_speed_key(bool modern) {
    return modern ? orvane::input::WindowKey::W : orvane::input::WindowKey::Enter;
}

inline orvane::input::WindowKey pad_nose_up_key(bool modern) {
    return modern ? orvane::input::WindowKey::Up : orvane::input::WindowKey::Z;
}

inline session::RecordingBuilder& climb_off_pad(session::RecordingBuilder& builder, bool modern = false) {
    builder.hold({pad_speed_key(modern), pad_nose_up_key(modern)}, kPadClimbPitchFrames, kPadClimbStep);
    return builder.hold({pad_speed_key(modern)}, kPadClimbSpeedFrames, kPadClimbStep);
}

// Frames of the climb before a jump: Z held (the classic scheme's key that raises the nose),
// then Enter held, which raises the set speed; then 0 and the frames at 10000x,
// 6 (1x again) and a few frames.
inline constexpr std::size_t kJumpClimbPitchFrames = 40;
inline constexpr std::size_t kJumpClimbSpeedFrames = 60;
inline constexpr std::size_t kJumpClimbFastFrames = 20;

inline session::RecordingBuilder& climb_at_top_rate(session::RecordingBuilder& builder, std::size_t fast_frames) {
    builder.hold({orvane::input::WindowKey::Z}, kJumpClimbPitchFrames, kPadClimbStep);
    builder.hold({orvane::input::WindowKey::Enter}, kJumpClimbSpeedFrames, kPadClimbStep);
    builder.keys({orvane::input::WindowKey::Key0}, kPadClimbStep).idle(fast_frames, kPadClimbStep);
    return builder.keys({orvane::input::WindowKey::Key6}, kPadClimbStep).idle(3, kPadClimbStep);
}

inline session::RecordingBuilder& climb_for_a_jump(session::RecordingBuilder& builder) {
    return climb_at_top_rate(builder, kJumpClimbFastFrames);
}

}  // namespace orv_test::app
