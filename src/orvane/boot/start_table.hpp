// The start table of a new game: for each start type (the command line's --start), the
// equipment and combat state a new commander gets. The place and the ship of a start come
// from the navigator's new-game record, not from here; the codes are the DOS game's own,
// carried into the player's record unchanged.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/world/equipment.hpp"
#include "orvane/combat/combat.hpp"

#include <cstddef>
#include <cstdint>

namespace orvane::boot {

inline constexpr std::uint8_t kStartDocked = 42;  // `start_place` of a start docked at a station
inline constexpr std::uint8_t kMissileCode = 130;  // the type code of every start missile

struct StartSpec {
    std::size_t missile_count;           // at most 10, each of type kMissileCode
    std::uint32_t general_equipment;     // the loadout's general equipment bits
    std::uint32_t energy;                // the combat state's energy
    std::uint16_t commodity_19;          // amount of commodity 19 in the hold
    std::uint8_t start_place;            // kStartDocked starts docked, anything else on a landing pad
    std::uint8_t drive;                  // drive code of the combat state and the loadout
    std::uint8_t front_laser;            // laser code of the front mount

    // The row of start type 0..5, or "Unsupported source start type {}." for 6 and above.
    static orv_core::Result<StartSpec> get(std::uint8_t start_type);

    // The weapons state of a new commander on this start: the front laser alone, the
    // row's energy and drive, `missile_count` missiles of kMissileCode, the once-a-second
    // events due at once (bit 31 of `pending_events`), nothing hot or cooling.
    combat::Combat combat() const;
    // The fitted equipment: the row's general equipment and drive, the same missiles;
    // no cabins, shield generators or mining machines.
    orv_core::equipment::Loadout loadout() const;

    bool operator==(const StartSpec&) const = default;
};

}  // namespace orvane::boot
