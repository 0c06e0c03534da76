// Developer keys: the screenshot, the switch between the DOS-rules and the prototype flight
// model, and the model viewer's and model lab's own keys.
#pragma once

#include "orvane/frame/keys/dispatch.hpp"

namespace orvane::keys {

orv_core::Result<void> developer_keys(RunState& state, const Context& ctx, FrameKeys& keys);

}  // namespace orvane::keys
