// The X11 key symbols that stand for the window's named keys. A key is looked up by the
// symbol of its first level (unshifted, without Num Lock), so Shift+1 is still Key1 and a
// keypad key is the same key with Num Lock on or off.
#pragma once

#include "orvane/input/window_key.hpp"

#include <optional>

namespace orvane::platform::x11 {

// The key for an X11 key symbol; nothing for a symbol without a named key.
std::optional<input::WindowKey> key_for_keysym(unsigned long keysym);

}  // namespace orvane::platform::x11
