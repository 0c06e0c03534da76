// The player's saved record. Only the fields that the frame composer reads stand here
// yet (the mode, the ship model and the death record); the rest of the record, its save
// form and its checks come with the player ship.
#pragma once

#include "orvane/death/death.hpp"

#include <cstdint>
#include <optional>

namespace orvane::flight {

enum class Mode : std::uint8_t {
    Docked = 0,
    Flight = 1,
};

struct Flight {
    Mode mode = Mode::Docked;
    std::uint32_t ship = 20;  // the DOS game's ship model number of the player's ship, 14..71
    std::optional<death::Death> death;
};

}  // namespace orvane::flight
