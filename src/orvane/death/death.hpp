// The death record of the player's ship: present in the player record from the ship's
// destruction to the end of the game. Only the phase stands here yet, which the frame
// composer reads; the countdown and the camera reference come with the death sequence.
#pragma once

#include <cstdint>

namespace orvane::death {

enum class DeathPhase : std::uint8_t {
    Exploding = 0,  // the explosion countdown runs
    GameOver = 1,
};

struct Death {
    DeathPhase phase = DeathPhase::Exploding;
};

}  // namespace orvane::death
