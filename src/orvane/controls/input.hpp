// One bound input of the custom control scheme: a keyboard key, a named gamepad control, a
// numbered joystick button or a joystick axis direction, with its text form in "custom."
// preference lines ("Key:W", "Pad:South", "Joy:Button3", "Joy:Axis1-").
#pragma once

#include "orvane/controls/pad.hpp"
#include "orvane/input/window_key.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::controls {

enum class AxisDirection : std::uint8_t { Positive, Negative };

class Input {
public:
    enum class Kind : std::uint8_t { Key, Pad, JoyButton, JoyAxis };

    static constexpr Input key(input::WindowKey key) { return Input(Kind::Key, static_cast<std::uint8_t>(key), 0, {}); }
    static constexpr Input pad(Pad pad) { return Input(Kind::Pad, static_cast<std::uint8_t>(pad), 0, {}); }
    static constexpr Input joy_button(std::uint32_t number) { return Input(Kind::JoyButton, 0, number, {}); }
    static constexpr Input joy_axis(std::uint32_t number, AxisDirection direction) {
        return Input(Kind::JoyAxis, 0, number, direction);
    }

    constexpr Kind kind() const { return kind_; }
    constexpr input::WindowKey key_code() const { return static_cast<input::WindowKey>(code_); }
    constexpr Pad pad_control() const { return static_cast<Pad>(code_); }
    constexpr std::uint32_t number() const { return number_; }
    constexpr AxisDirection direction() const { return direction_; }

    // Surrounding white space is ignored; prefixes, key and pad names are case-sensitive.
    static std::optional<Input> parse(std::string_view text);
    std::string to_text() const;
    // The text the launcher shows: the key's label, "Pad: " and the pad control's label,
    // "Joystick button 3", "Joystick axis 2 (+)" (labels.cpp).
    std::string label() const;

    constexpr bool operator==(const Input&) const = default;

private:
    constexpr Input(Kind kind, std::uint8_t code, std::uint32_t number, AxisDirection direction)
        : kind_(kind), code_(code), number_(number), direction_(direction) {}

    Kind kind_;
    std::uint8_t code_;  // the key or the pad control
    std::uint32_t number_;
    AxisDirection direction_;
};

}  // namespace orvane::controls
