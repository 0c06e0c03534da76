// Small reads of the frame that the combat, developer and launch keys share: a key pressed
// (with or without key repeat) or down, a console click, the flight console's systems
// button under the left press, a question to the mission scripts, a held key's hold
// count for the external camera, and the DOS-rules flight state made on demand.
#pragma once

#include "orvane/frame/keys/dispatch.hpp"

#include <cstdint>

namespace orvane::keys {

bool pressed(const Context& ctx, input::WindowKey key);   // without key repeat
bool repeated(const Context& ctx, input::WindowKey key);  // with key repeat
bool down(const Context& ctx, input::WindowKey key);
bool ctrl(const Context& ctx);   // either Ctrl down
bool shift(const Context& ctx);  // either Shift down
bool clicked(const FrameKeys& keys, console::Click::Kind kind);

// The navigator's galaxy view shows a galaxy or route map.
bool galaxy_with_map(const RunState& state);

// The flight console shows: neither the combat console nor the status pages.
bool flight_console(const RunState& state);

// The code of the flight console's systems button under this frame's left press (0
// launch, 1 autopilot, 2 hyperspace, 3 gear), 255 for none: only with the flight console
// shown, the window focused, no transit and no developer tool open.
std::uint8_t systems_button(const RunState& state, const FrameKeys& keys);

// Whether the mission scripts let the player go on (global `global` raised with `value`);
// true without a navigator or without the scripts.
bool scripts_permit(RunState& state, const Context& ctx, std::uint32_t global, std::int32_t value);

// A held key's hold count: the seconds since it went down x 50, clamped to
// 0..4,294,967,295 and truncated; 0 for a key not held. (The hold amounts of the turret
// aim are console_keys.hpp's.)
std::uint32_t hold_count(const RunState& state, input::WindowKey key);

// Puts in force a flight state under the DOS game's flight rules made anew from the
// player's record: the statistics from the model front's table under --dev (`dev`), else
// from the cache. A failure (also: no cache loaded) leaves the state in force as it was.
orv_core::Result<void> renew_original_flight(RunState& state, bool dev);

}  // namespace orvane::keys
