/*
 * Checks how a landing pad's offset is found: a port letter and a bay index select one of 18
 * entries, whose three coordinates are turned by a fixed-point orientation and scaled by 1024. The
 * expected values depend on 32-bit wrapping and on rounding down. position sits on top of offset
 * and answers with a fixed place when its flag is false.
 */
#include "orv_core/traffic/pads.hpp"

#include "support/traffic/pad_table.hpp"

#include <gtest/gtest.h>

namespace orv_core::pads {
namespace {

constexpr std::int32_t kHalf = 0x40000000;  // 0.5 in 1.31
// Half scale, because 1.0 would be 2^31 and does not fit a signed 32-bit value.
constexpr Orientation kHalfIdentity = {{{kHalf, 0, 0}, {0, kHalf, 0}, {0, 0, kHalf}}};

Pads pads_from(const orv_test::traffic::PadEntries& entries) {
    auto p = Pads::from_bytes(orv_test::traffic::pad_table(entries));
    // EXPECT and not ASSERT, since gtest's ASSERT macros cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(p.ok());
    return *p;
}

TEST(Pads, TableLength) {
    // 18 entries of three 32-bit values make 216 bytes.
    EXPECT_TRUE(Pads::from_bytes(std::vector<std::uint8_t>(216)).ok());
    EXPECT_EQ(Pads::from_bytes(std::vector<std::uint8_t>(215)).error().text, "pad tables must be 216 bytes, not 215");
    EXPECT_EQ(Pads::from_bytes(std::vector<std::uint8_t>(217)).error().text, "pad tables must be 216 bytes, not 217");
    EXPECT_EQ(Pads::from_bytes({}).error().text, "pad tables must be 216 bytes, not 0");
}

TEST(Pads, EntryByPortLetterAndIndex) {
    // Entry k holds x = 2(k + 1), so at half scale the offset's x is (k + 1) << 10.
    orv_test::traffic::PadEntries entries{};
    // Every entry gets its own x, so the result tells which one was read.
    for (int k = 0; k < 18; ++k) entries[k] = {2 * (k + 1), 0, 0};
    const Pads pads = pads_from(entries);
    struct Case {
        char letter;
        std::uint16_t index;
        int entry;
    };
    // The letter picks a first entry and the index is added to it: R starts at 6, so index 7 reads
    // entry 13. The ranges overlap, as S and W both start at 10. Bytes that are no letters still
    // select an entry.
    const Case kCases[] = {
        {'V', 0, 0}, {'V', 7, 7}, {'Y', 0, 2}, {'U', 1, 5}, {'A', 0, 6},  {'R', 7, 13},
        {'S', 0, 10}, {'W', 3, 13}, {'Z', 7, 17}, {'\0', 0, 6}, {'\xFF', 0, 10},
    };
    for (const auto& c : kCases) {
        // char may be signed; the cast keeps '\xFF' at 255 instead of -1.
        auto off = pads.offset(static_cast<std::uint8_t>(c.letter), c.index, kHalfIdentity);
        ASSERT_TRUE(off.ok()) << c.letter;
        EXPECT_EQ(*off, (Offset{(c.entry + 1) * 1024, 0, 0})) << c.letter << " " << c.index;
    }
    EXPECT_EQ(pads.offset('V', 8, kHalfIdentity).error().text, "bay 8 exceeds F880's maximum of 7");
    EXPECT_EQ(pads.offset('V', 0xFFFF, kHalfIdentity).error().text, "bay 65535 exceeds F880's maximum of 7");
}

TEST(Pads, OffsetArithmetic) {
    struct Case {
        const char* name;
        std::array<std::int32_t, 3> pad;
        Orientation rows;
        Offset want;
    };
    // Each pad coordinate multiplies one row and the products are added by column, so in the
    // second case z = 4000 with half in the first column gives x = 2000 x 1024. -1 x 0.5 rounds
    // down to -1 and gives -1024. In the wrapping sum, two products of 0x7FFFFFFE add up to -4,
    // and scaling makes that -4096.
    const Case kCases[] = {
        {"half scale", {1000, -2000, 3000}, kHalfIdentity, {512000, -1024000, 1536000}},
        {"rows mix the axes", {1000, 2000, 4000}, {{{0, kHalf, 0}, {0, 0, kHalf}, {kHalf, 0, 0}}}, {2048000, 512000, 1024000}},
        {"products round down", {-1, 1, 0}, kHalfIdentity, {-1024, 0, 0}},
        {"the sum wraps in 32 bits", {0x7FFFFFFF, 0x7FFFFFFF, 0},
         {{{0x7FFFFFFF, 0, 0}, {0x7FFFFFFF, 0, 0}, {0, 0, 0}}}, {-4096, 0, 0}},
        {"the scaling wraps in 32 bits", {0x00800000, 0x00400002, 0}, kHalfIdentity, {0, -2147482624, 0}},
        {"-1.0 squared wraps to nothing", {-0x7FFFFFFF - 1, 0, 0}, {{{-0x7FFFFFFF - 1, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, {0, 0, 0}},
    };
    for (const auto& c : kCases) {
        orv_test::traffic::PadEntries entries{};
        entries[0] = c.pad;
        auto off = pads_from(entries).offset('V', 0, c.rows);
        ASSERT_TRUE(off.ok()) << c.name;
        EXPECT_EQ(*off, c.want) << c.name;
    }
}

TEST(Pads, PositionOfAPortWithoutPads) {
    orv_test::traffic::PadEntries entries{};
    entries[0] = {2, 4, 6};
    const Pads pads = pads_from(entries);
    EXPECT_EQ(*pads.position('V', 0, kHalfIdentity, false), (Offset{0, 0, -1}));
    // Without the flag the index is not checked: bay 9 gets the same answer as bay 0.
    EXPECT_EQ(*pads.position('V', 9, kHalfIdentity, false), (Offset{0, 0, -1}));
    EXPECT_EQ(*pads.position('V', 0, kHalfIdentity, true), (Offset{1024, 2048, 3072}));
    EXPECT_EQ(pads.position('V', 9, kHalfIdentity, true).error().text, "bay 9 exceeds F880's maximum of 7");
}

}  // namespace
}  // namespace orv_core::pads
