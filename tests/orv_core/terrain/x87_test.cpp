/*
 * Compares the software 80-bit type Ext with the host's long double. Random operands go through
 * Ext's arithmetic and, as to_host values, through the host's; from_host turns the host's result
 * back into an Ext for an exact comparison. Fixed cases then pin down signed zeros, infinities,
 * NaN, truncated quotients and the conversions to singles and integers. The random sweeps need a
 * long double with a 64-bit mantissa, and their fixed seeds make a failure repeatable.
 */
#include "orv_core/terrain/x87.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace orv_core::x87 {
namespace {

// The host's 80-bit long double (64-bit mantissa, rounding to nearest) is the reference.
long double to_host(const Ext& v) {
    // Bit 63 of the mantissa is the units bit, so 1.0 is 0x8000000000000000 with exponent 0: 2^63
    // x 2^(0 - 63). The kind is not looked at, so v must be finite.
    const long double magnitude = std::ldexp(static_cast<long double>(v.mantissa), v.exponent - 63);
    return v.negative ? -magnitude : magnitude;
}

Ext from_host(long double v) {
    // Zero has no leading bit to normalize. signbit is needed because -0.0 < 0 is false.
    if (v == 0) return Ext::zero(std::signbit(v));
    int e = 0;
    const long double m = std::frexp(std::fabs(v), &e);  // [0.5, 1)
    // frexp's range starts at 0.5 and Ext's at 1, hence e - 1. For 1.5, m is 0.75 and e is 1,
    // which gives mantissa 0xC000000000000000 and exponent 0.
    return {static_cast<std::uint64_t>(std::ldexp(m, 64)), e - 1, kFinite, v < 0};
}

Ext value(double v) { return from_host(static_cast<long double>(v)); }

Ext random_normal(std::mt19937_64& rng) {
    std::uniform_int_distribution<std::int32_t> exponent(-200, 200);
    // Setting the top bit keeps the value normalized. Exponents within 200 of zero keep sums,
    // products and quotients far from the host's overflow and underflow.
    const std::uint64_t mantissa = rng() | 0x8000000000000000ull;
    return {mantissa, exponent(rng), kFinite, (rng() & 1) != 0};
}

TEST(X87, AddAndMulMatchTheHostExtendedType) {
    std::mt19937_64 rng(20);
    for (int i = 0; i < 200000; ++i) {
        Ext a = random_normal(rng);
        Ext b = random_normal(rng);
        if (i % 4 == 1) b.exponent = a.exponent + static_cast<std::int32_t>(rng() % 5) - 2;  // close exponents
        if (i % 4 == 2) b.exponent = a.exponent - static_cast<std::int32_t>(rng() % 130);   // near the shift limit
        if (i % 16 == 3) b = a.negated();                                                   // exact cancellation
        const long double sum = to_host(a) + to_host(b);
        const Ext got = Ext::add(a, b);
        // Zero sums are checked apart: the host rounds an exact cancellation to +0, while Ext::add
        // keeps the left operand's sign, so from_host(sum) would differ for a negative a.
        if (sum == 0) {
            EXPECT_TRUE(got.is_zero());
            EXPECT_EQ(got.negative, a.negative) << "an exact cancellation takes the left operand's sign";
        } else {
            ASSERT_EQ(got, from_host(sum)) << i;
        }
        ASSERT_EQ(Ext::mul(a, b), from_host(to_host(a) * to_host(b))) << i;
    }
}

TEST(X87, DivisionMatchesTheHostWhenTheDividendMantissaIsNotSmaller) {
    std::mt19937_64 rng(87);
    for (int i = 0; i < 200000; ++i) {
        Ext a = random_normal(rng);
        Ext b = random_normal(rng);
        // Only the mantissas swap; exponents and signs stay. With the larger mantissa on top,
        // their quotient lies in [1, 2), where Ext::div rounds as the host does. The opposite
        // order truncates, as 1 / 1.5 shows below.
        if (a.mantissa < b.mantissa) std::swap(a.mantissa, b.mantissa);
        ASSERT_EQ(Ext::div(a, b), from_host(to_host(a) / to_host(b))) << i;
    }
}

TEST(X87, WorkedCases) {
    struct Case {
        const char* label;
        Ext got, want;
    };
    const Ext one = value(1.0);
    // 1 / 1.5 is binary 0.101010..., so the bits past the 64th are again 1010... and rounding to
    // nearest would end the mantissa in AB; truncation leaves AA. 1.75 / 1.5 has the larger
    // dividend mantissa and so rounds.
    const Case kCases[] = {
        {"(-1) + 1 is a negative zero", Ext::add(value(-1.0), one), Ext::zero(true)},
        {"1 + (-1) is a positive zero", Ext::add(one, value(-1.0)), Ext::zero(false)},
        {"1 / 1.5 is truncated", Ext::div(one, value(1.5)), {0xAAAAAAAAAAAAAAAAull, -1, kFinite, false}},
        {"1.5 / 1", Ext::div(value(1.5), one), value(1.5)},
        {"3 / 2", Ext::div(value(3.0), value(2.0)), value(1.5)},
        {"1.75 / 1.5 rounds", Ext::div(value(1.75), value(1.5)), from_host(1.75L / 1.5L)},
        {"1 + 2^-200", Ext::add(one, value(std::ldexp(1.0, -200))), one},
        {"1 - 2^-200", Ext::add(one, value(-std::ldexp(1.0, -200))), one},
        {"0 x infinity", Ext::mul(Ext::zero(false), Ext::infinity(false)), Ext::not_a_number()},
        {"infinity - infinity", Ext::add(Ext::infinity(false), Ext::infinity(true)), Ext::not_a_number()},
        {"-2 / 0", Ext::div(value(-2.0), Ext::zero(false)), Ext::infinity(true)},
        {"0 / 0", Ext::div(Ext::zero(false), Ext::zero(false)), Ext::not_a_number()},
        {"1 / -infinity", Ext::div(one, Ext::infinity(true)), Ext::zero(true)},
        {"-0 + -0", Ext::add(Ext::zero(true), Ext::zero(true)), Ext::zero(true)},
        {"-0 + 0", Ext::add(Ext::zero(true), Ext::zero(false)), Ext::zero(false)},
    };
    // The not_a_number rows can pass only because Ext's == holds between two NaNs, unlike the
    // built-in floating types.
    for (const Case& c : kCases) EXPECT_EQ(c.got, c.want) << c.label;
}

TEST(X87, Conversions) {
    struct Single {
        std::int32_t from;
        std::uint32_t want;
    };
    // A single holds 24 significant bits, so above 2^24 the step is 2 and odd integers are ties.
    // INT32_MIN has no positive counterpart in 32 bits, but -2^31 is exact as a single.
    const Single kSingles[] = {
        {(1 << 24) + 1, 0x4B800000},  // 2^24: the tie goes to even
        {(1 << 24) + 3, 0x4B800002},  // 2^24 + 4
        {-7, 0xC0E00000},
        {0, 0},
        {INT32_MIN, 0xCF000000},
    };
    for (const Single& c : kSingles) EXPECT_EQ(single_from_int(c.from), c.want) << c.from;

    // 0.99999994 x 32,768 truncated.
    EXPECT_EQ(Ext::mul(Ext::from_single(0x3F7FFFFF), Ext::from_int(32768)).to_int(), 32767);
    // Singles of every class come back unchanged, subnormals included.
    for (std::uint32_t bits : {0x00000001u, 0x80400000u, 0x007FFFFFu, 0x3F800000u, 0x7F7FFFFFu, 0xFF800000u})
        EXPECT_EQ(Ext::from_single(bits).to_single(), bits) << std::hex << bits;
    // A NaN's payload is not kept: the low bit is gone after the round trip.
    EXPECT_EQ(Ext::from_single(0x7FC00001).to_single(), 0x7FC00000u);
    // Rounding into and below the subnormal range.
    const Ext half_smallest{0x8000000000000000ull, -150, kFinite, false};
    EXPECT_EQ(half_smallest.to_single(), 0u);  // a tie at exponent -150 rounds to even
    // One bit above half of 2^-149, the smallest single, is enough to round up to it.
    EXPECT_EQ((Ext{0x8000000000000001ull, -150, kFinite, false}.to_single()), 1u);
    // Just under 2^-126, this rounds up out of the subnormal range, and the carry gives the
    // smallest normal single.
    EXPECT_EQ((Ext{0xFFFFFFFFFFFFFFFFull, -127, kFinite, false}.to_single()), 0x00800000u);
    EXPECT_EQ((Ext{0x8000000000000000ull, 128, kFinite, true}.to_single()), 0xFF800000u);

    struct Int {
        Ext from;
        std::int32_t want;
    };
    // to_int drops the fraction toward zero and keeps the low 32 bits, so 2^32 + 5 gives 5.
    // Out-of-range values give 0 here instead of saturating.
    const Int kInts[] = {
        {value(-2.75), -2},
        {value(0.5), 0},
        {value(4294967296.0 + 5.0), 5},         // modulo 2^32
        {{0x8000000000000000ull, 63, kFinite, false}, 0},  // 2^63
        {{0x8000000000000000ull, 63, kFinite, true}, 0},   // -2^63
        {{0x8000000000000001ull, 63, kFinite, true}, 0},   // beyond -2^63
        {Ext::infinity(false), 0},
        {Ext::not_a_number(), 0},
    };
    for (const Int& c : kInts) EXPECT_EQ(c.from.to_int(), c.want);
}

}  // namespace
}  // namespace orv_core::x87
