// The character a window key types into a save name: digits, letters, the hyphen and
// underscore, and space; the number pad types its digits and hyphen whatever the shift.
#pragma once

#include "orvane/input/window_key.hpp"

#include <optional>

namespace orvane::input {

// Nothing for a key that types no character of a save name, and for shifted digits.
std::optional<char> save_name_char(WindowKey key, bool shift);

}  // namespace orvane::input
