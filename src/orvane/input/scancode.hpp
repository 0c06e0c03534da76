// The DOS scan code of each window key: the PC keyboard's scan code set 1, as the DOS
// game's flight engine reads its keyboard. Keys the keyboard sends behind the E0 prefix
// carry their code plus 0x80, so every key fits in one byte.
#pragma once

#include "orvane/input/window_key.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace orvane::input {

struct ScanCodeRow {
    WindowKey key;
    std::uint8_t code;
};

namespace scan_code_table {
using enum WindowKey;

// Every named key but F13, F14, F15 and Pause, which have no code the DOS game could see.
inline constexpr std::array<ScanCodeRow, 102> kScanCodes = {{
    {Key0, 0x0B}, {Key1, 0x02}, {Key2, 0x03}, {Key3, 0x04}, {Key4, 0x05},
    {Key5, 0x06}, {Key6, 0x07}, {Key7, 0x08}, {Key8, 0x09}, {Key9, 0x0A},
    {A, 0x1E}, {B, 0x30}, {C, 0x2E}, {D, 0x20}, {E, 0x12}, {F, 0x21}, {G, 0x22},
    {H, 0x23}, {I, 0x17}, {J, 0x24}, {K, 0x25}, {L, 0x26}, {M, 0x32}, {N, 0x31},
    {O, 0x18}, {P, 0x19}, {Q, 0x10}, {R, 0x13}, {S, 0x1F}, {T, 0x14}, {U, 0x16},
    {V, 0x2F}, {W, 0x11}, {X, 0x2D}, {Y, 0x15}, {Z, 0x2C},
    {F1, 0x3B}, {F2, 0x3C}, {F3, 0x3D}, {F4, 0x3E}, {F5, 0x3F}, {F6, 0x40},
    {F7, 0x41}, {F8, 0x42}, {F9, 0x43}, {F10, 0x44}, {F11, 0x57}, {F12, 0x58},
    {Down, 0xD0}, {Left, 0xCB}, {Right, 0xCD}, {Up, 0xC8},
    {Apostrophe, 0x28}, {Backquote, 0x29}, {Backslash, 0x2B}, {Comma, 0x33},
    {Equal, 0x0D}, {LeftBracket, 0x1A}, {Minus, 0x0C}, {Period, 0x34},
    {RightBracket, 0x1B}, {Semicolon, 0x27}, {Slash, 0x35},
    {Backspace, 0x0E}, {Delete, 0xD3}, {End, 0xCF}, {Enter, 0x1C}, {Escape, 0x01},
    {Home, 0xC7}, {Insert, 0xD2}, {Menu, 0xDD}, {PageDown, 0xD1}, {PageUp, 0xC9},
    {Space, 0x39}, {Tab, 0x0F}, {NumLock, 0x45}, {CapsLock, 0x3A}, {ScrollLock, 0x46},
    {LeftShift, 0x2A}, {RightShift, 0x36}, {LeftCtrl, 0x1D}, {RightCtrl, 0x9D},
    {NumPad0, 0x52}, {NumPad1, 0x4F}, {NumPad2, 0x50}, {NumPad3, 0x51}, {NumPad4, 0x4B},
    {NumPad5, 0x4C}, {NumPad6, 0x4D}, {NumPad7, 0x47}, {NumPad8, 0x48}, {NumPad9, 0x49},
    {NumPadDot, 0x53}, {NumPadSlash, 0xB5}, {NumPadAsterisk, 0x37}, {NumPadMinus, 0x4A},
    {NumPadPlus, 0x4E}, {NumPadEnter, 0x9C},
    {LeftAlt, 0x38}, {RightAlt, 0xB8}, {LeftSuper, 0xDB}, {RightSuper, 0xDC},
}};
}  // namespace scan_code_table

using scan_code_table::kScanCodes;

// The key's scan code; nothing for F13 to F15, Pause and keys without a name.
std::optional<std::uint8_t> scancode(WindowKey key);

}  // namespace orvane::input
