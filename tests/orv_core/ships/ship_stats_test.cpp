/*
 * Checks how ShipStats::from_block turns a 48-byte block into fields, and when it returns no
 * value. The decoding test feeds bytes that all differ, so a wrong offset, width or byte order
 * changes an expected number. The rejection test covers blocks of the wrong length and blocks
 * holding nothing but zeros.
 */
#include "orv_core/ships/ship_stats.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace orv_core::ships {
namespace {

// Byte i holds 0xA0 + i, so an expected value spells out its own offsets: 0xB3B2 can only be bytes
// 18 and 19, low byte first.
std::vector<std::uint8_t> block() {
    std::vector<std::uint8_t> b(48);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(0xA0 + i);
    return b;
}

TEST(ShipStats, FromBlock) {
    const auto s = ShipStats::from_block(block());
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->thrust, 0xA3A2A1A0u);
    // The low half of thrust, read as signed: 0xA1A0 is -24160. The high half gives the reverse
    // thrust.
    EXPECT_EQ(s->forward_thrust(), static_cast<std::int16_t>(0xA1A0));
    EXPECT_EQ(s->reverse_thrust(), static_cast<std::int16_t>(0xA3A2));
    EXPECT_EQ(s->gun_mountings, 0xA4u);
    EXPECT_TRUE(s->fuel_scoop);  // 0xA5: bit 0
    EXPECT_EQ(s->mass, static_cast<std::int16_t>(0xA7A6));
    EXPECT_EQ(s->capacity, static_cast<std::int16_t>(0xA9A8));
    EXPECT_EQ(s->word_10, 0xABAAu);
    EXPECT_EQ(s->view_distance, 0xADACu);
    EXPECT_EQ(s->name_number, 0xAFAEu);
    EXPECT_EQ(s->crew, static_cast<std::int16_t>(0xB1B0));
    EXPECT_EQ(s->missile_pylons, 0xB3B2u);
    EXPECT_EQ(s->drive, static_cast<std::int16_t>(0xB5B4));
    EXPECT_EQ(s->rating, 0xB7B6u);
    EXPECT_EQ(s->placement, 0xBBBAB9B8u);
    EXPECT_EQ(s->gun_offset, 0xC3C2C1C0u);  // bytes 28..31 are not read
    EXPECT_EQ(s->value_36, 0xC7C6C5C4u);
    EXPECT_EQ(s->value_40, 0xCBCAC9C8u);
    EXPECT_EQ(s->value_44, 0xCFCECDCCu);

    auto scoop = block();
    scoop[5] = 0xFE;  // the other bits of byte 5 are not kept
    EXPECT_FALSE(ShipStats::from_block(scoop)->fuel_scoop);
}

TEST(ShipStats, NoStatistics) {
    struct Case {
        const char* what;
        // The 47 and 49 byte blocks are filled with ones, so only their length can cause the
        // refusal.
        std::vector<std::uint8_t> bytes;
    };
    const Case kCases[] = {
        {"47 bytes", std::vector<std::uint8_t>(47, 1)},
        {"49 bytes", std::vector<std::uint8_t>(49, 1)},
        {"48 zero bytes", std::vector<std::uint8_t>(48, 0)},
    };
    for (const Case& c : kCases) EXPECT_FALSE(ShipStats::from_block(c.bytes).has_value()) << c.what;
    // A single nonzero byte is enough for a value, even the last one, so the zero check must cover
    // the whole block.
    std::vector<std::uint8_t> one(48, 0);
    one[47] = 1;
    EXPECT_TRUE(ShipStats::from_block(one).has_value());
}

}  // namespace
}  // namespace orv_core::ships
