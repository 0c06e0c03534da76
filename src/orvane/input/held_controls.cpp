#include "orvane/input/held_controls.hpp"

#include <algorithm>

namespace orvane::input {
namespace {

bool has(std::span<const WindowKey> keys, WindowKey key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

void keep_only(KeyList& list, std::span<const WindowKey> keys) {
    std::erase_if(list, [&](WindowKey key) { return !has(keys, key); });
}

}  // namespace

void HeldControls::update(std::span<const WindowKey> keys_down, std::span<const WindowKey> pressed, bool flight_keys) {
    keep_only(held_, keys_down);
    keep_only(disarmed_, keys_down);
    if (!flight_keys) {
        held_.clear();
        disarmed_.clear();
        for (WindowKey key : keys_down)
            if (!has(disarmed_, key)) disarmed_.push_back(key);
        return;
    }
    for (WindowKey key : pressed)
        if (has(keys_down, key) && !has(disarmed_, key) && !has(held_, key)) held_.push_back(key);
}

void HeldControls::disarm(std::span<const WindowKey> keys) {
    disarmed_.clear();
    for (WindowKey key : keys)
        if (!has(disarmed_, key)) disarmed_.push_back(key);
    // Taking the keys out of `held` as well is what makes a key that is held now stop
    // acting; the disarmed list alone only keeps keys from becoming held.
    std::erase_if(held_, [&](WindowKey key) { return has(disarmed_, key); });
}

bool HeldControls::contains(WindowKey key) const { return has(held_, key); }

}  // namespace orvane::input
