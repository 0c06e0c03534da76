// The keys of the two preset control schemes (modern and classic) and the set of every
// preset key, which the custom scheme takes out of a frame while the flight keys are live.
#pragma once

#include "orvane/input/action.hpp"

#include <span>

namespace orvane::controls {

// The action's keys under the modern preset (flag set) or the classic one, in order.
std::span<const input::WindowKey> preset_keys(input::Action action, bool modern);

// Every key of both presets without repeats, in table order: 43 keys.
std::span<const input::WindowKey> default_keys();

}  // namespace orvane::controls
