/*
 * Checks how the navigator turns bodies and galaxy entries into list rows and map points. listed()
 * picks and orders body indices for the view, pages() and turn_page() divide them into pages,
 * lines() writes the rows and points() places the bodies on the map. selected counts rows while
 * target is a body index, so the two can differ for the same body. The {} passed to lines() and
 * points() is the origin, from which ranges are measured.
 */
#include "orvane/navigation/navigator.hpp"

#include "support/navigation/live_world.hpp"
#include "support/navigation/offers_world.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

namespace nav = orvane::navigation;
namespace test = orv_test::navigation;
using nav::Kind;
using nav::Navigator;
using nav::View;

std::vector<nav::Body> planets(std::size_t n) {
    std::vector<nav::Body> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(test::body({.kind = Kind::Planet, .name = "Orl " + std::to_string(i)}));
    return out;
}

// The end is left out: upto(0, 18) gives 0 to 17, one full page.
std::vector<std::size_t> upto(std::size_t from, std::size_t to) {
    std::vector<std::size_t> out;
    for (std::size_t i = from; i < to; ++i) out.push_back(i);
    return out;
}

TEST(NavigationList, OrdersByKindThenIndex) {
    Navigator n = test::navigator_of({test::body({.kind = Kind::Moon, .name = "Cald A"}),
                                      test::body({.kind = Kind::Station, .name = "Cald Ring"}),
                                      test::body({.kind = Kind::Planet, .name = "Cald"}),
                                      test::body({.kind = Kind::Starport, .name = "Cald Port"}),
                                      test::body({.kind = Kind::Star, .name = "Ith"}),
                                      test::body({.kind = Kind::Planet, .name = "Orm"})});
    for (const View v : {View::Closed, View::System, View::Galaxy}) {
        n.view = v;
        // Star 4 comes first, then planets 2 and 5 in index order, starport 3, station 1 and moon
        // 0.
        EXPECT_EQ(n.listed(), (std::vector<std::size_t>{4, 2, 5, 3, 1, 0}));
    }
    n.view = View::Places;
    // Places keeps only the ports and leaves them in body order, so station 1 precedes starport 3,
    // the reverse of the other views.
    EXPECT_EQ(n.listed(), (std::vector<std::size_t>{1, 3}));
    EXPECT_EQ(n.lines({}), (std::vector<std::string>{"Cald Ring", "Cald Port"}));
}

TEST(NavigationList, PagesAndTurning) {
    struct Case {
        std::size_t bodies;
        std::uint32_t page;
        std::int32_t step;
        std::uint32_t pages;
        std::vector<std::size_t> listed;  // before the turn
        std::uint32_t turned;
    };
    // A page holds 18 rows: 18 bodies fit on one page, 19 need two and 37 need three. An empty
    // list still has one page.
    const Case kCases[] = {
        {0, 0, 1, 1, {}, 0},
        {18, 0, 1, 1, upto(0, 18), 0},
        {19, 0, 1, 2, upto(0, 18), 1},
        {19, 1, 0, 2, {18}, 1},
        {19, 5, 1, 2, {18}, 0},   // clamped when read; (5 + 1) mod 2
        {37, 0, -1, 3, upto(0, 18), 2},
        {37, 2, -7, 3, {36}, 1},  // -5 taken into 0..2
    };
    for (const Case& c : kCases) {
        Navigator n = test::navigator_of(planets(c.bodies));
        n.view = View::System;
        n.page = c.page;
        // Set to a row other than 0 so that the reset by turn_page can be seen, even for a step of
        // 0.
        n.selected = 4;
        EXPECT_EQ(n.pages(), c.pages) << c.bodies << " " << c.page;
        EXPECT_EQ(n.listed(), c.listed) << c.bodies << " " << c.page;
        EXPECT_EQ(n.page, c.page);  // reading never changes it
        // The result has to wrap for negative sums too: 2 - 7 = -5 becomes 1 with three pages,
        // where the plain C++ remainder would be -2.
        EXPECT_EQ(n.turn_page(c.step), c.turned) << c.bodies << " " << c.page;
        EXPECT_EQ(n.page, c.turned);
        EXPECT_EQ(n.selected, 0);
    }
    Navigator places = test::navigator_of(planets(3));
    places.view = View::Places;
    // Planets are not places, so three of them leave an empty list, which again counts as one
    // page.
    EXPECT_EQ(places.pages(), 1u);
    EXPECT_TRUE(places.listed().empty());
    EXPECT_TRUE(places.lines({}).empty());
}

TEST(NavigationList, SystemRowsShowMarksKindsAndRanges) {
    // Positions are in millimetres: 149,597,870,700,000 is one AU and 1,000,000 is one kilometre.
    // The ring at -100,000 shows that a range has no sign.
    Navigator n = test::navigator_of({test::body({.kind = Kind::Star, .position = {149'597'870'700'000, 0, 0}, .name = "Sol"}),
                                      test::body({.kind = Kind::Planet, .position = {0, 1'000'000, 0}, .name = "Earth"}),
                                      test::body({.kind = Kind::Moon, .position = {0, 0, 0}, .name = "Luna"}),
                                      test::body({.kind = Kind::Station, .position = {0, 0, -100'000}, .name = "Ring"}),
                                      test::body({.kind = Kind::Starport, .position = {0, 0, 0}, .name = "Dock"})});
    n.view = View::System;
    n.target = 0;
    EXPECT_EQ(n.lines({}), (std::vector<std::string>{">=> Sol (star) 1.000 AU", "    Earth (planet) 1.00 km",
                                                     "    Dock (starport) 0.00 km", "    Ring (station) 0.10 km",
                                                     "    Luna (moon) 0.00 km"}));
    n.selected = 2;
    // Row 2 is the dock, which is body 4, while target 2 is body 2, the moon in row 4. The marks
    // therefore fall on different rows.
    n.target = 2;  // the moon: the last row
    EXPECT_EQ(n.lines({})[2], ">   Dock (starport) 0.00 km");
    EXPECT_EQ(n.lines({})[4], " => Luna (moon) 0.00 km");
    n.view = View::Closed;
    // A closed view shows no rows, although listed() still returns the bodies for it.
    EXPECT_TRUE(n.lines({}).empty());
}

TEST(NavigationList, GalaxyRowsCarryTheJumpSuffix) {
    // Every entry, unpaged: the current system without a suffix; Tessaly 14.17 LY away
    // needs 5 t of the 50 aboard, Farreach 312.50 LY away 105 t.
    const test::OffersWorld w;
    struct Case {
        const char* what;
        // Applied after the view and the selection are set, so a case can override either of them.
        void (*change)(Navigator&);
        std::vector<std::string> rows;
    };
    // The first column marks the current system with *, the second the selected row with >. The
    // distance belongs to the jump report, so without a drive both distance and fuel disappear;
    // when a jump is too far the distance stays.
    const Case kCases[] = {
        {"50 t aboard", [](Navigator&) {},
         {"*  Velmora", " > Tessaly  14.17 LY  5 T", "   Farreach  312.50 LY  NEEDS 105 T"}},
        {"too heavy to jump", [](Navigator& n) { n.drive->value = 1'000'000; },
         {"*  Velmora", " > Tessaly  14.17 LY  TOO FAR", "   Farreach  312.50 LY  TOO FAR"}},
        {"no drive: no reports", [](Navigator& n) { n.drive.reset(); }, {"*  Velmora", " > Tessaly", "   Farreach"}},
        {"the current system selected", [](Navigator& n) { n.selected = 0; },
         {"*> Velmora", "   Tessaly  14.17 LY  5 T", "   Farreach  312.50 LY  NEEDS 105 T"}},
    };
    for (const Case& c : kCases) {
        Navigator n = w.navigator();
        n.view = View::Galaxy;
        n.selected = 1;
        c.change(n);
        EXPECT_EQ(n.lines({}), c.rows) << c.what;
    }
}

TEST(NavigationMap, PointsScaleLogarithmically) {
    Navigator n = test::navigator_of({test::body({.kind = Kind::Planet, .position = {1'000'000'000, 0, 0}}),
                                      test::body({.kind = Kind::Moon, .position = {0, 500'000'000, 100'000'000}}),
                                      test::body({.kind = Kind::Station, .position = {0, 0, 0}})});
    n.view = View::System;
    n.selected = 1;  // the second listed item: the station (planet, station, moon)
    const auto points = n.points({});
    // Points come in body order, not list order: the station is row 1 of the list but points[2]
    // here.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], (nav::MapPoint{.x = 1.0f, .y = 0.0f, .kind = Kind::Planet, .selected = false}));
    // Map y is the body's z, and its height of 500,000,000 is dropped. With 100,000,000 as the
    // unit, the moon lies at log1p(1) / log1p(10) = 0.289, the planet at the outer ring setting
    // the divisor.
    EXPECT_EQ(points[1], (nav::MapPoint{.x = 0.0f, .y = 0.28906482f, .kind = Kind::Moon, .selected = false}));
    EXPECT_EQ(points[2], (nav::MapPoint{.x = 0.0f, .y = 0.0f, .kind = Kind::Station, .selected = true}));

    // A farther body sets the outer ring: the planet moves in.
    n.bodies.push_back(test::body({.kind = Kind::Star, .position = {0, 0, -99'000'000'000}}));
    const auto wider = n.points({});
    // The star is 990 units out and the planet 10, so the planet moves from 1.0 to about 0.348.
    // The star's negative z puts it at -1 on the ring.
    EXPECT_NEAR(wider[0].x, std::log1p(10.0) / std::log1p(990.0), 1e-6);
    EXPECT_FLOAT_EQ(wider[3].y, -1.0f);
}

}  // namespace
