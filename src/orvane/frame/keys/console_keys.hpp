// The console and the ship keys: the console click, time acceleration and the pause
// button, leaving a map view, the status pages (equipment scroll, cargo refuel and
// jettison), the combat console, the console beep, the lift view and the station services
// key (`console_keys`); then, after the developer keys, P and the turret aim while paused
// (`pause_key`). The hold amounts and the turret aim are shared with the camera keys.
#pragma once

#include "orvane/frame/keys/dispatch.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace orvane::keys {

// Steps 1 to 14.
void console_keys(RunState& state, const Context& ctx, FrameKeys& keys);

// Step 15: P toggles the pause; then the turret aim while paused.
void pause_key(RunState& state, const Context& ctx, const FrameKeys& keys);

// "1X" .. "10000X"; a level above 4 names level 4.
std::string_view level_name(std::uint64_t level);

// The seven status page titles, in page order.
extern const std::array<std::string_view, 7> kStatusTitles;

// The frame's step for the hold amounts: the frame's milliseconds x 994 / 20.
std::uint32_t hold_step(double frame_seconds);
// A key held for `hold` (held seconds x 50, truncated) moves by (min(hold, 70) + 2) x
// step / 64 in this frame.
std::uint32_t hold_amount(std::uint32_t hold, std::uint32_t step);
// The hold amount of `key` now: 0 unless it is down.
std::uint32_t key_amount(const KeyState& keys, const session::Frame& frame, input::WindowKey key, double now,
                         std::uint32_t step);

// The turret's change this frame, as 16-bit turns: the aim keys of the control scheme
// (modern: Up, Down, Left, Right; else A, Z, Comma, Period) and, outside the modern
// scheme, 64 x the mouse movement while the right button is held.
struct TurretTurn {
    std::uint16_t heading = 0;
    std::uint16_t elevation = 0;
};
TurretTurn turret_turn(const RunState& state, const Context& ctx);

// The player hull's turret value (its gun mountings byte, signed), 0 without the
// statistics.
std::int8_t turret_value(const RunState& state);

}  // namespace orvane::keys
