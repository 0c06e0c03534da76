/*
 * Checks little-endian reads, appends and overwrites on byte vectors, together with the bounds
 * test fits. Accessors do not report a bad offset to their caller but end the process, so code
 * that handles outside data has to ask fits first.
 */
#include "orv_core/base/little_endian.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace orv_core::le {
namespace {

const std::vector<std::uint8_t> kBytes = {0x01, 0x80, 0xFF, 0x7F, 0xFE};

TEST(LittleEndian, ReadsUpToTheLastByte) {
    EXPECT_EQ(u8(kBytes, 4), 0xFE);
    EXPECT_EQ(u16(kBytes, 0), 0x8001);
    EXPECT_EQ(u16(kBytes, 3), 0xFE7F);
    // The bytes 01 80 form 0x8001, and with the sign bit set that is 32769 - 65536 = -32767, or
    // -0x7FFF.
    EXPECT_EQ(i16(kBytes, 0), -0x7FFF);
    EXPECT_EQ(u32(kBytes, 0), 0x7FFF8001u);
    EXPECT_EQ(u32(kBytes, 1), 0xFE7FFF80u);
    EXPECT_EQ(i32(kBytes, 1), -0x01800080);
}

TEST(LittleEndian, WritersAndReadersAgree) {
    std::vector<std::uint8_t> out;
    put_u8(out, 0xAB);
    put_u16(out, 0x1234);
    put_u32(out, 0x89ABCDEFu);
    put_i32(out, -2);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0xAB, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0xFE, 0xFF, 0xFF, 0xFF}));
    // The appends made 1 + 2 + 4 + 4 = 11 bytes, so 9 is the last offset where two bytes fit.
    set_u16(out, 9, 0x0102);
    set_u32(out, 0, 0xDDCCBBAAu);
    EXPECT_EQ(u32(out, 0), 0xDDCCBBAAu);
    EXPECT_EQ(u16(out, 9), 0x0102);
}

TEST(LittleEndian, Fits) {
    constexpr std::size_t kHuge = std::numeric_limits<std::size_t>::max();
    struct Case {
        std::size_t size, pos, width;
        bool want;
    };
    // A plain sum would let the wrapped cases pass: the largest offset plus 4 comes to 3, which is
    // below 5. A width of 0 fits at the very end but not beyond it.
    constexpr Case kCases[] = {
        {5, 1, 4, true}, {5, 2, 4, false}, {5, 5, 0, true}, {5, 6, 0, false},
        {0, 0, 1, false}, {5, kHuge, 4, false},  // pos + width wraps: still refused
        {5, kHuge - 1, 2, false},
    };
    for (const Case& c : kCases) EXPECT_EQ(fits(c.size, c.pos, c.width), c.want) << c.size << " " << c.pos;
}

// A read past the end is this program's fault, not the data's: it stops with a message in
// every build rather than read the bytes behind the string.
TEST(LittleEndianDeathTest, AnUncheckedReadStops) {
    // In this style the child process runs the test binary afresh instead of continuing from a
    // fork, which holds up if other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH((void)u32(kBytes, 2), "unchecked access at offset 2, length 4, in 5 bytes");
    // Here the offset plus 2 wraps to 1, so the accessor's own check must withstand overflow as
    // well.
    EXPECT_DEATH((void)u16(kBytes, std::numeric_limits<std::size_t>::max()), "length 2");
    EXPECT_DEATH((void)u8(std::span<const std::uint8_t>(), 0), "offset 0, length 1, in 0 bytes");
    std::vector<std::uint8_t> out(3);
    EXPECT_DEATH(set_u32(out, 0, 1), "offset 0, length 4, in 3 bytes");
}

}  // namespace
}  // namespace orv_core::le
