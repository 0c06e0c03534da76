/*
 * Pins a packed format with a signed exponent in the high half and a signed mantissa in the low
 * half, a mantissa of 0x4000 meaning one half.
 */
#include "orv_core/world/soft_float.hpp"

#include <gtest/gtest.h>

namespace orv_core::soft_float {
namespace {

TEST(SoftFloat, Normalise) {
    struct Case {
        std::uint32_t x, want;
    };
    // 598 is 0x4AC0 / 0x8000 * 2^10; surplus low bits are cut off.
    constexpr Case kCases[] = {
        {0, 0xFFF90000},
        {1, 0x00014000},
        {0x80000000, 0x00204000},
        {0xFFFFFFFF, 0x00207FFF},
        {598, 0x000A4AC0},
        {200000000, 0x001C5F5E},
    };
    for (const auto& c : kCases) EXPECT_EQ(normalise(c.x), c.want) << c.x;
}

TEST(SoftFloat, ExponentHalfWraps) {
    EXPECT_EQ(add_exponent(0xFFF90000, 63), 0x00380000u);  // zero as a mass
    EXPECT_EQ(add_exponent(0x001C5F5E, 63), 0x005B5F5Eu);
    EXPECT_EQ(add_exponent(0x005B5F5E, -1), 0x005A5F5Eu);
    EXPECT_EQ(mantissa(0x0012C000), -0x4000);
    EXPECT_EQ(exponent(0xFFF90000), -7);
}

}  // namespace
}  // namespace orv_core::soft_float
