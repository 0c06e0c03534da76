// The hyperspace jump plan: whether a ship of a given mass and drive class can reach a
// system at a given distance with the fuel it has, what fuel and time the jump takes,
// and how far it could still go. A pure function of integers, used for the player's
// jump reports and drive ranges and for non-player ships leaving a system.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/world/sector.hpp"

#include <cstdint>
#include <optional>
#include <span>

namespace orv_core::hyperspace {

struct Plan {
    std::optional<std::uint32_t> time;  // 1/65,536 day; none when out of range
    std::int32_t reached = -1;          // the distance when the jump can be made
    std::int32_t drive_word = 0;        // the drive record's fourth word
    std::int32_t fuel_need = -1;        // tonnes; -1 when out of range
    std::int32_t max_range = 0;         // reach of the fuel left after the jump
    std::int32_t range = 0;             // the drive's range for this mass
    std::int32_t fuel_used = 0;
    std::uint8_t fuel_state = 0;        // 0, 1 or 2

    friend bool operator==(const Plan&, const Plan&) = default;
};

// Distances in hundredths of a light year, mass and fuel in tonnes. `take_fuel` takes
// the fuel for the jump; `player` marks the player's own reports.
Result<Plan> plan(std::span<const sector::Drive> drives, std::int32_t mass, std::int32_t drive_class,
                  std::int32_t distance, std::int32_t fuel, bool take_fuel, bool player);

}  // namespace orv_core::hyperspace
