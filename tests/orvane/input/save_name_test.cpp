/*
 * Checks which character a key adds to a save name, with and without shift. Shift turns letters
 * into capitals and minus into an underscore, silences the top-row digits, and changes nothing for
 * space or the number pad.
 */
#include "orvane/input/save_name.hpp"

#include <gtest/gtest.h>

namespace orvane::input {
namespace {

using enum WindowKey;

struct Case {
    WindowKey key;
    std::optional<char> plain;
    std::optional<char> shifted;
};

constexpr std::optional<char> kNothing = std::nullopt;

TEST(SaveNameChar, ByKeyAndShift) {
    const Case cases[] = {
        {Key0, '0', kNothing},    {Key5, '5', kNothing},    {Key9, '9', kNothing},
        {A, 'a', 'A'},            {M, 'm', 'M'},            {Z, 'z', 'Z'},
        {Minus, '-', '_'},        {Space, ' ', ' '},
        {NumPad0, '0', '0'},      {NumPad5, '5', '5'},      {NumPad9, '9', '9'},
        {NumPadMinus, '-', '-'},
        {F1, kNothing, kNothing}, {Period, kNothing, kNothing}, {Equal, kNothing, kNothing},
        {NumPadDot, kNothing, kNothing}, {NumPadPlus, kNothing, kNothing}, {Enter, kNothing, kNothing},
        {Unknown, kNothing, kNothing},
    };
    // Both shift states are tried for each row, so a row must state its shifted result even when
    // that is nothing.
    for (const Case& c : cases) {
        EXPECT_EQ(save_name_char(c.key, false), c.plain) << key_name(c.key);
        EXPECT_EQ(save_name_char(c.key, true), c.shifted) << key_name(c.key) << " with shift";
    }
}

}  // namespace
}  // namespace orvane::input
