/*
 * Exercises the route-planning map from the click on a star to the text and the marked route that
 * result. A click either removes a stop already on the route, appends one in reach, or plots a
 * course of in-between stops, and the returned value then makes its own message. Maps are built on
 * a fixture galaxy whose special sectors lie in a row, and several tests change the route, range
 * or scale directly to set up a state. Steps inside one test often build on the route left by the
 * step before, so their order matters.
 */
#include "orvane/maps/enhanced_map.hpp"
#include "orvane/maps/marked_route.hpp"

#include "map_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orv_core::sector::Position;
using orvane::course::CourseError;
using orvane::course::Stop;
using orvane::enhanced_map::Clicked;
using orvane::enhanced_map::CourseContext;
using orvane::enhanced_map::EnhancedMap;
using orvane::enhanced_map::Plot;
using orvane::enhanced_map::Waypoint;
namespace enhanced_map = orvane::enhanced_map;

constexpr std::int32_t kSector = 65536;

// The argument is the length of the leg. At one tonne for each leg, the fuel of a course equals
// its number of jumps, so fuel never favours a longer chain.
const orvane::course::LegFuel kOneTonne = [](std::int32_t) { return std::optional<std::int32_t>(1); };

std::vector<std::uint32_t> route_ids(const EnhancedMap& map) {
    std::vector<std::uint32_t> out;
    for (const Waypoint& w : map.route) out.push_back(w.id);
    return out;
}

// A map centred on star 0 of special sector 0 (its current system) with the reach of a
// little more than one sector.
struct RowMap {
    // Must stay declared before the map: members are constructed in this order, and the map's
    // initializer reads star positions from the galaxy.
    orv_test::maps::Galaxy galaxy;
    EnhancedMap map;
    // The reach is 65536 + 4096 = 69632 units along x, so a jump gets to the next sector of the
    // row but not to the one after it.
    RowMap() : map(galaxy.stop(0, 0).position, orv_core::sector::distance({0, 0, 0}, {kSector + kSector / 16, 0, 0})) {
        map.current_id = galaxy.stop(0, 0).id;
    }
    CourseContext context(const orvane::course::LegFuel& fuel = kOneTonne) { return {galaxy.stars(), fuel, nullptr}; }
};

TEST(RoutePlanningMap, RemovingStops) {
    // A chosen, B and C auto-plotted, D chosen; and a trailing auto-plotted run.
    const auto wp = [](std::uint32_t id, bool automatic) { return Waypoint{id, Position{static_cast<std::int32_t>(id) * kSector, 0, 0}, automatic}; };
    // The flag marks a stop put in by a course. A course is a run of such stops and the chosen
    // stop that closes it, here 2, 3 and 4, while 1 stands alone.
    const std::vector<Waypoint> abcd = {wp(1, false), wp(2, true), wp(3, true), wp(4, false)};
    const std::vector<Waypoint> trailing = {wp(1, false), wp(2, true), wp(3, true)};
    struct Case {
        const std::vector<Waypoint>* route;
        std::uint32_t click;
        // Counts the clicked stop too, so a lone stop gives 1.
        std::uint32_t removed;
        std::vector<std::uint32_t> left;
    };
    const Case cases[] = {
        {&abcd, 4, 3, {1}},        // a chosen stop with the stops plotted to it
        {&abcd, 2, 3, {1}},        // an auto-plotted stop: its whole course
        {&abcd, 3, 3, {1}},
        {&abcd, 1, 1, {2, 3, 4}},  // a chosen stop before them: only itself
        {&trailing, 2, 2, {1}},    // a run without a chosen stop after it
        {&trailing, 3, 2, {1}},
    };
    orv_test::maps::Galaxy galaxy;
    // Each row gets a new map and its own copy of the route, because the click changes it.
    for (const Case& c : cases) {
        EnhancedMap map({0, 0, 0}, 1000);
        map.route = *c.route;
        // The star is already on the route, so the click takes it off and neither reach nor fuel
        // decides the outcome.
        const Clicked clicked = map.click_star({c.click, Position{static_cast<std::int32_t>(c.click) * kSector, 0, 0}},
                                               {galaxy.stars(), kOneTonne, nullptr});
        EXPECT_EQ(clicked.kind, Clicked::Kind::Removed) << c.click;
        EXPECT_EQ(clicked.removed, c.removed) << c.click;
        EXPECT_EQ(route_ids(map), c.left) << c.click;
    }
    EnhancedMap map({0, 0, 0}, 1000);
    map.route = abcd;
    // An id that is not on the route removes nothing and returns 0. The full count of 3 from the
    // next call confirms that the route was still whole.
    EXPECT_EQ(map.remove_star(9), 0u);
    EXPECT_EQ(map.remove_star(3), 3u);
    EXPECT_EQ(route_ids(map), std::vector<std::uint32_t>{1});
}

TEST(RoutePlanningMap, ClickingStars) {
    RowMap row;
    auto& map = row.map;
    const auto context = row.context();

    // The current system, under another id: nothing changes.
    EXPECT_EQ(map.click_star({77, row.galaxy.stop(0, 0).position}, context).kind, Clicked::Kind::Here);
    // The id 77 differs from the map's current id, so it is the equal position that identifies the
    // current system.
    EXPECT_TRUE(map.route.empty());

    // In reach: appended as chosen.
    EXPECT_EQ(map.click_star(row.galaxy.stop(1, 0), context).kind, Clicked::Kind::Added);
    EXPECT_EQ(map.route, (std::vector<Waypoint>{{row.galaxy.stop(1, 0).id, row.galaxy.stop(1, 0).position, false}}));

    // Beyond reach of the last stop: a course, its stops auto-plotted but the last.
    const Clicked plotted = map.click_star(row.galaxy.stop(4, 0), context);
    ASSERT_EQ(plotted.kind, Clicked::Kind::Plotted);
    // The course leaves out its starting stop and includes the destination: from sector 1 to
    // sector 4 it holds the stops in sectors 2, 3 and 4.
    ASSERT_EQ(plotted.course.size(), 3u);
    // The one stop chosen before plus the three of the course.
    EXPECT_EQ(map.route.size(), 4u);
    EXPECT_EQ(map.route[1].auto_plotted, true);
    EXPECT_EQ(map.route[2].auto_plotted, true);
    EXPECT_EQ(map.route[3].auto_plotted, false);
    // The jump count comes from the course (3), not from the route size passed in (4), and only
    // the stops before the destination are listed after "via".
    EXPECT_EQ(plotted.message("Kest 4", map.route.size(), orv_test::maps::kest_name),
              "Course to Kest 4: 3 jumps via Kest 2, Kest 3. H flies it; click Kest 4 again to clear it.");

    // Too far for the drive: nothing changes.
    const Clicked failed = map.click_star(row.galaxy.stop(48, 0), context);
    ASSERT_EQ(failed.kind, Clicked::Kind::Failed);
    // TooFar rather than NoCourse: the straight line from the last stop already needs more jumps
    // than the limit.
    EXPECT_EQ(failed.error.kind, CourseError::Kind::TooFar);
    EXPECT_EQ(map.route.size(), 4u);

    // Without a drive every star is appended directly.
    EnhancedMap plain(row.galaxy.stop(0, 0).position, 0);
    // A range of 0 means no drive. No course can be worked out then, so distance must not stop the
    // star from being added.
    EXPECT_EQ(plain.click_star(row.galaxy.stop(30, 0), context).kind, Clicked::Kind::Added);
    EXPECT_EQ(plain.route.size(), 1u);
}

// GCC 12 (-O2 and above) takes the members of the case table it destroys for unset: a false positive.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
TEST(RoutePlanningMap, Messages) {
    // Knows one id only, so that the messages also cover a stop without a name, which is shown as
    // "?".
    const auto names = [](std::uint32_t id) -> std::optional<std::string> {
        if (id == 1) return "Brellan";
        return std::nullopt;
    };
    const Stop s1{1, {}}, s2{2, {}}, s3{3, {}};
    struct Case {
        Clicked clicked;
        std::string want;
    };
    // A removal of 3 reads as the named star and 3 - 1 = 2 others, while a removal of 1 uses the
    // short form. In the plotted row s1 becomes Brellan, s2 becomes "?", and s3 is the
    // destination, named by the caller's text instead of the lookup.
    const Case cases[] = {
        {{Clicked::Kind::Added, 0, {}, {}},
         "Ondrith added: route of 2 jump(s). Click it again to remove it; H flies the route."},
        {{Clicked::Kind::Removed, 1, {}, {}}, "Ondrith removed: route of 2 jump(s)."},
        {{Clicked::Kind::Removed, 3, {}, {}}, "Ondrith and the 2 stop(s) plotted to it removed: route of 2 jump(s)."},
        {{Clicked::Kind::Plotted, 0, {s1, s2, s3}, {}},
         "Course to Ondrith: 3 jumps via Brellan, ?. H flies it; click Ondrith again to clear it."},
        {{Clicked::Kind::Failed, 0, {}, {CourseError::Kind::TooFar, 41, 40}},
         "Ondrith: Too far to plot: at least 41 jumps (40 at most)."},
        {{Clicked::Kind::Failed, 0, {}, {CourseError::Kind::NoCourse, 0, 0}},
         "Ondrith: No course: no chain of stars within your drive's range reaches it."},
        {{Clicked::Kind::Here, 0, {}, {}}, "Ondrith is the system you are in."},
    };
    for (const Case& c : cases) EXPECT_EQ(c.clicked.message("Ondrith", 2, names), c.want);
    // A default Clicked reads as an added star, and an empty name or a route of 0 still gives a
    // complete sentence.
    EXPECT_EQ(Clicked{}.message("", 0, names),
              " added: route of 0 jump(s). Click it again to remove it; H flies the route.");

    using Problem = orvane::navigation::RouteProblem;
    // The text uses the totals for the whole course, 12 and 5, and not the leg's own figures held
    // in the problem.
    EXPECT_EQ(enhanced_map::course_problem({Problem::Kind::LegFuel, 2, 3, 9, 4}, 12, 5),
              "Cannot fly this course yet: it needs 12 t of fuel, the hold has 5 t");
    // Without drive data the fuel totals mean nothing, so they are left out and the problem's own
    // text is used.
    EXPECT_EQ(enhanced_map::course_problem({Problem::Kind::NoDriveData, 0, 0, 0, 0}, 12, 5),
              "Cannot fly this course: No hyperdrive data for this ship or system.");
    EXPECT_EQ(enhanced_map::fuel_block_message("Ondrith", 14, 6),
              "Ondrith not added: the course needs 14 t of fuel and the hold has 6 t.");
}
#pragma GCC diagnostic pop

TEST(RoutePlanningMap, CourseQueriesAreRemembered) {
    RowMap row;
    std::uint32_t calls = 0;
    // Fuel is asked for only while a search runs, so this count tells a new search from a
    // remembered answer.
    const orvane::course::LegFuel counted = [&](std::int32_t) {
        ++calls;
        return std::optional<std::int32_t>(1);
    };
    const auto context = row.context(counted);
    const auto first = row.map.course_to(row.galaxy.stop(6, 0), context);
    const std::uint32_t one_search = calls;
    // Stops the test if the search asked for no fuel, since the equality below would then hold at
    // 0 without proving anything.
    ASSERT_GT(one_search, 0u);
    const auto again = row.map.course_to(row.galaxy.stop(6, 0), context);
    EXPECT_EQ(calls, one_search) << "the same key answers from the memo";
    EXPECT_EQ(std::get<std::vector<Stop>>(again), std::get<std::vector<Stop>>(first));
    // The range is part of the memo's key, so a change of a single unit is enough to make the old
    // answer unusable.
    row.map.range += 1;
    (void)row.map.course_to(row.galaxy.stop(6, 0), context);
    EXPECT_GT(calls, one_search) << "another range searches again";
}

TEST(RoutePlanningMap, Zoom) {
    struct Case {
        double from, factor, want;
    };
    // The scale is held between 1/8192 and 1/16. A step past a limit lands on it instead of being
    // refused: 1/32 x 4 = 1/8 becomes 1/16. The limits and results are powers of two, so the exact
    // comparison of doubles holds.
    const Case cases[] = {
        {1.0 / 512, 2.0, 1.0 / 256},
        {1.0 / 16, 1.25, 1.0 / 16},
        {1.0 / 8192, 0.8, 1.0 / 8192},
        {1.0 / 32, 4.0, 1.0 / 16},
    };
    for (const Case& c : cases) {
        EnhancedMap map({0, 0, 0}, 0);
        map.scale = c.from;
        map.zoom_by(c.factor);
        EXPECT_EQ(map.scale, c.want) << c.from << " x " << c.factor;
    }
}

TEST(RoutePlanningMap, PlotsAndHits) {
    orv_test::maps::Galaxy galaxy;
    // Stars 1 and 2 of the centre sector go to the greatest and least height, while star 0 stays
    // level. The type 0x0304, not the 9 in the attribute field, is what the map later reports as
    // the attribute.
    galaxy.blob->special_star(orv_test::maps::first_star(2) + 1, {.attribute = 9, .height = 127, .y_offset = 0,
                                                                  .x_offset = 0, .extra = 0, .type = 0x0304});
    galaxy.blob->special_star(orv_test::maps::first_star(2) + 2, {.attribute = 9, .height = -128, .y_offset = 0,
                                                                  .x_offset = 0, .extra = 0, .type = 0});
    EnhancedMap map(galaxy.stop(2, 0).position, 0);
    const auto plots = map.plots(galaxy.stars());
    // One sector is 128 pixels: sectors 1, 2 and 3 are in the window, 0 and 4 are not.
    std::vector<std::pair<std::uint32_t, std::int32_t>> got;
    for (const Plot& p : plots) got.emplace_back(p.id, p.window_x);
    // The centre star is at x = 160, so its neighbours fall at 160 - 128 = 32 and 160 + 128 = 288.
    // Two sectors away would give -96 and 416. The order is by sector, then by star within it.
    const std::vector<std::pair<std::uint32_t, std::int32_t>> want = {
        {galaxy.stop(1, 0).id, 32},  {galaxy.stop(1, 1).id, 32},  {galaxy.stop(1, 2).id, 32},
        {galaxy.stop(2, 0).id, 160}, {galaxy.stop(2, 1).id, 160}, {galaxy.stop(2, 2).id, 160},
        {galaxy.stop(3, 0).id, 288}, {galaxy.stop(3, 1).id, 288}, {galaxy.stop(3, 2).id, 288}};
    EXPECT_EQ(got, want);
    // Entries 3, 4 and 5 are the three stars of the centre sector, in star order.
    EXPECT_EQ(plots[3].window_y, 79);
    EXPECT_EQ(plots[3].radius, 2) << "level with the plane";
    EXPECT_EQ(plots[4].radius, 3) << "above it";
    EXPECT_EQ(plots[5].radius, 1) << "below it";
    EXPECT_EQ(plots[4].attribute, 0x0304);

    const auto star = map.star(galaxy.stars(), galaxy.stop(2, 1).id);
    ASSERT_TRUE(star.has_value());
    EXPECT_EQ(star->attribute, 0x0304);
    EXPECT_EQ(star->position, galaxy.stop(2, 1).position);
    // The star's index in its sector starts at bit 26 of the id, so this asks for index 3 where
    // only 0 to 2 exist.
    EXPECT_FALSE(map.star(galaxy.stars(), galaxy.stop(2, 0).id + (3u << 26)).has_value()) << "only three stars there";

    const std::vector<Plot> two = {{1, {}, 100, 50, 1, 0}, {2, {}, 110, 50, 1, 0}};
    struct Case {
        std::int32_t x, y;
        std::optional<std::uint32_t> want;
    };
    // Reach is tested on each axis separately: (94, 56) is 6 away on both and still hits, though
    // about 8.5 in a straight line. At x = 105 both stars are 5 away and the earlier entry wins;
    // at 106 it is 6 against 4.
    const Case cases[] = {
        {94, 50, 1},             // six pixels beside a radius-1 star
        {93, 50, std::nullopt},  // seven
        {94, 56, 1},             // the corner of the square
        {105, 50, 1},            // equally near both: the first
        {106, 50, 2},            // nearer the second
    };
    for (const Case& c : cases) {
        const auto h = enhanced_map::hit(two, c.x, c.y);
        EXPECT_EQ(h ? std::optional<std::uint32_t>(h->id) : std::nullopt, c.want) << c.x << "," << c.y;
    }
}

TEST(RoutePlanningMap, MarkedRoute) {
    const Position here{3 * kSector, 0, 0}, elsewhere{9 * kSector, 0, 0};
    const std::vector<Waypoint> route = {{7, {4 * kSector, 0, 0}, true}, {8, {5 * kSector, 0, 0}, false}};
    // The same stops without the auto-plotted flag, which a marked route does not carry.
    const orvane::MarkedRoute marked = {{7, {4 * kSector, 0, 0}}, {8, {5 * kSector, 0, 0}}};
    // A kept route goes with the position it was planned from, which decides later whether it
    // still applies.
    const orvane::KeptRoute kept_here{route, here};
    const orvane::KeptRoute kept_elsewhere{route, elsewhere};

    EnhancedMap open(here, 0);
    // An open map takes precedence even with nothing on it: the kept route would match this
    // position, yet it is not used.
    EXPECT_FALSE(orvane::marked_route(&open, kept_here, here).has_value()) << "an open map's empty route";
    open.route = route;
    // The route of an open map needs no current position, unlike a kept one.
    EXPECT_EQ(orvane::marked_route(&open, std::nullopt, std::nullopt), marked);
    EXPECT_EQ(orvane::marked_route(nullptr, kept_here, here), marked);
    EXPECT_FALSE(orvane::marked_route(nullptr, kept_elsewhere, here).has_value()) << "planned in another system";
    EXPECT_FALSE(orvane::marked_route(nullptr, kept_here, std::nullopt).has_value()) << "not in a system";
    // An empty kept route gives no value at all, not an empty list, so a caller has one case to
    // test for.
    EXPECT_FALSE(orvane::marked_route(nullptr, orvane::KeptRoute{{}, here}, here).has_value());
    EXPECT_FALSE(orvane::marked_route(nullptr, std::nullopt, here).has_value());
}

}  // namespace
