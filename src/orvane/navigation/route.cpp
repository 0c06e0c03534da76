/*
 * Turns a fitted drive and the galaxy's drive table into the range of a jump, the fuel of a leg
 * and the change a jump makes to the cargo. Drive data is decoded first, and both reach and
 * leg_fuel then query the planner through report_for_fuel. No state is kept between calls: drive
 * and table are passed in, and burn_fuel edits the caller's cargo list. A route that fails a check
 * is described by a RouteProblem, which words its own message.
 */
#include "orvane/navigation/route.hpp"

#include "orv_core/base/format.hpp"
#include "orvane/navigation/entries.hpp"

#include <algorithm>

namespace orvane::navigation {

namespace {

constexpr std::size_t kCargoSlots = 38;
constexpr std::size_t kLowFuelSlot = 19;
constexpr std::size_t kHighFuelSlot = 20;
constexpr std::size_t kWasteSlot = 29;
constexpr std::uint32_t kFirstHighClass = 10;
// Fuel enough for any leg: the leg fuel asks the plan with this much aboard.
constexpr std::int32_t kAmpleFuel = 0x3fffffff;
constexpr std::uint8_t kNotPossible = 2;

}  // namespace

std::optional<DriveTable> drives(std::span<const std::uint8_t> galaxy_bytes) {
    const auto tables = orv_core::sector::Tables::from_bytes(galaxy_bytes);
    if (!tables) return std::nullopt;
    DriveTable table{};
    // One missing drive rejects the whole table, so callers never index a partly filled one.
    for (std::uint32_t c = 0; c < table.size(); ++c) {
        const auto d = tables->drive(c);
        if (!d) return std::nullopt;
        table[c] = *d;
    }
    return table;
}

std::optional<orv_core::hyperspace::Plan> report_for_fuel(const std::optional<Drive>& drive,
                                                          const std::optional<DriveTable>& table,
                                                          std::int32_t distance, std::int32_t fuel) {
    if (!drive || !table) return std::nullopt;
    auto plan = orv_core::hyperspace::plan(*table, drive->value, static_cast<std::int32_t>(drive->drive_class), distance,
                                           fuel, false, true);
    if (!plan) return std::nullopt;
    return *plan;
}

std::pair<bool, std::int32_t> reach(const std::optional<Drive>& drive, const std::optional<DriveTable>& table) {
    if (!drive) return {false, 0};
    if (!table) return {false, static_cast<std::int32_t>(drive->drive_class)};
    // A plan for distance 0 always reports fuel state 2, so the state says nothing here:
    // the reach holds whenever the plan succeeds.
    const auto plan = report_for_fuel(drive, table, 0, 0);
    if (!plan) return {false, 0};
    return {true, plan->range};
}

std::optional<std::uint32_t> leg_fuel(const std::optional<Drive>& drive, const std::optional<DriveTable>& table,
                                      std::int32_t distance) {
    // Asking with ample fuel separates what the leg costs from what the ship carries; the caller
    // compares the need with the fuel left.
    const auto plan = report_for_fuel(drive, table, distance, kAmpleFuel);
    // A plan can succeed and still report that the leg is not possible, so the state is checked as
    // well as the result.
    if (!plan || plan->fuel_need < 0 || plan->fuel_state == kNotPossible) return std::nullopt;
    return static_cast<std::uint32_t>(plan->fuel_need);
}

std::pair<std::uint32_t, std::uint32_t> burn_fuel(std::vector<std::uint16_t>& cargo, const std::optional<Drive>& drive,
                                                  std::uint32_t amount) {
    if (!drive) return {0, amount};
    const std::uint32_t burn = amount < 65536 ? amount : 0;
    // Fixing the length makes the slot numbers below valid; a shorter list gains empty slots and a
    // longer one loses its tail.
    cargo.resize(kCargoSlots, 0);
    const auto take = [&](std::size_t slot) {
        // Takes no more than the slot holds, so the unsigned count stops at 0: 3 t less a burn of
        // 5 leaves 0.
        cargo[slot] = static_cast<std::uint16_t>(cargo[slot] - std::min<std::uint32_t>(cargo[slot], burn));
    };
    if (drive->drive_class < kFirstHighClass) {
        take(kLowFuelSlot);
        return {burn, 0};
    }
    take(kHighFuelSlot);
    // The waste grows by the full burn, even if the fuel slot held less, and stops at the 16-bit
    // limit: 65,530 plus 10 gives 65,535.
    cargo[kWasteSlot] = static_cast<std::uint16_t>(std::min<std::uint32_t>(cargo[kWasteSlot] + burn, 65535));
    return {cargo[kWasteSlot], cargo[kHighFuelSlot]};
}

std::string RouteProblem::text() const {
    switch (kind) {
        case Kind::NoDriveData: return "No hyperdrive data for this ship or system.";
        case Kind::SameSystem: return orv_core::format("Leg {}: that is the system you are in.", leg);
        case Kind::OutOfReach:
            return orv_core::format("Leg {} of {} is {} but your drive reaches {}.", leg, legs, light_years(first, "ly"),
                                    light_years(second, "ly"));
        case Kind::LegFuel:
            return orv_core::format("Leg {} of {} needs {} t of fuel; you would have {} t.", leg, legs, first, second);
    }
    // Reached only for a kind outside the enum's named values; the text is then empty.
    return {};
}

}  // namespace orvane::navigation
