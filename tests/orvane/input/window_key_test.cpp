/*
 * Pins the numeric key codes, the names read and written for them, and the action table. Fixed
 * pairs catch a shift in the numbering, and a round trip over the whole name table catches names
 * that do not lead back to their own code.
 */
#include "orvane/input/action.hpp"
#include "orvane/input/window_key.hpp"

#include <gtest/gtest.h>

namespace orvane::input {
namespace {

TEST(WindowKey, NamesByCode) {
    struct Case {
        int code;
        const char* name;
    };
    // The samples sit at the edges of runs: the letters take 10 to 10 + 25 = 35 and F1 to F15 take
    // 36 to 50, so a key inserted earlier would move the later ones.
    const Case cases[] = {{0, "Key0"}, {10, "A"}, {35, "Z"}, {36, "F1"}, {50, "F15"}, {51, "Down"},
                          {54, "Up"}, {66, "Backspace"}, {69, "Enter"}, {70, "Escape"}, {77, "Space"},
                          {82, "LeftShift"}, {86, "NumPad0"}, {101, "NumPadEnter"}, {105, "RightSuper"}};
    for (const auto& c : cases) {
        EXPECT_EQ(key_name(static_cast<WindowKey>(c.code)), c.name);
        EXPECT_EQ(key_from_name(c.name), static_cast<WindowKey>(c.code));
    }
    // This also rules out duplicate names, since one name can lead back to only one code.
    for (std::size_t code = 0; code < kNamedKeys; ++code)
        EXPECT_EQ(key_from_name(kKeyNames[code]), static_cast<WindowKey>(code)) << kKeyNames[code];
}

TEST(WindowKey, UnnamedCodesAreWrittenButNeverRead) {
    EXPECT_EQ(key_name(WindowKey::Unknown), "Unknown");
    EXPECT_EQ(key_name(static_cast<WindowKey>(255)), "Unknown");
    // "Unknown" is output only. Reading needs an exact match, so a different case or a leading
    // blank is refused too.
    EXPECT_EQ(key_from_name("Unknown"), std::nullopt);
    EXPECT_EQ(key_from_name("space"), std::nullopt);
    EXPECT_EQ(key_from_name(" Space"), std::nullopt);
    EXPECT_EQ(key_from_name(""), std::nullopt);
}

TEST(Action, NamesInTableOrder) {
    EXPECT_EQ(kActions.size(), 32u);
    EXPECT_EQ(action_name(Action::ThrustUp), "thrust_up");
    EXPECT_EQ(action_name(Action::MapCentre), "map_centre");
    EXPECT_EQ(action_from_name("escape_capsule"), Action::EscapeCapsule);
    EXPECT_EQ(action_from_name("Fire"), std::nullopt);
    const auto ecm = action_row(Action::Ecm);
    EXPECT_EQ(std::vector(ecm.bind_targets.view().begin(), ecm.bind_targets.view().end()),
              (std::vector{WindowKey::E, WindowKey::Semicolon, WindowKey::Insert}));
    // The delivery key need not be the first bind target: here it is the second of three.
    EXPECT_EQ(ecm.delivery, WindowKey::Semicolon);
}

}  // namespace
}  // namespace orvane::input
