/*
 * Pins 64-bit signed subtraction that clamps instead of wrapping: 0 - INT64_MIN is 2^63, one past
 * the top, so it must give INT64_MAX.
 */
#include "orv_core/fixed/saturating.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

using orv_core::fixed::saturating_sub;

TEST(Saturating, SubtractionStopsAtTheEnds) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        std::int64_t a, b, want;
    };
    // -1 - INT64_MIN is exactly INT64_MAX, so that row reaches the end without being clamped.
    for (const Case c : {Case{5, 7, -2}, Case{kMin, 1, kMin}, Case{kMax, -1, kMax}, Case{-1, kMin, kMax},
                         Case{kMin + 1, 1, kMin}, Case{0, kMin, kMax}})
        EXPECT_EQ(saturating_sub(c.a, c.b), c.want) << c.a << " - " << c.b;
}

}  // namespace
