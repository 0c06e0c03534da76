// The keys of the two preset control schemes (modern and classic), the keys shown for each
// action, and the set of every preset key, which the custom scheme takes out of a frame
// while the flight keys are live.
#pragma once

#include "orvane/input/action.hpp"

#include <span>

namespace orvane::controls {

// The action's keys under the modern preset (flag set) or the classic one, in order.
std::span<const input::WindowKey> preset_keys(input::Action action, bool modern);

// The action's keys under a preset as a player is told them (the launcher's fixed lists):
// the keys that do it in flight. They are the preset keys but for the classic pitch pair,
// which the DOS engine works the other way round from the action table's names: its Z,
// the `pitch_down` key, raises the nose and its A, the `pitch_up` key, lowers it. The
// bindings keep the table's names; only what is shown follows the flight.
std::span<const input::WindowKey> shown_keys(input::Action action, bool modern);

// Every key of both presets without repeats, in table order: 43 keys.
std::span<const input::WindowKey> default_keys();

}  // namespace orvane::controls
