/*
 * Finds a key's character by testing three runs of consecutive key codes through `offset_in`, then
 * a switch for single keys. The arithmetic relies on WindowKey listing Key0 to Key9, A to Z and
 * NumPad0 to NumPad9 without gaps.
 */
#include "orvane/input/save_name.hpp"

#include <cstdint>

namespace orvane::input {
namespace {

// Position of `key` in the run of `count` consecutive key codes starting at `first`.
std::optional<int> offset_in(WindowKey key, WindowKey first, int count) {
    // Signed, so a key before the run gives a negative offset: Key9 against A is 9 - 10 = -1.
    const int offset = static_cast<int>(static_cast<std::uint8_t>(key)) - static_cast<int>(static_cast<std::uint8_t>(first));
    if (offset < 0 || offset >= count) return std::nullopt;
    return offset;
}

}  // namespace

std::optional<char> save_name_char(WindowKey key, bool shift) {
    if (auto digit = offset_in(key, WindowKey::Key0, 10)) {
        if (shift) return std::nullopt;
        return static_cast<char>('0' + *digit);
    }
    if (auto letter = offset_in(key, WindowKey::A, 26)) return static_cast<char>((shift ? 'A' : 'a') + *letter);
    if (auto digit = offset_in(key, WindowKey::NumPad0, 10)) return static_cast<char>('0' + *digit);
    switch (key) {
        case WindowKey::Minus: return shift ? '_' : '-';
        case WindowKey::Space: return ' ';
        case WindowKey::NumPadMinus: return '-';
        default: return std::nullopt;
    }
}

}  // namespace orvane::input
