#include "orv_core/world/hyperspace.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace orv_core::hyperspace {
namespace {

using sector::Drive;

// Class 0: range factor 300,100 (range 3,001 for 100 tonnes), no fuel saving.
// Class 1: the same with a fuel-saving factor of 32,768 (half the fuel).
// Class 2: a range factor of 0. Class 3: a negative range factor.
const std::vector<Drive> kDrives = {
    {300100, 0, 0, 77},
    {300100, 32768, 0, 78},
    {0, 0, 0, 79},
    {-300100, 0, 0, 80},
    {INT32_MIN, 0, 0, 81},
};

TEST(Hyperspace, Errors) {
    struct Case {
        std::int32_t mass, drive_class;
        const char* want;
    };
    constexpr Case kCases[] = {
        {100, 5, "no such hyperdrive class"},
        {0, 5, "no such hyperdrive class"},  // tested first
        {100, -1, "no such hyperdrive class"},
        {0, 0, "a ship with no mass"},
    };
    for (const auto& c : kCases) {
        auto p = plan(kDrives, c.mass, c.drive_class, 10, 10, false, true);
        ASSERT_FALSE(p.ok());
        EXPECT_EQ(p.error().text, c.want);
    }
    const std::vector<Drive> fifteen(15);
    EXPECT_EQ(plan(fifteen, 100, 15, 1, 1, false, true).error().text, "no such hyperdrive class");
}

TEST(Hyperspace, Plans) {
    struct Case {
        const char* what;
        std::int32_t mass, drive_class, distance, fuel;
        bool take_fuel, player;
        Plan want;
    };
    // Plan fields: time, reached, drive word, fuel need, max range, range, fuel used, fuel state.
    const Case kCases[] = {
        {"plain reach: distance 0", 100, 0, 0, 0, false, true, {std::nullopt, -1, 77, -1, 0, 3001, 0, 2}},
        {"distance 0, not the player", 100, 0, 0, 0, true, false, {std::nullopt, -1, 77, -1, 0, 3001, 0, 2}},
        {"one past the range (player)", 100, 0, 3002, 50, false, true, {std::nullopt, -1, 77, -1, 0, 3001, 0, 0}},
        {"one past the range (ship)", 100, 0, 3002, 50, true, false, {std::nullopt, -1, 77, -1, 0, 3001, 0, 2}},
        // 300,100 / 30,001 = 10, plus 1: 11 tonnes; a jump of exactly the range takes
        // 65,535 x 7. For the player nothing is taken and all fuel counts for the reach.
        {"exactly the range", 100, 0, 3001, 50, false, true, {458745, 3001, 77, 11, 3001, 3001, 0, 1}},
        {"fuel-saving factor 32,768", 100, 1, 3001, 50, false, true, {458745, 3001, 78, 6, 3001, 3001, 0, 1}},
        {"too little fuel (player)", 100, 0, 3001, 10, false, true, {458745, -1, 77, 11, 0, 3001, 0, 0}},
        {"too little fuel (ship)", 100, 0, 3001, 10, true, false, {458745, -1, 77, 11, 0, 3001, 0, 2}},
        // Exactly the fuel needed, taken: nothing left to go further.
        {"all fuel taken", 100, 0, 3001, 11, true, false, {458745, 3001, 77, 11, 0, 3001, 11, 2}},
        {"fuel taken by the player", 100, 0, 3001, 12, true, true, {458745, 3001, 77, 11, 300, 3001, 11, 0}},
        // (30,001 / 100) x 5 = 1,500 within a range of 3,001.
        {"a short jump", 100, 0, 100, 5, false, true, {(((100u << 16) - 1) / 3001) * 7, 100, 77, 1, 1500, 3001, 0, 1}},
        {"plain reach of a one-tonne ship", 1, 0, 0, 0, false, true, {std::nullopt, -1, 77, -1, 0, 300100, 0, 2}},
        // A negative distance passes the range test; its need of 0 or less becomes 1.
        {"negative distance", 100, 0, -116826, 5, false, true,
         {static_cast<std::uint32_t>(((static_cast<std::uint32_t>(-116826) << 16) - 1) / 3001 * 7), -116826, 77, 1,
          1500, 3001, 0, 1}},
        // With a range of 0 a negative distance would divide by zero: out of range.
        {"range 0, negative distance (player)", 100, 2, -5, 5, false, true, {std::nullopt, -1, 79, -1, 0, 0, 0, 0}},
        {"range 0, negative distance (ship)", 100, 2, -5, 5, true, false, {std::nullopt, -1, 79, -1, 0, 0, 0, 2}},
        {"range 0, positive distance", 100, 2, 5, 5, false, true, {std::nullopt, -1, 79, -1, 0, 0, 0, 0}},
        // INT32_MIN / -1 wraps to INT32_MIN.
        {"overflowing range division", -1, 4, 1, 5, false, true, {std::nullopt, -1, 81, -1, 0, INT32_MIN, 0, 0}},
    };
    for (const auto& c : kCases) {
        auto p = plan(kDrives, c.mass, c.drive_class, c.distance, c.fuel, c.take_fuel, c.player);
        ASSERT_TRUE(p.ok()) << c.what;
        EXPECT_EQ(p->time, c.want.time) << c.what;
        EXPECT_EQ(p->reached, c.want.reached) << c.what;
        EXPECT_EQ(p->drive_word, c.want.drive_word) << c.what;
        EXPECT_EQ(p->fuel_need, c.want.fuel_need) << c.what;
        EXPECT_EQ(p->max_range, c.want.max_range) << c.what;
        EXPECT_EQ(p->range, c.want.range) << c.what;
        EXPECT_EQ(p->fuel_used, c.want.fuel_used) << c.what;
        EXPECT_EQ(p->fuel_state, c.want.fuel_state) << c.what;
    }
}

TEST(Hyperspace, FullRangeTakesJustUnderSevenDays) {
    // Whatever the range up to 65,536 (where distance << 16 still fits).
    for (std::int32_t range : {1, 2, 777, 3001, 65535, 65536}) {
        const std::vector<Drive> drives = {{range, 0, 0, 0}};
        auto p = plan(drives, 1, 0, range, 0x7FFFFFFF, false, false);
        ASSERT_TRUE(p.ok());
        EXPECT_EQ(p->time, 458745u) << range;
    }
}

}  // namespace
}  // namespace orv_core::hyperspace
