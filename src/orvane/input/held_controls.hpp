// The flight keys held across frames. A key becomes held only in the frame in which it goes
// down while flight input is live, and stays held while it stays down; a key that was already
// down when flight input began, or when the main loop disarmed it, acts only once it has been
// released and pressed again.
#pragma once

#include "orvane/input/window_key.hpp"

#include <span>

namespace orvane::input {

class HeldControls {
public:
    // Called once per frame with the frame's keys down and its keys pressed without key
    // repeat. With `flight_keys` clear nothing is held and every key down is disarmed.
    void update(std::span<const WindowKey> keys_down, std::span<const WindowKey> pressed, bool flight_keys);

    // Every given key stops acting until it is released: it leaves `held` and must go down
    // again to come back. The disarmed list is replaced, not added to.
    void disarm(std::span<const WindowKey> keys);

    bool contains(WindowKey key) const;

    // In the order the keys became held, no repeats.
    const KeyList& held() const { return held_; }
    const KeyList& disarmed() const { return disarmed_; }

private:
    KeyList held_;
    KeyList disarmed_;
};

}  // namespace orvane::input
