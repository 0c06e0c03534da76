/*
 * Pins the draws and tables that ship spawning rests on to literal values, so a changed entry or
 * rounding step shows up as a failed comparison. The draw tests feed a fixed seed or fixed values
 * to the scaling, jitter and ring placement functions. The table tests look up entries at the
 * edges of their ranges and just past them, where several lookups answer with zero or an empty
 * list.
 */
#include "orv_core/npc/spawn_tables.hpp"

#include "orv_core/world/random_state.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orv_core::spawn {
namespace {

TEST(SpawnDraws, ScaledDrawStaysBelowN) {
    // A draw scaled to n is (value x n) >> 16: 0 for n = 1, never n.
    for (std::uint32_t n : {1u, 2u, 9u, 65536u}) {
        RandomState rng{0x12345678, 0x9ABCDEF0};
        std::uint32_t top = 0;
        for (int i = 0; i < 2000; ++i) top = std::max(top, rng.pick_below(n));
        EXPECT_LT(top, n) << n;
        if (n == 1) { EXPECT_EQ(top, 0u); }
    }
}

TEST(SpawnDraws, Jitter) {
    struct Case {
        std::uint16_t v;
        double angle, height;
    };
    // The angle drops the two low bits, so 3 counts as 0 and 65535 as 65532: 65532 / 65536 x 0.8 -
    // 0.4 = 0.399951171875.
    const Case kCases[] = {
        {0, -0.4, 0.0},
        {3, -0.4, 18.0},  // the two low bits count for the height only
        {0x8000, 0.0, 200000.0},
        {65535, 0.399951171875, 399993.6},
    };
    for (const Case& c : kCases) {
        EXPECT_DOUBLE_EQ(angle_jitter(c.v), c.angle) << c.v;
        EXPECT_DOUBLE_EQ(height_jitter(c.v), c.height) << c.v;
    }
}

TEST(SpawnDraws, RingPlacementTruncatesAndSaturates) {
    EXPECT_EQ(ring_place({100, 200, 300}, 10.9, 0.0, 5.99), (Triple64{110, 205, 300}));
    // Truncation goes toward zero: -10.9 becomes -10, where rounding down would give -11.
    EXPECT_EQ(ring_place({0, 0, 0}, 10.9, 3.141592653589793, 0), (Triple64{-10, 0, 0}));
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    // A distance too large for 64 bits stops at the maximum and a NaN height adds 0; a plain cast
    // of either would be undefined.
    EXPECT_EQ(ring_place({0, 0, 0}, 1e300, 0.0, std::nan("")), (Triple64{kMax, 0, 0}));
}

TEST(SpawnTables, ModelLists) {
    constexpr std::size_t kSizes[kModelListCount] = {9, 18, 10, 8, 12, 16, 23, 27, 11, 12, 15, 24, 10, 2, 4, 3, 20, 12, 1};
    for (std::size_t i = 0; i < kModelListCount; ++i) EXPECT_EQ(model_list(i).size(), kSizes[i]) << i;
    EXPECT_TRUE(std::ranges::equal(model_list(9), model_list(17)));
    EXPECT_EQ(model_list(14)[0], 30);
    EXPECT_EQ(model_list(18)[0], 17);
    EXPECT_TRUE(model_list(19).empty());
    // Repeats weight the draw: model 63 is five of the twelve Videveze hulls.
    EXPECT_EQ(std::ranges::count(model_list(17), 63), 5);
}

TEST(SpawnTables, ClampedLookups) {
    struct Case {
        std::uint32_t drive_class;
        std::uint8_t drive_byte, fuel;
    };
    constexpr Case kCases[] = {
        {0, 0, 0}, {9, 255, 80}, {10, 32, 8}, {13, 128, 0}, {14, 0, 0}, {15, 0, 0}, {200, 0, 0},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(drive_byte(c.drive_class), c.drive_byte) << c.drive_class;
        EXPECT_EQ(fuel_load(c.drive_class), c.fuel) << c.drive_class;
    }
    EXPECT_EQ(missile_code(0), 0xC0);
    EXPECT_EQ(missile_code(15), 0x84);
    EXPECT_EQ(bounty(15), 0u);
    EXPECT_EQ(bounty(16), 50u);
    EXPECT_EQ(bounty(21), 200u);
    EXPECT_EQ(bounty(22), 0u);
}

TEST(SpawnTables, LaserGrades) {
    struct Case {
        std::uint32_t value;
        std::size_t grade;
    };
    // Values on both sides of a threshold show that it belongs to the higher grade: 255 is still
    // grade 0, 256 is grade 1.
    constexpr Case kCases[] = {{0, 0}, {255, 0}, {256, 1}, {767, 1}, {768, 2}, {230399, 7}, {230400, 8}, {0xFFFFFFFF, 8}};
    for (const Case& c : kCases) EXPECT_EQ(laser_grade(c.value), c.grade) << c.value;
    EXPECT_EQ(laser_mass(0x88), 1);
    EXPECT_EQ(laser_mass(0xCF), 900);
    EXPECT_EQ(laser_mass(0x89), 0);  // not a grade's code
    EXPECT_EQ(laser_mass(0), 0);
}

}  // namespace
}  // namespace orv_core::spawn
