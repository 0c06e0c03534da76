// The climb off a starport's pad that follows L in the recorded paths: the set speed raised
// (classic Enter, modern W) with the nose pitched up (classic Z, modern Up) for its first
// frames, then the set speed alone, which takes the ship up and away from the start moon.
// Frames of 0.02 s.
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

}  // namespace orv_test::app
