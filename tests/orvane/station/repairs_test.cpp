/*
 * Checks which repair rows a ship is offered and what paying for one does. The rows come from
 * plain values or from a player, and apply_repair takes one row, charges it and changes the player
 * according to the row's kind and index. Row prices are whole credits and cash is in tenths, so a
 * price of 100 takes 1,000. The cash is checked before anything changes; once paid, a repair
 * reports success even where it had nothing to alter.
 */
#include "orvane/station/repairs.hpp"

#include "orvane/actions/station_commerce.hpp"
#include "support/player/records.hpp"

#include <gtest/gtest.h>

namespace orvane::station {
namespace {

constexpr std::array<bool, 6> kNoThrusters{};

// Packs the current hull into the low 16 bits and the maximum into the high 16: 30 of 40 gives 40
// x 65,536 + 30 = 2,621,470. The maximum is widened first, because a 16-bit value would be
// promoted to a signed int, which a large one could overflow in the shift.
std::uint32_t hull_word(std::uint16_t now, std::uint16_t maximum) { return now | std::uint32_t{maximum} << 16; }

std::vector<std::string> labels(const std::vector<RepairRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.label);
    return out;
}

TEST(RepairsFor, RowsInOrderWithTheirPrices) {
    // Base 3, a drive, hull 30 of 40, the Right and Main thrusters out, equipment bits 0
    // (a general item: the Laser Cooling Booster, price 40) and 14 (no item).
    const std::array<bool, 6> thrusters{false, true, false, false, true, false};
    const auto rows = repairs_for(3, 2, hull_word(30, 40), 1u | 1u << 14, thrusters, "1-Jan-3250", "2-Jan-3250");
    // The last field is the index apply_repair works on: the thruster's place or the equipment
    // bit. Ten missing hull units of 250 kg make 2.50 t, and at 10 credits each the entire hull
    // costs 100. Bit 14 produces no row.
    const std::vector<RepairRow> want = {
        {"Deluxe service (drive and equipment)", 240, RepairKind::FullService, 0},
        {"Drive Only service (last: 1-Jan-3250)", 150, RepairKind::DriveService, 0},
        {"Equipment Only service (last: 2-Jan-3250)", 150, RepairKind::EquipmentService, 0},
        {"Repair 250kg of hull (2.50 t total damage)", 10, RepairKind::HullStep, 0},
        {"Repair entire hull", 100, RepairKind::EntireHull, 0},
        {"Repair Right thruster", 100, RepairKind::Thruster, 1},
        {"Repair Main thruster", 100, RepairKind::Thruster, 4},
        {"Repair Laser Cooling Booster", 200, RepairKind::Equipment, 0},
    };
    EXPECT_EQ(rows, want);
}

TEST(RepairsFor, AShipWithoutDriveHasNoDriveService) {
    const auto rows = repairs_for(0, 0, hull_word(40, 40), 0, kNoThrusters, "a", "b");
    EXPECT_EQ(labels(rows), (std::vector<std::string>{"Deluxe service (drive and equipment)",
                                                      "Equipment Only service (last: b)"}));
}

TEST(StationRepairs, DatesOfTheServiceDaysAndFreeServices) {
    auto player = orv_test::player::fitted({.drive = 2});
    player.service_days = {0, 1};
    const auto rows = station_repairs(player, nullptr);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].label, "Drive Only service (last: 1-Jan-3250)");
    EXPECT_EQ(rows[2].label, "Equipment Only service (last: 2-Jan-3250)");
    // The price base's place in the statistics is not known: the services are free.
    for (const auto& r : rows) EXPECT_EQ(r.price, 0u) << r.label;
}

TEST(MissionDate, DayNumbersAsDates) {
    EXPECT_EQ(mission_date(0), "1-Jan-3250");
    EXPECT_EQ(mission_date(1), "2-Jan-3250");
    // 3250 is not a leap year, so day 365 is already the first day of 3251.
    EXPECT_EQ(mission_date(365), "1-Jan-3251");
}

TEST(ServiceDay, WholeDaysFromTheStartClocksMidnight) {
    EXPECT_EQ(service_day(0, 0), 0u);
    EXPECT_EQ(service_day(43'199, 0), 0u);
    EXPECT_EQ(service_day(86'400, 0), 1u);
    EXPECT_EQ(service_day(86'400 + 43'200, 43'200), 1u);  // noon start: midnight comes 43,200 s later
    EXPECT_EQ(service_day(10, 100), 0u);                  // a clock before the start counts as the start
    // 1e20 s are about 1.16e15 days, more than 32 bits hold, so the result stops at the largest
    // value. Converting such a double directly would be undefined behaviour.
    EXPECT_EQ(service_day(1e20, 0), 4'294'967'295u);
}

flight::Flight with_cash(std::uint32_t credits) {
    auto p = orv_test::player::fitted({.hull = {30, 40}});
    p.credits = credits;
    return p;
}

// The cost is 100 x 10 = 1,000 tenths, one more than the cash. Comparing the whole player shows
// that the refusal comes before any change.
TEST(ApplyRepair, ARefusedRepairChangesNothing) {
    auto player = with_cash(999);
    const auto before = player;
    const RepairRow row{"Repair entire hull", 100, RepairKind::EntireHull, 0};
    EXPECT_EQ(apply_repair(player, std::nullopt, row, 9), "You cannot afford Repair entire hull.");
    EXPECT_EQ(player, before);
}

TEST(ApplyRepair, CashEqualToTheCostIsEnough) {
    auto player = with_cash(1000);
    const RepairRow row{"Repair entire hull", 100, RepairKind::EntireHull, 0};
    EXPECT_EQ(apply_repair(player, std::nullopt, row, 9), "Your repair has been completed, and payment deducted.");
    EXPECT_EQ(player.credits, 0u);
    EXPECT_EQ(player.hull, (std::array<std::uint16_t, 2>{40, 40}));
}

// The first step goes from 39 to 40; the second has nothing left to add but still takes its 100
// tenths.
TEST(ApplyRepair, TheHullStepStopsAtTheMaximum) {
    auto player = with_cash(1000);
    player.hull = {39, 40};
    const RepairRow row{"Repair 250kg of hull", 10, RepairKind::HullStep, 0};
    apply_repair(player, std::nullopt, row, 0);
    apply_repair(player, std::nullopt, row, 0);
    EXPECT_EQ(player.hull, (std::array<std::uint16_t, 2>{40, 40}));
    EXPECT_EQ(player.credits, 800u);  // both paid
}

// Counters and days are stored in opposite order, so a drive service writes counter 1 and day 0:
// {3, 4} becomes {3, 500} and {1, 2} becomes {7, 2}. The two starting values in each array differ,
// so a swapped index would show.
TEST(ApplyRepair, ServicesSetTheirCountersAndDays) {
    struct Case {
        RepairKind kind;
        std::array<std::uint32_t, 2> counters;  // equipment, drive
        std::array<std::uint32_t, 2> days;      // drive, equipment
        const char* message;
    };
    const Case cases[] = {
        {RepairKind::FullService, {500, 500}, {7, 7}, "Your deluxe service has been completed, and payment deducted."},
        {RepairKind::DriveService, {3, 500}, {7, 2}, "Your service has been completed, and payment deducted."},
        {RepairKind::EquipmentService, {500, 4}, {1, 7}, "Your service has been completed, and payment deducted."},
    };
    for (const auto& c : cases) {
        auto player = with_cash(0);
        player.damage.service_counters = {3, 4};
        player.service_days = {1, 2};
        EXPECT_EQ(apply_repair(player, std::nullopt, {"S", 0, c.kind, 0}, 7), c.message);
        EXPECT_EQ(player.damage.service_counters, c.counters) << c.message;
        EXPECT_EQ(player.service_days, c.days) << c.message;
    }
}

// A repaired item moves from the damage bits to the loadout. Bit 5 is not damaged, so setting it
// in the loadout would hand out an item the player did not have.
TEST(ApplyRepair, AnEquipmentItemGoesBackIntoService) {
    auto player = with_cash(5000);
    player.damage.equipment = 1u << 4 | 1u << 9;
    apply_repair(player, std::nullopt, {"Repair it", 10, RepairKind::Equipment, 4}, 0);
    EXPECT_EQ(player.damage.equipment, 1u << 9);
    EXPECT_EQ(player.loadout.general, 1u << 4);
    // A bit that is not damaged: paid, reported done, nothing else.
    const auto message = apply_repair(player, std::nullopt, {"Repair it", 10, RepairKind::Equipment, 5}, 0);
    EXPECT_EQ(message, "Your repair has been completed, and payment deducted.");
    EXPECT_EQ(player.loadout.general, 1u << 4);
    EXPECT_EQ(player.credits, 4800u);
}

TEST(ApplyRepair, AThrusterTakesItsValueFromTheHull) {
    // Main thrust 900, retro word -300: Left -(-300), Right -300, ..., Main 900, Reverse -300.
    const auto stats = orv_test::player::hull(900, -300);
    auto player = with_cash(5000);
    apply_repair(player, stats, {"Repair Main thruster", 100, RepairKind::Thruster, 4}, 0);
    EXPECT_EQ(player.damage.thrusters, (std::array<std::int16_t, 6>{300, -300, 300, -300, 900, -300}));

    player.damage.thrusters = std::array<std::int16_t, 6>{1, 0, 3, 4, 0, 6};
    // Only the repaired index changes here: index 1 goes from 0 to -300, while the Main thruster
    // at index 4 stays at 0.
    apply_repair(player, stats, {"Repair Right thruster", 100, RepairKind::Thruster, 1}, 0);
    EXPECT_EQ(player.damage.thrusters, (std::array<std::int16_t, 6>{1, -300, 3, 4, 0, 6}));

    // Without hull statistics the repair is paid and nothing changes.
    const auto before = player.damage;
    EXPECT_EQ(apply_repair(player, std::nullopt, {"Repair Main thruster", 100, RepairKind::Thruster, 4}, 0),
              "Your repair has been completed, and payment deducted.");
    EXPECT_EQ(player.damage, before);
    EXPECT_EQ(player.credits, 2000u);
}

}  // namespace
}  // namespace orvane::station
