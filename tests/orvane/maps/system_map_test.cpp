/*
 * Checks a system map from its input bodies to the scene handed to the screen, using small
 * hand-built body lists. A map is opened on a list, and focus_on then fits the scale, held as a
 * mantissa and an exponent, which zooming changes and which decides where dots fall. Picking and
 * frame_with both work from those projected dots, and scene turns a finished frame into screen
 * data. Focus, selection, parents and picks are all positions in the body list, so the order in
 * which a test adds its bodies matters.
 */
#include "orvane/maps/system_map.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvane::system_map {
namespace {

using navigation::Body;
using navigation::Kind;

// Distances and radii are in millimetres: the default radius of 1,000,000 is what the info text
// prints as "Radius 1 km". The parent is an index into the list the body will join, so the
// parent's place must be known when the child is made.
Body body(std::string name, Kind kind, navigation::Triple64 position, std::optional<std::size_t> parent = {},
          std::int64_t radius = 1'000'000, std::uint32_t slot = 0) {
    Body b;
    b.name = std::move(name);
    b.kind = kind;
    b.position = position;
    b.parent = parent;
    b.radius = radius;
    b.slot = slot;
    return b;
}

// A star at the origin with planets on the x axis at the given distances, each orbiting it.
std::vector<Body> star_with_planets(std::initializer_list<double> distances) {
    std::vector<Body> bodies{body("Quellbright", Kind::Star, {0, 0, 0}, {}, 700'000'000'000)};
    int n = 0;
    for (double d : distances) {
        // The star takes index 0, which is the parent passed here. Planet n therefore has both
        // index n and the name "Varrow n", and tests use the two interchangeably.
        Body p = body("Varrow " + std::to_string(++n), Kind::Planet, {static_cast<std::int64_t>(d), 0, 0}, 0);
        p.offset = navigation::Triple64{0, 0, 0};
        bodies.push_back(p);
    }
    return bodies;
}

// Opens the map as live at time 0, which is the base time that set_time must later leave alone.
SystemMap live_map(std::vector<Body> bodies, View view = {}) {
    return SystemMap::open(std::move(bodies), "Tessaly", true, view, 0.0);
}

// The nearer planet at 1e11 must not affect the fit; the expected pair belongs to the 3e11 orbit
// alone.
TEST(SystemMapScale, FitTakesTheFarthestMember) {
    SystemMap map = live_map(star_with_planets({1e11, 3e11}));
    map.focus_on(0);
    EXPECT_EQ(map.mantissa, 17340);
    EXPECT_EQ(map.exponent, 42);
}

// The moon has no children to fit, so its radius of 1,000,000 gives 4,000,000 as the distance to
// show. Its distance of 50,000,000,000 from its planet plays no part.
TEST(SystemMapScale, ALoneMoonFitsOnFourTimesItsRadius) {
    std::vector<Body> bodies = star_with_planets({1e12});
    bodies.push_back(body("Lumen", Kind::Moon, {1'000'000'000'000, 50'000'000'000, 0}, 1, 1'000'000));
    SystemMap moon = live_map(bodies);
    moon.focus_on(2);
    // The same scale as a star whose only planet lies 4,000,000 units away.
    SystemMap reference = live_map(star_with_planets({4'000'000}));
    reference.focus_on(0);
    EXPECT_EQ(moon.mantissa, reference.mantissa);
    EXPECT_EQ(moon.exponent, reference.exponent);
}

// A step widens the scale by about 5.25 percent and keeps the mantissa within 16384..32767. From
// 32767 the result would be about 34,488, so it is halved to 17244 and the exponent goes up by
// one. At exponent 63 there is no room to carry, and the mantissa stays at 32767.
TEST(SystemMapScale, ZoomOutSteps) {
    struct Case {
        std::int16_t m, e, want_m, want_e;
    };
    for (const Case& c : {Case{16384, 10, 17244, 10}, Case{32767, 10, 17244, 11}, Case{32767, 63, 32767, 63}}) {
        SystemMap map = live_map({});
        map.mantissa = c.m;
        map.exponent = c.e;
        map.smallest_exponent = 20;  // plays no part
        map.zoom_out();
        EXPECT_EQ(map.mantissa, c.want_m) << c.m << "," << c.e;
        EXPECT_EQ(map.exponent, c.want_e) << c.m << "," << c.e;
    }
}

// A factor above 1 zooms in by shrinking the scale: 2.0 takes exponent 30 to 29 with the same
// mantissa. The lower stop is smallest_exponent, but exponent 1 holds even when that is 0. A
// factor of 0.1 at exponent 62 would pass the top, so it ends at 32767 and 63.
TEST(SystemMapScale, Zoom) {
    struct Case {
        std::int16_t m, e, smallest;
        double factor;
        std::int16_t want_m, want_e;
    };
    // NaN compares false with every number, so a plain "factor <= 0" test would let it through. It
    // must leave the scale untouched, as zero and negative factors do.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : {Case{20000, 30, 0, 0.0, 20000, 30}, Case{20000, 30, 0, -1.0, 20000, 30},
                          Case{20000, 30, 0, nan, 20000, 30}, Case{16384, 1, 0, 2.0, 16384, 1},
                          Case{16384, 30, 20, 1'000'000.0, 16384, 20}, Case{16384, 30, 0, 2.0, 16384, 29},
                          Case{16384, 62, 0, 0.1, 32767, 63}}) {
        SystemMap map = live_map({});
        map.mantissa = c.m;
        map.exponent = c.e;
        map.smallest_exponent = c.smallest;
        map.zoom(c.factor);
        EXPECT_EQ(map.mantissa, c.want_m) << c.factor;
        EXPECT_EQ(map.exponent, c.want_e) << c.factor;
    }
}

TEST(SystemMapOpen, FocusCountsDownFromTheWantedNumberSkippingStarports) {
    std::vector<Body> bodies{body("Quellbright", Kind::Star, {0, 0, 0}, {}, 1'000'000, 100),
                             body("Harrowgate", Kind::Starport, {5, 0, 0}, 0, 1'000'000, 110),
                             body("Varrow", Kind::Planet, {9, 0, 0}, 0, 1'000'000, 105),
                             body("Ossel", Kind::Planet, {9, 0, 0}, 0, 1'000'000, 113)};
    // Counting down from 111 meets slot 110 first, but that is a starport, so the search goes on
    // to 105, at index 2.
    EXPECT_EQ(live_map(bodies, View{.object = 111}).focus, 2u);  // 110 is the starport's
    EXPECT_EQ(live_map(bodies, View{.object = 104}).focus, 0u);
    // The largest 64-bit number must settle on the highest slot present, 113, at index 3.
    EXPECT_EQ(live_map(bodies, View{.object = ~std::uint64_t{0}}).focus, 3u);
    // Not live: the wanted number is 114, whatever the view says.
    EXPECT_EQ(SystemMap::open(bodies, "Tessaly", false, View{.object = 104}, 0).focus, 3u);
    // Nothing numbered 1..wanted or 0: the first star.
    bodies[0].slot = 200;
    bodies.push_back(body("Kestrine", Kind::Star, {0, 0, 0}, {}, 1'000'000, 300));
    // Every slot is now above 50, and both index 0 and index 4 are stars; the lower index wins.
    EXPECT_EQ(live_map(bodies, View{.object = 50}).focus, 0u);
    const SystemMap map = live_map(bodies, View{.object = 50, .mantissa = 20000, .exponent = 33});
    // The view reports the slot of the body really focused, 200, and not the 50 asked for. The
    // scale given at opening is kept and not fitted again.
    EXPECT_EQ(map.view(), (View{.object = 200, .mantissa = 20000, .exponent = 33}));
    EXPECT_EQ(map.angles[0], 256);
    EXPECT_FALSE(map.selected);
}

// Focus and selection are indices into the list, so only a list of the same length can replace it
// and keep them in range. Three bodies against two are refused, then two are accepted, while
// base_time stays at the opening time.
TEST(SystemMapTime, AnotherBodyCountKeepsTheBodiesButTakesTheTime) {
    SystemMap map = live_map(star_with_planets({1e11}));
    map.set_time(star_with_planets({2e11, 3e11}), 500.0);
    EXPECT_EQ(map.time_point, 500.0);
    EXPECT_EQ(map.bodies.size(), 2u);
    EXPECT_EQ(map.bodies[1].position[0], 100'000'000'000);
    map.set_time(star_with_planets({2e11}), 600.0);
    EXPECT_EQ(map.bodies[1].position[0], 200'000'000'000);
    EXPECT_EQ(map.base_time, 0.0);
}

// The two stations share one position, so every probe near them is a tie that index 2 must win
// over 3. The reach includes 8 pixels exactly and ends before 9, where no other dot is close
// enough to answer.
TEST(SystemMapPick, WithinEightPixelsAndLowerIndexOnTies) {
    std::vector<Body> bodies = star_with_planets({1e11});
    bodies.push_back(body("Ringhold", Kind::Station, {40'000'000'000, 0, 20'000'000'000}, 0));
    bodies.push_back(body("Ringhold Two", Kind::Station, {40'000'000'000, 0, 20'000'000'000}, 0));
    SystemMap map = live_map(bodies);
    map.focus_on(0);
    const auto station = map.dot(2, map.object_camera(), nullptr);
    ASSERT_TRUE(station);
    EXPECT_EQ(station->radius, 1);
    EXPECT_EQ(map.pick(station->x + 5, station->y + 3), 2u);
    EXPECT_EQ(map.pick(station->x - 8, station->y), 2u);
    EXPECT_EQ(map.pick(station->x + 9, station->y), std::nullopt);
}

TEST(SystemMapPick, TheNearestDotWins) {
    std::vector<Body> bodies = star_with_planets({1e11});
    bodies.push_back(body("Ringhold", Kind::Station, {100'000'000'000, 0, 2'000'000'000}, 0));
    SystemMap map = live_map(bodies);
    map.focus_on(0);
    const auto camera = map.object_camera();
    const auto planet = map.dot(1, camera, nullptr);
    const auto station = map.dot(2, camera, nullptr);
    ASSERT_TRUE(planet && station);
    // Both dots lie within reach of either probe, since 2e9 is little more than a pixel at this
    // scale. On the same pixel the tie rule would return the planet for both, so they must be
    // apart for distance to decide.
    ASSERT_NE(planet->x, station->x);
    EXPECT_EQ(map.pick(station->x, station->y), 2u);
    EXPECT_EQ(map.pick(planet->x, planet->y), 1u);
}

TEST(SystemMapFrame, APlanetBesideItsStarKeepsItsLabelOnlyWhenSelected) {
    // The far planet sets the scale (66 pixels); the near one lands about 3 pixels from the star.
    std::vector<Body> bodies = star_with_planets({6.6e11, 3e10});
    // With 6.6e11 spread over 66 pixels, one pixel is 1e10 units, which puts the planet at 3e10
    // about 3 pixels out.
    SystemMap map = live_map(bodies);
    map.focus_on(0);
    const auto labels = [&] {
        // Each call builds a new frame from the map held by reference, so the selection made
        // between the two calls is seen.
        std::vector<std::string> names;
        for (const Label& l : map.frame_with("", {}, nullptr).labels) names.push_back(l.text);
        return names;
    };
    EXPECT_EQ(labels(), (std::vector<std::string>{"Quellbright", "Varrow 1"}));
    map.selected = 2;
    EXPECT_EQ(labels(), (std::vector<std::string>{"Quellbright", "Varrow 1", "Varrow 2"}));
    const Frame frame = map.frame_with("", {}, nullptr);
    // Dots are ordered by depth and not by body index. Both planets lie on the same side of the
    // star on one line, so the star is at one end of the list.
    const Dot& star = frame.dots.back().index == 0 ? frame.dots.back() : frame.dots.front();
    EXPECT_EQ(frame.labels[0].x, star.x + 3);
    EXPECT_EQ(frame.labels[0].y, star.y - 4);
    EXPECT_TRUE(frame.labels[2].selected);
}

TEST(SystemMapFrame, OrbitRadiusLines) {
    struct Case {
        double distance;
        std::string line;
    };
    for (const Case& c : {Case{1.5e14, "Orbit radius 1.003 A.U."}, Case{5e9, "Orbit radius 5000 km"},
                          Case{3.844e11, "Orbit radius 0.003 A.U."}, Case{1e10, "Orbit radius 0.000 A.U."}}) {
        SystemMap map = live_map(star_with_planets({c.distance}));
        map.selected = 1;
        const Frame frame = map.frame_with("day 3", "12.5 light years", nullptr);
        EXPECT_EQ(frame.time_text, "Time point: day 3");
        ASSERT_EQ(frame.info_lines.size(), 4u) << c.distance;
        EXPECT_EQ(frame.info_lines[0], "Varrow 1: planet");
        EXPECT_EQ(frame.info_lines[1], c.line);
        EXPECT_EQ(frame.info_lines[2], "Radius 1 km");
        EXPECT_EQ(frame.info_lines[3], "Range 12.5 light years");
    }
}

TEST(SystemMapFrame, AFullOrbitIsOneClosedRunAndDotsGoFarthestFirst) {
    SystemMap map = live_map(star_with_planets({1e11, 2e11}));
    map.focus_on(0);
    const Frame frame = map.frame_with("", {}, nullptr);
    ASSERT_EQ(frame.orbits.size(), 2u);
    for (const auto& run : frame.orbits) {
        // 192 steps round the orbit plus the first point again, which closes the curve.
        EXPECT_EQ(run.size(), 193u);
        EXPECT_EQ(run.front(), run.back());
    }
    ASSERT_EQ(frame.dots.size(), 3u);
    // Nearer dots come later, so drawing in list order paints them over the farther ones.
    for (std::size_t i = 1; i < frame.dots.size(); ++i) EXPECT_GE(frame.dots[i - 1].depth, frame.dots[i].depth);
    EXPECT_TRUE(frame.info_lines.empty());
}

TEST(SystemMapFrame, AnOrbitThroughTheCameraBreaksIntoRuns) {
    SystemMap map = live_map(star_with_planets({1e11, 3e13}));
    map.focus_on(0);
    map.zoom(1000);
    map.angles[1] = 0;  // looking along the orbits' plane: the far one passes behind the camera
    const Frame frame = map.frame_with("", {}, nullptr);
    std::size_t points = 0;
    for (const auto& run : frame.orbits) {
        // A single point makes no line, so a run that short must not be kept.
        EXPECT_GE(run.size(), 2u);
        for (const screen::Point& p : run) {
            EXPECT_LT(std::abs(p.x), 4000);
            EXPECT_LT(std::abs(p.y), 4000);
        }
        points += run.size();
    }
    // Two unbroken orbits would also pass this count; the total below 386 points is what shows
    // that some were left out.
    EXPECT_GT(frame.orbits.size(), 1u);
    EXPECT_LT(points, 2u * 193u);
}

// Both x edges are tried from each side: 268 and 319 are on, 267 and 320 are off. The y values 156
// and 177 are both inside.
TEST(SystemMapSlider, Bounds) {
    EXPECT_TRUE(on_slider(268, 156));
    EXPECT_TRUE(on_slider(319, 177));
    EXPECT_FALSE(on_slider(320, 160));
    EXPECT_FALSE(on_slider(267, 160));
    EXPECT_FALSE(on_slider(-1, 160));
}

TEST(SystemMapScene, SpritesSelectionAndTexts) {
    Frame frame;
    frame.orbits = {{{1, 2}, {3, 4}}};
    // The sprite carries its own position and depth beside those of the dot. Its position packs y
    // in the high half and x in the low half: 0x0010 is 16 and 0x0020 is 32, matching the dot.
    frame.dots.push_back(Dot{.index = 0, .depth = 5, .look = Sprite{.model = 7, .position = 0x00100020, .size = 3, .depth = 900},
                             .x = 32, .y = 16, .radius = 4, .selected = true, .kind = Kind::Star, .colour = 18});
    frame.dots.push_back(Dot{.index = 1, .depth = 2, .look = Plain{}, .x = 50, .y = 60, .radius = 2, .selected = false,
                             .kind = Kind::Planet, .colour = 15});
    frame.labels = {{.text = "Quellbright", .x = 35, .y = 12, .selected = true}, {.text = "Varrow", .x = 53, .y = 56, .selected = false}};
    frame.time_text = "Time point: day 3";
    frame.info_lines = {"Quellbright: star"};
    const screen::SystemMapScene s = scene(frame, "3 Jan 3200");
    ASSERT_EQ(s.bodies.size(), 2u);
    EXPECT_EQ(s.bodies[0].dot, 1);
    EXPECT_EQ(s.bodies[0].object_dot, 7u);
    EXPECT_EQ(s.bodies[0].dot_a, 0x00100020);
    EXPECT_EQ(s.bodies[0].dot_b, 3);
    // This is the sprite's depth, not the dot's depth of 5, which only serves the drawing order.
    EXPECT_EQ(s.bodies[0].dot_c, 900);
    EXPECT_EQ(s.bodies[0].selected, 1);
    EXPECT_EQ(s.bodies[0].colour, 18);
    EXPECT_EQ(s.bodies[1].dot, 0);
    EXPECT_EQ(s.bodies[1].x, 50);
    EXPECT_EQ(s.bodies[1].radius, 2);
    EXPECT_EQ(s.labels[0].choice, 1);
    EXPECT_EQ(s.labels[1].choice, 0);
    EXPECT_EQ(s.title, "Time point: day 3");
    EXPECT_EQ(s.caption, "3 Jan 3200");
    EXPECT_EQ(s.info_lines, frame.info_lines);
    EXPECT_EQ(s.orbits, frame.orbits);
}

}  // namespace
}  // namespace orvane::system_map
