// A non-player ship of the current star system. Only the words the world model's ship
// slots read and write are here for now: the ship's id (its slot key) and the slot that
// the ship slots give it; the rest of the record joins them with the ship code.
#pragma once

#include <cstdint>

namespace orv_core::npc {

struct NpcShip {
    std::uint32_t id = 0;   // unique in the system's list; at most 0x3FFFFFFF
    std::uint8_t slot = 0;  // its slot in the object list; 0 when it holds none

    friend bool operator==(const NpcShip&, const NpcShip&) = default;
};

}  // namespace orv_core::npc
