#include "orvane/controls/presets.hpp"

#include <algorithm>
#include <array>

namespace orvane::controls {
namespace {

struct DefaultKeys {
    std::array<input::WindowKey, 64> keys{};
    std::size_t count = 0;
};

constexpr DefaultKeys collect_default_keys() {
    DefaultKeys out;
    auto add = [&](input::WindowKey k) {
        for (std::size_t i = 0; i < out.count; ++i)
            if (out.keys[i] == k) return;
        out.keys[out.count++] = k;
    };
    for (const input::ActionRow& row : input::kActions) {
        for (input::WindowKey k : row.modern.view()) add(k);
        for (input::WindowKey k : row.classic.view()) add(k);
    }
    return out;
}

constexpr DefaultKeys kDefaultKeys = collect_default_keys();
static_assert(kDefaultKeys.count == 43);

}  // namespace

std::span<const input::WindowKey> preset_keys(input::Action action, bool modern) {
    const input::ActionRow& row = input::action_row(action);
    return modern ? row.modern.view() : row.classic.view();
}

std::span<const input::WindowKey> default_keys() { return {kDefaultKeys.keys.data(), kDefaultKeys.count}; }

}  // namespace orvane::controls
