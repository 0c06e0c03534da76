/*
 * Tests how pad inputs and custom bindings become keys in a frame. Gamepads turns held buttons and
 * axes into a list of inputs; apply_custom takes these together with the frame's keys, removes the
 * preset keys when the flight keys are on, and adds the keys of the bound actions. The inputs of
 * the last call are kept in previous, which is how a press is told from a hold, so the calls have
 * to follow the frames one by one.
 */
#include "orvane/gamepad/gamepads.hpp"

#include <gtest/gtest.h>

namespace orvane::gamepad {
namespace {

using controls::AxisDirection;
using controls::CustomControls;
using controls::Input;
using controls::Pad;
using enum input::WindowKey;

session::Frame frame_of(input::KeyList down, input::KeyList pressed) {
    session::Frame f;
    f.keys_down = std::move(down);
    f.pressed = pressed;
    f.pressed_repeat = std::move(pressed);
    return f;
}

TEST(Gamepads, InputsFromButtonsAndAxes) {
    Gamepads pads;
    pads.buttons = {4, 1};
    // An axis counts only beyond half way: 0.6 and -0.75 do, exactly 0.5 and -0.5 do not. Buttons
    // keep their order, 4 before 1, and come before the axes.
    pads.axes = {{0, 0.6f}, {1, 0.5f}, {2, -0.5f}, {3, -0.75f}};
    EXPECT_EQ(pads.inputs(), (std::vector<Input>{Input::joy_button(4), Input::joy_button(1),
                                                 Input::joy_axis(0, AxisDirection::Positive),
                                                 Input::joy_axis(3, AxisDirection::Negative)}));
    NoPad none;
    pads.poll(none);
    EXPECT_TRUE(pads.inputs().empty());
}

TEST(Gamepads, FlightKeysOnlyBoundInputsSteer) {
    CustomControls controls = CustomControls::modern();
    // Replaces the preset's binding of fire, which is why Space alone delivers nothing further
    // down.
    controls.set_from_config("fire", "Key:J");
    Gamepads pads;

    // J delivers Space; the preset keys themselves are taken out.
    session::Frame f = frame_of({J, W}, {J});
    pads.apply_custom(controls, true, f);
    EXPECT_EQ(f.keys_down, (input::KeyList{J, W, Space}));  // W taken out, then delivered by thrust_up
    EXPECT_EQ(f.pressed, (input::KeyList{J, Space}));
    EXPECT_EQ(f.pressed_repeat, (input::KeyList{J, Space}));

    // J is held but not newly pressed, which is enough for Space to be down.
    f = frame_of({J}, {});
    pads.apply_custom(controls, true, f);
    EXPECT_EQ(f.keys_down, (input::KeyList{J, Space}));

    // Space alone is a preset key: removed, and bound to nothing any more.
    f = frame_of({Space}, {Space});
    pads.apply_custom(controls, true, f);
    EXPECT_EQ(f.keys_down, (input::KeyList{}));
    EXPECT_EQ(f.pressed, (input::KeyList{}));

    // Without the flight keys a preset key passes through, the delivery beside it.
    f = frame_of({Space, J}, {});
    pads.apply_custom(controls, false, f);
    // Space is already down, so J's delivery adds no second one.
    EXPECT_EQ(f.keys_down, (input::KeyList{Space, J}));
    f = frame_of({Enter, J}, {});
    pads.apply_custom(controls, false, f);
    EXPECT_EQ(f.keys_down, (input::KeyList{Enter, J, Space}));
}

TEST(Gamepads, JoystickPressedOnlyInItsFirstFrame) {
    CustomControls controls;
    controls.set_from_config("fire", "Joy:Button0");
    Gamepads pads;
    pads.buttons = {0};
    session::Frame f = frame_of({}, {});
    pads.apply_custom(controls, true, f);
    EXPECT_EQ(f.keys_down, (input::KeyList{Space}));
    EXPECT_EQ(f.pressed, (input::KeyList{Space}));
    // The call has stored this frame's inputs; the next one finds Button0 among them and reports
    // Space as down but no longer pressed.
    EXPECT_EQ(pads.previous, (std::vector<Input>{Input::joy_button(0)}));
    f = frame_of({}, {});
    pads.apply_custom(controls, true, f);
    EXPECT_EQ(f.keys_down, (input::KeyList{Space}));
    EXPECT_EQ(f.pressed, (input::KeyList{}));
}

TEST(Gamepads, UnboundPadControlsActAsKeys) {
    const CustomControls controls = CustomControls::modern();
    const std::vector<Input> start = {Input::pad(Pad::Start), Input::pad(Pad::DPadDown)};
    input::KeyList down, pressed, repeat;
    // The two input lists are this frame's and the last one's. An empty second list makes both
    // controls new, so their keys go into all three outputs.
    deliver_custom(controls, true, start, {}, down, pressed, repeat);
    EXPECT_EQ(down, (input::KeyList{Escape, Minus}));
    EXPECT_EQ(pressed, (input::KeyList{Escape, Minus}));
    EXPECT_EQ(repeat, (input::KeyList{Escape, Minus}));

    // Held on: down only.
    down = pressed = repeat = {};
    deliver_custom(controls, true, start, start, down, pressed, repeat);
    EXPECT_EQ(down, (input::KeyList{Escape, Minus}));
    EXPECT_TRUE(pressed.empty());

    // Bound to an action, Start delivers that action's key and no Escape.
    CustomControls bound = controls;
    bound.set_from_config("pause", "Pad:Start");
    down = pressed = repeat = {};
    const std::vector<Input> start_only = {Input::pad(Pad::Start)};
    deliver_custom(bound, true, start_only, {}, down, pressed, repeat);
    EXPECT_EQ(down, (input::KeyList{P}));
}

TEST(Gamepads, PresetStepLeavesTheFrame) {
    Gamepads pads;
    pads.buttons = {0};
    session::Frame f = frame_of({Space}, {Space});
    const session::Frame before = f;
    // A held button changes nothing here: unlike apply_custom, this step adds no key and takes
    // none out, not even Space.
    pads.apply(f);
    EXPECT_EQ(f, before);
}

}  // namespace
}  // namespace orvane::gamepad
