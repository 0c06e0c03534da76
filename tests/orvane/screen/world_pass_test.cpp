// The world pass without a model front and the numbers it hands the models: the thrust
// and time words, the lift objects' place, the flat discs, the prototype's wireframe
// station, the fixed laser sight, projection and picking.
#include "orvane/screen/world_pass.hpp"

#include "orvane/screen/screen.hpp"
#include "support/player/records.hpp"
#include "support/screen/frame_probe.hpp"
#include "support/screen/screen_assets.hpp"
#include "support/screen/test_screen.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvane::screen {
namespace {

namespace fixture = orv_test::screen;
using camera::ViewMode;
using fixture::Box;

// Blank screens start filled with this, so a count or bounding box of a palette colour covers only
// what the pass drew, and an untouched frame can be proved by counting this value.
constexpr std::uint32_t kBlank = 0x00ABCDEF;  // no palette colour

Screen blank_screen() {
    Screen s = fixture::coded_screen();
    std::fill(s.rgb.begin(), s.rgb.end(), kBlank);
    return s;
}

// Pixels are stored row by row, 320 to a row: (160, 79), the centre of projection, is index 79 *
// 320 + 160 = 25440. There is no bounds check, so x must stay within 0..319.
std::uint32_t at(const Screen& s, int x, int y) { return s.rgb[static_cast<std::size_t>(y * 320 + x)]; }

// Looking along +z from the origin.
const camera::Camera kCamera{};

TEST(WorldPass, ThrustWord) {
    const auto hull = [](std::int16_t forward, std::int16_t reverse) {
        return std::optional(orv_test::player::hull(forward, reverse));
    };
    struct Case {
        const char* name;
        double thrust;
        std::optional<orv_core::ships::ShipStats> stats;
        // Unsigned, so a negative product is compared by its 16-bit pattern: -0.5 takes half of
        // the reverse word -800, which is -400, or 0xFE70.
        std::uint16_t want;
    };
    // With statistics, the sign of the thrust chooses the forward or reverse word and its
    // magnitude scales that word. Without them the forward scale is 4095, cut down to a whole
    // number (0.5 gives 2047.5, so 2047), and reverse gives 0. NaN must also give 0.
    const Case cases[] = {
        {"forward", 0.5, hull(1000, 800), 500},
        {"reverse, a positive reverse word", -0.5, hull(1000, 800), 400},
        // The reverse word is applied as stored: the negative words of real ships give a
        // negative thrust word.
        {"reverse, a negative reverse word", -0.5, hull(1000, -800), 0xFE70},
        {"held to -1..1", 3.0, hull(1000, 800), 1000},
        {"held to 16 bits", 1.0, hull(-32768, 0), 0x8000},
        {"without statistics", 0.5, std::nullopt, 2047},
        {"without statistics, reverse", -0.5, std::nullopt, 0},
        {"without statistics, full", 1.0, std::nullopt, 4095},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), hull(1000, 800), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(thrust_word(c.thrust, c.stats), c.want) << c.name;
}

TEST(WorldPass, TimeWord) {
    EXPECT_EQ(time_word(0), 0);
    EXPECT_EQ(time_word(1030), 999);        // 1,023,820 >> 10
    EXPECT_EQ(time_word(4'320'911), 17);    // the product wraps at 2^32: 18,238 >> 10
    // Here the product, 69,580,000, fits in 32 bits, but the shifted value 67,949 does not fit in
    // 16, so the word keeps 67,949 - 65,536 = 2,413.
    EXPECT_EQ(time_word(70'000), (70'000u * 994u >> 10) & 0xFFFF);
}

TEST(WorldPass, LiftObjectPlace) {
    const orv_core::lift::Object object{7, 300, 0, 0};
    // The halves are signed and packed in one word. Together they move the object by -16 in y and
    // +32 in z from its resting place, which is z 300 here; a zero word leaves it there.
    const std::uint32_t word = 0x0002'FFFC;  // high half 2, low half -4
    EXPECT_EQ(lift_position(object, word), (Vec3{0, -16, 332}));
    EXPECT_EQ(lift_position(object, 0), (Vec3{0, 0, 300}));
}

// ---- Flat discs ----

TEST(WorldPass, FlatDiscLimits) {
    struct Case {
        const char* name;
        Vec3 position;
        double radius;
        std::size_t lit;  // pixels in the lit colour
    };
    // A point projects to x = 160 + 256 * x / z and y = 79 - 256 * y / z, so at depth 256 one unit
    // is one pixel. In the second case the camera lies within the sphere, as the centre is 4 away
    // and the radius 5. In the last, y = -91 * 100 / 256 at depth 100 lands 91 rows below 79, on
    // row 170, where no pixel may be lit.
    const Case cases[] = {
        {"at depth 1.5", {0, 0, 1.5}, 0.001, 0},
        {"radius 5 at depth 4", {0, 0, 4}, 5, 0},
        {"projected radius 1.19: one pixel", {0, 0, 256}, 1.19, 1},
        {"centre on row 170, radius 1", {0, -91 * 100.0 / 256, 100}, 100.0 / 256, 0},
    };
    for (const Case& c : cases) {
        Screen s = blank_screen();
        s.discs = {Disc{.position = c.position, .radius = c.radius, .lit_colour = 12, .dark_colour = 4, .is_star = true}};
        s.draw_discs(kCamera, nullptr);
        EXPECT_EQ(fixture::count(s.rgb, fixture::colour(12)), c.lit) << c.name;
    }
    // The count above cannot tell where the single pixel falls; this fixes it at the projected
    // centre.
    Screen s = blank_screen();
    s.discs = {Disc{.position = {0, 0, 256}, .radius = 1.19, .lit_colour = 12}};
    s.draw_discs(kCamera, nullptr);
    EXPECT_EQ(at(s, 160, 79), fixture::colour(12));
}

TEST(WorldPass, StarAndLitPlanet) {
    Screen s = blank_screen();
    s.discs = {Disc{.position = {0, 0, 100}, .radius = 10, .lit_colour = 17, .dark_colour = 17, .is_star = true}};
    s.draw_discs(kCamera, nullptr);
    const auto star = fixture::drawn(s.rgb, fixture::colour(17));
    // An assertion that ends the test, because the next check dereferences the optional.
    ASSERT_TRUE(star.has_value());
    // Both corners of a box are inclusive.
    EXPECT_EQ(*star, (Box{134, 53, 186, 104}));  // r = 25.6 round (160, 79); row 105 lies outside

    // Lit from +x: the right half lit, the left dark.
    Screen p = blank_screen();
    p.discs = {Disc{.position = {0, 0, 100}, .radius = 10, .sun_direction = {1, 0, 0}, .lit_colour = 12,
                    .dark_colour = 4}};
    p.draw_discs(kCamera, nullptr);
    EXPECT_EQ(fixture::drawn(p.rgb, fixture::colour(12))->x0, 160);
    EXPECT_EQ(fixture::drawn(p.rgb, fixture::colour(4))->x1, 159);
}

TEST(WorldPass, DiscsFarFirstEqualDepthsInListOrder) {
    Screen s = blank_screen();
    const Disc near{.position = {0, 0, 100}, .radius = 5, .lit_colour = 12, .is_star = true};
    const Disc far{.position = {0, 0, 200}, .radius = 20, .lit_colour = 4, .is_star = true};
    // The near disc is listed first on purpose: drawing in list order would leave colour 4 in the
    // centre, so only sorting by depth passes.
    s.discs = {near, far};
    s.draw_discs(kCamera, nullptr);
    EXPECT_EQ(at(s, 160, 79), fixture::colour(12));  // the near one over the far one

    // Moved to the same depth but still with radius 20, the second disc covers the first entirely.
    // The sort has to keep list order for equal depths, or the visible colour would be arbitrary.
    Disc second = far;
    second.position = near.position;
    second.lit_colour = 10;
    s.discs = {near, second};
    s.draw_discs(kCamera, nullptr);
    EXPECT_EQ(at(s, 160, 79), fixture::colour(10));  // same depth: the later one over
}

// ---- The prototype flight without a model front ----

TEST(WorldPass, PrototypeWireframeStation) {
    for (const bool docking : {false, true}) {
        Screen s = blank_screen();
        flight::Flight f = orv_test::player::in_flight();
        f.position = {0, 0, -200};
        f.docking_requested = docking;
        // The camera stands where the flight does, 200 before the station at the origin.
        const camera::Camera cam{{0, 0, -200}, kIdentityAxes};
        s.draw_world_pass(f, ViewMode::Front, nullptr, cam, true, 0);
        // The cube's near face (z -40, depth 160) spans 160 +- 64 by 79 +- 64; the slot
        // (depth 159) lies inside it, its ends truncated toward zero.
        EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(12)), (Box{96, 15, 224, 143}));
        // A docking request changes only the colour of the slot, not its outline. Truncation makes
        // the outline lopsided: it reaches 23 pixels left of 160 but 22 right of it.
        const std::uint8_t slot = docking ? 17 : 18;
        EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(slot)), (Box{137, 59, 182, 98})) << docking;
    }
}

TEST(WorldPass, InsideTheLiftNothingOutside) {
    Screen s = blank_screen();
    s.space_colour = 0x123456;
    s.discs = {Disc{.position = {0, 0, 100}, .radius = 10, .lit_colour = 17, .is_star = true}};
    // The fifth argument is false here and true in the other passes. The disc would be in plain
    // view at depth 100, yet neither it nor the space colour may touch a pixel, and the space
    // colour must still be cleared.
    s.draw_world_pass(orv_test::player::in_flight(), ViewMode::Front, nullptr, kCamera, false, 0);
    EXPECT_FALSE(s.space_colour.has_value());
    EXPECT_EQ(fixture::count(s.rgb, kBlank), s.rgb.size());
}

TEST(WorldPass, LaserSightWithoutModelFront) {
    struct Case { ViewMode view; std::uint8_t sight; bool line; };
    constexpr Case kCases[] = {
        {ViewMode::Front, 1, true}, {ViewMode::BottomTurret, 1, true}, {ViewMode::Front, 0, false},
        {ViewMode::External, 1, false}, {ViewMode::Missile, 1, false},
    };
    for (const Case& c : kCases) {
        Screen s = blank_screen();
        s.laser_sight = c.sight;
        // The beam is present in every case, so the differences in the result come from the view
        // and the sight value alone.
        s.player_beam = combat::Beam{};
        flight::Flight f = orv_test::player::in_flight();
        f.system_flight = true;
        s.draw_world_pass(f, c.view, nullptr, kCamera, true, 0);
        const auto line = fixture::drawn(s.rgb, fixture::colour(95));
        EXPECT_EQ(line, c.line ? std::optional(Box{160, 79, 160, 156}) : std::nullopt) << static_cast<int>(c.view);
        // Rows 79 to 156 inclusive make 78 pixels, so the line is one pixel wide and has no gaps.
        if (c.line) { EXPECT_EQ(fixture::count(s.rgb, fixture::colour(95)), 78u); }
    }
}

TEST(WorldPass, BeamsAreUsedUpEachPass) {
    Screen s = blank_screen();
    // The pass empties the list even with no model front to draw the beams, so beams from one
    // frame cannot pile up into the next.
    s.beams = {ShipBeam{}, ShipBeam{}};
    flight::Flight f = orv_test::player::in_flight();
    f.system_flight = true;
    s.draw_world_pass(f, ViewMode::Front, nullptr, kCamera, true, 0);
    EXPECT_TRUE(s.beams.empty());
    EXPECT_FALSE(s.object_queue.has_value());
}

// ---- Projection and picking ----

flight::Flight looking_along_z() {
    flight::Flight f = orv_test::player::in_flight();
    f.position = {0, 0, 0};
    return f;
}

TEST(Projection, DepthLimitAndMarkerSize) {
    const flight::Flight f = looking_along_z();
    // The limit is exclusive: a body at depth exactly 2 has no projection.
    EXPECT_FALSE(Screen::body_projection_pixels(f, {}, nullptr, {0, 0, 2.0}, 1).has_value());
    EXPECT_TRUE(Screen::body_projection_pixels(f, {}, nullptr, {0, 0, 2.0001}, 1).has_value());
    // The marker size is held to 10..120 pixels. Radius 1 at depth 1e6 projects to far less than a
    // pixel and is raised to 10; radius 100 at depth 3 projects to over 8,500 and is cut to 120.
    EXPECT_EQ((*Screen::body_projection_pixels(f, {}, nullptr, {0, 0, 1e6}, 1))[2], 10.0);
    EXPECT_EQ((*Screen::body_projection_pixels(f, {}, nullptr, {0, 0, 3}, 100))[2], 120.0);
    EXPECT_EQ(Screen::body_projection(f, {}, nullptr, {10, 10, 256}), (std::pair{170, 69}));
    EXPECT_EQ(Screen::camera_point(f, {}, nullptr, {1, 2, 3}), (Vec3{1, 2, 3}));
}

TEST(Projection, BodyScreenBounds) {
    const flight::Flight f = looking_along_z();
    // The helpers invert the projection at depth 100, so each test can name the screen coordinate
    // it wants. The horizontal range runs past the 320-pixel screen by 20 on both sides, with -20
    // included and 340 excluded.
    const auto at_x = [&](double x) { return Screen::body_screen(f, {}, nullptr, {(x - 160) / 256 * 100, 0, 100}, 0); };
    const auto at_y = [&](double y) { return Screen::body_screen(f, {}, nullptr, {0, (79 - y) / 256 * 100, 100}, 0); };
    EXPECT_TRUE(at_x(-20).has_value());
    EXPECT_FALSE(at_x(340).has_value());
    EXPECT_TRUE(at_y(177.9).has_value());
    EXPECT_FALSE(at_y(178).has_value());
}

TEST(Projection, Pick) {
    const flight::Flight f = looking_along_z();
    // Two entries 3 pixels either side of the click: the first in the list wins.
    const std::vector<PickEntry> twins = {{1, {3.0 / 256 * 100, 0, 100}, 0}, {2, {-3.0 / 256 * 100, 0, 100}, 0}};
    EXPECT_EQ(Screen::pick(f, {}, nullptr, twins, 160, 79), 1u);
    // A distant body is picked inside its 10-pixel minimum marker, not beyond.
    const std::vector<PickEntry> far = {{7, {0, 0, 1e6}, 1}};
    // The offset is 6 across and 8 down, exactly 10, so the edge of the marker still counts. One
    // pixel further right gives about 10.6 and misses.
    EXPECT_EQ(Screen::pick(f, {}, nullptr, far, 166, 87), 7u);  // distance 10
    EXPECT_EQ(Screen::pick(f, {}, nullptr, far, 167, 87), std::nullopt);
    // The nearer of two candidates.
    const std::vector<PickEntry> pair = {{1, {5.0 / 256 * 100, 0, 100}, 0}, {2, {1.0 / 256 * 100, 0, 100}, 0}};
    EXPECT_EQ(Screen::pick(f, {}, nullptr, pair, 160, 79), 2u);
    EXPECT_EQ(Screen::pick(f, {}, nullptr, {}, 160, 79), std::nullopt);
    // Centred on the click and large, but behind the camera, so it has no projection to be picked
    // by.
    const std::vector<PickEntry> behind = {{1, {0, 0, -100}, 50}};
    EXPECT_EQ(Screen::pick(f, {}, nullptr, behind, 160, 79), std::nullopt);
}

}  // namespace
}  // namespace orvane::screen
