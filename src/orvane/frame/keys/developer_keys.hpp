// Developer keys (with the developer flag): the screenshot, the switch between the
// DOS-rules and the prototype flight model, and the two developer tools, a model viewer
// showing one model at a time and the station model lab; then, while a tool is open, the
// tool's own keys. The flight keys skip themselves while a tool is open.
#pragma once

#include "orvane/frame/keys/dispatch.hpp"

#include <cstdint>

namespace orvane::keys {

// The viewer's fixed-view words that keys 0, 5 and 9 store: the low 16 bits switch the
// fixed view on, the next 16 bits are its angle (0, 32768, 65535).
inline constexpr std::int64_t kFixedAhead = 1;
inline constexpr std::int64_t kFixedHalf = 2'147'483'649;  // 0x80000001
inline constexpr std::int64_t kFixedFull = -65'535;        // 0x...FFFF0001

// Fails when the flight model cannot be made for the O key, or when the lab refuses a
// face step, a selection or a turn: each ends the run.
orv_core::Result<void> developer_keys(RunState& state, const Context& ctx, FrameKeys& keys);

}  // namespace orvane::keys
