// What a mission-script run sees of the live world: one view per ship (the player first)
// and one per body of the current system, copied into the snapshot before the run. The
// scripts read and change these copies; what they ask of the real ships waits as actions.
#pragma once

#include <cstdint>

namespace orvane::scripts {

// Script ids of the things a script can name.
inline constexpr std::int32_t kPlayerId = 1;
inline constexpr std::int32_t kFirstShipId = 16;     // 16 + a ship's serial
inline constexpr std::int32_t kFirstPlaceId = 4096;  // 4096 + a body's index
inline constexpr std::uint32_t kFirstTag = 8192;     // canister tags from here up

struct ShipView {
    std::int32_t id = 0;
    std::int32_t model = 0;
    std::int32_t behaviour = 0;  // the DOS game's AI code of the ship
    std::int32_t target = 0;
    std::int32_t seed = 0;
    std::int32_t distance = 0;   // distance class from the snapshot's reference position

    friend bool operator==(const ShipView&, const ShipView&) = default;
};

struct PlaceView {
    std::int32_t id = 0;
    std::int32_t model = 0;   // the body's model word
    std::int32_t parent = 0;  // the body's parent word
    std::uint8_t flags = 0;   // the body's flags byte; 0x10 marks a station

    friend bool operator==(const PlaceView&, const PlaceView&) = default;
};

}  // namespace orvane::scripts
