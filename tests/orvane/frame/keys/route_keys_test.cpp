/*
 * Drives the keys and clicks of the route and galaxy maps through a test rig, a frame at a time,
 * and compares the status line, the route, the open page and the lamps with what is expected. The
 * route map tests start from RouteMap, which opens the map and fixes its scale, so that star
 * positions and pan distances come out as known numbers. The table tests build a new rig for each
 * case, so no route, page or selection carries over. Expected pages are made by calling the page
 * builders directly with the rig's own cache and model viewer.
 */
#include "orvane/frame/keys/route_keys.hpp"

#include "map_rig.hpp"
#include "orv_content/cache/asset_lookup.hpp"
#include "orvane/map_pages/builders.hpp"
#include "orvane/maps/enhanced_map.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using orv_test::app::click_frame;
using orv_test::app::key_frame;
using orv_test::keys::hover_frame;
using orv_test::keys::MapRig;
using orvane::enhanced_map::Waypoint;
using orvane::input::WindowKey;
namespace lamp = orvane::keys::lamp;

// The route map open over the row, zoomed out to 32 pixels a sector so that stars 0..4
// show at x = 160, 192, .., 288.
struct RouteMap : MapRig {
    // A rig that is not ready leaves the map unopened, so a test asserts ready() before it touches
    // maps(). The scale follows from a sector of 65536 map units: 65536 / 2048 = 32 pixels.
    explicit RouteMap(std::uint16_t fuel = 50) : MapRig(true, fuel) {
        if (!ready()) return;
        run(key_frame({WindowKey::G}));
        EXPECT_TRUE(maps().route);
        // EXPECT_TRUE records a failure but carries on, so the route is tested again before it is
        // dereferenced.
        if (maps().route) maps().route->scale = 1.0 / 2048;
    }
    // The auto_plotted flag tells stops that a plotted course put in from stops that were chosen,
    // which decides what goes when the star they lead to is clicked again.
    Waypoint stop(std::uint32_t k, bool auto_plotted = false) const {
        return {.id = id(k), .position = position(k), .auto_plotted = auto_plotted};
    }
    // The route as star numbers.
    std::vector<std::uint32_t> route_stars() {
        // Relies on the ids of the row running on from id(0), so that the difference is the star
        // number the tables use. The route map must be open.
        std::vector<std::uint32_t> stars;
        for (const Waypoint& w : maps().route->route) stars.push_back(w.id - id(0));
        return stars;
    }
    // A left click on star k (with the button up in the frame before).
    void click(std::uint32_t k) {
        const auto [x, y] = on_map(k);
        run(hover_frame(x, y));
        run(click_frame(x, y));
    }
    orvane::map_pages::SystemRef ref(std::uint32_t k) const {
        return {.position = position(k), .id = id(k), .word = 0};
    }
};

// What a click on a star says, and what it leaves of the route.
TEST(RouteKeys, ClicksAndTheRouteCheck) {
    struct Case {
        // More than a label: the loop looks for "beyond the hold" in it to tell which cases expect
        // no selection, so rewording a name can change what is checked.
        const char* what;
        std::uint16_t fuel;
        // With 1 chosen, 2 and 3 plotted and 4 chosen, a click on 4 takes off 4 and the two
        // plotted stops before it; the chosen stop 1 remains.
        std::vector<std::pair<std::uint32_t, bool>> route;  // (star, auto-plotted) before
        std::uint32_t star;
        // A function, because the star names come from a rig that does not exist yet when the
        // table is made.
        std::function<std::string(RouteMap&)> status;
        std::vector<std::uint32_t> after;
    };
    // Star 3 is 24.08 ly from star 0, so neighbours are about 8.03 ly apart. One step is within
    // the drive's 12 ly and two steps, about 16.05 ly, are not, which is why a course to star 3 on
    // an empty route goes via 1 and 2.
    const std::vector<Case> cases = {
        {"the current system on a flyable route", 50, {{1, false}}, 0,
         [](RouteMap& m) { return m.name(0) + " is the system you are in."; }, {1}},
        // A route whose only leg is beyond the drive: the problem follows after a space.
        {"the current system on a route out of reach", 50, {{3, false}}, 0,
         [](RouteMap& m) {
             return m.name(0) + " is the system you are in. Cannot fly this course: Leg 1 of 1 is " +
                    "24.08 ly but your drive reaches 12.00 ly.";
         },
         {3}},
        {"a chosen stop with the stops plotted to it", 50, {{1, false}, {2, true}, {3, true}, {4, false}}, 4,
         [](RouteMap& m) { return m.name(4) + " and the 2 stop(s) plotted to it removed: route of 1 jump(s)."; },
         {1}},
        {"a star in reach", 50, {{1, false}}, 2,
         [](RouteMap& m) {
             return m.name(2) + " added: route of 2 jump(s). Click it again to remove it; H flies the route.";
         },
         {1, 2}},
        // Each leg takes 3 t: the second leg does not fit 5 t, so the star comes off again
        // with the fuel that the longer route needed.
        {"a star beyond the hold's fuel", 5, {{1, false}}, 2,
         [](RouteMap& m) { return m.name(2) + " not added: the course needs 6 t of fuel and the hold has 5 t."; },
         {1}},
        // A plotted course goes with the star it leads to.
        {"a course beyond the hold's fuel", 5, {}, 3,
         [](RouteMap& m) { return m.name(3) + " not added: the course needs 9 t of fuel and the hold has 5 t."; },
         {}},
        {"a course within it", 50, {}, 3,
         [](RouteMap& m) {
             return "Course to " + m.name(3) + ": 3 jumps via " + m.name(1) + ", " + m.name(2) + ". H flies it; click " +
                    m.name(3) + " again to clear it.";
         },
         {1, 2, 3}},
    };
    for (const Case& c : cases) {
        RouteMap m(c.fuel);
        ASSERT_TRUE(m.ready());
        // The stops are written straight into the map, past the checks a click makes, which is how
        // a leg of 24.08 ly can stand in the route.
        for (const auto& [k, plotted] : c.route) m.maps().route->route.push_back(m.stop(k, plotted));
        m.click(c.star);
        EXPECT_EQ(m.s().status_line, c.status(m)) << c.what;
        EXPECT_EQ(m.route_stars(), c.after) << c.what;
        const bool blocked = std::string(c.what).find("beyond the hold") != std::string::npos;
        // A star refused for want of fuel is not left selected. The other clicks leave a
        // selection, even the one that removes its star from the route.
        EXPECT_EQ(m.maps().route->selected.has_value(), !blocked) << c.what;
    }
}

// X adds a star that is not on the route and takes off one that is. Backspace empties the route
// but leaves the star selected.
TEST(RouteKeys, XAndBackspace) {
    RouteMap m;
    ASSERT_TRUE(m.ready());
    m.run(key_frame({WindowKey::X}));
    EXPECT_EQ(m.s().status_line, "No star is selected: point at one, or click it.");
    // X over a star adds it; X away from any star acts on the selected star again.
    const auto [x, y] = m.on_map(1);
    orvane::session::Frame over = hover_frame(x, y);
    // The hover frame is made from a pointer position alone, so X is put into the held, pressed
    // and repeated keys by hand.
    over.keys_down = over.pressed = over.pressed_repeat = {WindowKey::X};
    m.run(over);
    EXPECT_EQ(m.route_stars(), std::vector<std::uint32_t>{1});
    m.run(key_frame({WindowKey::X}));
    EXPECT_EQ(m.route_stars(), std::vector<std::uint32_t>{});
    m.click(1);
    m.run(key_frame({WindowKey::Backspace}));
    EXPECT_EQ(m.s().status_line, "Route cleared.");
    EXPECT_TRUE(m.route_stars().empty());
    EXPECT_TRUE(m.maps().route->selected);
}

// With a picture open F11 and F12 step its level down and up by one and stop at 1 and 255. Without
// one they zoom the map by 1.25 and 0.8. Each case checks both the level and the scale, so a key
// that changed both would fail.
TEST(RouteKeys, PictureLevelAndKeyZoom) {
    struct Case {
        const char* what;
        bool picture;        // a picture page is open
        std::uint32_t level;
        WindowKey key;
        std::uint32_t want_level;
        double zoom;         // the scale's factor
    };
    const Case kCases[] = {
        {"F11 at level 1", true, 1, WindowKey::F11, 1, 1},
        {"F12 at level 255", true, 255, WindowKey::F12, 255, 1},
        {"F12 at level 1", true, 1, WindowKey::F12, 2, 1},
        {"F11 at level 2", true, 2, WindowKey::F11, 1, 1},
        {"F11 without a picture", false, 1, WindowKey::F11, 1, 1.25},
        {"F12 without a picture", false, 1, WindowKey::F12, 1, 0.8},
    };
    for (const Case& c : kCases) {
        RouteMap m;
        ASSERT_TRUE(m.ready());
        // Set before F8, so that the page opens at the case's level.
        m.maps().picture_level = c.level;
        if (c.picture) {
            m.run(key_frame({WindowKey::F8}));
            ASSERT_TRUE(m.maps().page && m.maps().page->picture) << c.what << ": " << m.s().status_line;
            EXPECT_EQ(m.maps().lamps, lamp::kPicture) << c.what;
        }
        const auto page = m.maps().page;
        const double scale = m.maps().route->scale;
        m.run(key_frame({c.key}));
        EXPECT_EQ(m.maps().picture_level, c.want_level) << c.what;
        EXPECT_DOUBLE_EQ(m.maps().route->scale, scale * c.zoom) << c.what;
        // At an end of the range, or when the key zooms, the page must stay as it was. Otherwise
        // it must equal a picture built afresh around the map's centre at the new level.
        if (c.want_level == c.level) {
            EXPECT_EQ(m.maps().page, page) << c.what;
        } else {
            const orv_content::CacheLookup lookup(*m.s().cache);
            const auto want = orvane::map_pages::picture(lookup, *m.s().model_viewer, m.maps().route->centre_x,
                                                         m.maps().route->centre_y, c.want_level);
            ASSERT_TRUE(want.ok());
            EXPECT_EQ(m.maps().page, *want) << c.what;
        }
    }
}

// I describes the star under the pointer; F7 without it the current system.
TEST(RouteKeys, DescriptionPages) {
    struct Case {
        const char* what;
        bool page_open;
        std::optional<std::uint32_t> pointed;  // the star under the pointer when I goes down
        WindowKey key;
        std::string status;
        std::optional<std::uint32_t> described;
    };
    const std::vector<Case> cases = {
        {"I over empty space", false, std::nullopt, WindowKey::I, "Point at a star to see its system map.",
         std::nullopt},
        {"I over empty space with a page", true, std::nullopt, WindowKey::I, "", std::nullopt},
        {"I over a star", false, 2, WindowKey::I, "", 2},
        {"F7", false, std::nullopt, WindowKey::F7, "", 0},
    };
    for (const Case& c : cases) {
        RouteMap m;
        ASSERT_TRUE(m.ready());
        if (c.page_open) m.run(key_frame({WindowKey::F8}));
        const auto before = m.maps().page;
        // Opening the map or a page may have left a message, and several cases expect the line to
        // stay empty.
        m.s().status_line.clear();
        // The point 20, 20 is well to the left of the row, whose first star shows at x = 160.
        const auto [x, y] = c.pointed ? m.on_map(*c.pointed) : std::pair<std::int32_t, std::int32_t>{20, 20};
        orvane::session::Frame f = hover_frame(x, y);
        f.keys_down = f.pressed = f.pressed_repeat = {c.key};
        m.run(f);
        EXPECT_EQ(m.s().status_line, c.status) << c.what;
        if (!c.described) {
            EXPECT_EQ(m.maps().page, before) << c.what;
            continue;
        }
        const orv_content::CacheLookup lookup(*m.s().cache);
        const auto want = orvane::map_pages::description(lookup, *m.s().model_viewer, m.ref(*c.described));
        ASSERT_TRUE(want.ok()) << want.error().text;
        EXPECT_EQ(m.maps().page, *want) << c.what;
        EXPECT_EQ(m.maps().lamps, lamp::kDetails) << c.what;
        // The star inspected stays with its page.
        EXPECT_EQ(m.maps().inspected_star.has_value(), c.key == WindowKey::I) << c.what;
    }
}

// With MapRig(false) G opens the galaxy map instead of the route map. F9 without a selected star
// must refuse and leave both the open page and its lamps as they were.
TEST(RouteKeys, NoSelectionOnTheGalaxyMapKeepsThePage) {
    MapRig m(false);
    ASSERT_TRUE(m.ready());
    m.run(key_frame({WindowKey::G}));
    m.run(key_frame({WindowKey::F8}));
    ASSERT_TRUE(m.maps().page);
    const auto page = m.maps().page;
    m.maps().galaxy->cursor_y += 0x8000;  // half a sector off the row: no star near
    // The cursor is moved by hand, so the flag is set by hand too. A frame without keys then runs
    // before the selection is checked, since F9 acts on what that frame leaves.
    m.maps().galaxy->moved = true;
    m.run(key_frame({}));
    ASSERT_FALSE(m.maps().galaxy->selection);
    m.run(key_frame({WindowKey::F9}));
    EXPECT_EQ(m.s().status_line, "No star is selected: centre the map on one.");
    EXPECT_EQ(m.maps().page, page);
    EXPECT_EQ(m.maps().lamps, lamp::kDetails | lamp::kEconomy);
}

// 0.02 s of panning moves 2.2 frame pixels (0.55 with Shift), the zoom keys zoom by
// 1.03 (1.0075 with Shift).
TEST(RouteKeys, ShiftQuartersPanAndZoom) {
    // At a scale of 1/2048 a pixel is 2048 map units: 2.2 pixels are 4505.6, rounded to 4506, and
    // 0.55 pixels are 1126.4, rounded to 1126. Up and Left together move a full step on both axes.
    struct Case {
        const char* what;
        std::vector<WindowKey> held;
        std::int32_t dx, dy;
        double zoom;
    };
    const std::vector<Case> cases = {
        {"Right", {WindowKey::Right}, 4506, 0, 1},
        {"Right with Shift", {WindowKey::Right, WindowKey::LeftShift}, 1126, 0, 1},
        {"Up and Left", {WindowKey::Up, WindowKey::Left}, -4506, 4506, 1},
        {"PageUp", {WindowKey::PageUp}, 0, 0, 1.03},
        {"Minus with Shift", {WindowKey::Minus, WindowKey::RightShift}, 0, 0, 1 / 1.0075},
    };
    for (const Case& c : cases) {
        RouteMap m;
        ASSERT_TRUE(m.ready());
        // A reference, so it shows the map after the frame, while the centre and scale below are
        // copies that keep the values from before.
        const auto& map = *m.maps().route;
        const std::int32_t x = map.centre_x, y = map.centre_y;
        const double scale = map.scale;
        // The keys are passed as held with none newly pressed, because panning and zooming go on
        // for as long as a key is down.
        m.run(key_frame({}, c.held));
        EXPECT_EQ(map.centre_x - x, c.dx) << c.what;
        EXPECT_EQ(map.centre_y - y, c.dy) << c.what;
        EXPECT_NEAR(map.scale / scale, c.zoom, 1e-12) << c.what;
    }
}

}  // namespace
