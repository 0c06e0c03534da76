#include "orvane/frame/keys/combat_keys.hpp"

namespace orvane::keys {

orv_core::Result<void> combat_keys(RunState& state, const Context& ctx, FrameKeys& keys) {
    (void)state;
    (void)ctx;
    (void)keys;
    return {};
}

}  // namespace orvane::keys
