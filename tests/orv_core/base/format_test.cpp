/*
 * Pins the text that format and float_text::json produce for integers, hexadecimal, floats,
 * strings and faulty placeholders. Plain, debug and JSON forms of a float differ in when they add
 * ".0" or turn to an exponent, so each has its own expectations. A change in one form should not
 * be copied to the others.
 */
#include "orv_core/base/float_text.hpp"
#include "orv_core/base/format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace orv_core {
namespace {

TEST(Format, Integers) {
    EXPECT_EQ(format("{}", 42), "42");
    EXPECT_EQ(format("{}", -7), "-7");
    EXPECT_EQ(format("{:02}", 5), "05");
    // The width is a minimum, so a longer number is not cut. A sign counts toward it: -5 in width
    // 3 is "-05".
    EXPECT_EQ(format("{:03}", 1234), "1234");
    EXPECT_EQ(format("{:03}", -5), "-05");
    // An 8-bit value prints as a number, not as the character with that code.
    EXPECT_EQ(format("{:04}", std::uint8_t{7}), "0007");
    EXPECT_EQ(format("{}", std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(format("{}", std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
}

TEST(Format, Hexadecimal) {
    struct Case {
        const char* fmt;
        std::uint32_t v;
        const char* want;
    };
    // With # the prefix counts in the width: {:#04x} leaves two digits for 5, giving 0x05. Digits
    // beyond the width are kept.
    constexpr Case kCases[] = {
        {"{:x}", 0xAB, "ab"},         {"{:02x}", 0xA, "0a"},        {"{:02X}", 0xA, "0A"},
        {"{:03X}", 0xFFF, "FFF"},     {"{:04X}", 0x1F, "001F"},     {"{:08x}", 0xBEEF, "0000beef"},
        {"{:#x}", 0, "0x0"},          {"{:#x}", 0x1AA51717, "0x1aa51717"},
        {"{:#04x}", 5, "0x05"},       {"{:#06x}", 0xAB, "0x00ab"},  {"{:#06x}", 0x123456, "0x123456"},
    };
    for (const auto& c : kCases) EXPECT_EQ(format(c.fmt, c.v), c.want) << c.fmt;
    // A negative number shows its two's complement at its own width.
    EXPECT_EQ(format("{:x}", std::int32_t{-1}), "ffffffff");
    EXPECT_EQ(format("{:#x}", std::int16_t{-2}), "0xfffe");
}

TEST(Format, Floats) {
    EXPECT_EQ(format("{}", 5.0), "5");
    // The digits are the fewest that read back as the same float; widened to a double first, 0.7f
    // would show as 0.699999988079071.
    EXPECT_EQ(format("{}", 0.7f), "0.7");
    EXPECT_EQ(format("{}", 0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(format("{}", 1e20), "100000000000000000000");
    EXPECT_EQ(format("{}", 1e-7), "0.0000001");
    EXPECT_EQ(format("{}", -0.0), "-0");
    EXPECT_EQ(format("{}", std::nan("")), "NaN");
    EXPECT_EQ(format("{}", -INFINITY), "-inf");
    // Exact ties go to the even digit: 2.5 gives 2 and 0.25 gives 0.2.
    EXPECT_EQ(format("{:.0}", 2.5), "2");
    EXPECT_EQ(format("{:.1}", 0.25), "0.2");
    EXPECT_EQ(format("{:.2}", 0.3f), "0.30");
    EXPECT_EQ(format("{:.3}", 1.0), "1.000");
    EXPECT_EQ(format("{:.6}", 0.02), "0.020000");
    EXPECT_EQ(format("{:?}", 5.0), "5.0");
    // The debug form turns to an exponent here, where {} above writes 1e20 out in full.
    EXPECT_EQ(format("{:?}", 1e20), "1e20");
    EXPECT_EQ(format("{:?}", 0.00001), "1e-5");
}

TEST(Format, TextAndBraces) {
    EXPECT_EQ(format("{}: {}", std::string("a/b"), "bad"), "a/b: bad");
    EXPECT_EQ(format("{{}} {}", 'x'), "{} x");
    EXPECT_EQ(format("{:?}", std::string_view("a\"b\n")), "\"a\\\"b\\n\"");
    EXPECT_EQ(format("{} {}", true, false), "true false");
    // A placeholder without its argument shows instead of disappearing.
    EXPECT_EQ(format("{} {}", 1), "1 {?}");
    // An unknown specifier gives the same visible mark as a lacking argument, rather than an
    // error.
    EXPECT_EQ(format("{:q}", 1), "{?}");
}

TEST(FloatText, JsonForms) {
    struct Case {
        double v;
        const char* want;
    };
    // JSON keeps 0.00001 in plain digits, where {:?} writes 1e-5, and turns to an exponent at
    // 0.000001. 9007199254740993 is 2^53 + 1, which a double cannot hold, so it shows as the even
    // neighbour ending in 992.
    const Case kCases[] = {
        {5.0, "5.0"},       {0.0, "0.0"},          {-0.0, "-0.0"},        {0.00001, "0.00001"},
        {0.000001, "1e-6"}, {1e16, "1e16"},        {1.5e-7, "1.5e-7"},    {9007199254740993.0, "9007199254740992.0"},
        {-2.5, "-2.5"},     {123.456, "123.456"},  {1.25e300, "1.25e300"}, {0.1, "0.1"},
    };
    for (const auto& c : kCases) EXPECT_EQ(float_text::json(c.v), c.want) << c.want;
}

}  // namespace
}  // namespace orv_core
