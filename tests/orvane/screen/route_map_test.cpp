#include "orvane/screen/screen.hpp"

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

std::uint32_t word(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r << 16 | g << 8 | b; }
std::uint32_t gradient(std::uint32_t row) { return word(2 + 12 * row / 474, 5 + 12 * row / 316, 11 + 12 * row / 158); }
std::uint32_t darkened(std::uint32_t w, std::uint32_t percent) {
    return word((w >> 16 & 0xFF) * percent / 100, (w >> 8 & 0xFF) * percent / 100, (w & 0xFF) * percent / 100);
}

std::uint32_t at(const Screen& s, int x, int y) { return s.rgb[static_cast<std::size_t>(y * 320 + x)]; }

std::string text_at(const Screen& s, int x, int y, std::uint8_t colour) {
    return fixture::read_text(s.rgb, x, y, fixture::colour(colour));
}

// A map with its pointers out of the way: the player's system and Sol in the view's
// bottom-right corner, marked there; nothing else.
EnhancedGalaxy quiet_map() {
    EnhancedGalaxy map;
    map.home = {300, 150, 0, 1};
    map.range_circle = {300, 150, 1};
    map.sol = {310, 150, 0};
    return map;
}

Screen drawn_map(EnhancedGalaxy map) {
    Screen s = fixture::coded_screen();
    s.route_map = std::move(map);
    s.draw(in_flight(), ViewRecord{}, nullptr);
    EXPECT_FALSE(s.route_map.has_value());  // taken
    return s;
}

std::vector<std::string> hints_of(std::size_t lines) {
    // Each hint 160 pixels: two joined measure 332, so each stands on a line of its own.
    return std::vector<std::string>(lines, std::string(40, 'h'));
}

TEST(RouteMap, GradientAndBands) {
    struct Case { std::size_t hints; bool danger; int band_rows; int bottom_first; };
    constexpr Case kCases[] = {{0, false, 14, 146}, {3, false, 44, 146}, {1, true, 24, 136}};
    for (const Case& c : kCases) {
        EnhancedGalaxy map = quiet_map();
        map.hints = hints_of(c.hints);
        if (c.danger) map.danger_line = ColouredText{"Danger", 16};
        const Screen s = drawn_map(map);
        // Row 0 is (2, 5, 11) and row 157 (5, 10, 22), under the bands darkened to 45%.
        EXPECT_EQ(at(s, 300, 0), word(0, 2, 4));
        EXPECT_EQ(at(s, 250, 157), word(5, 10, 22));
        EXPECT_EQ(at(s, 300, c.band_rows - 1), darkened(gradient(c.band_rows - 1), 45)) << c.hints;
        EXPECT_EQ(at(s, 300, c.band_rows), gradient(c.band_rows)) << c.hints;
        EXPECT_EQ(at(s, 199, c.bottom_first), darkened(gradient(c.bottom_first), 45)) << c.hints;
        EXPECT_EQ(at(s, 199, c.bottom_first - 1), gradient(c.bottom_first - 1)) << c.hints;
        EXPECT_EQ(at(s, 200, c.bottom_first), gradient(c.bottom_first)) << c.hints;
        for (std::size_t k = 0; k < c.hints; ++k)
            EXPECT_EQ(text_at(s, 6, 14 + 10 * static_cast<int>(k), 15), std::string(40, 'h')) << k;
    }
}

TEST(RouteMap, HintsJoinBelow309Pixels) {
    EnhancedGalaxy map = quiet_map();
    map.hints = {std::string(37, 'a'), std::string(37, 'b'), "x", "Caf\xc3\xa9"};
    const Screen s = drawn_map(map);
    // 37 + 3 + 37 glyphs measure 308: joined. A hint that would make the line 324 pixels
    // wide, and one whose joined line does not measure, start lines of their own.
    EXPECT_EQ(text_at(s, 6, 14, 15), std::string(37, 'a') + "   " + std::string(37, 'b'));
    EXPECT_EQ(text_at(s, 6, 24, 15), "x");
    EXPECT_EQ(text_at(s, 6, 34, 15), "Caf?");
    EXPECT_EQ(at(s, 319, 43), darkened(gradient(43), 45));  // three lines
}

TEST(RouteMap, GridLines) {
    EnhancedGalaxy map = quiet_map();
    map.grid_lines = {{100, 1, 1}, {120, 0, 0}, {-1, 1, 1}, {320, 1, 1}, {158, 0, 1}};
    const Screen s = drawn_map(map);
    EXPECT_EQ(at(s, 100, 50), word(26, 42, 70));
    EXPECT_EQ(at(s, 100, 157), darkened(word(26, 42, 70), 45));  // under the bottom band
    EXPECT_EQ(at(s, 50, 120), word(13, 22, 38));
    EXPECT_EQ(at(s, 100, 120), word(13, 22, 38));  // the later line wins
    EXPECT_EQ(at(s, 319, 157), gradient(157));
}

TEST(RouteMap, StarLabelsKeepOutOfTheBands) {
    struct Case { std::size_t hints; bool danger; Point label; bool drawn; };
    constexpr Case kCases[] = {
        {2, false, {250, 20}, false},  // text y 16, inside a top band of 34 rows
        {2, false, {250, 38}, true},   // text y 34
        {0, false, {250, 150}, true},  // right of x 200, past the bottom band
        {0, false, {100, 142}, true},  // text y 138: just above the bottom band
        {0, false, {100, 143}, false},
        {0, true, {100, 132}, true},   // text y 128 over the danger line's band
        {0, true, {100, 133}, false},
        {0, true, {196, 140}, false},  // text x 199
        {0, true, {197, 140}, true},   // text x 200
    };
    for (const Case& c : kCases) {
        EnhancedGalaxy map = quiet_map();
        map.hints = hints_of(c.hints);
        if (c.danger) map.danger_line = ColouredText{"D", 16};
        map.star_labels = {{c.label.x, c.label.y, "Ulvo"}, {10, 100, ""}};
        const Screen s = drawn_map(map);
        EXPECT_EQ(text_at(s, c.label.x + 3, c.label.y - 4, 15) == "Ulvo", c.drawn) << c.label.x << "," << c.label.y;
    }
}

TEST(RouteMap, RouteSegmentsAndCircles) {
    struct Case { std::vector<std::uint8_t> flags; std::uint8_t first, second; };
    const Case cases[] = {{{1, 0}, 13, 16}, {{}, 13, 13}, {{0}, 16, 13}};
    for (const Case& c : cases) {
        EnhancedGalaxy map = quiet_map();
        map.route_points = {{50, 60}, {100, 60}, {100, 100}};
        map.route_flags = c.flags;
        const Screen s = drawn_map(map);
        EXPECT_EQ(at(s, 75, 60), fixture::colour(c.first));
        EXPECT_EQ(at(s, 100, 80), fixture::colour(c.second));
        // Circles of diameter 12 at the second and third points, none at the first.
        EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(c.first), {90, 50, 110, 59}), (Box{94, 54, 105, 59}));
        EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(c.second), {90, 101, 110, 120}), (Box{94, 101, 105, 105}));
        EXPECT_EQ(fixture::count(s.rgb, fixture::colour(c.first), {40, 50, 60, 59}), 0u);
    }
    // A single point is no route.
    EnhancedGalaxy one = quiet_map();
    one.route_points = {{50, 60}};
    EXPECT_EQ(fixture::count(drawn_map(one).rgb, fixture::colour(13), {0, 0, 319, 157}), 0u);
}

TEST(RouteMap, MarksSelectionAndStars) {
    EnhancedGalaxy map = quiet_map();
    map.mission_marks = {{60, 60}};
    map.selection = {1, 200, 100, 2};
    map.stars = {{120, 120, 0, 40}, {200, 100, 3, 41}, {-2, 60, 2, 42}};
    const Screen s = drawn_map(map);
    EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(95), {40, 40, 80, 80}), (Box{56, 55, 64, 63}));
    // The ring of diameter 18 (radius + 14 is 16) around the selected star.
    EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(15), {180, 80, 220, 120}), (Box{191, 91, 208, 108}));
    // A star of radius 0 is drawn with radius 1: five pixels.
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(40)), 5u);
    EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(41)), (Box{197, 97, 203, 103}));
    EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(42)), (Box{0, 59, 0, 61}));  // its column dx = 2
}

TEST(RouteMap, HomePointer) {
    struct Case { Point pointer; bool line; };
    constexpr Case kCases[] = {{{165, 84}, false}, {{170, 79}, false}, {{171, 79}, true}, {{160, 68}, true}};
    for (const Case& c : kCases) {
        EnhancedGalaxy map = quiet_map();
        map.home = {c.pointer.x, c.pointer.y, 0, 1};
        const Screen s = drawn_map(map);
        EXPECT_EQ(fixture::count(s.rgb, fixture::colour(117), {150, 60, 180, 100}) > 0, c.line) << c.pointer.x;
    }
    // The arrowhead: tip at the pointer, base 6 back, 3 to each side.
    EnhancedGalaxy map = quiet_map();
    map.home = {250, 79, 0, 1};
    const Screen s = drawn_map(map);
    EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(117), {240, 70, 260, 90}), (Box{240, 76, 250, 82}));
    EXPECT_EQ(at(s, 245, 77), fixture::colour(117));
    EXPECT_EQ(at(s, 170, 79), fixture::colour(117));
}

TEST(RouteMap, HomeMarkerAndLabel) {
    // Shown: a ring of diameter 14 at the range circle's centre and "You" beside it.
    EnhancedGalaxy shown = quiet_map();
    shown.range_circle = {100, 100, 30};
    shown.home = {160, 79, 1234, 1};  // at the centre: no pointer line
    Screen s = drawn_map(shown);
    EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(117), {90, 90, 107, 103}), (Box{93, 93, 106, 103}));
    EXPECT_EQ(text_at(s, 108, 104, 117), "You");
    EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(10), {60, 60, 140, 140}), (Box{70, 70, 129, 129}));

    // Not shown: "You 12.34 ly" (48 pixels) centred on the pointer, below a point in the
    // upper half and above one in the lower half, kept within x 2..270; found by its shadow.
    struct Case { Point pointer; Point label; };
    constexpr Case kCases[] = {{{160, 30}, {136, 36}}, {{160, 112}, {136, 100}}, {{306, 100}, {270, 88}},
                               {{14, 112}, {2, 100}}};
    for (const Case& c : kCases) {
        EnhancedGalaxy map = quiet_map();
        map.home = {c.pointer.x, c.pointer.y, 1234, 0};
        const Screen t = drawn_map(map);
        EXPECT_EQ(fixture::drawn(t.rgb, fixture::colour(0), {0, 20, 319, 130}),
                  (Box{c.label.x + 1, c.label.y + 1, c.label.x + 47, c.label.y + 9}))
            << c.pointer.x << "," << c.pointer.y;
        if (c.pointer.y < 79) { EXPECT_EQ(text_at(t, c.label.x, c.label.y, 117), "You 12.34 ly"); }
    }
}

TEST(RouteMap, SolInsideTheView) {
    EnhancedGalaxy map = quiet_map();
    map.sol = {100, 60, 500};
    const Screen s = drawn_map(map);
    EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(18), {90, 50, 103, 66}), (Box{97, 57, 102, 62}));
    EXPECT_EQ(text_at(s, 104, 56, 18), "Sol");
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(0), {90, 40, 140, 70}), 0u);  // no shadow, no label
}

TEST(RouteMap, SolOutsideTheView) {
    EnhancedGalaxy map = quiet_map();
    map.sol = {160, -500, 1234};
    const Screen s = drawn_map(map);
    // The edge point (160, 30) straight above the centre, the line to it and the arrowhead.
    EXPECT_EQ(at(s, 160, 30), fixture::colour(18));
    EXPECT_NE(at(s, 160, 29), fixture::colour(18));
    EXPECT_EQ(at(s, 160, 78), fixture::colour(18));
    EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(18), {150, 25, 170, 35}), (Box{157, 30, 163, 35}));
    EXPECT_EQ(text_at(s, 136, 36, 18), "Sol 12.34 ly");
}

TEST(RouteMap, OverlappingHomeAndSolLabels) {
    // Home label at (2, 36); Sol's edge point (14, 39) would put its label at (2, 45), 9
    // rows away: it moves to 10 rows above the home label. Found by their shadows.
    struct Case { std::uint8_t home_shown; Box shadows; };
    constexpr Case kCases[] = {{0, {3, 27, 49, 45}}, {1, {3, 46, 49, 54}}};
    for (const Case& c : kCases) {
        EnhancedGalaxy map = quiet_map();
        map.home = {14, 30, 1234, c.home_shown};
        map.sol = {-500, -100, 1234};
        const Screen s = drawn_map(map);
        EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(0), {0, 20, 100, 60}), c.shadows) << int{c.home_shown};
    }
}

TEST(RouteMap, Waypoints) {
    EnhancedGalaxy map = quiet_map();
    map.waypoints = {{"Mission: Ulvo", 100, 100, 1}, {"Mission: Far", 306, 79, 0}};
    const Screen s = drawn_map(map);
    // A diamond around a place in the view, its name 18 rows above.
    EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(95), {80, 91, 120, 110}), (Box{92, 92, 108, 108}));
    EXPECT_EQ(at(s, 100, 100), gradient(100));
    EXPECT_EQ(text_at(s, 74, 82, 95), "Mission: Ulvo");
    // An arrowhead on the edge box for a place outside it, no line, its name 18 rows above.
    EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(95), {280, 70, 319, 86}), (Box{299, 76, 306, 83}));
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(95), {161, 70, 280, 86}), 0u);
    EXPECT_EQ(text_at(s, 270, 61, 95), "Mission: Far");
}

TEST(RouteMap, WaypointLabelsWithCrossedBounds) {
    // An 80-byte name (320 pixels) keeps its start visible at x 2; under 14 hint lines the
    // top band reaches row 154 and the label stays at row 148.
    EnhancedGalaxy map = quiet_map();
    map.hints = hints_of(14);
    map.waypoints = {{std::string(80, 'w'), 160, 40, 1}};
    const Screen s = drawn_map(map);
    EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(95), {0, 140, 319, 157}), (Box{2, 148, 316, 156}));
}

TEST(RouteMap, KeyHintsAndBottomLines) {
    EnhancedGalaxy map = quiet_map();
    map.key_items = {{"Marrowlund", 67}, {"Quessa", 16}, {"Caf\xc3\xa9", 17}, {"Independent", 95}};
    map.hints = {"Click: Add / Remove from route"};
    map.course_line = "Course OK";
    map.danger_line = ColouredText{"Danger: High", 16};
    map.caption = "Galaxy map";
    const Screen s = drawn_map(map);
    EXPECT_EQ(text_at(s, 6, 4, 67), "Marrowlund");
    EXPECT_EQ(text_at(s, 54, 4, 16), "Quessa");
    EXPECT_EQ(text_at(s, 86, 4, 17).substr(0, 2), "Ca");
    EXPECT_EQ(text_at(s, 94, 4, 95), "Independent");  // after a key that does not measure, 8 pixels on
    EXPECT_EQ(text_at(s, 6, 14, 15), "Click: Add / Remove from route");
    EXPECT_EQ(text_at(s, 6, 147, 15), "Course OK");
    EXPECT_EQ(text_at(s, 6, 137, 16), "Danger: High");
    EXPECT_EQ(text_at(s, 195, 164, 17), "Galaxy map");
    EXPECT_EQ(at(s, 196 + 4 * 10 - 1, 165), fixture::colour(fixture::kPanelPixel));  // no shadow on the caption
}

TEST(RouteMap, InformationPanel) {
    struct Case { MapSelection selection; int px; };
    constexpr Case kCases[] = {{{1, 194, 140, 2}, 4}, {{1, 193, 140, 2}, 198}, {{0, 250, 140, 2}, 198}};
    for (const Case& c : kCases) {
        EnhancedGalaxy map = quiet_map();
        map.selection = c.selection;
        map.panel = {{"Ulvo", 15}};
        const Screen s = drawn_map(map);
        EXPECT_EQ(text_at(s, c.px + 3, 19, 15), "Ulvo") << c.px;
        // One line: rows 16..30 of columns px..px + 117 darkened to 30%.
        EXPECT_EQ(at(s, c.px, 16), darkened(gradient(16), 30)) << c.px;
        EXPECT_EQ(at(s, c.px + 117, 30), darkened(gradient(30), 30)) << c.px;
        EXPECT_EQ(at(s, c.px + 118, 16), gradient(16)) << c.px;
        EXPECT_EQ(at(s, c.px + 117, 31), gradient(31)) << c.px;
    }
}

TEST(RouteMap, PanelWrapAndCut) {
    EnhancedGalaxy map = quiet_map();
    map.panel = {{std::string(14, 'a') + " " + std::string(13, 'b'), 15},  // 112 pixels: one line
                 {std::string(14, 'c') + " " + std::string(14, 'd'), 16}};  // 116 pixels: two
    for (int i = 0; i < 20; ++i) map.panel.push_back({"Line " + std::to_string(i), 17});
    const Screen s = drawn_map(map);
    EXPECT_EQ(text_at(s, 201, 19, 15), std::string(14, 'a') + " " + std::string(13, 'b'));
    EXPECT_EQ(text_at(s, 201, 28, 16), std::string(14, 'c'));
    EXPECT_EQ(text_at(s, 201, 37, 16), std::string(14, 'd'));
    EXPECT_EQ(text_at(s, 201, 46, 17), "Line 0");
    EXPECT_EQ(text_at(s, 201, 145, 17), "Line 11");  // the last line that starts above row 147
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(17), {198, 154, 319, 157}), 0u);
    // 23 lines: a box of 138 rows from row 16, never below row 157.
    EXPECT_EQ(at(s, 250, 153), darkened(gradient(153), 30));
    EXPECT_EQ(at(s, 250, 154), gradient(154));
}

TEST(RouteMap, PageOverTheCockpit) {
    EnhancedGalaxy map = quiet_map();
    map.page = map_pages::Page{};
    map.caption = "Planet";
    map.stars = {{100, 100, 3, 40}};
    map.course_line = "Course";
    const Screen s = drawn_map(map);
    EXPECT_TRUE(std::equal(s.rgb.begin(), s.rgb.begin() + kViewWords, fixture::cabin_words(0).begin()));
    EXPECT_EQ(text_at(s, 195, 164, 17), "Planet");
}

}  // namespace
}  // namespace orvane::screen
