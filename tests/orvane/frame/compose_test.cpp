/*
 * Checks how a frame is put together around a jump, the docked lift view and the navigation
 * overlays. The timer tests call hyperspace_timers directly with a TransitWatch that the caller
 * keeps from frame to frame. The tests that need a whole run state build one in a temporary folder
 * and must find it ready before they use it. Session time is passed in as plain numbers, so
 * nothing waits. What one call leaves in the state, such as the transit watch or the jump charge,
 * is what the next call works from.
 */
#include "orvane/frame/compose.hpp"

#include "orv_core/base/text.hpp"
#include "orvane/app/run_state.hpp"
#include "orvane/navigation/entries.hpp"
#include "support/app/run_state.hpp"
#include "support/navigation/live_world.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

using orvane::RunState;
using orvane::frame::HyperspaceTimers;
using orvane::frame::TransitWatch;
using orvane::navigation::Kind;
using orvane::navigation::Transit;
namespace frame = orvane::frame;
namespace nt = orv_test::navigation;

// A transit of 4 real seconds, 1 of them played.
constexpr Transit kTransit{.remaining = 3 * orvane::navigation::kTransitRate,
                           .total = 4 * orvane::navigation::kTransitRate,
                           .stretch = 1};

// A loop state over the synthetic installation, the player in free flight.
struct Loop {
    std::filesystem::path root;
    orv_test::app::Loop loop;

    // The folder name carries the process id and the test name, so tests running side by side do
    // not share saves. The comma expression creates the saves folder before loop_state is given
    // its path, and root must be declared before loop because loop's initialiser reads it.
    Loop()
        : root(std::filesystem::temp_directory_path() /
               ("orv-compose-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          loop((std::filesystem::create_directories(root / "saves"), orv_test::app::loop_state(root / "saves"))) {
        if (ready()) s().player = orvane::flight::Flight::free_flight();
    }
    ~Loop() { std::filesystem::remove_all(root); }
    // The destructor deletes the folder, so a copy would delete it under the object still using
    // it.
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    // A test has to assert this before calling s(), which dereferences the state without a check.
    bool ready() const { return loop.state != nullptr; }
    RunState& s() { return *loop.state; }
};

TEST(FrameCompose, TheArrivalDisplayLastsTwoSecondsOfSessionTime) {
    // Frames of (session seconds, transit running) and the arrival display each shows.
    struct Step {
        double now;
        bool transit;
        std::optional<double> since;
    };
    const Step steps[] = {
        {10.0, true, std::nullopt}, {10.5, true, std::nullopt},
        {11.0, false, 0.0},         // the first frame without the streaks: the arrival starts
        {12.9, false, 1.9},         {13.0, false, std::nullopt},  // 2.0 s after: gone
        {13.1, false, std::nullopt},
    };
    // One watch serves all steps: it alone remembers that a transit was running at 10.5, which is
    // how the step at 11.0 is known to be the arrival.
    TransitWatch watch;
    for (const Step& step : steps) {
        const HyperspaceTimers t =
            frame::hyperspace_timers(watch, step.transit ? &kTransit : nullptr, true, true, std::nullopt, step.now);
        EXPECT_EQ(t.transit.has_value(), step.transit) << step.now;
        ASSERT_EQ(t.arrival.has_value(), step.since.has_value()) << step.now;
        if (!t.arrival) continue;
        EXPECT_NEAR(t.arrival->first, *step.since, 1e-9) << step.now;
        // The transit pointer is null by now, so the 4 s come from what the watch kept. The 3 s
        // remaining in kTransit must not appear here.
        EXPECT_NEAR(t.arrival->second, 4.0, 1e-9) << step.now;  // the transit's total
    }
}

TEST(FrameCompose, TheTransitIsStreaksOrTheSceneAndTheCountdownNeedsAllItsConditions) {
    struct Case {
        const char* label;
        bool transit, streaks, may_charge, charging;
        bool want_streaks, want_animation;
        std::optional<double> countdown;
    };
    const Case cases[] = {
        {"streaks", true, true, true, true, true, false, std::nullopt},
        {"transit scene", true, false, true, false, false, true, std::nullopt},
        {"charging", false, true, true, true, false, false, 5.0 - 1.5},
        {"no charge", false, true, true, false, false, false, std::nullopt},
        {"streaks off", false, false, true, true, false, false, std::nullopt},
        {"docked or dying", false, true, false, true, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        // A fresh watch, so that a transit in one row cannot start an arrival in the next.
        TransitWatch watch;
        // The charge began at 20.0 and the frame is at 21.5, so 1.5 s of the 5 s have gone and 3.5
        // s remain. In the first row a charge is under way too, but the transit suppresses its
        // countdown.
        const std::optional<double> started = c.charging ? std::optional(20.0) : std::nullopt;
        const HyperspaceTimers t =
            frame::hyperspace_timers(watch, c.transit ? &kTransit : nullptr, c.streaks, c.may_charge, started, 21.5);
        EXPECT_EQ(t.transit.has_value(), c.want_streaks) << c.label;
        EXPECT_EQ(t.animation.has_value(), c.want_animation) << c.label;
        EXPECT_EQ(t.countdown, c.countdown) << c.label;
    }
}

TEST(FrameCompose, HighTimeAccelerationDoesNotShortenTheArrivalDisplay) {
    Loop w;
    ASSERT_TRUE(w.ready());
    RunState& s = w.s();
    s.config.enhancements.hyperspace_streaks = true;
    s.time_accel = 4;
    s.navigator.emplace(nt::navigator_of({nt::body({.kind = Kind::Star, .name = "Quillon"})}));
    s.navigator->transit = kTransit;
    const orv_content::CacheLookup lookup(*s.cache);
    frame::compose_frame(s, lookup, 50.0);
    s.navigator->transit.reset();
    frame::compose_frame(s, lookup, 50.02);  // the arrival starts
    // The arrival began at 50.02 and lasts 2 s of session time, to 52.02: 52.0 is still inside and
    // 52.03 is out. Measured at the raised time rate, it would already be gone at 50.5.
    for (const double now : {50.5, 51.0, 52.0}) {
        frame::compose_frame(s, lookup, now);
        EXPECT_TRUE(s.transit_watch.arrival.has_value()) << now;
    }
    frame::compose_frame(s, lookup, 52.03);
    EXPECT_FALSE(s.transit_watch.arrival.has_value());
}

TEST(FrameCompose, AChargeWithoutACountdownIsDropped) {
    Loop w;
    ASSERT_TRUE(w.ready());
    RunState& s = w.s();
    const orv_content::CacheLookup lookup(*s.cache);
    s.keys.jump_charge = orvane::keys::JumpCharge{.started = 1.0, .route = std::nullopt};
    s.config.enhancements.hyperspace_streaks = true;
    // One second into the charge the countdown still has 4 s to show, so the charge stays.
    frame::compose_frame(s, lookup, 2.0);
    EXPECT_TRUE(s.keys.jump_charge.has_value());
    s.config.enhancements.hyperspace_streaks = false;
    // With the streaks off there is no countdown, and compose_frame itself removes the charge from
    // the keys instead of letting it run on unseen.
    frame::compose_frame(s, lookup, 2.02);
    EXPECT_FALSE(s.keys.jump_charge.has_value());
}

TEST(FrameCompose, TheLiftIsShownWhileDockedForALaunchSequenceOrTheLiftView) {
    struct Case {
        bool docked, lift_view, navigator, launching;
        bool shown;
    };
    const Case cases[] = {
        {true, false, true, true, true},    {true, false, true, false, false},  // a docking sequence
        {true, true, false, false, true},   {true, false, false, false, false},
        {false, true, true, true, false},  // in flight: never
    };
    Loop w;
    ASSERT_TRUE(w.ready());
    RunState& s = w.s();
    for (const Case& c : cases) {
        s.player.mode = c.docked ? orvane::flight::Mode::Docked : orvane::flight::Mode::Flight;
        s.keys.lift_view = c.lift_view;
        // The rows share one run state, so the navigator is cleared each time. A row without a
        // navigator has no sequence either, and its launching flag is not used.
        s.navigator.reset();
        if (c.navigator) {
            s.navigator.emplace(nt::navigator_of({nt::body({.kind = Kind::Station, .name = "Brindle Ring"})}));
            s.navigator->sequence = orvane::navigation::Sequence{.station = 0, .stages = {}, .launching = c.launching};
        }
        EXPECT_EQ(frame::lift_shown(s), c.shown) << c.docked << c.lift_view << c.navigator << c.launching;
    }
}

TEST(FrameCompose, TheLiftViewSitsInTheLaunchSeatFacingOutOfThePortOrTowardTheNearestWorld) {
    Loop w;
    ASSERT_TRUE(w.ready());
    RunState& s = w.s();
    s.player.mode = orvane::flight::Mode::Docked;
    const orv_content::CacheLookup lookup(*s.cache);

    // A station turned a quarter about the up axis: its port looks along +x.
    orvane::navigation::Body ring =
        nt::body({.kind = Kind::Station, .position = {97'000'000, 0, 0}, .name = "Brindle Ring"});
    ring.axes = {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    s.navigator.emplace(nt::navigator_of({ring}));
    s.navigator->docked = 0;
    orvane::flight::Flight copy = frame::lift_view_record(s, lookup);
    EXPECT_EQ(copy.mode, orvane::flight::Mode::Flight);
    // The seat is 65,536 units out along the port's direction, and the flight record counts in
    // units of 9,700: 97,065,536 / 9,700 is about 10,006.76.
    EXPECT_NEAR(copy.position[0], (97'000'000.0 + 65'536.0) / 9'700.0, 1e-9);
    EXPECT_NEAR(copy.position[2], 0.0, 1e-9);
    ASSERT_TRUE(copy.axes.has_value());
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR((*copy.axes)[i][j], ring.axes[i][j], 1e-6) << i << j;

    // A starport has no port record: the view turns to the nearest world.
    s.navigator.emplace(nt::navigator_of(
        {nt::body({.kind = Kind::Starport, .position = {0, 0, 0}, .name = "Mossfall Landing"}),
         nt::body({.kind = Kind::Planet, .position = {1'000'000, 0, 1'000'000}, .name = "Mossfall"}),
         nt::body({.kind = Kind::Moon, .position = {0, -90'000'000, 0}, .name = "Skerry"})}));
    s.navigator->docked = 0;
    // Filled in so that the check below proves the copy drops the player's axes and relies on yaw
    // and pitch.
    s.player.axes = orvane::navigation::Axes{};
    copy = frame::lift_view_record(s, lookup);
    EXPECT_FALSE(copy.axes.has_value());
    // The planet is about 1.41 million units away and the moon 90 million, so the planet is
    // nearest. Its offset is equal in x and z, hence 45 degrees of yaw and no pitch.
    EXPECT_NEAR(copy.yaw, std::numbers::pi / 4, 1e-9);
    EXPECT_NEAR(copy.pitch, 0.0, 1e-9);
    EXPECT_NEAR(copy.position[0], 0.0, 1e-9);
}

TEST(FrameCompose, TheNavigationListMarksCursorAndTargetAndNamesTheBodyUnderTheCursor) {
    orvane::navigation::Navigator nav = nt::navigator_of(
        {nt::body({.kind = Kind::Planet, .position = {0, 0, 90'000'000'000}, .name = "Ebrel"}),
         nt::body({.kind = Kind::Star, .position = {0, 0, 0}, .name = "Ossa"}),
         nt::body({.kind = Kind::Station, .position = {0, 0, 90'050'000'000}, .name = "Tarn Hoop"})});
    nav.view = orvane::navigation::View::System;
    nav.selected = 1;  // the second row: stars come first, so the planet
    nav.target = 2;
    const frame::NavList list = frame::nav_list(nav, {0, 0, 0});
    ASSERT_EQ(list.rows.size(), 3u);
    const std::vector<std::tuple<std::string, bool, bool>> want = {
        {"Ossa", false, false}, {"Ebrel", true, false}, {"Tarn Hoop", false, true}};
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_EQ(std::tuple(list.rows[k].text, list.rows[k].cursor, list.rows[k].target), want[k]) << k;
    EXPECT_EQ(list.help, "EBREL PLANET " + orv_core::text::ascii_upper(orvane::navigation::range_label(
                                                 {0, 0, 0}, {0, 0, 90'000'000'000})) +
                             " PAGE 1/1  LEFT/RIGHT: PAGES");
    nav.selected = 5;  // past the rows: no body under the cursor
    EXPECT_EQ(frame::nav_list(nav, {0, 0, 0}).help, "");
}

// The frame the overlays leave, from a cleared frame.
std::vector<std::uint32_t> overlaid(RunState& s) {
    // Clearing and recomposing first removes what an earlier call drew; without it two results
    // could not be compared pixel by pixel.
    std::fill(s.screen.rgb.begin(), s.screen.rgb.end(), 0u);
    s.screen.recompose();
    EXPECT_TRUE(frame::draw_overlays(s).ok());
    return s.screen.output;
}

TEST(FrameCompose, NoNavigationOverlayOverAToolOrAnOpenMap) {
    Loop w;
    ASSERT_TRUE(w.ready());
    RunState& s = w.s();
    s.navigator.emplace(nt::navigator_of({nt::body({.kind = Kind::Star, .name = "Ossa"}),
                                          nt::body({.kind = Kind::Station, .name = "Tarn Hoop"})}));
    // Taken before the navigation view is opened, as the reference for a screen with no list.
    const std::vector<std::uint32_t> bare = overlaid(s);
    s.navigator->view = orvane::navigation::View::System;
    EXPECT_NE(overlaid(s), bare);  // the list is drawn

    // The galaxy map or the route map open: nothing over it.
    s.maps.galaxy.emplace(orv_core::sector::Position{}, 0);
    EXPECT_EQ(overlaid(s), bare);
    // Closed before the route map opens, so that each map is shown to hide the list on its own.
    s.maps.galaxy.reset();
    s.maps.route.emplace(orv_core::sector::Position{}, 0);
    EXPECT_EQ(overlaid(s), bare);
    s.maps.route.reset();

    // The model viewer open: it alone is drawn, as with the view closed.
    auto tool = orvane::model_viewer::ModelViewer::create(*s.cache);
    ASSERT_TRUE(tool.ok());
    s.keys.tool_viewer.emplace(std::move(*tool));
    const std::vector<std::uint32_t> with_list = overlaid(s);
    s.navigator->view = orvane::navigation::View::Closed;
    // Compared with a second drawing and not with bare, since the open viewer may draw something
    // of its own.
    EXPECT_EQ(with_list, overlaid(s));
}

}  // namespace
