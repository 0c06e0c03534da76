// The held flight keys translated for the two flight models: the DOS game's keyboard state
// for the DOS flight rules (scan codes, thrust and steering bits, pointer words), and the
// speed, pitch and yaw demands of the prototype flight model of developer mode. Both are
// computed fresh each frame from the held keys; nothing here keeps state.
#pragma once

#include "orvane/input/window_key.hpp"

#include <array>
#include <cstdint>
#include <span>

namespace orvane::input {

// The "Reverse left-right controls" and "Reverse up-down controls" options of the preference
// pages.
struct ReverseOptions {
    bool left_right = false;
    bool up_down = false;
};

// What the main loop derives from its view: forward views (and any other view) steer;
// from a turret the prototype model takes no steering; from the external view the modern
// scheme sends the DOS rules no steering bits.
enum class SteerMode : std::uint8_t { Forward = 0, Turret = 1, External = 2 };

// Bits of OriginalKeyState::control. The pitch and yaw pairs are the keys of the scheme in
// force (classic Z and A, Comma and Period; modern Up and Down, Left and Right), each pair
// swapped under its reverse option; the roll pair is classic LeftBracket and RightBracket,
// modern Q and E. The two schemes thus put keys of opposite action names into the same
// pitch bit: classic Z is the `pitch_down` key and modern Up the `pitch_up` key, and both
// set bit 0, which raises the nose, as the two layouts of the DOS game do.
inline constexpr std::uint8_t kFirstPitch = 1u << 0;
inline constexpr std::uint8_t kSecondPitch = 1u << 1;
inline constexpr std::uint8_t kFirstYaw = 1u << 2;
inline constexpr std::uint8_t kSecondYaw = 1u << 3;
inline constexpr std::uint8_t kFirstRoll = 1u << 4;
inline constexpr std::uint8_t kSecondRoll = 1u << 5;

// The keys of each scheme behind the thrust flags and the six control bits, before the
// reverse options: the first pitch key raises the nose. Shared with the launcher, whose
// fixed key lists show the pitch keys by what they do (controls::shown_keys).
struct SchemeKeys {
    WindowKey thrust_up, thrust_down;
    WindowKey first_pitch, second_pitch;
    WindowKey first_yaw, second_yaw;
    WindowKey first_roll, second_roll;
};
namespace scheme_keys {
using enum WindowKey;
inline constexpr SchemeKeys kClassic{Enter, RightShift, Z, A, Comma, Period, LeftBracket, RightBracket};
inline constexpr SchemeKeys kModern{W, S, Up, Down, Left, Right, Q, E};
}  // namespace scheme_keys

// The DOS game's keyboard state for one frame.
struct OriginalKeyState {
    std::array<std::uint64_t, 4> scan_codes{};  // bit n of word n / 64: scan code n is held
    std::uint32_t mouse_position = 0;           // classic: pointer y in the high half, x in the low half
    std::uint16_t mouse_options = 0;            // classic: low byte 1 unless reverse left-right, high byte reverse up-down
    bool thrust_up = false;
    bool thrust_down = false;
    std::uint8_t control = 0;  // the k...Pitch, k...Yaw and k...Roll bits
    bool mouse_steering = false;

    bool has_scan_code(std::uint8_t code) const { return (scan_codes[code / 64] >> (code % 64)) & 1u; }

    bool operator==(const OriginalKeyState&) const = default;
};

// The DOS keyboard state of the held keys. `classic` is set when the classic scheme is in
// force. The pointer words and the steering flag reach the state only in the classic scheme;
// the accumulated x keeps only its low 16 bits.
OriginalKeyState original_keys(bool classic, SteerMode steer, std::span<const WindowKey> held, std::int32_t pointer_x,
                               std::int16_t pointer_y, bool pointer_steering, ReverseOptions reverse);

// This frame's pointer movement in whole pixels, and whether the pointer steers.
struct PointerMotion {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool steering = false;
};

// The prototype flight model's input for one frame.
struct FlightDemand {
    double speed = 0;  // 1, 0 or -1
    double yaw = 0;    // -1..1
    double pitch = 0;  // -1..1
    bool brake = false;

    bool operator==(const FlightDemand&) const = default;
};

// The prototype demands of the held keys; only the classic scheme steers by the pointer.
FlightDemand flight_controls(bool classic, SteerMode steer, std::span<const WindowKey> held, PointerMotion pointer,
                             ReverseOptions reverse);

}  // namespace orvane::input
