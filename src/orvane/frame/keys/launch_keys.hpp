// Launch, landing gear, engines, labels, escape, camera views, the prototype model's
// turret aim, the external camera, and leaving the station services of a surface port.
// Skipped whole while a developer tool is open or the game is paused.
#pragma once

#include "orvane/frame/keys/dispatch.hpp"

namespace orvane::keys {

// The lift-off line names the keys that raise the nose in each scheme: modern Up and
// classic Z, which sets the same pitch bit (the classic A lowers the nose).
inline constexpr const char* kLiftingOff =
    "Lifting off: raise the set speed (W or Enter) and pitch up (Up or Z) to clear the starport.";

// Never fails yet: the escape rebuilds the flight model from the model front's table.
orv_core::Result<void> launch_keys(RunState& state, const Context& ctx, FrameKeys& keys);

}  // namespace orvane::keys
