// Combat, targeting, autopilot and hyperspace keys: the hyperspace charge and jump, the
// autopilot on and off, combat targeting, T and the locks and targetters, ECM, chaff, a
// click into the view, the targetters, missiles.
#pragma once

#include "orvane/frame/keys/dispatch.hpp"

namespace orvane::keys {

orv_core::Result<void> combat_keys(RunState& state, const Context& ctx, FrameKeys& keys);

}  // namespace orvane::keys
