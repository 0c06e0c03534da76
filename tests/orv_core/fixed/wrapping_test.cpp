/*
 * Checks fixed-width integer arithmetic against tables of worked values, chiefly where plain C++
 * signed arithmetic would overflow, shift too far or divide by zero. A row holds operands and
 * exact results; a loop passes it to the function under test, often in more than one overload, and
 * prints the operands on a mismatch. Rows cluster at the ends of the range, where wrapping shows.
 * Signed results go through bits() where a table is written in hexadecimal, so that one column can
 * serve both signednesses. The tests share only constants and helpers, so they can run in any
 * order.
 */
#include "orv_core/fixed/wrapping.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace orv_core::fixed {
namespace {

constexpr i32 kMin = std::numeric_limits<i32>::min();
constexpr i32 kMax = std::numeric_limits<i32>::max();
constexpr i64 kMin64 = std::numeric_limits<i64>::min();
constexpr i64 kMax64 = std::numeric_limits<i64>::max();

// The bits of a result, so that a table can give every width in hexadecimal.
constexpr u32 bits(i32 v) { return static_cast<u32>(v); }
constexpr u64 bits(i64 v) { return static_cast<u64>(v); }

TEST(Wrapping, AddSubMul32) {
    struct Case {
        i32 a, b;
        i32 add, sub, mul;
    };
    // Results are the true ones mod 2^32, read as signed. INT_MIN * -1 is 2^31, which wraps to
    // INT_MIN; INT_MAX squared is 2^62 - 2^32 + 1, which leaves 1.
    constexpr Case kCases[] = {
        {kMin, -1, kMax, kMin + 1, kMin},
        {kMax, 1, kMin, kMax - 1, kMax},
        {kMax, kMax, -2, 0, 1},
        {kMin, kMin, 0, 0, 0},
        {-1, -1, -2, 0, 1},
        {0, kMin, kMin, kMin, 0},
        {1, -1, 0, 2, -1},
        {kMin, 1, kMin + 1, kMax, kMin},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(wrapping_add(c.a, c.b), c.add) << c.a << " + " << c.b;
        EXPECT_EQ(wrapping_sub(c.a, c.b), c.sub) << c.a << " - " << c.b;
        EXPECT_EQ(wrapping_mul(c.a, c.b), c.mul) << c.a << " * " << c.b;
        // The unsigned words wrap to the same bits.
        EXPECT_EQ(wrapping_add(bits(c.a), bits(c.b)), bits(c.add)) << c.a << " + " << c.b;
        // This holds because two's complement addition, subtraction and multiplication give the
        // same low bits for either signedness: 0 - INT_MIN is 0x80000000 both ways.
        EXPECT_EQ(wrapping_sub(bits(c.a), bits(c.b)), bits(c.sub)) << c.a << " - " << c.b;
        EXPECT_EQ(wrapping_mul(bits(c.a), bits(c.b)), bits(c.mul)) << c.a << " * " << c.b;
    }
}

TEST(Wrapping, AddSubMul64) {
    struct Case {
        i64 a, b;
        i64 add, sub, mul;
    };
    // The same edges one width up: INT64_MAX squared is 2^126 - 2^64 + 1, so only the 1 is left
    // mod 2^64.
    constexpr Case kCases[] = {
        {kMin64, -1, kMax64, kMin64 + 1, kMin64},
        {kMax64, 1, kMin64, kMax64 - 1, kMax64},
        {kMax64, kMax64, -2, 0, 1},
        {kMin64, kMin64, 0, 0, 0},
        {0, kMin64, kMin64, kMin64, 0},
        {-1, -1, -2, 0, 1},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(wrapping_add(c.a, c.b), c.add) << c.a << " + " << c.b;
        EXPECT_EQ(wrapping_sub(c.a, c.b), c.sub) << c.a << " - " << c.b;
        EXPECT_EQ(wrapping_mul(c.a, c.b), c.mul) << c.a << " * " << c.b;
    }
}

TEST(Wrapping, NegAndAbs) {
    struct Case {
        i32 a;
        i32 neg, abs;
        u32 unsigned_abs;
    };
    // INT_MIN has no positive counterpart in an i32, so the signed absolute value stays negative
    // there. A caller that needs the true magnitude, 2^31, has to use the unsigned result.
    constexpr Case kCases[] = {
        {kMin, kMin, kMin, 0x80000000u},  // the x86 NEG of INT_MIN is INT_MIN
        {-1, 1, 1, 1},
        {0, 0, 0, 0},
        {1, -1, 1, 1},
        {kMax, kMin + 1, kMax, 0x7FFFFFFFu},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(wrapping_neg(c.a), c.neg) << c.a;
        EXPECT_EQ(wrapping_neg(bits(c.a)), bits(c.neg)) << c.a;
        EXPECT_EQ(wrapping_abs(c.a), c.abs) << c.a;
        EXPECT_EQ(fixed::unsigned_abs(c.a), c.unsigned_abs) << c.a;
    }
    // The braces on i64{-1} below matter: a bare -1 is an int and would select the 32-bit
    // overload.
    EXPECT_EQ(wrapping_neg(kMin64), kMin64);
    EXPECT_EQ(wrapping_neg(kMax64), kMin64 + 1);
    EXPECT_EQ(wrapping_neg(i64{-1}), 1);
}

// Shifts and rotations of the word 0x80000001, whose two set bits show both ends; the
// x86 rule takes the count mod 32.
TEST(Wrapping, ShiftsTakeTheCountMod32) {
    struct Case {
        u32 count;
        u32 shl, shr, sar, rotl, rotr;
    };
    constexpr u32 kWord = 0x80000001u;
    // Rows 32, 33, 63 and 64 must repeat rows 0, 1, 31 and 0. At count 1 the left shift drops the
    // top bit and gives 2, while the left rotation brings it round to bit 0 and gives 3.
    constexpr Case kCases[] = {
        {0, 0x80000001u, 0x80000001u, 0x80000001u, 0x80000001u, 0x80000001u},
        {1, 0x00000002u, 0x40000000u, 0xC0000000u, 0x00000003u, 0xC0000000u},
        {31, 0x80000000u, 0x00000001u, 0xFFFFFFFFu, 0xC0000000u, 0x00000003u},
        {32, 0x80000001u, 0x80000001u, 0x80000001u, 0x80000001u, 0x80000001u},
        {33, 0x00000002u, 0x40000000u, 0xC0000000u, 0x00000003u, 0xC0000000u},
        {63, 0x80000000u, 0x00000001u, 0xFFFFFFFFu, 0xC0000000u, 0x00000003u},
        {64, 0x80000001u, 0x80000001u, 0x80000001u, 0x80000001u, 0x80000001u},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(shl32(kWord, c.count), c.shl) << c.count;
        EXPECT_EQ(bits(shl32(static_cast<i32>(kWord), c.count)), c.shl) << c.count;
        EXPECT_EQ(shr32(kWord, c.count), c.shr) << c.count;
        // The word is negative as an i32, so the arithmetic shift copies its sign bit down: one
        // place gives 0xC0000000, where the logical shift gives 0x40000000.
        EXPECT_EQ(bits(sar32(static_cast<i32>(kWord), c.count)), c.sar) << c.count;
        EXPECT_EQ(rotl32(kWord, c.count), c.rotl) << c.count;
        EXPECT_EQ(rotr32(kWord, c.count), c.rotr) << c.count;
    }
    // A positive word fills with zeros; 1 << 31 and -1 << 31 are INT_MIN, not overflow.
    EXPECT_EQ(sar32(kMax, 31), 0);
    EXPECT_EQ(shl32(i32{1}, 31), kMin);
    EXPECT_EQ(shl32(i32{-1}, 31), kMin);
}

TEST(Wrapping, Rotl16TakesTheCountMod16) {
    struct Case {
        u32 count;
        std::uint16_t want;
    };
    // The modulus is the width of the word, 16, not the 32 of the shifts above: count 31 acts as
    // 15, which turns 0x8001 into 0xC000, the same as one place to the right.
    constexpr Case kCases[] = {{0, 0x8001}, {1, 0x0003}, {15, 0xC000}, {16, 0x8001}, {31, 0xC000}, {32, 0x8001}};
    for (const Case& c : kCases) EXPECT_EQ(rotl16(0x8001, c.count), c.want) << c.count;
}

// The shifts without the mod rule: counts at or past the width give 0 or the sign fill.
TEST(Wrapping, SaturatingShifts) {
    struct Case {
        u32 count;
        u64 shl64, shr64, sar64, sar64_max;  // of 0x8000000000000001, and sar of INT64_MAX
        u32 shl32, shr32, sar32, sar32_max;  // of 0x80000001, and sar of INT_MAX
    };
    constexpr u64 kWord64 = 0x8000000000000001u;
    constexpr u32 kWord = 0x80000001u;
    // Row 32 separates the two rules: shl32 would return the word unchanged there, while shl32_sat
    // gives 0. The 64-bit columns still shift normally at 32 and 63 and run out at 64. The last
    // count has every bit set, so an implementation that masked it or read it as negative would
    // give something else.
    constexpr Case kCases[] = {
        {0, kWord64, kWord64, kWord64, bits(kMax64), kWord, kWord, kWord, bits(kMax)},
        {1, 0x2u, 0x4000000000000000u, 0xC000000000000000u, 0x3FFFFFFFFFFFFFFFu, 0x2u, 0x40000000u, 0xC0000000u,
         0x3FFFFFFFu},
        {31, 0x80000000u, 0x100000000u, 0xFFFFFFFF00000000u, 0xFFFFFFFFu, 0x80000000u, 1, 0xFFFFFFFFu, 0},
        {32, 0x100000000u, 0x80000000u, 0xFFFFFFFF80000000u, 0x7FFFFFFFu, 0, 0, 0xFFFFFFFFu, 0},
        {63, 0x8000000000000000u, 1, ~u64{0}, 0, 0, 0, 0xFFFFFFFFu, 0},
        {64, 0, 0, ~u64{0}, 0, 0, 0, 0xFFFFFFFFu, 0},
        {0xFFFFFFFFu, 0, 0, ~u64{0}, 0, 0, 0, 0xFFFFFFFFu, 0},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(shl64_sat(kWord64, c.count), c.shl64) << c.count;
        EXPECT_EQ(bits(shl64_sat(static_cast<i64>(kWord64), c.count)), c.shl64) << c.count;
        EXPECT_EQ(shr64_sat(kWord64, c.count), c.shr64) << c.count;
        EXPECT_EQ(bits(sar64_sat(static_cast<i64>(kWord64), c.count)), c.sar64) << c.count;
        // INT64_MAX is not negative, so its fill is zeros and large counts end at 0, where the
        // negative word ends at all ones.
        EXPECT_EQ(bits(sar64_sat(kMax64, c.count)), c.sar64_max) << c.count;
        EXPECT_EQ(shl32_sat(kWord, c.count), c.shl32) << c.count;
        EXPECT_EQ(shr32_sat(kWord, c.count), c.shr32) << c.count;
        EXPECT_EQ(bits(sar32_sat(static_cast<i32>(kWord), c.count)), c.sar32) << c.count;
        EXPECT_EQ(bits(sar32_sat(kMax, c.count)), c.sar32_max) << c.count;
    }
}

TEST(Wrapping, WideProducts32) {
    struct Case {
        i32 a, b;
        i64 wide;
        i32 high;
    };
    // The high word is the 64-bit product shifted down 32 places, rounding toward minus infinity.
    // -1 * 1 therefore has high word -1, not 0, and INT_MIN * INT_MAX, which is
    // -0x3FFFFFFF80000000, has -0x40000000.
    constexpr Case kCases[] = {
        {kMin, kMin, 0x4000000000000000, 0x40000000},
        {kMin, kMax, -0x3FFFFFFF80000000, -0x40000000},
        {kMax, kMax, 0x3FFFFFFF00000001, 0x3FFFFFFF},
        {kMin, -1, 0x80000000, 0},
        {-1, -1, 1, 0},
        {-1, 1, -1, -1},
        {0, kMin, 0, 0},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(mul_wide(c.a, c.b), c.wide) << c.a << " * " << c.b;
        EXPECT_EQ(mul_high(c.a, c.b), c.high) << c.a << " * " << c.b;
    }
    // Unsigned operands must be widened without sign: (2^32 - 1)^2 is 2^64 - 2^33 + 1. Read as
    // signed, both operands would be -1 and the product 1.
    EXPECT_EQ(mul_wide(0xFFFFFFFFu, 0xFFFFFFFFu), 0xFFFFFFFE00000001u);
    EXPECT_EQ(mul_wide(0x80000000u, 2u), 0x100000000u);
}

TEST(Wrapping, WideProducts64) {
    struct Case {
        i64 a, b;
        u64 high, low;  // the 128-bit product's halves
    };
    // A negative product fills the high half with its sign, so -1 * 1 is all ones in both halves.
    // INT64_MIN * INT64_MAX is -2^126 + 2^63: the first term gives the high half, the second the
    // low.
    constexpr Case kCases[] = {
        {kMin64, kMin64, 0x4000000000000000u, 0},
        {kMin64, kMax64, 0xC000000000000000u, 0x8000000000000000u},
        {kMax64, kMax64, 0x3FFFFFFFFFFFFFFFu, 1},
        {kMin64, -1, 0, 0x8000000000000000u},
        {-1, -1, 0, 1},
        {-1, 1, ~u64{0}, ~u64{0}},
    };
    for (const Case& c : kCases) {
        const i128 p = mul_wide(c.a, c.b);
        // Converting to u128 first makes this a shift of an unsigned value, and the halves are
        // then compared as ordinary 64-bit words.
        EXPECT_EQ(static_cast<u64>(static_cast<u128>(p) >> 64), c.high) << c.a << " * " << c.b;
        EXPECT_EQ(static_cast<u64>(p), c.low) << c.a << " * " << c.b;
    }
    const u128 p = mul_wide(~u64{0}, ~u64{0});
    EXPECT_EQ(static_cast<u64>(p >> 64), 0xFFFFFFFFFFFFFFFEu);
    EXPECT_EQ(static_cast<u64>(p), 1u);
}

// The x86 IDIV faults on a zero divisor and on INT_MIN / -1; these rows are the values
// the guarded division gives instead, beside ordinary truncating rows.
TEST(Wrapping, GuardedDivision32) {
    struct Case {
        i32 a, b;
        i32 quotient, remainder;
    };
    // For a divisor other than zero, quotient * b + remainder gives a back, wrapping if need be:
    // -7 / 2 is -3 with remainder -1, and -3 * 2 - 1 is -7. The remainder takes the sign of the
    // dividend. With a zero divisor both results are 0, so that identity can't be relied on there.
    constexpr Case kCases[] = {
        {kMin, -1, kMin, 0},
        {kMin, 0, 0, 0},
        {7, 0, 0, 0},
        {0, 0, 0, 0},
        {-7, 2, -3, -1},
        {7, -2, -3, 1},
        {kMin, 1, kMin, 0},
        {kMax, -1, kMin + 1, 0},
        {kMin, kMax, -1, -1},
        {-1, kMin, 0, -1},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(div_trunc(c.a, c.b), c.quotient) << c.a << " / " << c.b;
        EXPECT_EQ(rem_trunc(c.a, c.b), c.remainder) << c.a << " % " << c.b;
    }
}

TEST(Wrapping, GuardedDivision64) {
    struct Case {
        i64 a, b;
        i64 quotient, remainder;
    };
    // INT64_MIN / INT64_MAX is -1 with remainder -1, since the dividend's magnitude is one larger
    // than the divisor's.
    constexpr Case kCases[] = {
        {kMin64, -1, kMin64, 0},
        {kMin64, 0, 0, 0},
        {-7, 2, -3, -1},
        {kMin64, kMax64, -1, -1},
        {kMax64, -1, kMin64 + 1, 0},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(div_trunc(c.a, c.b), c.quotient) << c.a << " / " << c.b;
        EXPECT_EQ(rem_trunc(c.a, c.b), c.remainder) << c.a << " % " << c.b;
    }
}

TEST(Wrapping, Low32KeepsTheLowBits) {
    struct Case {
        i64 a;
        i32 want;
    };
    // The upper half is dropped, not clamped: 0x180000000 keeps 0x80000000, which is INT_MIN, and
    // INT64_MAX keeps 32 ones, which is -1. A value that already fits an i32 comes back unchanged.
    constexpr Case kCases[] = {
        {0x180000000, kMin}, {-1, -1}, {kMin64, 0}, {kMax64, -1}, {0x100000000, 0}, {kMin, kMin},
    };
    for (const Case& c : kCases) EXPECT_EQ(low32(c.a), c.want) << c.a;
    EXPECT_EQ(low32(u64{0x123456789ABCDEF0u}), 0x9ABCDEF0u);
}

// 1.31 products round toward minus infinity; -1.0 times -1.0 wraps back to -1.0.
TEST(Wrapping, Mul131) {
    struct Case {
        i32 a, b;
        i32 want;
    };
    // The result is the 64-bit product shifted right 31 places. 0x40000000 is 0.5, and 0.5 * 0.5
    // gives 0x20000000, or 0.25. The raw product -1 rounds down to -1, while the raw product 1
    // rounds down to 0.
    constexpr Case kCases[] = {
        {kMin, kMin, kMin},
        {kMax, kMax, 0x7FFFFFFE},
        {kMin, kMax, kMin + 1},
        {0x40000000, 0x40000000, 0x20000000},
        {-1, 1, -1},
        {1, 1, 0},
        {kMin, -1, 1},
        {0, kMin, 0},
    };
    for (const Case& c : kCases) EXPECT_EQ(mul_1_31(c.a, c.b), c.want) << c.a << " * " << c.b;
}

TEST(Wrapping, HighestBit) {
    struct Case {
        u64 v;
        u32 want;
    };
    // The result is a bit index counted from 0. Zero has no set bit and also gives 0, so a caller
    // that must tell 0 from 1 has to test for it first.
    constexpr Case kCases[] = {{0, 0}, {1, 0}, {2, 1}, {0x7FFFFFFF, 30}, {0x80000000u, 31}, {0xFFFFFFFFu, 31}};
    for (const Case& c : kCases) {
        // Every value in the table fits 32 bits, so this cast loses nothing and both widths must
        // agree.
        EXPECT_EQ(highest_bit(static_cast<u32>(c.v)), c.want) << c.v;
        EXPECT_EQ(highest_bit(c.v), c.want) << c.v;
    }
    EXPECT_EQ(highest_bit(u64{0x100000000u}), 32u);
    EXPECT_EQ(highest_bit(u64{0x8000000000000000u}), 63u);
    EXPECT_EQ(highest_bit(~u64{0}), 63u);
}

TEST(Wrapping, SignExtend) {
    struct Case {
        u32 value, bits;
        i32 want;
    };
    // The top bit of the field is its sign: in 11 bits 0x3FF stays 1023 and 0x400 becomes 0x400 -
    // 0x800 = -1024. With 0x80000000 and 31 bits the set bit lies just above the field, giving 0.
    // Widths of 32 and more return the word as it is.
    constexpr Case kCases[] = {
        {0xFFFFFFFFu, 0, 0},  // an empty field
        {0, 1, 0},
        {1, 1, -1},
        {0x3FF, 11, 1023},
        {0x400, 11, -1024},
        {0x7FF, 11, -1},
        {0xFFFFFBFFu, 11, 1023},  // bits above the field are ignored
        {0x40000000u, 31, -0x40000000},
        {0x80000000u, 31, 0},
        {0x80000000u, 32, kMin},
        {0x7FFFFFFFu, 32, kMax},
        {0xFFFFFFFFu, 33, -1},
        {0x80000000u, 64, kMin},
    };
    for (const Case& c : kCases) EXPECT_EQ(sign_extend(c.value, c.bits), c.want) << c.value << ", " << c.bits;
}

}  // namespace
}  // namespace orv_core::fixed
