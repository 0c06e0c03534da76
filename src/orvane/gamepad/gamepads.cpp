/*
 * Turns held joystick buttons and pushed axes into inputs and merges what the custom bindings make
 * of them into a frame's key lists. `apply_custom` hands on this frame's inputs with those kept in
 * `previous`, so it has to run once per frame, after `poll` has refreshed the buttons and axes.
 * `deliver_custom` does the merging and keeps no state.
 */
#include "orvane/gamepad/gamepads.hpp"

#include "orvane/controls/presets.hpp"

#include <algorithm>
#include <array>

namespace orvane::gamepad {
namespace {

using controls::Input;
using controls::Pad;
using input::WindowKey;

struct PadKey {
    Pad pad;
    WindowKey key;
};

// Checked in this order.
constexpr std::array<PadKey, 3> kPadKeys = {{
    {Pad::Start, WindowKey::Escape},
    {Pad::DPadUp, WindowKey::Equal},
    {Pad::DPadDown, WindowKey::Minus},
}};

template <class T>
bool contains(std::span<const T> list, const T& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Avoids doubles when a key is already down on the keyboard or two inputs deliver the same one.
void add_once(input::KeyList& list, WindowKey key) {
    if (!contains<WindowKey>(list, key)) list.push_back(key);
}

void remove_default_keys(input::KeyList& list) {
    const auto defaults = controls::default_keys();
    std::erase_if(list, [&](WindowKey k) { return contains(defaults, k); });
}

}  // namespace

std::vector<Input> Gamepads::inputs() const {
    std::vector<Input> out;
    for (std::uint32_t button : buttons) out.push_back(Input::joy_button(button));
    for (const auto& [axis, value] : axes) {
        // Both tests are strict: an axis at exactly 0.5 or -0.5 yields no input.
        if (value > kAxisThreshold) out.push_back(Input::joy_axis(axis, controls::AxisDirection::Positive));
        else if (value < -kAxisThreshold) out.push_back(Input::joy_axis(axis, controls::AxisDirection::Negative));
    }
    return out;
}

void Gamepads::apply_custom(const controls::CustomControls& bindings, bool flight_keys, session::Frame& frame) {
    std::vector<Input> current = inputs();
    deliver_custom(bindings, flight_keys, current, previous, frame.keys_down, frame.pressed, frame.pressed_repeat);
    // Replaced only after the delivery, which needs the older list to tell a new press from a held
    // input.
    previous = std::move(current);
}

void Gamepads::apply(session::Frame&) {}

void deliver_custom(const controls::CustomControls& bindings, bool flight_keys, std::span<const Input> current,
                    std::span<const Input> previous, input::KeyList& keys_down, input::KeyList& pressed,
                    input::KeyList& pressed_repeat) {
    // The delivery is worked out from the lists as the window gave them.
    const controls::Delivery delivery = bindings.deliver(keys_down, pressed, current, previous);
    // Comes before the additions below, so that a preset key delivered by a binding stays in the
    // lists.
    if (flight_keys) {
        remove_default_keys(keys_down);
        remove_default_keys(pressed);
        remove_default_keys(pressed_repeat);
    }
    for (WindowKey k : delivery.held) add_once(keys_down, k);
    for (WindowKey k : delivery.pressed) {
        add_once(pressed, k);
        add_once(pressed_repeat, k);
    }
    for (const PadKey& pk : kPadKeys) {
        const Input pad = Input::pad(pk.pad);
        if (!contains(current, pad) || bindings.uses(pad)) continue;
        add_once(keys_down, pk.key);
        // A press is reported only in the first frame the pad input is held; after that the key
        // just stays down.
        if (!contains(previous, pad)) {
            add_once(pressed, pk.key);
            add_once(pressed_repeat, pk.key);
        }
    }
}

}  // namespace orvane::gamepad
