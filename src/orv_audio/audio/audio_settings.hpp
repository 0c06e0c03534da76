// The four audio settings and the sound flags: what the preferences and the game's sound
// events set on the audio engine, and what the song player reads of them.
#pragma once

#include <array>
#include <cstdint>

namespace orv_audio::audio {

struct AudioSettings {
    std::uint8_t music_on = 1;          // byte 0
    std::uint8_t effects_on = 1;        // byte 1
    std::uint8_t music_volume = 100;    // byte 2: 0..100
    std::uint8_t effects_volume = 100;  // byte 3: 0..100

    // The four bytes in one word, byte 0 lowest.
    std::uint32_t word() const {
        return std::uint32_t{music_on} | std::uint32_t{effects_on} << 8 | std::uint32_t{music_volume} << 16 |
               std::uint32_t{effects_volume} << 24;
    }
    static AudioSettings from_word(std::uint32_t w) {
        return {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w >> 16),
                static_cast<std::uint8_t>(w >> 24)};
    }
    bool operator==(const AudioSettings&) const = default;
};

struct SoundFlags {
    // The game-event flags; their meanings belong to the game's sound events.
    std::array<std::uint8_t, 8> events{1, 1, 1, 1, 1, 1, 1, 0};
    // One per song index: only a song whose flag is 1 starts.
    std::array<std::uint8_t, 17> songs{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    bool operator==(const SoundFlags&) const = default;
};
static_assert(sizeof(SoundFlags) == 25);

}  // namespace orv_audio::audio
