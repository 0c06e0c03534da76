/*
 * Feeds key presses and clicks on the console into a rig, one frame at a time, and checks what
 * they change: status pages, time acceleration, pause, refuelling, jettison, station services and
 * the turret aim. A rig keeps its state between frames, so sequences such as a press, a release
 * and another press are run as separate frames. Table tests build a new rig for each case. Sounds
 * and log lines are taken from the rig after the frames that made them, and the last test checks
 * the hold arithmetic without a rig.
 */
#include "orvane/frame/keys/console_keys.hpp"

#include "keys_rig.hpp"
#include "support/scripts/world.hpp"

#include <gtest/gtest.h>

namespace {

using orv_test::app::click_frame;
using orv_test::app::key_frame;
using orv_test::keys::Rig;
using orvane::console::Click;
using orvane::flight::Mode;
using orvane::input::WindowKey;
using Log = std::vector<std::pair<std::string, int>>;
using Sounds = std::vector<int>;

// Console points of this frame layout.
constexpr std::pair<std::int32_t, std::int32_t> kAcceleration4{50, 162};
constexpr std::pair<std::int32_t, std::int32_t> kPauseButton{46, 197};
constexpr std::pair<std::int32_t, std::int32_t> kScreen5{136, 172};
constexpr std::pair<std::int32_t, std::int32_t> kNavigationButton{272, 186};
// With page 3 open, a click here throws out one unit from slot 0 of the hold.
constexpr std::pair<std::int32_t, std::int32_t> kFirstCargoRow{10, 39};

orvane::session::Frame click_at(std::pair<std::int32_t, std::int32_t> p) { return click_frame(p.first, p.second); }

// The player with 11 tonnes aboard and the navigator of a small system (a star, a planet,
// a station, a starport on the planet), nowhere near a body.
void live_world(orvane::RunState& state, Mode mode) {
    // The record replaces the whole player, so the mode must be set after it or it would be lost.
    state.player = orv_test::scripts::record();
    state.player.mode = mode;
    state.navigator = orv_test::scripts::navigator();
    // Clears each state that would tie the player to a body; tests that need one set it again
    // after this call.
    state.navigator->docked.reset();
    state.navigator->landed.reset();
    state.navigator->new_game.reset();
}

// With cargo aboard and a navigator, pages 0, 1 and 3 exist: F2 steps through them,
// wraps to 0, and after F1 closes them opens the page after the last shown.
TEST(ConsoleKeys, F2StepsThroughThePagesWrapsAndReopensAfterTheLastShown) {
    // One rig runs all the steps, so each row depends on the rows before it. Closing sets the
    // section to 0, yet F2 goes on from the page last shown, which must therefore be remembered
    // apart from the section: after page 1 and F1 it opens 3, since page 2 does not exist here.
    Rig rig;
    ASSERT_TRUE(rig.ready());
    live_world(rig.state(), Mode::Docked);
    struct Step {
        WindowKey key;
        bool open;
        int section;
        bool armed;
        std::string status;
    };
    const Step kSteps[] = {
        {WindowKey::F2, true, 0, true, "Ship equipment status."},
        {WindowKey::F2, true, 1, true, "Commander profile."},
        {WindowKey::F2, true, 3, true, "Cargo inventory."},
        {WindowKey::F2, true, 0, true, "Ship equipment status."},
        {WindowKey::F8, true, 0, true, "Ship equipment status."},  // the crew roster is never shown
        {WindowKey::F10, true, 3, true, "Cargo inventory."},
        {WindowKey::F1, false, 0, false, "Flight console."},
        {WindowKey::F2, true, 0, true, "Ship equipment status."},  // the page after 3 wraps to 0
        {WindowKey::F7, true, 1, true, "Commander profile."},
        {WindowKey::F1, false, 0, false, "Flight console."},
        {WindowKey::F2, true, 3, true, "Cargo inventory."},
    };
    for (const Step& s : kSteps) {
        // The frames follow each other with no release between them; the key counts again because
        // the frame lists it as pressed.
        rig.run(key_frame({s.key}));
        EXPECT_EQ(rig.state().status_open, s.open) << s.status;
        EXPECT_EQ(rig.state().keys.status_section, s.section) << s.status;
        EXPECT_EQ(rig.state().keys.status_armed, s.armed) << s.status;
        EXPECT_EQ(rig.state().status_line, s.status);
    }
    // F1 on the pages does not also ask for the lift view.
    EXPECT_FALSE(rig.state().keys.lift_view);
}

// Keys 7 and 8 choose levels 1 and 2, shown as 10X and 100X, and the meter point chooses level 4,
// shown as 10000X. Choosing a level also ends a pause. When docked the keys do nothing but the
// meter still works.
TEST(ConsoleKeys, TimeAccelerationFromKeysAndTheMeter) {
    struct Case {
        std::string label;
        Mode mode;
        bool paused, original, forced;
        orvane::session::Frame frame;
        std::uint64_t accel;
        std::string status;
        bool paused_after;
    };
    orvane::session::Frame both = click_at(kAcceleration4);
    // One frame holds both a click for level 4 and key 8 for level 2, so the result tells which
    // wins. The three lists are set together so that the key is down, newly pressed and counted
    // for repeats.
    both.keys_down = both.pressed = both.pressed_repeat = {WindowKey::Key8};
    const Case kCases[] = {
        {"meter beats key", Mode::Flight, false, false, false, both, 4,
         "Time acceleration 10000X (applies to the original flight model).", false},
        {"resumes", Mode::Flight, true, false, false, key_frame({WindowKey::Key7}), 1,
         "Time acceleration 10X (applies to the original flight model).", false},
        {"original flight", Mode::Flight, false, true, false, key_frame({WindowKey::Key8}), 2,
         "Time acceleration 100X.", false},
        {"docked keys", Mode::Docked, false, false, false, key_frame({WindowKey::Key9}), 0, "", false},
        {"docked meter", Mode::Docked, true, false, false, both, 4,
         "Time acceleration 10000X (applies to the original flight model).", false},
        {"forced to 1X", Mode::Flight, true, false, true, both, 0, "", true},
    };
    for (const Case& c : kCases) {
        Rig rig;
        ASSERT_TRUE(rig.ready());
        rig.state().player.mode = c.mode;
        rig.state().paused = c.paused;
        // With this flight model present the status text loses its note about where the
        // acceleration applies, and the chosen level must also reach time_rate.
        if (c.original)
            rig.state().original = orvane::original_flight::OriginalFlight::from_flight(rig.state().player, std::nullopt);
        // The context is built here and passed to dispatch directly, because the forced flag has
        // to be changed before the frame runs.
        orvane::keys::Context ctx = rig.context(c.frame);
        ctx.accel_forced = c.forced;
        ASSERT_TRUE(orvane::keys::dispatch(rig.state(), ctx).ok());
        EXPECT_EQ(rig.state().time_accel, c.accel) << c.label;
        EXPECT_EQ(rig.state().status_line, c.status) << c.label;
        EXPECT_EQ(rig.state().paused, c.paused_after) << c.label;
        if (c.original) {
            EXPECT_EQ(rig.state().original->time_rate, 99'420u) << c.label;
        }
    }
}

// The button acts when it goes from up to down. A click after an empty frame toggles again, while
// a click right after another counts as the same press.
TEST(ConsoleKeys, ThePauseButtonTogglesAndBeeps) {
    Rig rig;
    ASSERT_TRUE(rig.ready());
    rig.run(click_at(kPauseButton));
    EXPECT_TRUE(rig.state().paused);
    EXPECT_EQ(rig.state().status_line, "Paused.");
    rig.run(key_frame({}));  // the button goes up
    rig.run(click_at(kPauseButton));
    EXPECT_FALSE(rig.state().paused);
    EXPECT_EQ(rig.state().status_line, "Resumed.");
    // Taken once after both presses, so it holds one beep for each.
    EXPECT_EQ(rig.loop.take_sounds(), (Sounds{1, 1}));
    // A button held down is not pressed again.
    rig.run(click_at(kPauseButton));
    EXPECT_FALSE(rig.state().paused);
}

// General bit 5 is what the button asks for. Without it the click is silent; with it there is one
// beep.
TEST(ConsoleKeys, TheNavigationButtonNeedsItsEquipment) {
    for (const std::uint32_t general : {0u, 1u << 5}) {
        Rig rig;
        ASSERT_TRUE(rig.ready());
        rig.state().player.mode = Mode::Flight;
        rig.state().player.loadout.general = general;
        rig.run(click_at(kNavigationButton));
        EXPECT_EQ(rig.loop.take_sounds(), general ? Sounds{1} : Sounds{}) << general;
    }
}

// The second click needs the empty frame before it, or the button would count as still held and
// the console would stay open.
TEST(ConsoleKeys, TheCombatConsoleButtonTogglesTheConsole) {
    Rig rig;
    ASSERT_TRUE(rig.ready());
    rig.state().player.mode = Mode::Flight;
    rig.run(click_at(kScreen5));
    EXPECT_TRUE(rig.state().keys.combat_console);
    EXPECT_EQ(rig.state().status_line, "Combat console: missiles and ship systems.");
    EXPECT_EQ(rig.loop.take_sounds(), (Sounds{1, 1}));  // its own sound, then the console beep
    rig.run(key_frame({}));
    rig.run(click_at(kScreen5));
    EXPECT_FALSE(rig.state().keys.combat_console);
    EXPECT_EQ(rig.state().status_line, "Flight console.");
}

TEST(ConsoleKeys, AScreenThatIsNotPortedSaysSo) {
    for (const std::uint8_t page : {0, 1, 6}) {
        Rig rig;
        ASSERT_TRUE(rig.ready());
        const orvane::session::Frame frame = key_frame({});
        // The facts come from an empty frame and the click is put in by hand, so pages can be
        // tried without knowing where they lie on the console. console_keys is then called on its
        // own, outside the dispatch.
        orvane::keys::FrameKeys keys = orvane::keys::frame_keys(rig.state(), rig.context(frame));
        keys.click = Click{.kind = Click::Kind::Screen, .level = 0, .page = page};
        orvane::keys::console_keys(rig.state(), rig.context(frame), keys);
        // The cast prints the page as a number; a std::uint8_t would be streamed as a character.
        EXPECT_EQ(rig.state().status_line, "F5 (comms) is not ported yet.") << int(page);
        EXPECT_EQ(rig.loop.take_sounds(), Sounds{1}) << int(page);
    }
}

// R on the shown pages: a full tank (or a drive without one) says so; the rest is silent.
TEST(ConsoleKeys, RefuellingFromTheHold) {
    // Drive 0 counts as having no tank, so the unit stays in the hold and the full tank message
    // appears. With drive 1 and no energy, one unit leaves slot 19, 3 to 2, without a message; an
    // empty slot stays at 0 and is silent too.
    struct Case {
        std::string label;
        std::uint8_t drive;
        std::uint32_t energy;
        std::uint16_t fuel;  // in slot 19
        Log log;
        std::uint16_t fuel_after;
    };
    const Case kCases[] = {
        {"no tank", 0, 0, 3, {{"Internal fuel tank full", 7}}, 3},
        {"empty hold", 1, 0, 0, {}, 0},
        {"one unit in", 1, 0, 3, {}, 2},
    };
    for (const Case& c : kCases) {
        Rig rig;
        ASSERT_TRUE(rig.ready());
        auto& player = rig.state().player;
        player.combat.drive = c.drive;
        player.combat.energy = c.energy;
        player.hold.assign(38, 0);
        player.hold[19] = c.fuel;
        // R works on the shown pages, so one has to be open first. Opening it may write to the
        // log, which is emptied before R so that the comparison sees the lines of R alone.
        rig.run(key_frame({WindowKey::F2}));
        rig.take_log();
        rig.run(key_frame({WindowKey::R}));
        EXPECT_EQ(rig.take_log(), c.log) << c.label;
        EXPECT_EQ(player.hold[19], c.fuel_after) << c.label;
    }
}

// Flight mode alone is not enough: there must be a navigator, and it must be neither landed nor
// docked. A refusal leaves the 10 units in slot 0, plays nothing and still logs a line of kind 7;
// a jettison takes the slot to 9.
TEST(ConsoleKeys, JettisonNeedsFreeFlight) {
    struct Case {
        std::string label;
        bool navigator, landed, docked;
        std::uint16_t left;  // in slot 0
        int sound;           // -1 none
    };
    const Case kCases[] = {
        {"free flight", true, false, false, 9, 15},
        {"landed at the starport", true, true, false, 10, -1},
        {"on a pad", true, false, true, 10, -1},
        {"no navigator", false, false, false, 10, -1},
    };
    for (const Case& c : kCases) {
        Rig rig;
        ASSERT_TRUE(rig.ready());
        live_world(rig.state(), Mode::Flight);
        if (!c.navigator) rig.state().navigator.reset();
        // Bodies are counted from 0, so index 3 is the starport, after the star, the planet and
        // the station.
        if (c.landed) rig.state().navigator->landed = orvane::navigation::Landed{.index = 3, .state = 46};
        if (c.docked) rig.state().navigator->docked = 3;
        // Opens the cargo page by setting the state directly, so no key press adds a log line or a
        // sound of its own.
        rig.state().status_open = true;
        rig.state().keys.status_section = 3;
        rig.run(click_at(kFirstCargoRow));
        const Log log = rig.take_log();
        ASSERT_EQ(log.size(), 1u) << c.label;
        if (c.sound == 15) {
            // Only the start and the end are compared, which leaves the name of the goods in the
            // middle free.
            EXPECT_TRUE(log[0].first.starts_with("Jettisoning ") && log[0].first.ends_with(" from cargo bay."))
                << log[0].first;
        } else {
            EXPECT_EQ(log[0].first, "Cargo can only be jettisoned when in free flight.") << c.label;
        }
        EXPECT_EQ(log[0].second, 7) << c.label;
        EXPECT_EQ(rig.state().player.hold[0], c.left) << c.label;
        EXPECT_EQ(rig.loop.take_sounds(), c.sound < 0 ? Sounds{} : Sounds{c.sound}) << c.label;
    }
}

// Two ways lead to the services screen: being docked, or standing landed at a starport. Only the
// second sets port_services, and it also marks the navigator as docked at that starport.
TEST(ConsoleKeys, F4OpensTheServicesDockedOrDownAtAStarport) {
    struct Case {
        std::string label;
        Mode mode;
        bool navigator, landed;
        std::string status;
        bool port_services, services;
    };
    const Case kCases[] = {
        {"deep space", Mode::Flight, true, false, "No station services here.", false, false},
        {"no navigator in flight", Mode::Flight, false, false, "No station services here.", false, false},
        {"landed at the starport", Mode::Flight, true, true, "Which service do you require?", true, true},
        {"docked", Mode::Docked, false, false, "Which service do you require?", false, true},
    };
    for (const Case& c : kCases) {
        Rig rig;
        ASSERT_TRUE(rig.ready());
        live_world(rig.state(), c.mode);
        if (!c.navigator) rig.state().navigator.reset();
        if (c.landed) rig.state().navigator->landed = orvane::navigation::Landed{.index = 3, .state = 46};
        // Starts from another screen, so finding Services afterwards proves that F4 changed it,
        // and a refusal is seen to leave it alone.
        rig.state().dock.screen = orvane::station::Screen::Market;
        rig.run(key_frame({WindowKey::F4}));
        EXPECT_EQ(rig.state().status_line, c.status) << c.label;
        EXPECT_EQ(rig.state().port_services, c.port_services) << c.label;
        EXPECT_EQ(rig.state().dock.screen == orvane::station::Screen::Services, c.services) << c.label;
        if (c.landed) {
            EXPECT_EQ(rig.state().navigator->docked, std::optional<std::size_t>{3}) << c.label;
        }
    }
}

// Paused with the turret enhancement, the aim keys move the turret; without a bottom
// turret the elevation stops at -1, with one the view turns to it.
TEST(ConsoleKeys, TheTurretAimWhilePausedStopsAtMinusOneWithoutABottomTurret) {
    struct Case {
        std::uint8_t mountings;
        std::int16_t elevation;
        orvane::camera::ViewMode view;
    };
    // From -100 the five frames give -69, -38, -7, 24 and 55. Value 4 lets the aim cross zero and
    // reach 55 in the bottom view; value 3 holds it at -1 from the fourth frame, in the top view.
    const Case kCases[] = {
        {3, -1, orvane::camera::ViewMode::TopTurret},
        {4, 5 * 31 - 100, orvane::camera::ViewMode::BottomTurret},
    };
    for (const Case& c : kCases) {
        Rig rig;
        ASSERT_TRUE(rig.ready());
        auto& state = rig.state();
        ASSERT_TRUE(state.model_viewer);
        auto& stats = state.model_viewer->ship_stats;
        // The table may be shorter than the ship number; it has to grow before the entry is
        // written, or the index would run past its end.
        if (stats.size() <= state.player.ship) stats.resize(state.player.ship + 1);
        stats[state.player.ship].emplace();
        stats[state.player.ship]->gun_mountings = c.mountings;
        // The enhancement is tested with modern on and custom off; the paused state set below is
        // the one in which it lets the aim keys work.
        state.config.modern = true;
        state.config.custom = false;
        state.config.enhancements.turrets_paused = true;
        state.player.mode = Mode::Flight;
        state.paused = true;
        state.view.view = orvane::camera::ViewMode::TopTurret;
        // The field is unsigned, so -100 is stored as 65436; the check below casts back to a
        // signed value before comparing.
        state.view.turret_elevation = static_cast<std::uint16_t>(-100);
        // Each 20 ms frame of a key just held moves (0 + 2) x 994 / 64 = 31.
        for (int i = 0; i < 5; ++i) rig.run(key_frame({}, {WindowKey::Up}));
        EXPECT_EQ(static_cast<std::int16_t>(state.view.turret_elevation), c.elevation) << int(c.mountings);
        EXPECT_EQ(state.view.view, c.view) << int(c.mountings);
    }
}

TEST(ConsoleKeys, HoldAmounts) {
    struct Case {
        std::uint32_t hold, step, want;
    };
    // The amount is (hold + 2) x step / 64, rounded down: 72 x 994 / 64 gives 1118 for a hold of
    // 70. The huge hold gives the same 1118, so the hold is capped and cannot overflow the
    // product. A step of 0 moves nothing.
    constexpr Case kCases[] = {
        {0, 994, 31}, {70, 994, 1118}, {4'000'000'000u, 994, 1118}, {10, 0, 0},
    };
    for (const Case& c : kCases) EXPECT_EQ(orvane::keys::hold_amount(c.hold, c.step), c.want) << c.hold;
    EXPECT_EQ(orvane::keys::hold_step(0.02), 994u);
    // Five times the 20 ms frame gives five times its step, 5 x 994 = 4970.
    EXPECT_EQ(orvane::keys::hold_step(0.1), 4970u);
}

}  // namespace
