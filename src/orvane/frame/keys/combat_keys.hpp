// Combat, targeting, autopilot and hyperspace keys: the hyperspace charge and jump, the
// autopilot on and off, combat targeting, T and the locks and targetters, ECM, chaff, a
// click into the view, the targetters, missiles. They act with the navigator present, in
// flight, the station services closed and no developer tool open.
#pragma once

#include "orvane/frame/keys/dispatch.hpp"

namespace orvane::keys {

// Fails only when the flight model made for the autopilot cannot be made (that ends the
// run).
orv_core::Result<void> combat_keys(RunState& state, const Context& ctx, FrameKeys& keys);

}  // namespace orvane::keys
