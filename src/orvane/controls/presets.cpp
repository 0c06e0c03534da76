/*
 * Tells which keys each preset gives an action and gathers the keys of both into one list at
 * compile time. preset_keys reads the action table's row as it stands; shown_keys defers to it
 * except for the pitch pair, which it takes from the scheme keys by their effect. The static
 * assertions tie those two sources together, so a change to one alone stops the build.
 */
#include "orvane/controls/presets.hpp"

#include "orvane/input/flight_input.hpp"

#include <algorithm>
#include <array>

namespace orvane::controls {
namespace {

// Only the first `count` entries are keys; the rest are zero filler.
struct DefaultKeys {
    std::array<input::WindowKey, 64> keys{};
    std::size_t count = 0;
};

// Modern keys come before classic ones within each row, and a repeated key keeps its first place.
// A 65th different key would index past the buffer, which stops the build because this runs in a
// constant expression.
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

// The pitch keys by what they do in flight: the first pitch key raises the nose, the
// second lowers it.
struct NoseKeys {
    std::array<input::WindowKey, 1> up, down;
};
constexpr NoseKeys nose_keys(const input::SchemeKeys& keys) { return {{keys.first_pitch}, {keys.second_pitch}}; }
constexpr NoseKeys kModernNose = nose_keys(input::scheme_keys::kModern);
constexpr NoseKeys kClassicNose = nose_keys(input::scheme_keys::kClassic);

// The modern preset names its pitch keys as they act; the classic one names them crossed.
static_assert(input::action_row(input::Action::PitchUp).modern.keys[0] == kModernNose.up[0]);
static_assert(input::action_row(input::Action::PitchDown).modern.keys[0] == kModernNose.down[0]);
static_assert(input::action_row(input::Action::PitchUp).classic.keys[0] == kClassicNose.down[0]);
static_assert(input::action_row(input::Action::PitchDown).classic.keys[0] == kClassicNose.up[0]);

}  // namespace

std::span<const input::WindowKey> shown_keys(input::Action action, bool modern) {
    // Must stay a reference to the namespace constants: the returned span points into them, and a
    // local copy would leave it dangling.
    const NoseKeys& nose = modern ? kModernNose : kClassicNose;
    if (action == input::Action::PitchUp) return nose.up;
    if (action == input::Action::PitchDown) return nose.down;
    return preset_keys(action, modern);
}

std::span<const input::WindowKey> preset_keys(input::Action action, bool modern) {
    const input::ActionRow& row = input::action_row(action);
    return modern ? row.modern.view() : row.classic.view();
}

std::span<const input::WindowKey> default_keys() { return {kDefaultKeys.keys.data(), kDefaultKeys.count}; }

}  // namespace orvane::controls
