#include "orvane/docked/docked_stage.hpp"

#include "orvane/frame/keys/keys_rig.hpp"
#include "support/scripts/world.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace {

using orv_test::keys::Rig;
using orvane::RunState;
using orvane::flight::Mode;
using orvane::station::Screen;

// Body 2 of the small system is an orbital station.
constexpr std::size_t kStation = 2;

// A loop state docked at the station of the small system, on `screen`.
struct Docked {
    Rig rig;
    explicit Docked(Screen screen) {
        if (!rig.ready()) return;
        s().player = orv_test::scripts::record();
        s().player.mode = Mode::Docked;
        s().navigator = orv_test::scripts::navigator();
        s().navigator->docked = kStation;
        s().navigator->landed.reset();
        s().navigator->new_game.reset();
        s().dock.open(screen);
    }
    RunState& s() { return rig.state(); }
};

// The pages the screen draws are built every frame while docked: the docked view of the
// open screen with its rows, and nothing once the player is in flight without the port's
// services, even where a page was left from before.
TEST(DockedRows, EachFrameBuildsThePageOfTheOpenScreen) {
    Docked d(Screen::Services);
    ASSERT_TRUE(d.rig.ready());
    orvane::docked::docked_rows(d.s(), 0.02);
    ASSERT_TRUE(d.s().screen.dock.has_value());
    EXPECT_EQ(d.s().screen.dock->screen, Screen::Services);
    EXPECT_FALSE(d.s().screen.dock->rows.empty());
    EXPECT_EQ(d.s().screen.dock->row_count, d.s().screen.dock->rows.size());
    EXPECT_FALSE(d.s().screen.market.has_value());
    EXPECT_EQ(d.s().screen.station_pages, 0);

    // This cache has no market tables: the market is a docked view without rows.
    d.s().dock.open(Screen::Market);
    orvane::docked::docked_rows(d.s(), 0.02);
    ASSERT_TRUE(d.s().screen.dock.has_value());
    EXPECT_EQ(d.s().screen.dock->screen, Screen::Market);
    EXPECT_TRUE(d.s().screen.dock->rows.empty());
    EXPECT_FALSE(d.s().screen.market.has_value());

    d.s().player.mode = Mode::Flight;
    d.s().port_services = false;
    orvane::docked::docked_rows(d.s(), 0.02);
    EXPECT_FALSE(d.s().screen.dock.has_value());
    EXPECT_FALSE(d.s().screen.market.has_value());
    EXPECT_FALSE(d.s().screen.ship_view.has_value());
}

// A port's services open in flight draw their pages over the cockpit picture.
TEST(DockedRows, ThePortsServicesInFlightGoOverTheCockpit) {
    Docked d(Screen::Services);
    ASSERT_TRUE(d.rig.ready());
    d.s().player.mode = Mode::Flight;
    d.s().port_services = true;
    orvane::docked::docked_rows(d.s(), 0.02);
    EXPECT_EQ(d.s().screen.station_pages, 1);
    ASSERT_TRUE(d.s().screen.dock.has_value());
    EXPECT_EQ(d.s().screen.dock->screen, Screen::Services);

    d.s().port_services = false;
    orvane::docked::docked_rows(d.s(), 0.02);
    EXPECT_EQ(d.s().screen.station_pages, 0);
    EXPECT_FALSE(d.s().screen.dock.has_value());
}

}  // namespace
