// The docked stretch of the frame as the main loop runs it, docked at the synthetic
// installation's station: the keys through the docked screens' dispatch, the pages built
// after the world's steps and drawn.
#include "orvane/docked/docked_stage.hpp"

#include "orvane/frame/keys/dispatch.hpp"
#include "support/app/run_state.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using orvane::RunState;
using orvane::flight::Mode;
using orvane::input::WindowKey;
using orvane::station::Screen;

constexpr double kStep = 0.02;

// The game docked at the synthetic installation's station; each frame's docked stretch:
// the keys, then the pages.
struct Docked {
    fs::path root;
    orv_test::app::Loop loop;
    orv_test::app::StillClock clock;
    orvane::Options opts;

    Docked()
        : root(fs::temp_directory_path() / ("orv-docked-rows-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          loop((fs::create_directories(root / "saves"), orv_test::app::docked_loop(root / "saves"))) {}
    ~Docked() { fs::remove_all(root); }
    Docked(const Docked&) = delete;
    Docked& operator=(const Docked&) = delete;

    bool ready() const { return loop.state != nullptr; }
    RunState& s() { return *loop.state; }

    // One frame with `pressed` going down (or a click at a frame point): the docked keys,
    // then the docked rows.
    void frame(std::vector<WindowKey> pressed, std::optional<std::pair<std::int32_t, std::int32_t>> click = {}) {
        const orvane::session::Frame f = click ? orv_test::app::click_frame(click->first, click->second, kStep)
                                               : orv_test::app::key_frame(std::move(pressed), {}, kStep);
        const orvane::keys::Context ctx{.opts = opts, .frame = f, .step = kStep, .clock = clock,
                                        .scripts = s().scripts ? &*s().scripts : nullptr};
        orvane::keys::FrameKeys facts;
        facts.focused = true;
        facts.left_press = click.has_value();
        facts.point = click;
        const auto done = orvane::docked::docked_keys(s(), ctx, facts);
        EXPECT_TRUE(done.ok()) << (done.ok() ? "" : done.error().text);
        orvane::docked::docked_rows(s(), kStep);
    }
};

// The pages the screen draws are built every frame while docked: the docked view of the
// open screen with its rows, the market page on the Stockmarket, and nothing once the
// player is in flight without the port's services, even where a page was left from before.
TEST(DockedRows, EachFrameBuildsThePageOfTheOpenScreen) {
    Docked d;
    ASSERT_TRUE(d.ready());
    orvane::docked::docked_rows(d.s(), kStep);
    ASSERT_TRUE(d.s().screen.dock.has_value());
    EXPECT_EQ(d.s().screen.dock->screen, Screen::Services);
    EXPECT_FALSE(d.s().screen.dock->rows.empty());
    EXPECT_EQ(d.s().screen.dock->row_count, d.s().screen.dock->rows.size());
    EXPECT_FALSE(d.s().screen.market.has_value());
    EXPECT_EQ(d.s().screen.station_pages, 0);

    d.s().dock.open(Screen::Market);
    orvane::docked::docked_rows(d.s(), kStep);
    EXPECT_FALSE(d.s().screen.dock.has_value());
    ASSERT_TRUE(d.s().screen.market.has_value());
    EXPECT_FALSE(d.s().screen.market->rows.empty());

    d.s().player.mode = Mode::Flight;
    d.s().port_services = false;
    orvane::docked::docked_rows(d.s(), kStep);
    EXPECT_FALSE(d.s().screen.dock.has_value());
    EXPECT_FALSE(d.s().screen.market.has_value());
    EXPECT_FALSE(d.s().screen.ship_view.has_value());
    EXPECT_FALSE(d.s().screen.issue.has_value());
}

// A port's services open in flight draw their pages over the cockpit picture.
TEST(DockedRows, ThePortsServicesInFlightGoOverTheCockpit) {
    Docked d;
    ASSERT_TRUE(d.ready());
    d.s().player.mode = Mode::Flight;
    d.s().port_services = true;
    orvane::docked::docked_rows(d.s(), kStep);
    EXPECT_EQ(d.s().screen.station_pages, 1);
    ASSERT_TRUE(d.s().screen.dock.has_value());
    EXPECT_EQ(d.s().screen.dock->screen, Screen::Services);

    d.s().port_services = false;
    orvane::docked::docked_rows(d.s(), kStep);
    EXPECT_EQ(d.s().screen.station_pages, 0);
    EXPECT_FALSE(d.s().screen.dock.has_value());
}

}  // namespace
