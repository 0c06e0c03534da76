/*
 * Holds the scan-code table against a separately written list of names and codes. The list is
 * parsed at run time and each name goes through key_from_name, so a wrong name fails as well as a
 * wrong code. The keys met on the way are collected, which lets the same test require that the
 * remaining named keys have no code.
 */
#include "orvane/input/scancode.hpp"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace orvane::input {
namespace {

// The whole scan-code list as the keyboard documents it: name and hexadecimal code.
constexpr const char* kDocumentedCodes =
    "Key0 0B, Key1 02, Key2 03, Key3 04, Key4 05, Key5 06, Key6 07, Key7 08, Key8 09, Key9 0A, "
    "A 1E, B 30, C 2E, D 20, E 12, F 21, G 22, H 23, I 17, J 24, K 25, L 26, M 32, N 31, O 18, "
    "P 19, Q 10, R 13, S 1F, T 14, U 16, V 2F, W 11, X 2D, Y 15, Z 2C, F1 3B, F2 3C, F3 3D, "
    "F4 3E, F5 3F, F6 40, F7 41, F8 42, F9 43, F10 44, F11 57, F12 58, Down D0, Left CB, "
    "Right CD, Up C8, Apostrophe 28, Backquote 29, Backslash 2B, Comma 33, Equal 0D, "
    "LeftBracket 1A, Minus 0C, Period 34, RightBracket 1B, Semicolon 27, Slash 35, "
    "Backspace 0E, Delete D3, End CF, Enter 1C, Escape 01, Home C7, Insert D2, Menu DD, "
    "PageDown D1, PageUp C9, Space 39, Tab 0F, NumLock 45, CapsLock 3A, ScrollLock 46, "
    "LeftShift 2A, RightShift 36, LeftCtrl 1D, RightCtrl 9D, NumPad0 52, NumPad1 4F, "
    "NumPad2 50, NumPad3 51, NumPad4 4B, NumPad5 4C, NumPad6 4D, NumPad7 47, NumPad8 48, "
    "NumPad9 49, NumPadDot 53, NumPadSlash B5, NumPadAsterisk 37, NumPadMinus 4A, "
    "NumPadPlus 4E, NumPadEnter 9C, LeftAlt 38, RightAlt B8, LeftSuper DB, RightSuper DC";

TEST(ScanCode, EveryNamedKeyAsDocumented) {
    std::set<WindowKey> documented;
    std::istringstream in(kDocumentedCodes);
    std::string name, hex;
    while (in >> name >> hex) {
        // Extraction splits on white space only, so the comma stays on the code: "0B," becomes
        // "0B", which reads as 11 in base 16. The last code has no comma.
        if (hex.back() == ',') hex.pop_back();
        auto key = key_from_name(name);
        // Fatal, because the next lines dereference the key.
        ASSERT_TRUE(key.has_value()) << name;
        EXPECT_EQ(scancode(*key), std::stoi(hex, nullptr, 16)) << name;
        documented.insert(*key);
    }
    // A set counts distinct keys, so a name listed twice would leave the size below 102.
    EXPECT_EQ(documented.size(), 102u);
    // Every other named key has no code.
    for (std::size_t code = 0; code < kNamedKeys; ++code) {
        const auto key = static_cast<WindowKey>(code);
        if (!documented.contains(key)) {
            EXPECT_EQ(scancode(key), std::nullopt) << key_name(key);
        }
    }
}

TEST(ScanCode, KeysWithoutCode) {
    // 255 lies outside the named keys. The failure message prints the number because key_name
    // gives "Unknown" for both of the last two.
    for (WindowKey key : {WindowKey::F13, WindowKey::F14, WindowKey::F15, WindowKey::Pause, WindowKey::Unknown,
                          static_cast<WindowKey>(255)})
        EXPECT_EQ(scancode(key), std::nullopt) << static_cast<int>(key);
}

TEST(ScanCode, PrefixedKeysCarryTheHighBitAndNoCodeRepeats) {
    // The prefix shows up as bit 80 hex: 1D + 80 = 9D.
    EXPECT_EQ(scancode(WindowKey::RightCtrl), 0x9D);    // E0 1D
    EXPECT_EQ(scancode(WindowKey::NumPadEnter), 0x9C);  // E0 1C
    EXPECT_EQ(scancode(WindowKey::Up), 0xC8);           // E0 48, the number pad's 8 without the prefix
    std::set<std::uint8_t> codes;
    // insert reports false in second when the code is already present, so a repeat fails and names
    // the later row.
    for (const ScanCodeRow& row : kScanCodes) EXPECT_TRUE(codes.insert(row.code).second) << key_name(row.key);
}

}  // namespace
}  // namespace orvane::input
