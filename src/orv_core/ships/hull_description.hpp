// The spawn description of a hull: what the non-player ship constructor, the laser and
// equipment draws and the spawners take of a model. It is made from the model record
// and the hull's 48-byte statistics block by the ship list module; this header holds the
// record only. Field comments name the statistics block offsets they come from.
#pragma once

#include "orv_core/world/thrust.hpp"

#include <cstdint>
#include <string>

namespace orv_core::ships {

struct ShipSpec {
    std::string name;                   // the model's name ("Ship {}" when it has none)
    std::int64_t radius = 0;            // the model's first radius
    std::int64_t collision_radius = 0;  // its second radius
    std::uint32_t model = 0;            // the DOS model number
    std::uint16_t kind = 0;             // 1: a ship with statistics; 0: a plain object
    // Axes 0 and 1 from the retro force (offset 2) as (-retro, retro); axis 2 the main
    // (offset 0) and retro forces.
    thrust::Limits limits{};
    std::uint16_t mass = 0;             // offset 6, tonnes fully laden
    std::uint16_t shield = 0;           // offset 12: its low byte sets the shields
    std::int16_t thrust = 0;            // offset 0, the main thruster force again
    std::int16_t rating = 0;            // offset 22: combat points for a kill
    std::uint16_t missile_mountings = 0;  // offset 18
    std::uint16_t capacity = 0;         // offset 8, never below 0
    std::uint8_t class_flags = 0;       // model record flag in bit 7, class bits 4..6 in 0..2
    std::uint8_t drive = 0;             // low byte of offset 20: the hull's drive code
    std::int8_t laser_mount = 0;        // offset 4 read as signed: above 0 carries a laser

    friend bool operator==(const ShipSpec&, const ShipSpec&) = default;
};

}  // namespace orv_core::ships
