/*
 * Checks a jump effect in two ways: against values worked out by hand, such as speeds, distances
 * and single pixels, and against SHA-256 digests that hold whole outputs to the last bit. The
 * drawing tests build row-major frames of 0xRRGGBB words, from picture() or small_scene() where a
 * source image is needed, hand them to the drawing functions and compare the words afterwards.
 * draw covers the jump from elapsed 0 to its total, while arrive changes a finished scene in place
 * during the two seconds after it. The tests share only constants and pure helpers, so they can
 * run in any order.
 */
#include "orvane/hyperspace_streaks/hyperspace_streaks.hpp"

#include "orv_core/base/sha256.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane::hyperspace_streaks {
namespace {

constexpr std::size_t kW = 320, kH = 158;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Multiplying by an odd constant and keeping the low 24 bits gives a different colour for each
// index below 2^24, so all 50560 pixels are distinct and a pixel moved by even one place shows up
// in a comparison. The top byte stays 0, which StreakedSamples relies on when it takes red as w >>
// 16 without a mask.
std::vector<std::uint32_t> picture() {
    std::vector<std::uint32_t> out(kW * kH);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint32_t>((i * 2654435761u) & 0xFFFFFF);
    return out;
}

TEST(HyperspaceStreaks, ParticlesFromTheHash) {
    const auto field = particles();
    // This has to be fatal, because the lines below index the field directly up to 2099.
    ASSERT_EQ(field.size(), kStreaks + kDust);
    EXPECT_EQ(field[0].angle, 5.550005491840885);
    EXPECT_EQ(field[0].phase, 35.47138405188476);
    EXPECT_EQ(field[2099].angle, 1.5726312082606104);
    EXPECT_EQ(field[2099].phase, 18.78890118763945);
    // The field is ordered: the first kStreaks entries are streaks without spin, and the dust
    // follows with a spin of 0.004. The index alone therefore decides which ranges of radius and
    // brightness apply.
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
    // Equal addresses show that both calls give access to the same storage; a second field with
    // equal values would fail here.
    EXPECT_EQ(particles().data(), field.data());  // built once
}

TEST(HyperspaceStreaks, TransitSeconds) {
    struct Case {
        double distance;
        std::uint32_t jumps;
        double want;
    };
    // From a base of 9 seconds, a distance of 1000 adds 1.5, and three jumps add another 1, half a
    // second for each jump after the first. Zero jumps count as one. A negative or NaN distance
    // falls back to the base of 9, and a huge or infinite one stops at 45.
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
    // Both ramps are quadratic in time. Halfway through the acceleration, (1.1 / 2.2)^2 = 1/4 of
    // the rise from 0.6 to 110 is reached, which is 27.95; at 8.9, with 1.1 seconds left, a
    // quarter of the 108 above the final speed of 2 remains, which is 29. After the total the
    // speed stays at 2.
    const Case cases[] = {{0, 0.6}, {1.1, 0.6 + 109.4 / 4}, {2.2, 110}, {5, 110}, {7.8, 110}, {8.9, 2 + 108.0 / 4}, {10, 2}, {11, 2}};
    for (const Case& c : cases) EXPECT_NEAR(p.speed(c.t), c.speed, 1e-12) << c.t;

    // The distance is the speed's integral: the acceleration, cruise and braking parts.
    const double d1 = 109.4 * 2.2 / 3 + 0.6 * 2.2;
    EXPECT_NEAR(p.distance(2.2), d1, 1e-12);
    EXPECT_NEAR(p.distance(5), d1 + 110 * 2.8, 1e-12);
    // The integral of a quadratic ramp is a third of its height times its length. With about 81.55
    // for the acceleration, 616 for the cruise of 5.6 seconds and 83.6 for the braking, the whole
    // jump covers about 781.15.
    EXPECT_NEAR(p.distance(10), d1 + 110 * 5.6 + 2 * 2.2 + 108 * 2.2 / 3, 1e-9);
    // Time is held within 0 to the total for the distance, so it stops growing at 10 even though
    // speed(11) still gives 2.
    EXPECT_EQ(p.distance(12), p.distance(10));
    EXPECT_EQ(p.distance(-1), 0);

    // A jump of no time, or of a total that is negative or not finite: speed 2 throughout.
    for (const double total : {0.0, -3.0, kNaN, kInf}) {
        const Profile none = Profile::of_jump(total);
        EXPECT_EQ(none.total, 0) << total;
        EXPECT_EQ(none.speed(0), 2) << total;
        // The speed of 2 is not integrated here: with a total of 0 the distance stays 0 at a later
        // time too.
        EXPECT_EQ(none.distance(5), 0) << total;
    }
}

TEST(HyperspaceStreaks, DrawStartsFromThePicture) {
    // At the start of a jump the tunnel is still the picture itself.
    const std::vector<std::uint32_t> last = picture();
    // The frame starts out black, so it can equal the picture only if draw has filled in the
    // picture's coloured pixels.
    std::vector<std::uint32_t> frame(kW * kH, 0);
    draw(frame, kW, kH, 0x0c0c4c, std::span<const std::uint32_t>(last), 0, 10);
    EXPECT_EQ(frame, last);
}

TEST(HyperspaceStreaks, DrawEndsInAFlash) {
    std::vector<std::uint32_t> frame(kW * kH, 0);
    draw(frame, kW, kH, 0x0c0c4c, std::nullopt, 10, 10);
    for (const std::uint32_t w : frame) {
        // Each channel must reach 223 on its own. The tint has only 12 in red and green, so a
        // frame merely filled with the tint would fail.
        EXPECT_GE((w >> 16) & 0xFF, 223u);
        EXPECT_GE((w >> 8) & 0xFF, 223u);
        EXPECT_GE(w & 0xFF, 223u);
    }
}

TEST(HyperspaceStreaks, DrawWithoutAUsableTotalIsTheZeroJump) {
    // The three frames start from different fill values. A word that draw left alone would keep
    // its 1, 2 or 3, so equal frames also show that old contents do not leak into the result.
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
    // From here on the calls have no expectation after them and only have to return: a light
    // buffer of 10 rows for a height of 158, an empty frame, and a width of 0, by which no row
    // count can be divided.
    std::vector<Light> light(kW * 10);
    field_light(light, kW, kH, 5, 11, 1);
    draw(std::span<std::uint32_t>(), kW, kH, 0, std::nullopt, 5, 10);
    draw(frame, 0, kH, 0, std::nullopt, 5, 10);
}

TEST(HyperspaceStreaks, ArrivalOnlyInItsTwoSeconds) {
    const std::vector<std::uint32_t> scene = picture();
    // The interval includes 0 and excludes 2: at exactly 2.0 the scene is already left as it is,
    // and so it is for a negative or NaN time. arrive works in place, so each time needs a fresh
    // copy of the scene.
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
    // The buffer can be used again without clearing, since the loop above has just checked that it
    // is still all zero.
    field_light(light, kW, kH, 5, 11, 1);
    // The start value has to be 0.0 rather than 0, because accumulate keeps its running sum in the
    // type of the start value and an int would cut off the fraction at each step. Only the first
    // channel is summed.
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

// The SHA-256 of words, each as four little-endian bytes.
std::string digest_of(std::span<const std::uint32_t> words) {
    std::vector<std::uint8_t> bytes;
    // Shifting the bytes out, instead of reading the memory of the words, gives the same digest on
    // a machine of either byte order. 0xFF4C30 becomes 30 4C FF 00.
    for (const std::uint32_t w : words)
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(w >> (8 * k)));
    return orv_core::sha256::hex(orv_core::sha256::digest(bytes));
}

// A small scene with hard edges and smooth ramps, some channels below the tints.
std::vector<std::uint32_t> small_scene(std::size_t width, std::size_t rows) {
    std::vector<std::uint32_t> out(width * rows);
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t j = 0; j < width; ++j) {
            const std::size_t at = i * width + j;
            const std::uint32_t noise = static_cast<std::uint32_t>((at * 2654435761u) >> 8) & 0xFFFFFF;
            // Red rises by 2 per column and green by 3 per row, while blue stays at 48, below the
            // 76 of the tint 0x0c0c4c. In a scene of 96 by 61 the ramps end at red 190 and green
            // 180.
            const auto ramp = static_cast<std::uint32_t>((j * 2) << 16 | (i * 3) << 8 | 0x30);
            // The choice is made per block of 8 by 8 pixels, giving diagonal bands. Row 0, column
            // 8 has the sum 0 + 1 and gets the ramp value 0x100030; row 8, column 16 has 1 + 2 = 3
            // and gets noise.
            out[at] = (i / 8 + j / 8) % 3 == 0 ? noise : ramp;
        }
    return out;
}

// Every output word of the tunnel, pinned: the drawers are tuned for speed, and any change
// of their arithmetic shows up here as a different digest.
TEST(HyperspaceStreaks, DrawOutputIsPinned) {
    struct Case {
        std::size_t width, height, slice_rows;
        std::uint32_t tint;
        bool with_picture;
        double elapsed, total;
        const char* want;
    };
    // With a total of 10 the acceleration ends at 2.2 and the braking starts at 7.8, so these
    // times fall in all three parts of the jump. Totals of 3 and 0.8 are too short for two ramps
    // of 2.2 seconds. One case has a height of 70 over a slice of 61 rows, and one an odd width.
    const Case cases[] = {
        {96, 61, 61, 0x0c0c4c, true, 0.3, 10, "cf347d1b5d6f2c7920ecb5bc497e9b70c1daba94da36b331297bc3b4aa495a30"},
        {96, 61, 61, 0x0c0c4c, true, 1.0, 10, "b0fd1830ebe64e81a3b052640b2c6ec4fc139fd11cfc69e138f11976b88cc8e3"},
        {96, 61, 61, 0x80a0ff, true, 1.7, 10, "7c02167e7bebd31da4439101b90d300a95f72af3f71c5e218842ad1590cc5a86"},
        {96, 61, 61, 0x0c0c4c, true, 2.1, 10, "dd6aaac791f5a7ac4a63700dd87b099a3047c97a291a2f2a6266297c370f76e0"},
        {96, 61, 61, 0x0c0c4c, true, 5.0, 10, "ef87b7a37eb76276b0a70ec49f82ab05da2762319d1a9ec1e7e48f55933f5e65"},
        {96, 61, 61, 0x0c0c4c, false, 1.0, 10, "d0dc3e1073557bac5b053d7ec6924cca8a8cab4ec76a9b95d55d24b7c7185f91"},
        {96, 61, 61, 0x203010, false, 9.9, 10, "f0b294314ba8bdb42dc7a1bd064536c4c9fcc2966e1f4bba2034c92b8247b67d"},
        {96, 70, 61, 0x0c0c4c, true, 0.9, 3, "5f2f29e0b1d349c1b339961ed2c4335620e025c4c3925998a02d886a8bdc0324"},
        {97, 40, 40, 0x0c0c4c, true, 0.5, 0.8, "3daeaa8ef0fec690d8331022250233ffcc9ef89c569f90755d182bc359e43d0e"},
        // The view size of the game.
        {320, 158, 158, 0x0c0c4c, true, 1.6, 10, "adc9ed8d1b01d7c92dca52064b19a0cdd2c8e27cfb7582ed21508af51bfe8de6"},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint32_t> scene = small_scene(c.width, c.slice_rows);
        std::vector<std::uint32_t> frame(c.width * c.slice_rows, 0);
        // The optional holds only a view, so scene has to outlive the draw call. Inside this loop
        // the name hides the function picture().
        const auto picture = c.with_picture ? std::optional(std::span<const std::uint32_t>(scene)) : std::nullopt;
        draw(frame, c.width, c.height, c.tint, picture, c.elapsed, c.total);
        EXPECT_EQ(digest_of(frame), c.want) << c.width << "x" << c.height << " at " << c.elapsed;
    }
}

TEST(HyperspaceStreaks, ArriveOutputIsPinned) {
    struct Case {
        std::size_t width, rows;
        std::uint32_t tint;
        double since, total;
        const char* want;
    };
    // All these times lie within the two seconds in which arrive has an effect. One case has a
    // total of 0, the value a jump without a usable duration gets.
    const Case cases[] = {
        {96, 61, 0x0c0c4c, 0, 10, "9b329a1356faf0c49d80076e81f4ff4d85ebcd6383569677eca19735b46ecb6c"},
        {96, 61, 0x0c0c4c, 0.2, 10, "f0f55ca47bb3571acf46bcff0d3a87bf6544d5160ee293092285b1390811cea5"},
        {96, 61, 0x80a0ff, 0.5, 10, "e8e264dccd056f403265544aff4bd8d0a850f1a02a60e0225c81851e3ebe4aaf"},
        {96, 61, 0x0c0c4c, 1.1, 10, "1d4077094e3f0eb064612ea72e91ee0992d7f90879c7ae7581d994b29512a3d2"},
        {96, 61, 0x0c0c4c, 1.95, 10, "3df2be0b42ee5c79e22cefdc6ff56d3fd33b9fbde50809cdc8649c366cebc05d"},
        {97, 40, 0x203010, 0.7, 0, "e35fcffd76b83e15ed03475abdb5cf50500acf6ccc6053767219ff9677fab053"},
        {320, 158, 0x0c0c4c, 0.3, 10, "1d360c6b6ac5dcfb472409bd461886631cd1b09b63fade61b06ccf86572f05cd"},
    };
    for (const Case& c : cases) {
        // The frame is input and output at once, so a digest depends on small_scene() as much as
        // on arrive.
        std::vector<std::uint32_t> frame = small_scene(c.width, c.rows);
        arrive(frame, c.width, c.rows, c.tint, c.since, c.total);
        EXPECT_EQ(digest_of(frame), c.want) << c.width << "x" << c.rows << " at " << c.since;
    }
}

TEST(HyperspaceStreaks, StreakedOutputIsPinned) {
    // Samples over and beyond the image, blurred outward and inward, zoomed in and out.
    constexpr std::size_t kSmallW = 48, kSmallH = 30;
    const std::vector<std::uint32_t> image = small_scene(kSmallW, kSmallH);
    struct Case {
        double zoom, stretch;
        const char* want;
    };
    const Case cases[] = {
        {1, 0, "fe1eaadc8ade65decfbb97901bee703f4661f2093d2de061da400da08c88f4dd"},
        {1.02, 0.3, "43d061e7ce4ba0bda5aeea23b777a3d8836a3165a21636c95e7ae6a0bcaff010"},
        {1.6, 0.7, "3dd7438aaaa57ee0a11651438b8ed32cdd4516635669844bcb01d1cdbb68de7a"},
        {0.7, 0.5, "756a0bdd2ddd3f2590ed8fd7858bef348bcc2938857c57af720cc2174526b0a2"},
        {2.7, -0.5, "5ca7fdc457080ee0d39e5c9a68665baf896df1cf04e787b99ad19d50f6c113b8"},
        {1.3, -0.1, "b97a8dff4b50633eb6a19c8fc8957eaf46914fcf01ec2f57c47df8a6f3a42202"},
        // Cut at 96 samples; through the centre to the far side.
        {0.5, 2, "1d3e47a567df21107ee69556101fd43e7b9fccc7bb7363cd9215202dadd39231"},
        {1.1, -1.6, "3c2fa2c292a6c61da12703ea44cf5b9927bc73e9eaab528f2408af5f0afdb662"},
    };
    for (const Case& c : cases) {
        // The grid has 25 rows of 31 points, starting left of and above the image and ending past
        // its far edges. Steps of 1.5 and 1.75 are exact in binary, so rounding cannot change the
        // number of points. The bit patterns of the floats are hashed, so a change in the last bit
        // counts, and so would a new loop order.
        std::vector<std::uint32_t> bits;
        for (double y = -3.5; y < kSmallH + 3; y += 1.5)
            for (double x = -2.25; x < kSmallW + 3; x += 1.75)
                for (const float v : streaked(image, kSmallW, kSmallH, 0x402040, x, y, c.zoom, c.stretch))
                    bits.push_back(std::bit_cast<std::uint32_t>(v));
        EXPECT_EQ(digest_of(bits), c.want) << c.zoom << ", " << c.stretch;
    }
}

TEST(HyperspaceStreaks, GlowInk) {
    std::vector<std::uint32_t> frame(kW * kH, 0);
    // One point lies inside, one is 5 columns left of the frame, and one is past both far edges,
    // where its word 400 * 320 + 400 would be far beyond the 50560 of the frame.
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
