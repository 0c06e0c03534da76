/*
 * Builds the display text of a binding. A key is looked up in a short table and falls back to its
 * name, a pad control takes its label from the pad table, and joystick inputs are formatted from
 * their number. The result is for showing only: Input::parse does not accept it, so anything
 * stored must come from to_text.
 */
#include "orvane/controls/labels.hpp"

#include "orv_core/base/format.hpp"
#include "orvane/controls/input.hpp"

#include <array>

namespace orvane::controls {
namespace {

using enum input::WindowKey;

// The row count of the table below is written by hand and must follow its rows. With too few rows
// the array would end in blank ones, whose zero key value would match a real key of that value and
// show an empty label.
struct KeyLabel {
    input::WindowKey key;
    std::string_view label;
};

// Every key not listed here shows its name.
constexpr std::array<KeyLabel, 49> kKeyLabels = {{
    {Key0, "0"}, {Key1, "1"}, {Key2, "2"}, {Key3, "3"}, {Key4, "4"},
    {Key5, "5"}, {Key6, "6"}, {Key7, "7"}, {Key8, "8"}, {Key9, "9"},
    {Down, "Down arrow"}, {Left, "Left arrow"}, {Right, "Right arrow"}, {Up, "Up arrow"},
    {Apostrophe, "'"}, {Backquote, "`"}, {Backslash, "\\"}, {Comma, ","}, {Equal, "="},
    {LeftBracket, "["}, {Minus, "-"}, {Period, "."}, {RightBracket, "]"}, {Semicolon, ";"}, {Slash, "/"},
    {PageDown, "Page Down"}, {PageUp, "Page Up"},
    {LeftShift, "Left Shift"}, {RightShift, "Right Shift"}, {LeftCtrl, "Left Ctrl"}, {RightCtrl, "Right Ctrl"},
    {LeftAlt, "Left Alt"}, {RightAlt, "Right Alt"},
    {NumPad0, "Num 0"}, {NumPad1, "Num 1"}, {NumPad2, "Num 2"}, {NumPad3, "Num 3"}, {NumPad4, "Num 4"},
    {NumPad5, "Num 5"}, {NumPad6, "Num 6"}, {NumPad7, "Num 7"}, {NumPad8, "Num 8"}, {NumPad9, "Num 9"},
    {NumPadDot, "Num ."}, {NumPadSlash, "Num /"}, {NumPadAsterisk, "Num *"}, {NumPadMinus, "Num -"},
    {NumPadPlus, "Num +"}, {NumPadEnter, "Num Enter"},
}};

}  // namespace

std::string_view key_label(input::WindowKey key) {
    for (const KeyLabel& row : kKeyLabels)
        if (row.key == key) return row.label;
    return input::key_name(key);
}

std::string Input::label() const {
    switch (kind_) {
    case Kind::Key:
        return std::string(key_label(key_code()));
    case Kind::Pad:
        return "Pad: " + std::string(pad_label(pad_control()));
    case Kind::JoyButton:
        return orv_core::format("Joystick button {}", number_);
    case Kind::JoyAxis:
        return orv_core::format("Joystick axis {} ({})", number_, direction_ == AxisDirection::Positive ? "+" : "-");
    }
    // Reached only if the kind is none of the four enumerators.
    return {};
}

}  // namespace orvane::controls
