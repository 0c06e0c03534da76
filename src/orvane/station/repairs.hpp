// The Repairs screen: the workshop's rows for the player's ship (services, hull, damaged
// thrusters and equipment, each with a price) and the carrying out of one row. Payment
// comes first: a row that finds nothing left to do is still paid and reported done.
#pragma once

#include "orv_core/ships/ship_stats.hpp"
#include "orvane/flight/flight.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::station {

enum class RepairKind : std::uint8_t {
    FullService = 0,
    DriveService = 1,
    EquipmentService = 2,
    HullStep = 3,     // 250 kg of hull
    EntireHull = 4,
    Equipment = 5,    // target: the general-equipment bit
    Thruster = 6,     // target: 0 Left, 1 Right, 2 Bottom, 3 Top, 4 Main, 5 Reverse
};

struct RepairRow {
    std::string label;
    std::uint32_t price = 0;  // whole credits
    RepairKind kind = RepairKind::FullService;
    std::uint8_t target = 0;
    friend bool operator==(const RepairRow&, const RepairRow&) = default;
};

// `hull`: now in the low 16 bits, the maximum in the high 16 bits.
std::vector<RepairRow> repairs_for(std::uint16_t price_base, std::uint8_t drive, std::uint32_t hull,
                                   std::uint32_t damaged_equipment, const std::array<bool, 6>& damaged_thrusters,
                                   std::string_view drive_date, std::string_view equipment_date);

// Pays for `row` and carries it out on `player`; "You cannot afford {}." changes nothing.
std::string apply_repair(flight::Flight& player, const std::optional<orv_core::ships::ShipStats>& hull,
                         const RepairRow& row, std::uint32_t today);

}  // namespace orvane::station
