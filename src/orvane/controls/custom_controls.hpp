// The custom control scheme's bindings: for each action, up to three inputs, read from and
// written to the "custom." preference lines, the delivery that turns active inputs into
// the modern layout's keys, and the edits the launcher's binding editor makes. Shared with
// the launcher: no window or game state here.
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

    // The launcher's edits. None touches a file; a missing entry reads as an empty list.
    // The action's inputs in order; empty when it has no entry.
    std::span<const Input> get(input::Action action) const;
    // Appends the input (making the entry when missing) and returns true; false, changing
    // nothing, when the list already holds three inputs or the same input.
    bool add(input::Action action, const Input& input);
    // Removes the input at that position, keeping the order of the rest; nothing when the
    // action has no entry or the position is past the list.
    void remove(input::Action action, std::size_t position);
    // The action's defaults in place of its list (the entry is made when missing).
    void reset(input::Action action);
    // Whether the map differs from `modern()`: an empty list and a missing entry differ.
    bool changed() const;
    // The other actions whose lists hold the same input, in action order. Chaff and
    // map_centre share C in both presets and are never reported against each other.
    std::vector<input::Action> also_used_by(input::Action action, const Input& input) const;

    // The delivery keys for a frame's keys held and pressed (without key repeat), and the
    // gamepad inputs active now and in the previous frame.
    Delivery deliver(std::span<const input::WindowKey> keys_down, std::span<const input::WindowKey> pressed,
                     std::span<const Input> current, std::span<const Input> previous) const;

    bool operator==(const CustomControls&) const = default;
};

}  // namespace orvane::controls
