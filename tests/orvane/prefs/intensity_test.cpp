/*
 * Pins down the scanline intensity cycle of 0.2, 0.3, 0.5, 0.7 and 0.9 and the percentage shown
 * for a value, both for the steps themselves and for values between or outside them.
 */
#include "orvane/prefs/intensity.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace orvane::prefs {
namespace {

TEST(Intensity, CycleWithCaptions) {
    struct Step {
        float from;
        const char* caption;
        float next;
    };
    // 0.7f and 0.9f times 10 and 100 come out whole only in float arithmetic.
    const Step cycle[] = {
        {0.2f, "20%", 0.3f}, {0.3f, "30%", 0.5f}, {0.5f, "50%", 0.7f}, {0.7f, "70%", 0.9f}, {0.9f, "90%", 0.2f},
    };
    for (const Step& s : cycle) {
        EXPECT_EQ(intensity_caption(s.from), s.caption) << s.from;
        EXPECT_EQ(next_intensity(s.from), s.next) << s.from;
    }
    // Exact equality after a full round shows that the steps do not drift.
    float intensity = 0.2f;
    for (int i = 0; i < 5; ++i) intensity = next_intensity(intensity);
    EXPECT_EQ(intensity, 0.2f);
}

TEST(Intensity, ValuesOffTheSteps) {
    struct Case {
        float from;
        float next;
        const char* caption;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {0.45f, 0.2f, "?%"}, {0.25f, 0.3f, "?%"}, {0.35f, 0.5f, "?%"}, {0.6f, 0.2f, "?%"}, {0.75f, 0.9f, "?%"},
        {0.0f, 0.2f, "?%"},  {0.1f, 0.2f, "?%"},  {0.8f, 0.2f, "?%"},  {1.0f, 0.2f, "?%"}, {-0.3f, 0.2f, "?%"},
        {nan, 0.2f, "?%"},   {inf, 0.2f, "?%"},   {-inf, 0.2f, "?%"},  {0.209f, 0.3f, "20%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(next_intensity(c.from), c.next) << c.from;
        EXPECT_EQ(intensity_caption(c.from), c.caption) << c.from;
    }
}

}  // namespace
}  // namespace orvane::prefs
