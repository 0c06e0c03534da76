// Frame::capture, kept apart from frame.cpp so that the frame's text form and remapping
// need no window code: only this file reads the game window.
#include "orvane/session/frame.hpp"

#include "orvane/display/game_window.hpp"

namespace orvane::session {

Frame Frame::capture(const display::GameWindow& window, double dt) {
    const platform::InputState& in = window.input();
    Frame frame;
    frame.keys_down = in.keys_down;
    frame.pressed = in.pressed;
    frame.pressed_repeat = in.pressed_repeat;
    frame.dt = dt;
    frame.width = window.width();
    frame.height = window.height();
    frame.mouse = in.mouse;
    frame.wheel = in.wheel;
    frame.active = in.active ? 1 : 0;
    frame.left = in.left;
    frame.right = in.right;
    return frame;
}

}  // namespace orvane::session
