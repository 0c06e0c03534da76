#include "orvane/screen/screen.hpp"

#include "orv_core/base/format.hpp"
#include "support/screen/frame_probe.hpp"
#include "support/screen/screen_assets.hpp"
#include "support/screen/test_screen.hpp"

#include <gtest/gtest.h>

namespace orvane::screen {
namespace {

namespace fixture = orv_test::screen;
using fixture::Box;

flight::Flight in_flight() {
    flight::Flight f;
    f.mode = flight::Mode::Flight;
    return f;
}

std::string text_at(const Screen& s, int x, int y, std::uint8_t colour) {
    return fixture::read_text(s.rgb, x, y, fixture::colour(colour));
}

Screen drawn_map(SystemMapScene map) {
    Screen s = fixture::coded_screen();
    s.system_map = std::move(map);
    s.draw(in_flight(), ViewRecord{}, nullptr);
    EXPECT_FALSE(s.system_map.has_value());  // taken
    return s;
}

TEST(SystemMap, OrbitsAreClippedToTheView) {
    struct Case { std::vector<Point> path; std::optional<Box> drawn; std::size_t pixels; };
    const Case cases[] = {
        {{{-300, 50}, {-250, 60}}, std::nullopt, 0},        // far left: rejected at once
        {{{-300, 50}, {400, 50}}, Box{0, 50, 319, 50}, 320},  // row 50, x 0..319
        {{{50, -100}, {50, 300}}, Box{50, 0, 50, 157}, 158},
        {{{10, -5}, {100, -5}}, std::nullopt, 0},           // parallel to the top edge, above it
        {{{-10, -10}, {20, 20}}, Box{0, 0, 20, 20}, 21},     // entering at the corner
        {{{-1, 0}, {3, 1}}, Box{0, 0, 3, 1}, 4},             // clipped end (0, 0.25) rounds to (0, 0)
        {{{10, 10}, {20, 10}, {20, 30}}, Box{10, 10, 20, 30}, 31},
        {{{10, 10}}, std::nullopt, 0},                        // one point is no orbit
    };
    for (const Case& c : cases) {
        SystemMapScene map;
        map.orbits = {c.path};
        const Screen s = drawn_map(map);
        EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(17), {0, 0, 319, 157}), c.drawn) << c.path.front().x;
        EXPECT_EQ(fixture::count(s.rgb, fixture::colour(17), {0, 0, 319, 157}), c.pixels) << c.path.front().x;
    }
}

TEST(SystemMap, DiscsAndSelection) {
    SystemMapScene map;
    map.bodies = {
        {0, 0, 0, 0, 0, 50, 50, 0, 0, 40},   // radius 0: one pixel
        {1, 0, 0, 0, 0, 80, 50, 2, 0, 41},   // radius 2: 5x5 without its corners (no model front: a disc)
        {0, 0, 0, 0, 0, 120, 50, -1, 0, 42},  // negative radius: nothing
        {0, 0, 0, 0, 0, 100, 155, 5, 1, 43},  // selected at the view's bottom edge
    };
    const Screen s = drawn_map(map);
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(40)), 1u);
    EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(40)), (Box{50, 50, 50, 50}));
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(41)), 21u);
    EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(41)), (Box{78, 48, 82, 52}));
    EXPECT_NE(s.rgb[48 * 320 + 78], fixture::colour(41));
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(42)), 0u);
    // The box 3 pixels clear of the body, its bottom edge below the view dropped.
    EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(18), {0, 0, 319, 157}), (Box{92, 147, 108, 157}));
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(18), {0, 0, 319, 157}), 17u + 2u * 10u);
}

TEST(SystemMap, LabelsInfoLinesTitleAndCaption) {
    SystemMapScene map;
    map.labels = {{"Ulvo", 30, 20, 0}, {"Yurn", 30, 40, 1}, {"Gone", -1, 60, 0}, {"Up", 30, -1, 0}};
    for (int i = 0; i < 6; ++i) map.info_lines.push_back("Info " + std::to_string(i));
    map.title = "Ulvo system";
    map.caption = "System map";
    const Screen s = drawn_map(map);
    EXPECT_EQ(text_at(s, 30, 20, 15), "Ulvo");
    EXPECT_EQ(text_at(s, 30, 40, 18), "Yurn");  // colour 15 + 3 x choice
    EXPECT_EQ(s.rgb[21 * 320 + 30 + 15], fixture::colour(0));  // shadowed
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(15), {0, 55, 28, 70}), 0u);
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(0), {0, 0, 319, 8}), 0u);
    // Six lines: the first at y 85, the last at y 135, and the title at 145, all ending
    // above the cockpit picture's frame.
    EXPECT_EQ(text_at(s, 10, 85, 18), "Info 0");
    EXPECT_EQ(text_at(s, 10, 135, 18), "Info 5");
    EXPECT_EQ(text_at(s, 10, 145, 15), "Ulvo system");
    EXPECT_EQ(s.rgb[146 * 320 + 10 + 43], fixture::cabin_words(0)[146 * 320 + 10 + 43]);  // no shadow
    EXPECT_EQ(text_at(s, 195, 164, 17), "System map");
}

TEST(SystemMap, InfoLinesAboveTheViewAreSkipped) {
    SystemMapScene map;
    for (int i = 0; i < 16; ++i) map.info_lines.push_back(orv_core::format("L{}", i));
    const Screen s = drawn_map(map);
    EXPECT_EQ(text_at(s, 10, 135, 18), "L15");
    EXPECT_EQ(text_at(s, 10, 5, 18), "L2");  // y 135 - 130
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(18), {0, 0, 319, 4}), 0u);
}

TEST(SystemMap, OverTheCockpitAndBeforeTheOtherScenes) {
    Screen s = fixture::coded_screen();
    s.cabin = 3;
    s.system_map = SystemMapScene{};
    s.route_map = EnhancedGalaxy{};
    s.map_scene = MapScene{};
    s.draw(in_flight(), ViewRecord{}, nullptr);
    EXPECT_TRUE(std::equal(s.rgb.begin(), s.rgb.begin() + kViewWords, fixture::cabin_words(3).begin()));
    EXPECT_FALSE(s.system_map.has_value());
    EXPECT_TRUE(s.route_map.has_value());  // kept for the next frame
    EXPECT_TRUE(s.map_scene.has_value());
    s.draw(in_flight(), ViewRecord{}, nullptr);
    EXPECT_FALSE(s.route_map.has_value());
    EXPECT_TRUE(s.map_scene.has_value());
}

}  // namespace
}  // namespace orvane::screen
