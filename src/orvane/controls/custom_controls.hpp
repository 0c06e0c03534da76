// The custom control scheme's bindings: for each action, up to three inputs, read from and
// written to the "custom." preference lines, and the delivery that turns active inputs into
// the modern layout's keys. Shared with the launcher: no window or game state here.
#pragma once

#include "orvane/controls/input.hpp"
#include "orvane/input/action.hpp"

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::controls {

inline constexpr std::size_t kMaxInputsPerAction = 3;

// The delivery keys of the active actions: held, and pressed this frame.
struct Delivery {
    input::KeyList held;
    input::KeyList pressed;
};

class CustomControls {
public:
    // Action name to its inputs, ordered by name. Each list holds at most three inputs and no
    // input twice; an empty list, or no entry, leaves the action unbound.
    std::map<std::string, std::vector<Input>> actions;

    // The action's modern keys as key inputs, then its default pad control, cut to three.
    static std::vector<Input> defaults_for(input::Action action);
    // Every action bound to its defaults.
    static CustomControls modern();

    // Applies one "custom." line (the action name after "custom." and the value). Nothing
    // fails: an unknown name changes nothing, unreadable pieces, repeats and inputs past the
    // third are skipped, and a value with no usable piece unbinds the action.
    void set_from_config(std::string_view name, std::string_view value);
    // One "custom.{}={}" line per action, in action-table order; "none" for an unbound action.
    std::string to_config() const;
    // Whether any action's list holds the input.
    bool uses(const Input& input) const;

    // The delivery keys for a frame's keys held and pressed (without key repeat), and the
    // gamepad inputs active now and in the previous frame.
    Delivery deliver(std::span<const input::WindowKey> keys_down, std::span<const input::WindowKey> pressed,
                     std::span<const Input> current, std::span<const Input> previous) const;

    bool operator==(const CustomControls&) const = default;
};

}  // namespace orvane::controls
