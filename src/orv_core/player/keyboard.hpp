// The DOS game's keyboard handler, emulated: per-key first-press and auto-repeat events
// (the first repeat 300 ms after the press, then one every 30 ms) and per-key hold counters
// that count 20 ms ticks while a key stays down. The hold counters make the steering and
// the speed change of the player's ship accelerate the longer a key is held. The player's
// flight state keeps two of these: one fed with the DOS scan codes held, one with the six
// steering flags as key codes 0..5. All times are milliseconds of the keyboard's own clock.
#pragma once

#include <array>
#include <cstdint>

namespace orv_core::keyboard {

// Keys down this frame: bit n % 64 of word n / 64 is key code n.
using KeyBitmap = std::array<std::uint64_t, 4>;

inline constexpr std::uint8_t kNoKey = 255;

struct Keyboard {
    std::array<std::uint8_t, 256> states{};     // 0 up, 1 pressed and waiting to repeat, 2 repeating
    std::uint32_t clock = 0;                    // milliseconds advanced so far
    std::uint32_t next_tick = 0;                // clock value of the next 20 ms hold tick
    std::array<std::uint32_t, 256> repeat_at{}; // the next repeat fires once the clock is past this
    std::array<std::uint32_t, 256> held{};      // 0 while up; 1 on the first frame down; +1 a tick
    std::uint32_t current_held = 0;             // hold count of the current key
    std::uint8_t current = kNoKey;              // the last key that produced an event and is still down

    // Once a frame, before `advance`: the key states, repeat times, current key and hold
    // counts for the keys down this frame. Of the keys that produce an event in one frame
    // the highest code becomes the current key.
    void read(const KeyBitmap& down);
    // Moves the clock on by `ms`; returns the number of 20 ms hold ticks that passed.
    std::uint32_t advance(std::uint32_t ms);

    friend bool operator==(const Keyboard&, const Keyboard&) = default;
};

inline bool is_down(const KeyBitmap& keys, std::uint8_t code) { return (keys[code / 64] >> (code % 64)) & 1u; }

}  // namespace orv_core::keyboard
