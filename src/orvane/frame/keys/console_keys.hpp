// The console and the ship keys: the console click, time acceleration and the pause
// button, leaving a map view, the status pages (equipment scroll, cargo refuel and
// jettison), the combat console, the console beep, the lift view and the station services
// key (`console_keys`); then, after the developer keys, P and the turret aim while paused
// (`pause_key`).
#pragma once

#include "orvane/frame/keys/dispatch.hpp"

#include <cstdint>

namespace orvane::keys {

// Steps 1 to 14.
void console_keys(RunState& state, const Context& ctx, FrameKeys& keys);

// Step 15: P toggles the pause; the turret aim while paused.
void pause_key(RunState& state, const Context& ctx, const FrameKeys& keys);

// The time acceleration level names, 1X to 10000X.
std::string_view level_name(std::uint64_t level);

}  // namespace orvane::keys
