// The rows of the Upgrades screen: the equipment a station of this tech level fits, with
// the fitting and removal prices and whether the player's ship carries it.
#pragma once

#include "orv_core/world/equipment.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::station {

struct UpgradeRow {
    std::string name;
    std::size_t index = 0;    // the equipment table row
    std::uint32_t price = 0;  // fitting, whole credits
    std::uint32_t resale = 0; // removal
    std::int32_t mass = 0;    // tonnes
    std::uint8_t state = 0;   // fitted: 1, else 0
    friend bool operator==(const UpgradeRow&, const UpgradeRow&) = default;
};

std::vector<UpgradeRow> upgrades_with(std::uint16_t tech_level, const orv_core::equipment::Loadout& loadout,
                                      const orv_core::equipment::Mounts& lasers, std::optional<std::int32_t> factor);

}  // namespace orvane::station
