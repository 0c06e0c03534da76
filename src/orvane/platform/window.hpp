// The framebuffer window as the game sees it, whatever draws it: opened with a title, a
// size and a few options; updated from a buffer of pixel words at a paced rate; reporting
// its size and, once per update, the keys, pointer, wheel, buttons, focus and open state.
// Two implementations: the X11 window (x11_window) and a headless one for tests.
#pragma once

#include "orv_core/base/result.hpp"
#include "orvane/input/window_key.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace orvane::platform {

// How the window is made. Scaling by the window system is always 1:1, and a buffer whose
// size differs from the window's is stretched over the whole window.
struct WindowOptions {
    bool borderless = false;
    bool title = true;
    bool resizable = true;
    bool topmost = false;
    bool transparency = false;
    bool no_decoration = false;  // no frame, title bar or buttons from the window manager
};

// The options of a windowed and of a full-screen window.
constexpr WindowOptions window_options(bool fullscreen) {
    if (fullscreen)
        return {.borderless = true, .title = true, .resizable = false, .topmost = false, .transparency = false,
                .no_decoration = true};
    return {.borderless = false, .title = true, .resizable = true, .topmost = false, .transparency = false,
            .no_decoration = false};
}

// What the window reported at its last update. The pressed lists hold the keys that went
// down since the update before (`pressed` without the keyboard's auto-repeat, `pressed_repeat`
// with it); all three key lists are in key-code order without repeats.
struct InputState {
    input::KeyList keys_down;
    input::KeyList pressed;
    input::KeyList pressed_repeat;
    std::optional<std::pair<float, float>> mouse;  // window pixels; absent until the pointer was seen
    std::optional<std::pair<float, float>> wheel;  // this update's movement; absent when none
    // A button is down when it is held at the update or went down since the update before:
    // a click whose press and release both fall between two updates counts for one.
    bool left = false;
    bool right = false;
    bool active = true;  // the window has the keyboard focus

    bool operator==(const InputState&) const = default;
};

class Window {
public:
    virtual ~Window() = default;

    // The window's current size in pixels (it follows resizing by the user).
    virtual std::size_t width() const = 0;
    virtual std::size_t height() const = 0;

    // Shows the buffer (width by height pixel words, `stride` words a row) in the window,
    // waits for the pacing, then takes in the window system's events. The error is the
    // window system's own text.
    virtual orv_core::Result<void> update(std::span<const std::uint32_t> pixels, std::size_t width,
                                          std::size_t height, std::size_t stride) = 0;

    // What the window shows now, read back from the window system: width() by height()
    // pixel words 0x00RRGGBB, rows top first. For developer evidence and tests of what a
    // player sees; the error is the window system's text.
    virtual orv_core::Result<std::vector<std::uint32_t>> read_back() const = 0;

    virtual void set_cursor_visible(bool visible) = 0;

    // Moves the window's top-left corner to this screen position.
    virtual void move_to(int x, int y) = 0;

    // False once the user asked to close the window.
    virtual bool is_open() const = 0;

    virtual const InputState& input() const = 0;
};

}  // namespace orvane::platform
