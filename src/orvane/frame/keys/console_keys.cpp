#include "orvane/frame/keys/console_keys.hpp"

#include <array>

namespace orvane::keys {

namespace {
constexpr std::array<std::string_view, 5> kLevelNames{"1X", "10X", "100X", "1000X", "10000X"};
}

std::string_view level_name(std::uint64_t level) { return kLevelNames[std::min<std::uint64_t>(level, 4)]; }

void console_keys(RunState& state, const Context& ctx, FrameKeys& keys) {
    (void)state;
    (void)ctx;
    (void)keys;
}

void pause_key(RunState& state, const Context& ctx, const FrameKeys& keys) {
    (void)state;
    (void)ctx;
    (void)keys;
}

}  // namespace orvane::keys
