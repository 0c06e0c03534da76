#include "orv_core/player/keyboard.hpp"

#include "orv_core/fixed/wrapping.hpp"

#include <optional>

namespace orv_core::keyboard {

namespace {

constexpr std::uint32_t kFirstRepeat = 300;
constexpr std::uint32_t kRepeat = 30;
constexpr std::uint32_t kTick = 20;

}  // namespace

void Keyboard::read(const KeyBitmap& down) {
    std::optional<std::uint8_t> event;
    for (std::uint32_t code = 0; code < 256; ++code) {
        const auto k = static_cast<std::uint8_t>(code);
        if (!is_down(down, k)) {
            states[k] = 0;
            held[k] = 0;
            continue;
        }
        if (held[k] == 0) held[k] = 1;
        if (states[k] == 0) {
            states[k] = 1;
            repeat_at[k] = fixed::wrapping_add(clock, kFirstRepeat);
            event = k;
        } else if (repeat_at[k] < clock) {
            // The next repeat is due 30 ms after this one was due, not after the clock: a
            // late frame does not push the repeats back.
            states[k] = 2;
            repeat_at[k] = fixed::wrapping_add(repeat_at[k], kRepeat);
            event = k;
        }
    }
    if (event && *event != current) {
        current_held = 1;
        current = *event;
    }
    if (current != kNoKey && !is_down(down, current)) {
        current_held = 0;
        current = kNoKey;
    }
}

std::uint32_t Keyboard::advance(std::uint32_t ms) {
    clock = fixed::wrapping_add(clock, ms);
    std::uint32_t ticks = 0;
    // The signed difference keeps the ticks going across the clock's wrap.
    while (static_cast<std::int32_t>(fixed::wrapping_sub(clock, next_tick)) >= 0) {
        next_tick = fixed::wrapping_add(next_tick, kTick);
        for (std::uint32_t& h : held)
            if (h != 0) h = fixed::wrapping_add(h, 1u);
        if (current_held != 0) current_held = fixed::wrapping_add(current_held, 1u);
        ++ticks;
    }
    return ticks;
}

}  // namespace orv_core::keyboard
