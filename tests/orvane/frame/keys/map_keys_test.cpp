#include "orvane/frame/keys/map_keys.hpp"

#include "map_rig.hpp"
#include "orv_content/cache/asset_lookup.hpp"
#include "orvane/map_pages/builders.hpp"
#include "orvane/screen/screen.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using orv_test::app::key_frame;
using orv_test::keys::MapRig;
using orvane::RunState;
using orvane::input::WindowKey;
using orvane::navigation::View;
namespace lamp = orvane::keys::lamp;

constexpr std::uint32_t kNavigationList = 1u << 5;

TEST(MapKeys, PlacesListKey) {
    struct Case {
        const char* what;
        std::function<void(MapRig&)> setup;
        std::vector<orvane::session::Frame> frames;
        View view;
        std::uint32_t page;
    };
    const auto fit = [](MapRig& m) { m.s().player.loadout.general |= kNavigationList; };
    const std::vector<Case> cases = {
        {"N without the equipment", [](MapRig&) {}, {key_frame({WindowKey::N})}, View::Closed, 3},
        {"N on the System view",
         [&](MapRig& m) {
             fit(m);
             m.nav().view = View::System;
         },
         {key_frame({WindowKey::N})}, View::Places, 0},
        {"N on the Places view", [&](MapRig& m) {
             fit(m);
             m.nav().view = View::Places;
         },
         {key_frame({WindowKey::N})}, View::Closed, 3},
        // Over the galaxy map N is the system map's key.
        {"N over the galaxy map", fit, {key_frame({WindowKey::G}), key_frame({WindowKey::N})}, View::Galaxy, 0},
    };
    for (const Case& c : cases) {
        MapRig m(false);
        ASSERT_TRUE(m.ready());
        c.setup(m);
        m.nav().page = 3;
        m.nav().selected = 2;
        for (const auto& frame : c.frames) m.run(frame);
        EXPECT_EQ(m.nav().view, c.view) << c.what;
        EXPECT_EQ(m.nav().page, c.page) << c.what;
        if (c.view == View::Places) {
            EXPECT_EQ(m.nav().selected, 0) << c.what;
        }
    }
}

// A click on a place's marker chooses it: the autopilot engages on that port and the list
// closes. The press is spent on the list, also where the marker lies over the view: it is
// no click into the view as well, which would switch the new autopilot off at once.
TEST(MapKeys, AClickOnAPlaceEngagesTheAutopilot) {
    MapRig m(false);
    ASSERT_TRUE(m.ready());
    m.s().player.loadout.general |= kNavigationList;
    // A second port, whose row lies over the view.
    m.nav().bodies.push_back(orv_test::navigation::body(
        {.kind = orvane::navigation::Kind::Station, .position = {0, 0, 90'080'000'000}, .name = "Vell Cradle",
         .slot = 103}));
    m.run(key_frame({WindowKey::N}));
    ASSERT_EQ(m.nav().view, View::Places);
    std::optional<std::pair<std::int32_t, std::int32_t>> marker;
    for (std::int32_t y = 12; y <= 117 && !marker; ++y)
        for (std::int32_t x = 0; x < 320 && !marker; ++x)
            if (orvane::screen::Screen::place_row(x, y) == 1u) marker = {x, y};
    ASSERT_TRUE(marker) << "the second row's marker lies over the view";
    (void)m.rig.take_log();
    m.run(orv_test::app::click_frame(marker->first, marker->second));
    EXPECT_EQ(m.nav().view, View::Closed);
    EXPECT_EQ(m.nav().target, std::optional<std::size_t>(3));
    const auto log = m.rig.take_log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().first, "Autopilot to Vell Cradle.");
}

TEST(MapKeys, TheGalaxyMapComesBackOnlyWhereItWasMade) {
    MapRig m(false);
    ASSERT_TRUE(m.ready());
    // The current system is the second entry.
    m.nav().entries.insert(m.nav().entries.begin(), orvane::navigation::Entry{.name = m.name(4), .code = m.id(4)});
    m.nav().system_index = 1;

    m.run(key_frame({WindowKey::G}));
    ASSERT_EQ(m.nav().view, View::Galaxy);
    EXPECT_EQ(m.nav().selected, 1);
    ASSERT_TRUE(m.maps().galaxy);
    const auto here = m.position(0);
    EXPECT_EQ(m.maps().galaxy->cursor_x, static_cast<std::uint32_t>(here.x));
    EXPECT_EQ(m.maps().galaxy->view_distance, 200'000);
    // On the current system the map selects it, and it becomes the destination.
    ASSERT_TRUE(m.maps().galaxy->selection);
    EXPECT_EQ(m.maps().galaxy->selection->id, m.id(0));
    EXPECT_EQ(m.nav().destination->code, m.id(0));

    // 0.02 s of Right and of PageDown: 983 units right, the zoom word 8000 up; Shift
    // quarters both.
    m.run(key_frame({}, {WindowKey::Right, WindowKey::PageDown}));
    m.run(key_frame({}, {WindowKey::Up, WindowKey::PageUp, WindowKey::LeftShift}));
    m.maps().galaxy->angle_a = 700;
    const orvane::galaxy_map::GalaxyMap before = *m.maps().galaxy;
    EXPECT_EQ(before.cursor_x, static_cast<std::uint32_t>(here.x) + 983);
    EXPECT_EQ(before.cursor_y, static_cast<std::uint32_t>(here.y) + 245);
    EXPECT_EQ(before.view_distance, 200'000 + 8000 - 2000);

    m.run(key_frame({WindowKey::G}));
    EXPECT_EQ(m.nav().view, View::Closed);
    EXPECT_FALSE(m.maps().galaxy);
    m.run(key_frame({WindowKey::G}));
    ASSERT_TRUE(m.maps().galaxy);
    EXPECT_EQ(m.maps().galaxy->cursor_x, before.cursor_x);
    EXPECT_EQ(m.maps().galaxy->cursor_y, before.cursor_y);
    EXPECT_EQ(m.maps().galaxy->view_distance, before.view_distance);
    EXPECT_EQ(m.maps().galaxy->selection, before.selection);
    EXPECT_EQ(m.maps().galaxy->angle_a, 0);  // the view angles start over

    // Elsewhere the remembered map is not used.
    m.run(key_frame({WindowKey::G}));
    m.nav().system_index = 0;
    m.run(key_frame({WindowKey::G}));
    ASSERT_TRUE(m.maps().galaxy);
    EXPECT_EQ(m.maps().galaxy->cursor_x, static_cast<std::uint32_t>(m.position(4).x));
    EXPECT_EQ(m.maps().galaxy->view_distance, 200'000);
}

TEST(MapKeys, SystemMapZoomInStep) {
    struct Case {
        const char* what;
        std::int16_t mantissa, exponent, smallest;
        std::int16_t want_mantissa, want_exponent;
    };
    const Case kCases[] = {
        {"one step", 32767, 42, 0, 31127, 42},
        {"renormalised below the exponent", 16384, 40, 39, 31128, 39},
        {"at the smallest exponent", 16384, 40, 40, 16384, 40},
    };
    for (const Case& c : kCases) {
        MapRig m(false);
        ASSERT_TRUE(m.ready());
        m.run(key_frame({WindowKey::G}));
        m.run(key_frame({WindowKey::F6}));
        ASSERT_TRUE(m.maps().system) << c.what << ": " << m.s().status_line;
        EXPECT_EQ(m.maps().lamps, lamp::kControls) << c.what;
        auto& map = m.maps().system->map;
        EXPECT_TRUE(map.live) << c.what;
        map.mantissa = c.mantissa;
        map.exponent = c.exponent;
        map.smallest_exponent = c.smallest;
        m.run(key_frame({WindowKey::NumPadPlus}));
        EXPECT_EQ(map.mantissa, c.want_mantissa) << c.what;
        EXPECT_EQ(map.exponent, c.want_exponent) << c.what;
    }
}

// F9 leaves the system map and opens the economy page of the selected star in one frame.
TEST(MapKeys, F9LeavesTheSystemMapForTheEconomyPage) {
    MapRig m(false);
    ASSERT_TRUE(m.ready());
    m.run(key_frame({WindowKey::G}));
    m.run(key_frame({WindowKey::F6}));
    ASSERT_TRUE(m.maps().system);
    m.run(key_frame({WindowKey::F9}));
    EXPECT_FALSE(m.maps().system);
    EXPECT_EQ(m.maps().lamps, lamp::kDetails | lamp::kEconomy);
    const orv_content::CacheLookup lookup(*m.s().cache);
    const auto& star = *m.maps().galaxy->selection;
    const auto want = orvane::map_pages::economy(
        lookup, *m.s().model_viewer, {.position = star.position, .id = star.id, .word = star.attribute},
        [](std::size_t) { return std::nullopt; });
    ASSERT_TRUE(want.ok()) << want.error().text;
    EXPECT_EQ(m.maps().page, *want);
}

}  // namespace

namespace {

// Enter on each view of the navigator: on the System view it chooses the selected body,
// on the Places view nothing, on the galaxy view it is the hyperspace key.
TEST(MapKeys, EnterOnTheViews) {
    struct Case {
        const char* what;
        View view;
        std::string status;
        std::vector<std::pair<std::string, int>> log;
        View after;
    };
    const std::vector<Case> cases = {
        {"System: the selected body", View::System, "", {{"Autopilot to Ebrel.", 0}}, View::Closed},
        {"Places", View::Places, "", {}, View::Places},
        {"Galaxy, nothing selected", View::Galaxy,
         "No hyperspace destination: open the map (G) and choose a system.", {}, View::Galaxy},
    };
    for (const Case& c : cases) {
        MapRig m(false);
        ASSERT_TRUE(m.ready());
        m.rig.opts.dev = true;  // the original flight takes the hull's statistics from the model front
        if (c.view == View::Galaxy) {
            m.run(key_frame({WindowKey::G}));
            m.maps().galaxy->cursor_y += 0x8000;  // half a sector off the row: no star near
            m.maps().galaxy->moved = true;
        }
        m.nav().view = c.view;
        m.nav().selected = 1;
        m.run(key_frame({WindowKey::Enter}));
        EXPECT_EQ(m.s().status_line, c.status) << c.what;
        EXPECT_EQ(m.rig.take_log(), c.log) << c.what;
        EXPECT_EQ(m.nav().view, c.after) << c.what;
    }
}


// Choosing a body makes the original flight first; when it cannot be made the run ends.
constexpr std::uint8_t kShipWithoutStatistics = 72;
TEST(MapKeys, ChoosingWithoutFlightStatisticsEndsTheRun) {
    MapRig m(false);
    ASSERT_TRUE(m.ready());
    // The synthetic installation has source statistics for its start ships and its traffic
    // (models 15..71), not for its ports.
    m.s().player.ship = kShipWithoutStatistics;
    m.nav().view = View::System;
    m.nav().selected = 1;
    const orvane::session::Frame frame = key_frame({WindowKey::Enter});
    const auto end = orvane::keys::dispatch(m.s(), m.rig.context(frame));
    ASSERT_FALSE(end.ok());
    EXPECT_EQ(end.error().text, "No source flight statistics for ship 72.");
    EXPECT_FALSE(m.nav().target);
}

}  // namespace
