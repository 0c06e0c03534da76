// The world tick of the frame, between the loop head and the key dispatch. With a live
// world it moves the star system forward (the hyperspace transit or the clock with its
// traffic), runs the mission scripts, lands an arrival and moves the pad bodies; those
// steps are the navigator's and are called where it is built. What runs in every frame
// that is not a game-over frame is here: the hyperspace sound.
#pragma once

#include "orvane/hyperspace_sound/hyperspace_sound.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace orv_audio::audio {
class Audio;
}

namespace orvane::frame {

// The state of the world tick that lasts between frames; a restart resets it.
struct WorldTickState {
    std::vector<std::uint32_t> present_missions;  // mission ids present at the last script run, ascending
    bool docked_before = false;                   // docked at the last script run
    double script_clock = 0;                      // the navigator's clock at the last script run
    bool scripts_started = false;                 // a script run happened since the start or restart
    double hum_timer = 0;                         // seconds to the next fallback hum of a transit
};

// The hyperspace sound of the frame: `charging` while a jump charges and its transit has
// not begun, `transit` the running transit's real seconds (with the streaks enhancement).
void world_tick(hyperspace_sound::HyperspaceSound& sound, orv_audio::audio::Audio& audio, bool charging,
                std::optional<hyperspace_sound::Transit> transit);

}  // namespace orvane::frame
