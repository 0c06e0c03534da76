// Hyperspace travel on the navigator's side: the fitted drive, the drive table of the
// galaxy tables, the drive's reach and the fuel of one leg from the jump plan, how a jump's
// fuel leaves the cargo hold, and the texts of the route problems.
#pragma once

#include "orv_core/world/hyperspace.hpp"
#include "orv_core/world/sector.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace orvane::navigation {

// The fitted hyperdrive: its class and the second word the planner takes with it (the
// ship's mass).
struct Drive {
    std::uint32_t drive_class = 0;
    std::int32_t value = 0;
    friend bool operator==(const Drive&, const Drive&) = default;
};

using DriveTable = std::array<orv_core::sector::Drive, orv_core::sector::Tables::kDriveClasses>;

// Drives 0..14 of the galaxy tables; none for invalid bytes or a missing drive.
std::optional<DriveTable> drives(std::span<const std::uint8_t> galaxy_bytes);

// The jump plan of a distance (hundredths of a light year) with `fuel` aboard; none
// without a drive or a table, or when the plan fails.
std::optional<orv_core::hyperspace::Plan> report_for_fuel(const std::optional<Drive>& drive,
                                                          const std::optional<DriveTable>& table,
                                                          std::int32_t distance, std::int32_t fuel);
// (reachable, range): (false, 0) without a drive or when the plan fails, (false, class)
// without a drive table.
std::pair<bool, std::int32_t> reach(const std::optional<Drive>& drive, const std::optional<DriveTable>& table);
// The fuel a leg needs with fuel enough aboard; none when it cannot be flown.
std::optional<std::uint32_t> leg_fuel(const std::optional<Drive>& drive, const std::optional<DriveTable>& table,
                                      std::int32_t distance);

// Takes a jump's fuel from the cargo list (made exactly 38 slots long): drives below
// class 10 burn slot 19; the others burn slot 20 and leave the waste in slot 29. Returns
// (new waste or the amount, new slot 20 or 0); (0, amount) without a drive. An amount of
// 65,536 or more burns nothing.
std::pair<std::uint32_t, std::uint32_t> burn_fuel(std::vector<std::uint16_t>& cargo, const std::optional<Drive>& drive,
                                                  std::uint32_t amount);

// Why a route cannot be flown. Leg numbers are as the route check counts them.
struct RouteProblem {
    enum class Kind : std::uint8_t { NoDriveData, SameSystem, OutOfReach, LegFuel };
    Kind kind = Kind::NoDriveData;
    std::uint32_t leg = 0;
    std::uint32_t legs = 0;
    std::int32_t first = 0;   // OutOfReach: leg distance (hundredths); LegFuel: fuel needed
    std::int32_t second = 0;  // OutOfReach: drive reach (hundredths); LegFuel: fuel left

    std::string text() const;

    friend bool operator==(const RouteProblem&, const RouteProblem&) = default;
};

}  // namespace orvane::navigation
