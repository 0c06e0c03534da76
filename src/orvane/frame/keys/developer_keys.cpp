#include "orvane/frame/keys/developer_keys.hpp"

namespace orvane::keys {

orv_core::Result<void> developer_keys(RunState& state, const Context& ctx, FrameKeys& keys) {
    (void)state;
    (void)ctx;
    (void)keys;
    return {};
}

}  // namespace orvane::keys
