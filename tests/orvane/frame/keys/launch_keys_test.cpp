#include "orvane/frame/keys/launch_keys.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orvane/platform/pacer.hpp"
#include "orvane/scripts/assets.hpp"
#include "orvane/scripts/commerce.hpp"
#include "orvane/scripts/entry_points.hpp"
#include "support/frame/key_state.hpp"
#include "support/navigation/live_world.hpp"
#include "support/script/script_builder.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using orvane::RunState;
using orvane::camera::ViewMode;
using orvane::input::WindowKey;
using orvane::navigation::Kind;
namespace nav_test = orv_test::navigation;

// Effects of the sound events.
constexpr int kGearEffect = 12;

struct Event {
    std::string text;
    bool replace = false;
    std::uint8_t kind = 0;
    bool operator==(const Event&) const = default;
};

// A planet (0) "Ebrel" and a starport on it (1) "Dunmar Field".
orvane::navigation::Navigator ports() {
    auto n = nav_test::navigator_of(
        {nav_test::body({.kind = Kind::Planet, .position = {0, 0, 0}, .radius = 6'000'000}),
         nav_test::body({.kind = Kind::Starport, .position = {0, 6'000'000, 0}, .name = "Dunmar Field"})});
    n.allegiance = 3;
    return n;
}

class LaunchKeys : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(state, nullptr); }

    // One frame of the launch keys; what they wrote on standard error.
    std::string press(std::initializer_list<WindowKey> keys, std::initializer_list<WindowKey> held = {}) {
        const orvane::session::Frame frame = orv_test::frame::keys_frame(keys, held);
        const orvane::keys::Context ctx{.opts = opts, .frame = frame, .step = 0.02, .clock = orvane::platform::steady_clock(),
                                        .scripts = scripts ? &*scripts : nullptr, .commerce = &commerce};
        orvane::keys::FrameKeys facts;
        facts.focused = true;
        testing::internal::CaptureStderr();
        const auto done = orvane::keys::launch_keys(*state, ctx, facts);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(done.ok());
        return err;
    }

    std::vector<Event> events() {
        std::vector<Event> out;
        while (auto e = state->pending_log.take()) out.push_back({e->text, e->replace, e->kind});
        return out;
    }

    void with_original() {
        state->original = orvane::original_flight::OriginalFlight::from_flight(state->player, std::nullopt);
    }

    orv_test::audio::CallLog log = std::make_shared<std::vector<std::string>>();
    std::unique_ptr<RunState> state = orv_test::frame::key_state(log);
    orvane::Options opts;
    std::optional<orvane::scripts::Assets> scripts;
    orvane::scripts::Commerce commerce;
};

TEST_F(LaunchKeys, GearWaitsForALiftOffToEnd) {
    struct Case {
        std::optional<std::uint8_t> takeoff;
        bool toggles;
    };
    for (const Case c : {Case{std::nullopt, true}, Case{38, true}, Case{36, false}}) {
        state = orv_test::frame::key_state(log);
        state->navigator = ports();
        state->navigator->takeoff = c.takeoff;
        with_original();
        state->keys.gear_warned = true;
        const bool was = state->original->gear_down;
        press({WindowKey::U});
        EXPECT_EQ(state->original->gear_down, c.toggles ? !was : was);
        EXPECT_EQ(state->keys.gear_warned, !c.toggles);
        EXPECT_EQ(orv_test::frame::played(log), c.toggles ? std::vector<int>{kGearEffect} : std::vector<int>{});
    }
}

TEST_F(LaunchKeys, BareSurfaceLiftsOff) {
    state->navigator = ports();
    state->navigator->landed = orvane::navigation::Landed{.index = 0, .state = 52};
    state->time_accel = 3;
    with_original();
    state->original->time_rate = 994'200;
    const std::string err = press({WindowKey::L});
    EXPECT_EQ(err, "LAUNCH t=0 landed=true pad_landed=false mode=Flight on_pad=false takeoff=false seq=false\n");
    EXPECT_EQ(state->status_line, orvane::keys::kLiftingOff);
    EXPECT_EQ(state->navigator->takeoff, 36);
    EXPECT_EQ(state->time_accel, 0u);
    EXPECT_EQ(state->original->player.mode, 36);
    EXPECT_EQ(state->original->time_rate, 994u);
    EXPECT_FALSE(state->view.labels);  // L launched: the labels stay
    EXPECT_EQ(events(), std::vector<Event>{});
}

TEST_F(LaunchKeys, LaunchWithoutClearanceRecordsTheOffence) {
    state->navigator = ports();
    state->navigator->landed = orvane::navigation::Landed{.index = 1, .state = 48};
    with_original();
    press({WindowKey::Tab});
    EXPECT_EQ(events(),
              (std::vector<Event>{{"Launching without clearance is not permitted here. Pay a $500 fine.", false, 6}}));
    EXPECT_EQ(state->navigator->legal.owed(3), 5'000u);
    // The surface launch took the clearance the offence gave and began the take-off; the
    // launch completion runs later in the frame.
    EXPECT_EQ(state->navigator->takeoff, 36);
    EXPECT_FALSE(state->original.has_value());
    EXPECT_TRUE(state->keys.docked_last_frame);
}

TEST_F(LaunchKeys, ScriptsRefusingTheStartPadLaunchEmptyTheStatusLine) {
    state->navigator = ports();
    state->navigator->docked = 1;
    state->navigator->new_game = orvane::navigation::NewGameState{};
    state->navigator->launch_cleared = true;
    // Mission 0 answers global 4 with 0: no launch.
    orv_test::script::Mission mission;
    mission.local_count = 2;
    mission.states = {orv_test::script::State{orv_test::script::Code().end(),
                                              {orv_test::script::Code().global(4).op(7).constant(0).to_global(4).end()}}};
    auto loaded = orv_test::script::load_script({mission});
    scripts = orvane::scripts::Assets{.image = std::move(loaded.image), .stories = {}, .journal = {}, .queries = {}};
    const orv_content::CacheLookup lookup(*state->cache);
    std::ostringstream script_errors;
    orvane::scripts::World world{state->player, *state->navigator, lookup, commerce, script_errors};
    orvane::scripts::Pass pass;
    orvane::scripts::with_all(world, *scripts, pass);
    ASSERT_TRUE(state->player.scripts.has_value());

    state->status_line = "Docked.";
    const std::string err = press({WindowKey::L});
    EXPECT_EQ(err, "LAUNCH t=0 landed=false pad_landed=true mode=Flight on_pad=false takeoff=false seq=false\n"
                   "LAUNCH begin_launch ERR: \"\"\n");
    EXPECT_EQ(state->status_line, "");
    EXPECT_FALSE(state->navigator->sequence.has_value());
}

TEST_F(LaunchKeys, LabelsToggleInFreeFlightOnly) {
    press({WindowKey::L});
    EXPECT_EQ(state->status_line, "Text labels on.");
    press({WindowKey::L});
    EXPECT_EQ(state->status_line, "Text labels off.");
    press({WindowKey::Tab});
    EXPECT_FALSE(state->view.labels);
    state->status_line.clear();
    state->paused = true;
    press({WindowKey::L});
    EXPECT_EQ(state->status_line, "");
}

TEST_F(LaunchKeys, LeavingPortServicesNamesThePort) {
    struct Case {
        bool navigator;
        std::optional<std::size_t> docked;
        std::string want;
    };
    const Case cases[] = {
        {true, 1, "Landed at Dunmar Field. F4 for services, L to launch."},
        {true, std::nullopt, "Landed at the starport. F4 for services, L to launch."},
        {true, 9, "Landed at the starport. F4 for services, L to launch."},
        {false, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        state = orv_test::frame::key_state(log);
        if (c.navigator) {
            state->navigator = ports();
            state->navigator->docked = c.docked;
        }
        state->port_services = true;
        press({WindowKey::F1}, {WindowKey::W});
        EXPECT_FALSE(state->port_services);
        EXPECT_EQ(state->status_line, c.want);
        EXPECT_EQ(state->held.disarmed(), (orvane::input::KeyList{WindowKey::W, WindowKey::F1}));
    }
}

}  // namespace
