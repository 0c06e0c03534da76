// The draws that equip a new non-player ship: the laser a role gets and the equipment
// word and missiles a hull gets, in the DOS engine's order of draws. The constructor
// `NpcShip::create` (npc.hpp) makes them; the spawners reuse the laser rule.
#pragma once

#include "orv_core/npc/npc.hpp"
#include "orv_core/ships/hull_description.hpp"
#include "orv_core/world/random_state.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace orv_core::npc {

// The laser of a hull with a laser mount: none for Trader and Shuttle, 0x91 for Police
// and Military, 0x88 for a Pirate, and for a Videveze the grade of one draw scaled by
// the cargo capacity. No draw unless a Videveze hull has a mount.
std::optional<std::uint8_t> laser_code(Role role, const ships::ShipSpec& spec, RandomState& rng);

struct Equipment {
    std::uint32_t general = 0;             // flags in the high half
    std::array<std::uint8_t, 10> pylons{};  // missile codes; 0 empty
};

// The equipment word and missiles of a new ship: ECM by one draw while two tonnes are
// free, a missile count by one draw when the hull has mountings, the missile code by one
// draw always, and for all but Police with more than three tonnes left one more draw.
Equipment fit_equipment(const ships::ShipSpec& spec, Role role, bool laser_fitted, std::uint8_t laser_code,
                        RandomState& rng);

}  // namespace orv_core::npc
