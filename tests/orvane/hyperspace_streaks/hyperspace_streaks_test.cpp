#include "orvane/hyperspace_streaks/hyperspace_streaks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace orvane::hyperspace_streaks {
namespace {

constexpr std::size_t kW = 320, kH = 158;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<std::uint32_t> picture() {
    std::vector<std::uint32_t> out(kW * kH);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint32_t>((i * 2654435761u) & 0xFFFFFF);
    return out;
}

TEST(HyperspaceStreaks, ParticlesFromTheHash) {
    const auto field = particles();
    ASSERT_EQ(field.size(), kStreaks + kDust);
    EXPECT_EQ(field[0].angle, 5.550005491840885);
    EXPECT_EQ(field[0].phase, 35.47138405188476);
    EXPECT_EQ(field[2099].angle, 1.5726312082606104);
    EXPECT_EQ(field[2099].phase, 18.78890118763945);
    for (std::size_t i = 0; i < field.size(); ++i) {
        const Particle& p = field[i];
        const bool streak = i < kStreaks;
        EXPECT_EQ(p.spin, streak ? 0.0 : 0.004) << i;
        EXPECT_GE(p.radius, streak ? 2.0 : 0.8) << i;
        EXPECT_LE(p.radius, streak ? 8.0 : 2.4) << i;
        EXPECT_GE(p.phase, 0.0);
        EXPECT_LT(p.phase, 60.0);
        EXPECT_GE(p.brightness, streak ? 0.55f : 0.08f);
        EXPECT_LE(p.brightness, streak ? 1.15f : 0.2f);
    }
    EXPECT_EQ(particles().data(), field.data());  // built once
}

TEST(HyperspaceStreaks, TransitSeconds) {
    struct Case {
        double distance;
        std::uint32_t jumps;
        double want;
    };
    const Case cases[] = {
        {0, 1, 9}, {1000, 1, 10.5}, {1000, 3, 11.5}, {1000, 0, 10.5}, {-500, 1, 9}, {1e9, 1, 45}, {kInf, 1, 45}, {kNaN, 1, 9},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(transit_seconds(c.distance, c.jumps), c.want) << c.distance;
}

TEST(HyperspaceStreaks, SpeedProfile) {
    const Profile p = Profile::of_jump(10);
    EXPECT_EQ(p.accelerate, 2.2);
    EXPECT_EQ(p.decelerate, 2.2);
    struct Case {
        double t, speed;
    };
    const Case cases[] = {{0, 0.6}, {1.1, 0.6 + 109.4 / 4}, {2.2, 110}, {5, 110}, {7.8, 110}, {8.9, 2 + 108.0 / 4}, {10, 2}, {11, 2}};
    for (const Case& c : cases) EXPECT_NEAR(p.speed(c.t), c.speed, 1e-12) << c.t;

    // The distance is the speed's integral: the acceleration, cruise and braking parts.
    const double d1 = 109.4 * 2.2 / 3 + 0.6 * 2.2;
    EXPECT_NEAR(p.distance(2.2), d1, 1e-12);
    EXPECT_NEAR(p.distance(5), d1 + 110 * 2.8, 1e-12);
    EXPECT_NEAR(p.distance(10), d1 + 110 * 5.6 + 2 * 2.2 + 108 * 2.2 / 3, 1e-9);
    EXPECT_EQ(p.distance(12), p.distance(10));
    EXPECT_EQ(p.distance(-1), 0);

    // A jump of no time, or of a total that is negative or not finite: speed 2 throughout.
    for (const double total : {0.0, -3.0, kNaN, kInf}) {
        const Profile none = Profile::of_jump(total);
        EXPECT_EQ(none.total, 0) << total;
        EXPECT_EQ(none.speed(0), 2) << total;
        EXPECT_EQ(none.distance(5), 0) << total;
    }
}

TEST(HyperspaceStreaks, DrawStartsFromThePicture) {
    // At the start of a jump the tunnel is still the picture itself.
    const std::vector<std::uint32_t> last = picture();
    std::vector<std::uint32_t> frame(kW * kH, 0);
    draw(frame, kW, kH, 0x0c0c4c, std::span<const std::uint32_t>(last), 0, 10);
    EXPECT_EQ(frame, last);
}

TEST(HyperspaceStreaks, DrawEndsInAFlash) {
    std::vector<std::uint32_t> frame(kW * kH, 0);
    draw(frame, kW, kH, 0x0c0c4c, std::nullopt, 10, 10);
    for (const std::uint32_t w : frame) {
        EXPECT_GE((w >> 16) & 0xFF, 223u);
        EXPECT_GE((w >> 8) & 0xFF, 223u);
        EXPECT_GE(w & 0xFF, 223u);
    }
}

TEST(HyperspaceStreaks, DrawWithoutAUsableTotalIsTheZeroJump) {
    std::vector<std::uint32_t> zero(kW * kH, 1), negative(kW * kH, 2), nan(kW * kH, 3);
    draw(zero, kW, kH, 0x0c0c4c, std::nullopt, 1, 0);
    draw(negative, kW, kH, 0x0c0c4c, std::nullopt, 1, -4);
    draw(nan, kW, kH, 0x0c0c4c, std::nullopt, kNaN, kNaN);
    EXPECT_EQ(negative, zero);
    EXPECT_EQ(nan, zero);
}

TEST(HyperspaceStreaks, RowsAreTheSliceRowsAtMost) {
    // A slice of 100 rows with a height of 158: 100 rows are drawn, nothing beyond.
    std::vector<std::uint32_t> frame(kW * 100 + 7, 0xDEADBEEF);
    draw(frame, kW, kH, 0x0c0c4c, std::nullopt, 5, 10);
    EXPECT_EQ(frame.back(), 0xDEADBEEF);
    EXPECT_NE(frame[kW * 100 - 1], 0xDEADBEEF);
    arrive(frame, kW, kH, 0x0c0c4c, 0.5, 10);
    EXPECT_EQ(frame.back(), 0xDEADBEEF);
    std::vector<Light> light(kW * 10);
    field_light(light, kW, kH, 5, 11, 1);
    draw(std::span<std::uint32_t>(), kW, kH, 0, std::nullopt, 5, 10);
    draw(frame, 0, kH, 0, std::nullopt, 5, 10);
}

TEST(HyperspaceStreaks, ArrivalOnlyInItsTwoSeconds) {
    const std::vector<std::uint32_t> scene = picture();
    for (const double since : {2.0, 2.5, -0.1, kNaN}) {
        std::vector<std::uint32_t> frame = scene;
        arrive(frame, kW, kH, 0x0c0c4c, since, 10);
        EXPECT_EQ(frame, scene) << since;
    }
    std::vector<std::uint32_t> frame = scene;
    arrive(frame, kW, kH, 0x0c0c4c, 0, 10);
    EXPECT_NE(frame, scene);
}

TEST(HyperspaceStreaks, FieldLightNeedsAGain) {
    std::vector<Light> light(kW * kH);
    for (const double gain : {0.0, -1.0, kNaN}) {
        field_light(light, kW, kH, 5, 11, gain);
        EXPECT_TRUE(std::all_of(light.begin(), light.end(), [](const Light& l) { return l == Light{}; })) << gain;
    }
    field_light(light, kW, kH, 5, 11, 1);
    const double total = std::accumulate(light.begin(), light.end(), 0.0, [](double s, const Light& l) { return s + l[0]; });
    EXPECT_GT(total, 0);
}

TEST(HyperspaceStreaks, StreakedSamples) {
    const std::vector<std::uint32_t> image = picture();
    // No zoom, no stretch: the pixel itself.
    const Light same = streaked(image, kW, kH, 0, 10.5, 20.5, 1, 0);
    const std::uint32_t w = image[20 * kW + 10];
    EXPECT_EQ(same, (Light{float(w >> 16), float((w >> 8) & 0xFF), float(w & 0xFF)}));
    // Zoomed out so far that the sample leaves the image: the background.
    EXPECT_EQ(streaked(image, kW, kH, 0x102030, 0.5, 0.5, 0.1, 0), (Light{16, 32, 48}));
}

TEST(HyperspaceStreaks, GlowInk) {
    std::vector<std::uint32_t> frame(kW * kH, 0);
    const std::pair<std::int32_t, std::int32_t> points[] = {{10, 10}, {-5, 3}, {400, 400}};
    glow_ink(frame, kW, kH, points);
    // The point: red full, green and blue from its glow of 0.22 plus 70 and 45.
    EXPECT_EQ(frame[10 * kW + 10], 0xFF4C30u);
    // One pixel to the right: a glow of 0.22 e^(-1/1.6), each channel truncated.
    EXPECT_EQ(frame[10 * kW + 11], 0x170301u);
    // Two pixels away on a diagonal the glow of 0.22 e^-5 gives less than one step.
    EXPECT_EQ(frame[12 * kW + 12], 0u);
    EXPECT_EQ(frame[13 * kW + 13], 0u);
    EXPECT_EQ(frame[3 * kW + 0], 0u);  // (-5, 3) reaches no column
}

}  // namespace
}  // namespace orvane::hyperspace_streaks
