// The gamepad step of each live frame: under the custom control scheme it delivers the
// bindings' keys into the frame; under the preset schemes it adds nothing. Joystick buttons
// and axes come from a gamepad source once per frame.
#pragma once

#include "orvane/controls/custom_controls.hpp"
#include "orvane/session/frame.hpp"

#include <cstdint>
#include <utility>
#include <vector>

namespace orvane::gamepad {

// Whatever reads the controllers. It fills the numbers of the joystick buttons held and each
// axis with its value between -1 and 1, once per frame.
class Source {
public:
    virtual ~Source() = default;
    virtual void poll(std::vector<std::uint32_t>& buttons, std::vector<std::pair<std::uint32_t, float>>& axes) = 0;
};

// The only source so far: no controller is read, so no button is held and no axis moves.
class NoPad final : public Source {
public:
    void poll(std::vector<std::uint32_t>& buttons, std::vector<std::pair<std::uint32_t, float>>& axes) override {
        buttons.clear();
        axes.clear();
    }
};

// An axis counts as pushed only beyond this value, in either direction.
inline constexpr float kAxisThreshold = 0.5f;

// No key list of its own: a list that only the preset step emptied and nothing ever filled
// would be dead state, so there is none.
struct Gamepads {
    std::vector<controls::Input> previous;                    // inputs active in the previous frame
    std::vector<std::uint32_t> buttons;                       // joystick buttons held now
    std::vector<std::pair<std::uint32_t, float>> axes;        // axis number and value, -1..1

    void poll(Source& source) { source.poll(buttons, axes); }

    // A JoyButton per held button, then a JoyAxis per axis beyond the threshold.
    std::vector<controls::Input> inputs() const;

    // The custom scheme's step: delivers the bindings into the frame, then remembers the
    // current inputs as `previous`.
    void apply_custom(const controls::CustomControls& bindings, bool flight_keys, session::Frame& frame);

    // The preset schemes' step: gamepads add nothing there, so the frame is left as it is.
    // Kept so that the main loop calls a gamepad step under every scheme.
    void apply(session::Frame& frame);
};

// Merges the custom bindings' delivery keys into a frame's three key lists. With the flight
// keys live, every preset key is first taken out so that only bound inputs steer. Start,
// DPadUp and DPadDown act as Escape, Equal and Minus while no action is bound to them.
void deliver_custom(const controls::CustomControls& bindings, bool flight_keys,
                    std::span<const controls::Input> current, std::span<const controls::Input> previous,
                    input::KeyList& keys_down, input::KeyList& pressed, input::KeyList& pressed_repeat);

}  // namespace orvane::gamepad
