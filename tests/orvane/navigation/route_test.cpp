/*
 * Checks the pieces that route planning rests on: the messages for a failed leg, the fuel taken
 * out of a cargo list, and the reach and fuel need read from the drive table. They are plain
 * functions on values with no navigator involved; the drive table is parsed from a galaxy blob and
 * then passed to reach, leg_fuel and report_for_fuel. A missing drive or table is an ordinary
 * input with its own answer.
 */
#include "orvane/navigation/route.hpp"

#include "support/world/galaxy_blob.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace orvane::navigation;

TEST(NavigationRoute, ProblemTexts) {
    using K = RouteProblem::Kind;
    struct Case {
        RouteProblem problem;
        const char* want;
    };
    // The meaning of first and second depends on the kind. For OutOfReach they are distances in
    // hundredths of a light year, so 1234 reads 12.34 ly; for LegFuel they are tonnes, and the
    // second may be negative.
    const Case cases[] = {
        {{.kind = K::NoDriveData}, "No hyperdrive data for this ship or system."},
        {{.kind = K::SameSystem, .leg = 2}, "Leg 2: that is the system you are in."},
        {{.kind = K::OutOfReach, .leg = 2, .legs = 3, .first = 1234, .second = 1000},
         "Leg 2 of 3 is 12.34 ly but your drive reaches 10.00 ly."},
        {{.kind = K::LegFuel, .leg = 1, .legs = 4, .first = 7, .second = -3},
         "Leg 1 of 4 needs 7 t of fuel; you would have -3 t."},
    };
    for (const Case& c : cases) EXPECT_EQ(c.problem.text(), c.want);
}

TEST(NavigationRoute, FuelBurn) {
    struct Case {
        const char* label;
        std::optional<Drive> drive;
        std::vector<std::uint16_t> cargo;
        std::uint32_t amount;
        std::pair<std::uint32_t, std::uint32_t> want;
        std::uint16_t slot19, slot20, slot29;
    };
    std::vector<std::uint16_t> full(38, 0);
    full[19] = 10;
    full[20] = 10;
    // Only 5 below the 16-bit limit, so adding 8 must stop at 65,535 instead of wrapping round to
    // 2.
    full[29] = 65530;
    // A low class takes fuel from slot 19, stopping at 0, and still reports the full amount asked
    // for. A high class takes it from slot 20 and adds the same amount to slot 29: with 8, slot 20
    // goes from 10 to 2. Only the low 16 bits of the amount count, so 65,536 acts as 0.
    const Case cases[] = {
        {"no drive", std::nullopt, full, 4, {0, 4}, 10, 10, 65530},
        {"low class", Drive{.drive_class = 3, .value = 0}, full, 4, {4, 0}, 6, 10, 65530},
        {"more than aboard", Drive{.drive_class = 3, .value = 0}, full, 40, {40, 0}, 0, 10, 65530},
        {"65,536 burns nothing", Drive{.drive_class = 3, .value = 0}, full, 65536, {0, 0}, 10, 10, 65530},
        {"high class, waste capped", Drive{.drive_class = 10, .value = 0}, full, 8, {65535, 2}, 10, 2, 65535},
        {"short list padded", Drive{.drive_class = 12, .value = 0}, std::vector<std::uint16_t>(12, 5), 3, {3, 0}, 0, 0, 3},
    };
    for (const Case& c : cases) {
        std::vector<std::uint16_t> cargo = c.cargo;
        EXPECT_EQ(burn_fuel(cargo, c.drive, c.amount), c.want) << c.label;
        // Without a drive the list is left alone, so the padding to 38 slots does not apply.
        if (!c.drive) continue;
        ASSERT_EQ(cargo.size(), 38u) << c.label;
        EXPECT_EQ(cargo[19], c.slot19) << c.label;
        EXPECT_EQ(cargo[20], c.slot20) << c.label;
        EXPECT_EQ(cargo[29], c.slot29) << c.label;
    }
}

TEST(NavigationRoute, DriveTableAndReach) {
    orv_test::world::GalaxyBlob blob;
    blob.drive(2, {.range_factor = 3000000, .fuel_saving = 0, .third = 0, .drive_word = 0});
    const auto table = drives(blob.bytes());
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ((*table)[2].range_factor, 3000000);
    EXPECT_FALSE(drives(std::vector<std::uint8_t>(10)).has_value());

    // With the range factor of 3,000,000 set above, a value of 100 gives the range of 30,000
    // expected below, so a leg of 40,000 is too far.
    const Drive drive{.drive_class = 2, .value = 100};
    EXPECT_EQ(reach(std::nullopt, table), (std::pair<bool, std::int32_t>{false, 0}));
    EXPECT_EQ(reach(drive, std::nullopt), (std::pair<bool, std::int32_t>{false, 2}));
    // A plan for distance 0 reports fuel state 2, yet the drive reaches its range.
    EXPECT_EQ(reach(drive, table), (std::pair<bool, std::int32_t>{true, 30000}));

    EXPECT_FALSE(leg_fuel(std::nullopt, table, 100).has_value());
    EXPECT_FALSE(leg_fuel(drive, table, 40000).has_value()) << "beyond the range";
    const auto fuel = leg_fuel(drive, table, 1000);
    ASSERT_TRUE(fuel.has_value());
    // The fuel aboard is set far above the need, so it cannot limit the plan, and leg_fuel must
    // give the same need.
    const auto plan = report_for_fuel(drive, table, 1000, 0x3fffffff);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(static_cast<std::int32_t>(*fuel), plan->fuel_need);
}

}  // namespace
