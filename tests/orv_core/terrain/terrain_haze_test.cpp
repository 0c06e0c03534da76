/*
 * Checks the haze drawn around a planet seen by a camera at the origin. A helper builds the
 * planet, haze takes it with the lookup tables, a sky record and a word queue, and the tests
 * compare the returned values with what was left in the queue and the sky. The camera's distance
 * decides the path: an early answer, a ring seen from outside the atmosphere, or a view from
 * inside it. Further tests call segment directly, provoke failure codes and reach the haze through
 * draw_planet. The lookup payloads are built once and shared, while queues and skies are local to
 * a test because the calls write to them.
 */
#include "orv_core/terrain/terrain_haze.hpp"

#include "support/render/payloads.hpp"
#include "support/terrain/terrain_tables.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace orv_core::terrain_haze {
namespace {

using model_math::Vec3;
using orv_test::terrain::TerrainMaps;
using orv_test::terrain::TerrainTables;
using terrain_emit::Queue;

const model_math::SineTable& sine() {
    static const model_math::SineTable table = *model_math::SineTable::from_bytes(orv_test::render::sine_table_bytes());
    return table;
}

// The static keeps the bytes alive for the whole run, so a Terrain that borrows them can't outlive
// them.
const std::vector<std::uint8_t>& tables() {
    static const std::vector<std::uint8_t> bytes = TerrainTables{}.kind(0, 0, 0).selector(0, 17, 17).selector(2, 17, 17).bytes();
    return bytes;
}

// One byte per component with red lowest, giving 0x080604; it must match atmosphere_colour in
// planet().
constexpr std::int32_t kColour = 4 | 6 << 8 | 8 << 16;

// The atmosphere's depth is a fraction of the radius with 2^31 as one, so the default 0x08000000
// is 1/16 and 0x40000000 is 1/2. The shades run from red 15 down to 8.
HazeParameters planet(std::int32_t radius, Vec3 centre, std::int32_t atmosphere = 0x08000000) {
    HazeParameters p;
    for (std::uint8_t i = 0; i < 8; ++i) p.shades[i] = {static_cast<std::uint8_t>(15 - i), 14, 13};
    p.centre = centre;
    p.axes = {Vec3{radius, 0, 0}, Vec3{0, radius, 0}, Vec3{0, 0, radius}};
    p.atmosphere = atmosphere;
    p.step_base = 100;
    p.light = {0, 0, 32768};
    p.atmosphere_colour = {4, 6, 8};
    return p;
}

TEST(TerrainHaze, EarlyAnswersQueueNothing) {
    struct Case {
        const char* label;
        HazeParameters in;
        HazeResult want;
    };
    // Zero axes leave nothing to pivot on, yet the atmosphere value is still returned, unlike in
    // the other early answers.
    HazeParameters no_pivot = planet(10000, {0, 0, 30000});
    no_pivot.axes = {};
    const Case kCases[] = {
        {"no atmosphere", planet(10000, {0, 0, 30000}, 0), {0, 0, 0, 100}},
        {"the camera at the centre", planet(10000, {0, 0, 0}), {0, 0, kColour, 100}},
        {"more than 256 radii away", planet(10000, {0, 0, 2600000}), {0, 0, kColour, 100}},
        {"no axis order to pivot on", no_pivot, {0x08000000, 0, kColour, 100}},
    };
    for (const Case& c : kCases) {
        Queue queue;
        // The colour (1, 2, 3) is a marker: an early answer must leave it and the zero flag as
        // they were.
        Sky sky{0, {1, 2, 3}};
        const terrain::Coded<HazeResult> r = haze(c.in, tables(), sine(), sky, queue);
        ASSERT_TRUE(r.ok()) << c.label;
        EXPECT_EQ(r.value(), c.want) << c.label;
        EXPECT_TRUE(queue.words.empty()) << c.label;
        EXPECT_EQ(sky, (Sky{0, {1, 2, 3}})) << c.label;
    }
}

TEST(TerrainHaze, OutsideTheAtmosphereOneBracketOfTheWholeRing) {
    Queue queue;
    // The sky is an input here: its colour is the far end of the outer band's gradient, and seen
    // from outside it must come back unchanged.
    Sky sky{0, {0, 0, 15}};
    const terrain::Coded<HazeResult> r = haze(planet(3000, {0, 0, 15000}), tables(), sine(), sky, queue);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value().atmosphere, 0x08000000);
    EXPECT_EQ(r.value().colour, kColour);
    // The near side of the atmosphere's top, 1 + 1/16 radii from the centre.
    EXPECT_NEAR(r.value().origin, 15000 - 3187, 8);
    // step_base x |centre| / (|centre| - origin).
    EXPECT_NEAR(r.value().step, 470, 1);
    EXPECT_EQ(sky, (Sky{0, {0, 0, 15}}));

    EXPECT_EQ(queue.headers(), (std::vector<terrain_emit::Header>{{0xFFFFFFFF, 0}}));
    // Two header words, the opening bracket, 32 segments of a 13-word quad and a 6-word inner
    // record, then the closing bracket: 612 words under a single header.
    ASSERT_EQ(queue.words.size(), 2 + 1 + 32 * (13 + 6) + 1u);
    EXPECT_EQ(queue.words[2], terrain_emit::kBracketOpen);
    EXPECT_EQ(queue.words.back(), terrain_emit::kBracketClose);
    // From the atmosphere colour (4, 6, 8) to the preset sky (0, 0, 15); ramp entry 1 has
    // a component above 8, so the band is unlit.
    const std::vector<std::uint32_t> colours(queue.words.begin() + 9, queue.words.begin() + 16);
    EXPECT_EQ(colours, (std::vector<std::uint32_t>{0x468, 0x359, 0x24A, 0x23B, 0x12C, 0x01D, 0x00F}));
    for (std::size_t s = 0; s < 32; ++s) {
        // Skips the header and opening bracket, then 19 words per segment.
        const std::size_t at = 3 + 19 * s;
        EXPECT_EQ(queue.words[at], terrain_emit::kQuadRecord) << s;
        EXPECT_EQ(queue.words[at + 5], 67u) << s;
        EXPECT_EQ(queue.words[at + 13], terrain_emit::kInnerHazeRecord) << s;
        EXPECT_EQ(queue.words[at + 13 + 1], queue.words[at + 2]) << s;  // both bands start at P's limb
        // The inner band carries the plain atmosphere colour, the same one the outer gradient
        // starts from.
        EXPECT_EQ(queue.words[at + 13 + 5], 0x468u) << s;
    }
}

TEST(TerrainHaze, InsideTheAtmosphereOnTheDayAndNightSides) {
    struct Case {
        const char* label;
        Vec3 light;
        bool sets_sky;
    };
    const Case kCases[] = {{"day", {0, 0, 32768}, true}, {"night", {0, 0, -32768}, false}};
    for (const Case& c : kCases) {
        // Half a radius of atmosphere puts its top at 15000, so a camera 12000 from the centre is
        // inside. The origin is then 0 and the step base is returned unscaled.
        HazeParameters in = planet(10000, {0, 0, 12000}, 0x40000000);
        in.light = c.light;
        Queue queue;
        Sky sky{0, {1, 2, 3}};
        const terrain::Coded<HazeResult> r = haze(in, tables(), sine(), sky, queue);
        ASSERT_TRUE(r.ok()) << c.label;
        EXPECT_EQ(r.value(), (HazeResult{0x40000000, 0, kColour, 100})) << c.label;
        EXPECT_EQ(sky.sky_set, c.sets_sky ? 0xFFFFFFFFu : 0u) << c.label;
        if (c.sets_sky) {
            EXPECT_LE(sky.sky_colour.red, 15);
            EXPECT_LE(sky.sky_colour.green, 15);
            EXPECT_LE(sky.sky_colour.blue, 15);
            // Without this a run that set the flag but left the marker colour would pass.
            EXPECT_NE(sky.sky_colour, (Rgb{1, 2, 3}));
        } else {
            EXPECT_EQ(sky.sky_colour, (Rgb{1, 2, 3}));
        }
        EXPECT_FALSE(queue.words.empty()) << c.label;
    }
}

TEST(TerrainHaze, StepNeverBelowOneOutside) {
    HazeParameters in = planet(3000, {0, 0, 15000});
    // The outside formula gives 0 x 15000 / 3187 = 0, so the result of 1 can only come from the
    // lower bound.
    in.step_base = 0;
    Queue queue;
    Sky sky;
    const terrain::Coded<HazeResult> r = haze(in, tables(), sine(), sky, queue);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value().step, 1);
}

TEST(TerrainHaze, LimbPointsBehindTheCameraDropTheirSegments) {
    // A segment with either limb behind adds nothing.
    Queue queue;
    const Ramp ramp{};
    const Triple front{0x00100010, 0x00200020, 0x00300030};
    // One kBehind entry is enough to mark the limb. The return is still kGoOn, so a dropped
    // segment doesn't end the ring.
    const Triple behind{0x00100010, kBehind, 0x00300030};
    EXPECT_EQ(segment(tables(), queue, {}, {}, front, behind, ramp, {}), terrain::kGoOn);
    EXPECT_EQ(segment(tables(), queue, {}, {}, behind, front, ramp, {}), terrain::kGoOn);
    EXPECT_TRUE(queue.words.empty());
    EXPECT_EQ(segment(tables(), queue, {}, {}, front, front, ramp, {}), terrain::kGoOn);
    // The queue was empty until this call, so the count is its own. Called without the ring's
    // bracket, the two records get a two-word header each.
    EXPECT_EQ(queue.words.size(), 2 + 13 + 2 + 6u);
}

TEST(TerrainHaze, FailureCodes) {
    Queue full;
    // A whole ring takes 612 words, so it can't fit.
    full.limit = 40;
    Sky sky;
    const terrain::Coded<HazeResult> r = haze(planet(3000, {0, 0, 15000}), tables(), sine(), sky, full);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.code(), terrain::kCodeQueueFull);

    // Mended: tables without the reject flags.
    const std::vector<std::uint8_t> short_tables(60, 0);
    Queue queue;
    const terrain::Coded<HazeResult> s = haze(planet(5000, {0, 0, 15000}), short_tables, sine(), sky, queue);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.code(), terrain::kCodeOutsideData);
}

TEST(TerrainHaze, DrawPlanetRescalesTheStepBase) {
    struct Case {
        std::int32_t scale_exponent, step;
    };
    // The step base is scaled by 2 to the power of (exponent - 8): 0x1000 becomes 0x100 at 4,
    // stays at 8 and becomes 0x4000 at 10. The camera is inside the atmosphere, so haze passes the
    // scaled value through.
    const Case kCases[] = {{4, 0x100}, {8, 0x1000}, {10, 0x4000}};
    for (const Case& c : kCases) {
        // The terrain borrows these bytes, so they need a name and must outlive it.
        const std::vector<std::uint8_t> maps = TerrainMaps{}.bytes();
        terrain::Terrain t = terrain::Terrain::create(tables(), maps);
        HazeParameters in = planet(10000, {0, 0, 12000}, 0x40000000);
        in.step_base = 0x1000;
        terrain::Planet p;
        p.centre = in.centre;
        p.axes = in.axes;
        Queue queue;
        Sky sky;
        // Two zero bytes are the end key alone; feature data without one is refused.
        const std::vector<std::uint8_t> no_features{0, 0};
        const terrain::Coded<terrain_emit::PlanetResult> r =
            terrain_emit::draw_planet(t, p, no_features, {}, in, c.scale_exponent, sine(), sky, queue);
        ASSERT_TRUE(r.ok()) << c.scale_exponent;
        EXPECT_EQ(r.value().haze, (std::array<std::int32_t, 4>{0x40000000, 0, kColour, c.step})) << c.scale_exponent;
    }
}

}  // namespace
}  // namespace orv_core::terrain_haze
