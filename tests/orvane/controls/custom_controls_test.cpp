/*
 * Pins how bindings travel between text, per-action lists and the keys the game receives. One
 * binding's text becomes an Input through parse and returns through to_text. A config line goes
 * through set_from_config into an action's list, and to_config writes the lists back. At run time
 * deliver compares the active inputs with those lists and answers with each action's own key, so a
 * rebound action still arrives as the key of its default binding.
 */
#include "orvane/controls/custom_controls.hpp"
#include "orv_core/base/format.hpp"
#include "orvane/controls/presets.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace orvane::controls {
namespace {

using input::Action;
using enum input::WindowKey;

// Joins with the same "|" that config values use, putting it in front of each text but the first.
// An empty list gives "" here, while to_config writes "none".
std::string texts(const std::vector<Input>& list) {
    std::string out;
    for (const Input& in : list) out += orv_core::format("{}{}", out.empty() ? "" : "|", in.to_text());
    return out;
}

struct InputCase {
    const char* text;
    std::optional<Input> want;
};

// Blanks around the whole text are dropped, but "Key: W" fails because inner ones are not. Names
// are case-sensitive. Numbers may carry a plus and must fit 32 bits, so 4294967295 passes and
// 4294967296 is refused. An axis needs a sign at its end: in "Joy:Axis+2-" the plus belongs to the
// number and the minus is the direction.
TEST(Input, ParseAndText) {
    const InputCase cases[] = {
        {"Key:W", Input::key(W)},
        {"  Key:NumPadEnter \t", Input::key(NumPadEnter)},
        {"Pad:South", Input::pad(Pad::South)},
        {"Pad:RightStickRight", Input::pad(Pad::RightStickRight)},
        {"Joy:Button3", Input::joy_button(3)},
        {"Joy:Button+7", Input::joy_button(7)},
        {"Joy:Button4294967295", Input::joy_button(4294967295u)},
        {"Joy:Axis1+", Input::joy_axis(1, AxisDirection::Positive)},
        {"Joy:Axis1-", Input::joy_axis(1, AxisDirection::Negative)},
        {"Joy:Axis+2-", Input::joy_axis(2, AxisDirection::Negative)},
        {"Key:Unknown", std::nullopt},
        {"Key:w", std::nullopt},
        {"key:W", std::nullopt},
        {"Key: W", std::nullopt},
        {"Pad:south", std::nullopt},
        {"Joy:Button", std::nullopt},
        {"Joy:Button+", std::nullopt},
        {"Joy:Button-1", std::nullopt},
        {"Joy:Button4294967296", std::nullopt},
        {"Joy:Axis+", std::nullopt},
        {"Joy:Axis1", std::nullopt},
        {"Joy:Axis-", std::nullopt},
        {"none", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Input::parse(c.text), c.want) << c.text;
    // The direction is part of equality; without it the two halves of one axis could not be bound
    // to different actions.
    EXPECT_NE(Input::joy_axis(1, AxisDirection::Positive), Input::joy_axis(1, AxisDirection::Negative));
    EXPECT_EQ(Input::joy_axis(1, AxisDirection::Negative).to_text(), "Joy:Axis1-");
    EXPECT_EQ(Input::joy_button(12).to_text(), "Joy:Button12");
    EXPECT_EQ(Input::pad(Pad::LeftTrigger).to_text(), "Pad:LeftTrigger");
    EXPECT_EQ(Input::key(Semicolon).to_text(), "Key:Semicolon");
    EXPECT_EQ(pad_label(Pad::Select), "View / Back");
    EXPECT_EQ(pad_from_name("DPadDown"), Pad::DPadDown);
}

TEST(Presets, KeysAndDefaultKeys) {
    // std::span has no equality operator, so the keys are copied into a KeyList before comparing.
    auto list = [](std::span<const input::WindowKey> s) { return input::KeyList(s.begin(), s.end()); };
    EXPECT_EQ(list(preset_keys(Action::Ecm, true)), (input::KeyList{Semicolon, Insert}));
    EXPECT_EQ(list(preset_keys(Action::Ecm, false)), (input::KeyList{E, Semicolon, Insert}));
    EXPECT_EQ(list(preset_keys(Action::ThrustDown, false)), (input::KeyList{RightShift}));
    EXPECT_EQ(list(default_keys()),
              (input::KeyList{W, Enter, S, RightShift, Up, A, Down, Z, Left, Comma, Right, Period, Q, LeftBracket,
                              E, RightBracket, B, Space, M, Semicolon, Insert, C, T, K, Backspace, D, L, Tab, N,
                              F3, G, H, P, F2, F1, F6, F7, F8, F9, F10, F11, X, F12}));
}

TEST(CustomControls, Defaults) {
    EXPECT_EQ(texts(CustomControls::defaults_for(Action::ThrustUp)), "Key:W|Pad:RightTrigger");
    EXPECT_EQ(texts(CustomControls::defaults_for(Action::GalaxyMap)), "Key:F3|Key:G|Pad:Select");
    EXPECT_EQ(texts(CustomControls::defaults_for(Action::Ecm)), "Key:Semicolon|Key:Insert");
    const CustomControls modern = CustomControls::modern();
    EXPECT_EQ(modern.actions.size(), 32u);

    const std::string text = modern.to_config();
    EXPECT_TRUE(text.starts_with("custom.thrust_up=Key:W|Pad:RightTrigger\n")) << text;
    EXPECT_TRUE(text.ends_with("custom.map_centre=Key:C\n")) << text;
    // One newline for each of the 32 actions; a new action changes this count and the size above
    // together.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 32);
    // Written in action-table order, not in name order.
    EXPECT_LT(text.find("custom.thrust_down="), text.find("custom.autopilot="));
}

struct LineCase {
    const char* name;
    const char* value;
    const char* want_fire;  // the fire line's value afterwards
};

// A line replaces the action's whole list. Unreadable pieces are skipped, repeats are dropped, and
// three inputs are kept. Repeats go before the count: of F, F, South, G and H, the second F takes
// no place, G is still third and H falls off. Repeats are matched as inputs, not as text, so
// "Button+7" and "Button7" are one. An unknown name leaves the defaults alone.
TEST(CustomControls, ReadingNormalises) {
    const LineCase cases[] = {
        {"fire", "Key:F|Key:F|Pad:South|Key:G|Key:H", "Key:F|Pad:South|Key:G"},
        {"fire", "none", "none"},
        {"fire", "  none ", "none"},
        {"fire", "", "none"},
        {"fire", "junk|also junk", "none"},
        {"fire", " Key:J | Joy:Axis0- |", "Key:J|Joy:Axis0-"},
        {"fire", "Joy:Button+7|Joy:Button7", "Joy:Button7"},
        {"Fire", "Key:F", "Key:Space|Pad:South"},  // wrong case: ignored
        {"shoot", "Key:F", "Key:Space|Pad:South"},
    };
    for (const auto& c : cases) {
        CustomControls controls = CustomControls::modern();
        controls.set_from_config(c.name, c.value);
        const std::string text = controls.to_config();
        // 12 is the length of "custom.fire=", so the comparison starts at the value and runs to
        // the line's end.
        const auto at = text.find("custom.fire=") + 12;
        EXPECT_EQ(text.substr(at, text.find('\n', at) - at), c.want_fire) << c.name << "=" << c.value;
    }
    CustomControls none;
    EXPECT_TRUE(none.to_config().starts_with("custom.thrust_up=none\n"));
}

TEST(CustomControls, Uses) {
    const CustomControls modern = CustomControls::modern();
    EXPECT_TRUE(modern.uses(Input::pad(Pad::South)));
    // Insert is the second key of Ecm, so the search has to go past the first entry of a list.
    EXPECT_TRUE(modern.uses(Input::key(Insert)));
    EXPECT_FALSE(modern.uses(Input::pad(Pad::Start)));
    EXPECT_FALSE(modern.uses(Input::joy_button(0)));
}

// The arguments are the keys held, the keys that went down this frame, the gamepad inputs active
// now, and those active in the frame before.
TEST(CustomControls, Deliver) {
    CustomControls controls;
    controls.set_from_config("fire", "Key:J|Joy:Button2");
    controls.set_from_config("thrust_up", "Joy:Axis1+");
    controls.set_from_config("missile", "none");
    const Input button = Input::joy_button(2), axis = Input::joy_axis(1, AxisDirection::Positive);

    // A held key delivers held; pressed only when the key went down this frame.
    auto d = controls.deliver(input::KeyList{J}, input::KeyList{}, {}, {});
    EXPECT_EQ(d.held, (input::KeyList{Space}));
    EXPECT_EQ(d.pressed, (input::KeyList{}));
    d = controls.deliver(input::KeyList{J}, input::KeyList{J}, {}, {});
    EXPECT_EQ(d.pressed, (input::KeyList{Space}));

    // A gamepad input is pressed in the first frame it is active only; delivery keys in table order.
    const std::vector<Input> now = {button, axis};
    // The button was already active in the previous frame, so it is held but not pressed; the axis
    // is new and counts as both.
    d = controls.deliver({}, {}, now, std::vector<Input>{button});
    EXPECT_EQ(d.held, (input::KeyList{W, Space}));
    EXPECT_EQ(d.pressed, (input::KeyList{W}));

    // Key and gamepad together deliver the key once.
    d = controls.deliver(input::KeyList{J}, input::KeyList{J}, now, {});
    EXPECT_EQ(d.held, (input::KeyList{W, Space}));
    EXPECT_EQ(d.pressed, (input::KeyList{W, Space}));
}

}  // namespace
}  // namespace orvane::controls
