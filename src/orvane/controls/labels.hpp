// The display texts of the keys a binding can use, as the launcher's binding editor shows
// them: digits, arrows, punctuation and keypad keys by what they are, the rest by name.
#pragma once

#include "orvane/input/window_key.hpp"

#include <string_view>

namespace orvane::controls {

// "Right Shift", "Num Enter", ";", "7", "F13"; a key without a label of its own is shown by
// its name.
std::string_view key_label(input::WindowKey key);

}  // namespace orvane::controls
