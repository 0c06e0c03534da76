#include "orvane/frame/keys/pause_chain.hpp"

namespace orvane::keys {

orv_core::Result<End> pause_chain(RunState& state, const Context& ctx, const FrameKeys& keys) {
    (void)state;
    (void)ctx;
    (void)keys;
    return End::Continue;
}

}  // namespace orvane::keys
