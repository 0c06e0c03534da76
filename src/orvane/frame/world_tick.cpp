#include "orvane/frame/world_tick.hpp"

namespace orvane::frame {

void world_tick(hyperspace_sound::HyperspaceSound& sound, orv_audio::audio::Audio& audio, bool charging,
                std::optional<hyperspace_sound::Transit> transit) {
    // The live world's steps come first where the navigator is built: the approach
    // settings, the transit step or the clock advance with traffic, the mission scripts,
    // then after the sound the arrival and the pad bodies; the game over after them.
    sound.update(audio, charging, transit);
}

}  // namespace orvane::frame
