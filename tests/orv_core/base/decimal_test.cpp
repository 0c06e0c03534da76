/*
 * Pins which number texts the decimal parsers take and how wide values are narrowed. Parsing
 * accepts the whole text or nothing, with no trimming of spaces. Integers too large for their type
 * are refused, while floats too large become infinity, and the narrowing functions clamp instead
 * of failing.
 */
#include "orv_core/base/decimal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orv_core::decimal {
namespace {

struct UnsignedCase {
    const char* text;
    std::optional<std::uint8_t> want;
};

TEST(Decimal, UnsignedNumbers) {
    // A leading plus and leading zeros are accepted, but a minus is refused even for zero. 255 and
    // 256 stand on either side of the limit of the 8-bit type.
    const UnsignedCase cases[] = {
        {"0", 0}, {"255", 255}, {"+4", 4}, {"007", 7},
        {"256", std::nullopt},  // overflow of the width
        {"-1", std::nullopt}, {"-0", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt},
        {"++1", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt}, {"1e2", std::nullopt},
        {"0x1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_unsigned<std::uint8_t>(c.text), c.want) << c.text;
    EXPECT_EQ(parse_unsigned<std::uint32_t>("4294967295"), 4294967295u);
    EXPECT_EQ(parse_unsigned<std::uint32_t>("4294967296"), std::nullopt);
}

struct FloatCase {
    const char* text;
    std::optional<double> want;  // nullopt: refused
};

TEST(Decimal, FloatForms) {
    const double inf = std::numeric_limits<double>::infinity();
    // At least one digit is needed, before or after the point, and an exponent mark needs digits
    // of its own. NaN is tested apart from this table because it never compares equal to itself.
    const FloatCase cases[] = {
        {"1", 1.0}, {"+1.5", 1.5}, {"-2", -2.0}, {".5", 0.5}, {"5.", 5.0}, {"1e3", 1000.0},
        {"1E+3", 1000.0}, {"25e-1", 2.5}, {"inf", inf}, {"-Infinity", -inf}, {"+INF", inf},
        {"1e999", inf}, {"-1e999", -inf}, {"1e-999", 0.0},
        {"", std::nullopt}, {".", std::nullopt}, {"+", std::nullopt}, {"e5", std::nullopt},
        {"1e", std::nullopt}, {"1e+", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt},
        {"0x10", std::nullopt}, {"1,5", std::nullopt}, {"nan(1)", std::nullopt}, {"infin", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_f64(c.text), c.want) << c.text;
    EXPECT_TRUE(std::isnan(*parse_f64("nan")));
    EXPECT_TRUE(std::isnan(*parse_f64("NaN")));
    // Rounded once, straight to a float.
    EXPECT_EQ(parse_f32("0.3"), 0.3f);
    // 1e39 fits a double but exceeds the largest float, about 3.4e38.
    EXPECT_EQ(parse_f32("1e39"), std::numeric_limits<float>::infinity());
}

TEST(Decimal, Narrowing) {
    EXPECT_EQ(to_u64_saturating(-1.0), 0u);
    EXPECT_EQ(to_u64_saturating(std::nan("")), 0u);
    EXPECT_EQ(to_u64_saturating(1e30), std::numeric_limits<std::uint64_t>::max());
    // The fraction is dropped, not rounded: 320.9 gives 320, and -2.7 below gives -2, toward zero.
    EXPECT_EQ(to_u64_saturating(320.9), 320u);
    EXPECT_EQ(to_i32_saturating(-1e12), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(to_i32_saturating(3e9), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(to_i32_saturating(-2.7), -2);
    EXPECT_EQ(to_i32_saturating(std::nan("")), 0);
    EXPECT_EQ(to_f32(1e300), std::numeric_limits<float>::infinity());
    EXPECT_EQ(to_f32(-1e300), -std::numeric_limits<float>::infinity());
    // As a double this lies slightly above the largest float, yet nearer to it than to the next
    // step, so it rounds down to the maximum and not to infinity.
    EXPECT_EQ(to_f32(3.4028235e38), std::numeric_limits<float>::max());
    EXPECT_EQ(to_f32(160.5), 160.5f);
}

}  // namespace
}  // namespace orv_core::decimal
