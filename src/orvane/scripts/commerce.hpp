// The station commerce that the mission scripts reach through the hooks: the player's cargo
// capacity and the fitting and removal of one item of equipment. The station services own
// these rules; the script bridge takes them as callables so that it runs without a station.
#pragma once

#include "orv_core/world/equipment.hpp"
#include "orvane/combat/combat.hpp"

#include <cstdint>
#include <functional>

namespace orvane::flight {
struct Flight;
}

namespace orvane::scripts {

struct Commerce {
    // The player's cargo capacity in tonnes (the hull's capacity less the fitted
    // equipment, at least 0). Empty: 0.
    std::function<std::int32_t(const flight::Flight&)> capacity;
    // Fits (removes) one of equipment item `item` on gun mounting 0 with the purse and the
    // free space given, changing the loadout and the combat record; true when it did,
    // false on a refusal. Empty: always refused.
    using Outfit = std::function<bool(std::uint32_t item, orv_core::equipment::Loadout& loadout, combat::Combat& combat,
                                      std::int32_t purse, std::int32_t free_space)>;
    Outfit fit;
    Outfit remove;
};

}  // namespace orvane::scripts
