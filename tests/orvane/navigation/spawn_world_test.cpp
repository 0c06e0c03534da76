/*
 * Checks hull statistics read from raw model tables, the limit on how many calls a place allows,
 * and the names and random words of police ships. The hull test builds its tables with ModelTables
 * and then patches statistics bytes by hand, so it pins the byte layout as well as the values. The
 * other tests need only plain arguments and case tables.
 */
#include "orvane/navigation/spawn_world.hpp"

#include "support/world/model_tables.hpp"

#include <gtest/gtest.h>

namespace orvane::navigation {
namespace {

TEST(HullData, ReadsTheStatisticsWordsAndCargoSpace) {
    orv_test::world::ModelTables tables;
    for (const std::uint32_t m : {29u, 30u})
        tables.model(m, {.scale_a = 0, .scale_b = 0, .flags = 0, .surface = 0, .radius_a = 0, .radius_b = 0,
                         .has_stats = 1, .extent_high = 0});
    // The s6 word is read as a signed 16-bit mass: 0xFF38 is 65,336, and 65,336 - 65,536 = -200.
    tables.stats(30, {.s0 = 0, .s2 = 0, .byte4 = 0, .s6 = 0xFF38, .capacity = 75, .drive = 3, .includes_drive = false});
    std::vector<std::uint8_t> stats = tables.stats_blocks();
    // Blocks are 48 bytes long, so model 30's starts at byte 1,440, with the low byte of each word
    // first. For word 20 only the high byte is patched; its low byte is the drive, 3, set above.
    stats[30 * 48 + 18] = 0xFE;  // word 18: -2
    stats[30 * 48 + 19] = 0xFF;
    stats[30 * 48 + 21] = 0x05;  // word 20: 0x0503
    const orv_core::objects::Models models{tables.records(), stats, tables.gameplay()};

    const auto hull = hull_data(models, 30);
    ASSERT_TRUE(hull.has_value());
    EXPECT_EQ(hull->mass, -200);
    EXPECT_EQ(hull->missile_mountings, -2);
    EXPECT_EQ(hull->drive_word, 0x0503);
    EXPECT_EQ(hull->capacity, 75u);

    EXPECT_FALSE(hull_data(models, orv_test::world::ModelTables::kModels).has_value());  // past the table
    // One byte short of the end of block 30 (bytes 1,440 to 1,487). A partial block gives no hull,
    // while block 29, which ends at byte 1,439, still reads.
    const orv_core::objects::Models short_stats{tables.records(), std::span(stats).first(30 * 48 + 47),
                                                tables.gameplay()};
    EXPECT_FALSE(hull_data(short_stats, 30).has_value());
    EXPECT_TRUE(hull_data(short_stats, 29).has_value());
}

TEST(BayQuota, AllowsWhileTheCountDoesNotExceedTheLimit) {
    struct Case {
        std::vector<std::uint32_t> limits;
        std::optional<std::size_t> docked;
        std::uint32_t place;
        std::uint32_t allowed;  // calls allowed out of ten
    };
    // A limit of 3 lets four calls through, at counts 0, 1, 2 and 3. The docked index uses up one
    // call at its own place only: docked at 0, {3, 3} gives 3 calls at place 0 and still 4 at
    // place 1.
    const Case kCases[] = {
        {{3, 3}, std::nullopt, 0, 4},
        {{3, 3}, 0, 0, 3},
        {{3, 3}, 0, 1, 4},
        {{0}, std::nullopt, 0, 1},
        {{0}, 0, 0, 0},
        {{3}, std::nullopt, 1, 0},  // no such place
        {{3}, 5, 0, 4},             // docked past the list: no effect
    };
    for (const Case& c : kCases) {
        BayQuota quota(c.limits, c.docked);
        std::uint32_t allowed = 0;
        for (int k = 0; k < 10; ++k) allowed += quota.allow(c.place) ? 1 : 0;
        EXPECT_EQ(allowed, c.allowed) << c.place << " " << c.docked.value_or(99);
    }
}

TEST(Police, NameAndRandomWords) {
    EXPECT_EQ(police_name("Wasp Interceptor", 0), "Wasp Interceptor 1");
    EXPECT_EQ(police_name("Wasp", 41), "Wasp 42");
    // The number is the serial plus one, worked out in more than 32 bits, so the largest serial
    // does not come round to 0.
    EXPECT_EQ(police_name("Wasp", 0xFFFFFFFF), "Wasp 4294967296");
    struct Case {
        std::uint32_t model;
        std::uint8_t variant;
        std::uint32_t serial;
        orv_core::RandomState want;
    };
    // The first word is 0x504F4C49 XOR the model, the second (serial + 1 + variant) x 0x9E3779B9
    // modulo 2^32: serial 4 and variant 2 give the factor 7.
    constexpr Case kCases[] = {
        {0, 0, 0, {.a = 0x504F4C49, .b = 0x9E3779B9}},
        {0x41, 2, 4, {.a = 0x504F4C08, .b = 7u * 0x9E3779B9u}},
        {0x504F4C49, 255, 0xFFFFFFFF, {.a = 0, .b = 255u * 0x9E3779B9u}},  // the serial wraps
    };
    for (const Case& c : kCases) EXPECT_EQ(police_words(c.model, c.variant, c.serial), c.want) << c.model;
}

}  // namespace
}  // namespace orvane::navigation
