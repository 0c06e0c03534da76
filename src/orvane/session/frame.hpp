// One frame of input, the only way the main loop and the modal loops see keys, pointer and
// buttons; its one-line text form, which input recordings are made of; and the remapping of
// its keys through the table built from the "bind." preferences.
#pragma once

#include "orv_core/base/result.hpp"
#include "orvane/input/window_key.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::display {
class GameWindow;
}

namespace orvane::session {

// The window library's key-repeat selector, numbered as that library numbers it: 0 asks for
// the pressed list with key repeat, 1 for the list without. Callers name the value, never the
// number, so the polarity is fixed here once.
enum class KeyRepeat : std::uint8_t { Yes = 0, No = 1 };

// A frame key equal to `source` stands for `target`.
struct RemapPair {
    input::WindowKey target;
    input::WindowKey source;
    bool operator==(const RemapPair&) const = default;
};
using RemapTable = std::vector<RemapPair>;

struct Frame {
    input::KeyList keys_down;       // held this frame
    input::KeyList pressed;         // went down this frame, without key repeat
    input::KeyList pressed_repeat;  // went down this frame or fired again by key repeat
    double dt = 0;                  // seconds
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::optional<std::pair<float, float>> mouse;                // window pixels, unscaled
    std::optional<std::pair<std::int32_t, std::int32_t>> motion;  // set only by a ninth field
    std::optional<std::pair<float, float>> wheel;                // never recorded
    std::uint8_t active = 0;
    bool left = false;
    bool right = false;

    // "{:.6}|{},{}|{}|{}|{}|{}|{}|{}" and "|x,y" when a motion override is present.
    std::string line() const;
    static orv_core::Result<Frame> parse(std::string_view line);

    // What the window reports now: its keys, pointer (unscaled), wheel, buttons, active
    // flag and size, with the given frame time; never a motion override. Defined in
    // frame_capture.cpp, the one part of the frame that reads the window.
    static Frame capture(const display::GameWindow& window, double dt);

    // Rewrites the three key lists: a key that is the source of some pairs becomes their
    // targets, in table order; every key appears once. An empty table changes nothing.
    void remap(const RemapTable& table);

    bool is_key_down(input::WindowKey key) const;
    bool is_key_pressed(input::WindowKey key, KeyRepeat repeat) const;
    input::KeyList get_keys() const { return keys_down; }
    input::KeyList get_keys_pressed(KeyRepeat repeat) const;

    bool operator==(const Frame&) const = default;
};

}  // namespace orvane::session
