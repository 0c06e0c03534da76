// Launch, landing gear, engines, labels, escape, camera views, the prototype model's
// turret aim, the external camera, and leaving the station services of a surface port.
#pragma once

#include "orvane/frame/keys/dispatch.hpp"

namespace orvane::keys {

orv_core::Result<void> launch_keys(RunState& state, const Context& ctx, FrameKeys& keys);

}  // namespace orvane::keys
