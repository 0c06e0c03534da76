/*
 * Drives the launch keys over a loop state in free flight and checks what they leave in the
 * navigator, the original flight, the status line, the pending log and standard error. Each case
 * builds a fresh rig, sets the state it depends on, sends one frame per key press and reads the
 * run state afterwards. The presses call the launch keys directly rather than the whole dispatch,
 * so work done later in a frame does not show in the results. State carries over between presses
 * on the same rig, which the label test relies on.
 */
#include "orvane/frame/keys/launch_keys.hpp"

#include "keys_rig.hpp"
#include "orv_content/cache/asset_lookup.hpp"
#include "orvane/scripts/assets.hpp"
#include "orvane/scripts/commerce.hpp"
#include "orvane/scripts/entry_points.hpp"
#include "support/navigation/live_world.hpp"
#include "support/script/script_builder.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using orv_test::keys::Rig;
using orvane::RunState;
using orvane::input::WindowKey;
using orvane::navigation::Kind;
namespace nav_test = orv_test::navigation;

// A pending log entry in comparable form. The defaulted equality covers the replace flag too,
// which the rig's own take_log drops, so comparing whole lists catches a wrong flag, an extra
// entry or a changed order.
struct Event {
    std::string text;
    bool replace = false;
    std::uint8_t kind = 0;
    bool operator==(const Event&) const = default;
};

// A planet (0) "Ebrel" and a starport on it (1) "Dunmar Field".
orvane::navigation::Navigator ports() {
    // The order matters: the tests put 0 or 1 in landed.index and docked to pick the planet or the
    // starport. The port's height of 6'000'000 equals the planet's radius, which puts it on the
    // surface.
    auto n = nav_test::navigator_of(
        {nav_test::body({.kind = Kind::Planet, .position = {0, 0, 0}, .radius = 6'000'000}),
         nav_test::body({.kind = Kind::Starport, .position = {0, 6'000'000, 0}, .name = "Dunmar Field"})});
    // The offence test looks up the fine under this same number, with legal.owed(3).
    n.allegiance = 3;
    return n;
}

// A loop state in free flight; the launch keys run over it one frame at a time.
struct Flying {
    Rig rig;
    // While this is empty, press hands the keys a null scripts pointer.
    std::optional<orvane::scripts::Assets> scripts;
    orvane::scripts::Commerce commerce;

    Flying() {
        // Without the guard a failed setup would dereference a null state here, before the test's
        // ASSERT on ready() could report it.
        if (rig.ready()) rig.state().player = orvane::flight::Flight::free_flight();
    }
    RunState& s() { return rig.state(); }

    // One frame of the launch keys; what they wrote on standard error.
    std::string press(std::vector<WindowKey> pressed, std::vector<WindowKey> held = {}) {
        const orvane::session::Frame frame = orv_test::app::key_frame(std::move(pressed), std::move(held));
        const orvane::keys::Context ctx{.opts = rig.opts, .frame = frame, .step = frame.dt, .clock = rig.clock,
                                        .scripts = scripts ? &*scripts : nullptr, .commerce = &commerce};
        // Fresh facts for each press, so only the run state links one frame to the next.
        orvane::keys::FrameKeys facts;
        facts.focused = true;
        // The capture must be closed by GetCapturedStderr before another press, as gtest allows
        // only one capture of the stream at a time.
        testing::internal::CaptureStderr();
        const auto done = orvane::keys::launch_keys(s(), ctx, facts);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(done.ok());
        return err;
    }

    std::vector<Event> events() {
        // Taking empties the log, so a second call returns only what was written since the first.
        std::vector<Event> out;
        while (auto e = s().pending_log.take()) out.push_back({e->text, e->replace, e->kind});
        return out;
    }

    void with_original() {
        // Built from the player as it stands at the call, so changes to the player belong before
        // it and changes to the original flight after it.
        s().original = orvane::original_flight::OriginalFlight::from_flight(s().player, std::nullopt);
    }
};

TEST(LaunchKeys, GearWaitsForALiftOffToEnd) {
    struct Case {
        std::optional<std::uint8_t> takeoff;
        bool toggles;
    };
    // Of the three take-off values only 36, the one a lift-off starts with, holds the gear; 38 and
    // no take-off let it move.
    for (const Case c : {Case{std::nullopt, true}, Case{38, true}, Case{36, false}}) {
        Flying f;
        ASSERT_TRUE(f.rig.ready());
        f.s().navigator = ports();
        f.s().navigator->takeoff = c.takeoff;
        f.with_original();
        // Set beforehand so that a toggle has to clear it, while a refused press must end with it
        // set.
        f.s().keys.gear_warned = true;
        const bool was = f.s().original->gear_down;
        f.press({WindowKey::U});
        EXPECT_EQ(f.s().original->gear_down, c.toggles ? !was : was);
        EXPECT_EQ(f.s().keys.gear_warned, !c.toggles);
        EXPECT_EQ(f.rig.loop.take_sounds(), c.toggles ? std::vector<int>{0} : std::vector<int>{});
    }
}

// The launch lines go to standard error only under the developer's trace; the launch is
// the same either way.
TEST(LaunchKeys, BareSurfaceLiftsOff) {
    for (const bool trace : {false, true}) {
        Flying f;
        ASSERT_TRUE(f.rig.ready());
        f.s().trace = trace;
        f.s().navigator = ports();
        // Index 0 is the planet itself, not the starport, hence pad_landed=false in the trace
        // line.
        f.s().navigator->landed = orvane::navigation::Landed{.index = 0, .state = 52};
        f.s().time_accel = 3;
        f.with_original();
        // The odd 200 shows the rounding: the rate ends as 994, which is 994.2 cut to a whole
        // number.
        f.s().original->time_rate = 994'200;
        const std::string err = f.press({WindowKey::L});
        EXPECT_EQ(err, trace ? "LAUNCH t=0 landed=true pad_landed=false mode=Flight on_pad=false takeoff=false "
                               "seq=false\n"
                             : "");
        EXPECT_EQ(f.s().status_line, orvane::keys::kLiftingOff) << trace;
        EXPECT_EQ(f.s().navigator->takeoff, 36) << trace;
        EXPECT_EQ(f.s().time_accel, 0u) << trace;
        EXPECT_EQ(f.s().original->player.mode, 36) << trace;
        EXPECT_EQ(f.s().original->time_rate, 994u) << trace;
        EXPECT_FALSE(f.s().view.labels) << trace;  // L launched: the labels stay
        EXPECT_EQ(f.events(), std::vector<Event>{}) << trace;
    }
}

TEST(LaunchKeys, LaunchWithoutClearanceRecordsTheOffence) {
    Flying f;
    ASSERT_TRUE(f.rig.ready());
    f.s().navigator = ports();
    // Index 1 is the starport, and nothing here sets launch_cleared.
    f.s().navigator->landed = orvane::navigation::Landed{.index = 1, .state = 48};
    f.with_original();
    f.s().world_order.docked_before = false;  // landed, the record stays in flight
    f.press({WindowKey::Tab});
    EXPECT_EQ(f.events(),
              (std::vector<Event>{{"Launching without clearance is not permitted here. Pay a $500 fine.", false, 6}}));
    // The text says $500 and the record 5'000, so the sum owed is kept in tenths of a dollar.
    EXPECT_EQ(f.s().navigator->legal.owed(3), 5'000u);
    // The surface launch took the clearance the offence gave and began the take-off; the
    // launch completion runs later in the frame.
    EXPECT_EQ(f.s().navigator->takeoff, 36);
    // with_original filled this above, so the launch itself must have dropped it.
    EXPECT_FALSE(f.s().original.has_value());
    EXPECT_TRUE(f.s().world_order.docked_before);
}

TEST(LaunchKeys, ScriptsRefusingTheStartPadLaunchEmptyTheStatusLine) {
    for (const bool trace : {false, true}) {
        Flying f;
        ASSERT_TRUE(f.rig.ready());
        f.s().trace = trace;
        f.s().navigator = ports();
        f.s().navigator->docked = 1;
        f.s().navigator->new_game = orvane::navigation::NewGameState{};
        // Clearance is given, so the refusal can only come from the scripts.
        f.s().navigator->launch_cleared = true;
        // Mission 0 answers global 4 with 0: no launch.
        orv_test::script::Mission mission;
        mission.local_count = 2;
        const auto answer = orv_test::script::Code().global(4).op(7).constant(0).to_global(4).end();
        mission.states = {orv_test::script::State{orv_test::script::Code().end(), {answer}}};
        auto loaded = orv_test::script::load_script({mission});
        f.scripts =
            orvane::scripts::Assets{.image = std::move(loaded.image), .stories = {}, .journal = {}, .queries = {}};
        const orv_content::CacheLookup lookup(*f.s().cache);
        std::ostringstream script_errors;
        orvane::scripts::World world{f.s().player, *f.s().navigator, lookup, f.commerce, script_errors};
        orvane::scripts::Pass pass;
        // This pass gives the player its script state, which the ASSERT below confirms before the
        // key is pressed.
        orvane::scripts::with_all(world, *f.scripts, pass);
        ASSERT_TRUE(f.s().player.scripts.has_value());

        // A line is put in place first, so that the refused launch has something to replace.
        f.s().status_line = "Docked.";
        const std::string err = f.press({WindowKey::L});
        EXPECT_EQ(err, trace ? "LAUNCH t=0 landed=false pad_landed=true mode=Flight on_pad=false takeoff=false "
                               "seq=false\nLAUNCH begin_launch ERR: \"\"\n"
                             : "");
        EXPECT_EQ(f.s().status_line, "") << trace;
        EXPECT_FALSE(f.s().navigator->sequence.has_value()) << trace;
    }
}

TEST(LaunchKeys, LabelsToggleInFreeFlightOnly) {
    Flying f;
    ASSERT_TRUE(f.rig.ready());
    f.press({WindowKey::L});
    EXPECT_EQ(f.s().status_line, "Text labels on.");
    f.press({WindowKey::L});
    EXPECT_EQ(f.s().status_line, "Text labels off.");
    // The labels are off at this point, so a Tab that toggled them as L does would turn them on
    // and fail.
    f.press({WindowKey::Tab});
    EXPECT_FALSE(f.s().view.labels);
    f.s().status_line.clear();
    f.s().paused = true;
    f.press({WindowKey::L});
    EXPECT_EQ(f.s().status_line, "");
}

TEST(LaunchKeys, LeavingPortServicesNamesThePort) {
    struct Case {
        bool navigator;
        std::optional<std::size_t> docked;
        std::string want;
    };
    // Index 1 finds the port's name; no index, or 9 with only two bodies, falls back to "the
    // starport". Without a navigator no line is written.
    const Case cases[] = {
        {true, 1, "Landed at Dunmar Field. F4 for services, L to launch."},
        {true, std::nullopt, "Landed at the starport. F4 for services, L to launch."},
        {true, 9, "Landed at the starport. F4 for services, L to launch."},
        {false, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        Flying f;
        ASSERT_TRUE(f.rig.ready());
        if (c.navigator) {
            f.s().navigator = ports();
            f.s().navigator->docked = c.docked;
        }
        f.s().port_services = true;
        f.press({WindowKey::F1}, {WindowKey::W});
        EXPECT_FALSE(f.s().port_services);
        EXPECT_EQ(f.s().status_line, c.want);
        // Both the key pressed in this frame and the one already held end up disarmed, the pressed
        // one first.
        EXPECT_EQ(f.s().held.disarmed(), (orvane::input::KeyList{WindowKey::F1, WindowKey::W}));
    }
}

}  // namespace
