/*
 * Presses the station keys F5, D, L, B and N in single frames and checks what they leave behind:
 * the status line, the logged line with its kind number, the sounds, the save files and the state
 * of the player and navigator. Keys runs a frame in two steps, the station keys first and the
 * saves at the frame's end, and Approach adds two bodies in space for the docking tests. Reading
 * the rig's log or sounds also empties them, so a check sees what came since the last one. Tests
 * skip when the rig is not ready.
 */
#include "orvane/frame/keys/station_keys.hpp"

#include "keys_rig.hpp"
#include "orv_content/cache/asset_lookup.hpp"
#include "orvane/frame/keys/mission_dialogs.hpp"
#include "orvane/saves/folder.hpp"
#include "orvane/station/dockside.hpp"
#include "orvane/trade/trade.hpp"
#include "support/navigation/live_world.hpp"
#include "support/navigation/offers_world.hpp"
#include "support/navigation/verified_world.hpp"
#include "support/saves/resumable_world.hpp"
#include "support/screen/screen_assets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using orv_test::keys::Rig;
using orvane::RunState;
using orvane::input::WindowKey;
using orvane::navigation::Kind;
namespace nav_test = orv_test::navigation;
using Log = std::vector<std::pair<std::string, int>>;

// The keys' rig: one frame of the station keys at a time, the navigator's questions
// answered by `cache` (the offers world's unless a test says otherwise).
struct Keys {
    Rig rig;
    nav_test::OffersWorld world;
    // Answers the navigator's questions instead of the offers world when set.
    const orv_content::AssetLookup* lookup = nullptr;

    RunState& s() { return rig.state(); }
    // One frame with `pressed` going down and `held` down, its F5 made at its end; what went
    // to standard error.
    std::string press(std::vector<WindowKey> pressed, std::vector<WindowKey> held = {}) {
        const orvane::session::Frame frame = orv_test::app::key_frame(std::move(pressed), std::move(held));
        // GoogleTest allows one capture of standard error at a time, so the one begun here has to
        // be closed by the return below before another press starts.
        testing::internal::CaptureStderr();
        orvane::keys::station_keys(s(), rig.context(frame), lookup ? *lookup : world.cache);
        // Saving is a separate step after the other keys have had their effect. Without this call
        // the F5 tests would find no file.
        orvane::keys::save_keys_at_frame_end(s(), frame.keys_down);
        return testing::internal::GetCapturedStderr();
    }
    // A directory is listed in no particular order, so the names are sorted before tests compare
    // them with a fixed list. The iterator throws if the saves folder does not exist.
    std::vector<std::string> saves() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(s().saves))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The resumable world's cache with the screen's assets beside it: a load draws the loaded
// game on a screen made anew.
const orv_content::VerifiedCache& resumable_cache() {
    // Static, so the cache is built once and outlives the tests that lend its address to a game
    // state.
    static const orv_content::VerifiedCache cache = [] {
        std::vector<orv_content::Asset> assets = nav_test::world_assets(orv_test::saves::resumable_world());
        // An asset whose id the list already has is left out, so the world's own asset wins over
        // the screen's and this loop adds no id twice.
        for (orv_content::Asset& a : orv_test::screen::screen_assets(4))
            if (std::none_of(assets.begin(), assets.end(), [&](const orv_content::Asset& b) { return b.id == a.id; }))
                assets.push_back(std::move(a));
        return orv_test::screen::verified_cache(std::move(assets));
    }();
    return cache;
}

// Either sign of death is enough by itself: a game over in one round, a death record on the player
// in the other. F5 must be refused both alone and with Ctrl, and the saves folder must still be
// empty after the two presses.
TEST(StationKeys, NoSaveOfADeadCommander) {
    for (const bool game_over : {true, false}) {
        Keys k;
        if (!k.rig.ready()) GTEST_SKIP() << "no synthetic cache";
        if (game_over)
            k.s().game_over = orvane::gameover::GameOver::tombstone("Here lies a pilot", "12-03-3210");
        else
            k.s().player.death = orvane::death::Death{};
        for (const bool ctrl : {false, true}) {
            k.press({WindowKey::F5}, ctrl ? std::vector{WindowKey::LeftCtrl} : std::vector<WindowKey>{});
            EXPECT_EQ(k.s().status_line, "SAVE REFUSED: the commander is dead.") << game_over << ctrl;
        }
        EXPECT_EQ(k.saves(), std::vector<std::string>{}) << "nothing written";
    }
}

// Either Ctrl key makes a numbered save, and each save takes the next number, 1 and then 2, so the
// earlier one stays. F5 alone writes quick.json, outside that count.
TEST(StationKeys, QuickAndNumberedSaves) {
    Keys k;
    if (!k.rig.ready()) GTEST_SKIP() << "no synthetic cache";
    k.press({WindowKey::F5}, {WindowKey::RightCtrl});
    EXPECT_EQ(k.s().status_line, "Saved commander-00000001.json. Previous saves kept.");
    k.press({WindowKey::F5}, {WindowKey::LeftCtrl});
    EXPECT_EQ(k.s().status_line, "Saved commander-00000002.json. Previous saves kept.");
    k.press({WindowKey::F5});
    EXPECT_EQ(k.s().status_line, "Saved quick.json.");
    const std::vector<std::string> written = {"commander-00000001.json", "commander-00000002.json", "quick.json"};
    EXPECT_EQ(k.saves(), written);
}

TEST(StationKeys, ShiftF5LoadsTheQuickSave) {
    Keys k;
    if (!k.rig.ready()) GTEST_SKIP() << "no synthetic cache";
    // No quick save exists yet, so the load fails. The same line goes to the status and, with a
    // newline, to standard error.
    const std::string empty = k.press({WindowKey::F5}, {WindowKey::LeftShift});
    EXPECT_EQ(k.s().status_line.rfind("LOAD ERROR: ", 0), 0u) << k.s().status_line;
    EXPECT_EQ(empty, k.s().status_line + "\n");
    // A broken quick save: the refusal names its file once.
    const std::filesystem::path quick = k.s().saves / "quick.json";
    // The stream is a temporary that closes at the end of the statement, so the lone brace, an
    // unfinished JSON object, is on disk before the load reads it.
    std::ofstream(quick) << "{";
    const std::string broken = k.press({WindowKey::F5}, {WindowKey::LeftShift});
    const std::string head = "LOAD ERROR: Cannot load " + quick.string() + ": Invalid save (not JSON): ";
    EXPECT_TRUE(k.s().status_line.starts_with(head)) << k.s().status_line;
    // The search starts after the expected head, which already contains the path, so a hit would
    // be a second mention.
    EXPECT_EQ(k.s().status_line.find(quick.string(), head.size()), std::string::npos) << k.s().status_line;
    EXPECT_EQ(broken, k.s().status_line + "\n");
    std::filesystem::remove(quick);

    // A game that resumes: the resumable world's cache (with the screen's assets), its
    // navigator and a docked record.
    k.s().cache = std::shared_ptr<const orv_content::VerifiedCache>(&resumable_cache(),
                                                                    [](const orv_content::VerifiedCache*) {});
    k.s().navigator = orv_test::saves::resumable_navigator();
    k.s().player = orv_test::saves::docked_player();
    k.s().commander.name = "Idris Kael";
    k.s().player.credits = 4321;
    k.press({WindowKey::F5});
    ASSERT_EQ(k.s().status_line, "Saved quick.json.");
    // From here the state is made to differ from the save, so the load has to bring back the
    // credits and the name, close the views and end the game over. The game over must be set after
    // the save, since F5 refuses to save a dead commander.
    k.s().player.credits = 99;
    k.s().commander.name = "Somebody Else";
    k.s().status_open = true;
    k.s().keys.lift_view = true;
    k.s().game_over = orvane::gameover::GameOver::tombstone("Here lies a pilot", "12-03-3210");
    // The empty result shows that a load that succeeds writes nothing to standard error.
    EXPECT_EQ(k.press({WindowKey::F5}, {WindowKey::RightShift}), "");
    EXPECT_EQ(k.s().status_line, "Loaded quick.json. Commander Idris Kael.");
    EXPECT_EQ(k.s().player.credits, 4321u);
    EXPECT_FALSE(k.s().game_over.has_value());
    EXPECT_FALSE(k.s().status_open);
    EXPECT_FALSE(k.s().keys.lift_view);
}

// The navigator makes its bodies once a second of clock, a loaded save at the saved clock:
// a save made docked makes them at the clock too, so that the saved game goes on as the
// loaded one does.
TEST(StationKeys, ADockedSaveMakesTheBodiesAtTheClockAsItsLoadDoes) {
    Keys k;
    if (!k.rig.ready()) GTEST_SKIP() << "no synthetic cache";
    const orv_content::CacheLookup lookup(resumable_cache());
    // From here the frames answer the navigator from the same cache that the state is given below,
    // in place of the offers world's.
    k.lookup = &lookup;
    // The deleter does nothing because the cache is a static object: the shared pointer lends it
    // to the state without owning it.
    k.s().cache = std::shared_ptr<const orv_content::VerifiedCache>(&resumable_cache(),
                                                                    [](const orv_content::VerifiedCache*) {});
    k.s().navigator = orv_test::saves::resumable_navigator();
    k.s().player = orv_test::saves::docked_player();
    orvane::navigation::Navigator& nav = *k.s().navigator;
    const std::vector<orvane::navigation::Body> before = nav.bodies;
    // The first step carries the clock on by a day and half a second, which moves the bodies. The
    // second adds 0.75 s, less than the second after which they are made again, so generated_at is
    // left behind the clock and the bodies are stale when F5 goes down.
    nav.advance(lookup, 86'400.5);
    nav.advance(lookup, 0.75);
    ASSERT_LT(nav.generated_at, nav.clock) << "no new bodies within a second";
    const std::vector<orvane::navigation::Body> stale = nav.bodies;
    ASSERT_NE(stale, before) << "the bodies move in a day";

    k.press({WindowKey::F5});
    ASSERT_EQ(k.s().status_line, "Saved quick.json.");
    // No advance runs between the press and this check, so it is the save that has brought the
    // bodies up to the clock.
    EXPECT_EQ(nav.generated_at, nav.clock);
    EXPECT_NE(nav.bodies, stale);
    // A copy taken before the load. Afterwards the navigator is read through the state again and
    // not through nav, as a load may have put another in its place.
    const std::vector<orvane::navigation::Body> saved = nav.bodies;
    k.press({WindowKey::F5}, {WindowKey::LeftShift});
    ASSERT_EQ(k.s().status_line.rfind("Loaded quick.json.", 0), 0u) << k.s().status_line;
    EXPECT_EQ(k.s().navigator->bodies, saved);
    EXPECT_EQ(k.s().navigator->generated_at, k.s().navigator->clock);
}

// An open navigation page holds off both the save and the load: the status set beforehand must
// survive the two presses, and no file may appear.
TEST(StationKeys, F5WaitsWhileANavigationPageIsOpen) {
    Keys k;
    if (!k.rig.ready()) GTEST_SKIP() << "no synthetic cache";
    k.s().navigator = k.world.navigator();
    k.s().navigator->view = orvane::navigation::View::Places;
    k.s().status_line = "Places.";
    k.press({WindowKey::F5});
    k.press({WindowKey::F5}, {WindowKey::LeftShift});
    EXPECT_EQ(k.s().status_line, "Places.");
    EXPECT_EQ(k.saves(), std::vector<std::string>{});
}

// A station 50 km ahead and a starport 400 km off; the player in free flight at the
// origin under the DOS game's flight rules.
struct Approach : Keys {
    // Positions are in millimetres, so 50'000'000 is 50 km. The tests depend on the order of the
    // bodies: the station has index 0, the starport 1, and a body pushed later gets 2. If the rig
    // is not ready this returns early and nav() must not be called.
    Approach() {
        if (!rig.ready()) return;
        s().player = orvane::flight::Flight::free_flight();
        s().player.position = {0, 0, 0};
        s().navigator = nav_test::navigator_of(
            {nav_test::body({.kind = Kind::Station, .position = {0, 0, 50'000'000}, .name = "Hollen Ring"}),
             nav_test::body({.kind = Kind::Starport, .position = {400'000'000, 0, 0}, .name = "Sarn Field"})});
        // Built from the player, so it has to come after the flight mode and the position are set.
        s().original = orvane::original_flight::OriginalFlight::from_flight(s().player, std::nullopt);
    }
    orvane::navigation::Navigator& nav() { return *s().navigator; }
};

// D asks for clearance when none is held and gives up one that is. While a docking sequence runs
// it does neither, and the clearance stays.
TEST(StationKeys, DAsksForDockingClearance) {
    struct Case {
        const char* name;
        // Changes the approach before D is pressed. Lambdas without captures convert to this plain
        // function pointer.
        void (*setup)(Approach&);
        std::string text;
        bool cleared_after;
    };
    const Case cases[] = {
        {"no navigator", [](Approach& a) { a.s().navigator.reset(); },
         "No stations: navigation is unavailable.", false},
        {"out of reach", [](Approach& a) { a.nav().bodies[0].position = {0, 0, 150'000'000}; },
         "No station or starport within 100 km to ask for clearance.", false},
        // The station's first free bay is its bay 3, counted from 1 for the player.
        {"a grant", [](Approach&) {}, "Hollen Ring: Clearance granted. Proceed to bay 4.", true},
        {"a fine owed",
         [](Approach& a) {
             // Fines are kept by allegiance, so the fine below has to go under the same index, 2,
             // that the navigator is given here.
             a.nav().allegiance = 2;
             a.nav().legal.fines[2] = 50'000'000;
         },
         "Hollen Ring: CLEARANCE DENIED.\nYou have large outstanding fine(s).", false},
        {"clearance held",
         [](Approach& a) { (void)a.nav().request_clearance({0, 0, 0}); },
         "Docking clearance cancelled.", false},
        {"a docking sequence",
         [](Approach& a) {
             (void)a.nav().request_clearance({0, 0, 0});
             // With launching false this is a docking, at station 0, the one whose clearance was
             // just granted.
             a.nav().sequence = orvane::navigation::Sequence{.station = 0, .stages = {}, .launching = false};
         },
         "Docking or launching is under way.", true},
    };
    {
        // Pins the number the table relies on: bay 3 counted from 0 is bay 4 in the text of the
        // grant. It also shows that a request from the origin is granted, which the cases that
        // start with a clearance need.
        Approach a;
        if (!a.rig.ready()) GTEST_SKIP() << "no synthetic cache";
        ASSERT_EQ(a.nav().request_clearance({0, 0, 0}).bay, 3) << "the bay the grant names, counted from 0";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Approach a;
        if (!a.rig.ready()) GTEST_SKIP() << "no synthetic cache";
        c.setup(a);
        // Drops sounds that the setup may have made, so that the one compared below is the key's
        // own.
        a.rig.loop.take_sounds();
        a.press({WindowKey::D});
        EXPECT_EQ(a.s().status_line, c.text);
        EXPECT_EQ(a.rig.take_log(), (Log{{c.text, 3}}));
        EXPECT_EQ(a.rig.loop.take_sounds(), std::vector<int>{1});
        // The first case has taken the navigator away, and nav() would dereference an empty one.
        if (a.s().navigator) {
            EXPECT_EQ(a.nav().cleared_anywhere(), c.cleared_after);
        }
    }
}

// D tries the strike before the clearance. The strike needs its gear and a base ship in reach: 9
// km is near enough and 11 km is not, so the limit lies between them. Otherwise the key goes on to
// ask the station 50 km ahead.
TEST(StationKeys, DCarriesOutAStrikeNearItsBase) {
    struct Case {
        const char* name;
        bool gear;
        std::int64_t base_at;  // the base ship's distance ahead
        bool strike;
    };
    const Case cases[] = {
        {"gear and a base near", true, 9'000'000, true},
        {"a base too far", true, 11'000'000, false},
        {"no strike gear", false, 9'000'000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Approach a;
        if (!a.rig.ready()) GTEST_SKIP() << "no synthetic cache";
        // Or-ed in, so that the rest of the loadout stays as it was.
        if (c.gear) a.s().player.loadout.general |= orvane::keys::kStrikeGear;
        orv_core::npc::NpcShip base;
        base.position = {c.base_at, 0, 0};
        // The same number as the mission's id below, which ties this ship to the strike.
        base.contract = 7;
        a.nav().ships.push_back(base);
        // The clock stands 100 s past five days, against the deadline_day of 30 given below.
        a.nav().clock = 5 * 86'400.0 + 100;
        orv_core::missions::Mission strike;
        strike.id = 7;
        strike.kind = orv_core::missions::Kind::MilitaryStrike;
        strike.reward = 5000;
        strike.deadline_day = 30;
        a.s().player.missions.missions.push_back(strike);
        a.rig.loop.take_sounds();
        a.press({WindowKey::D});
        const auto& mission = a.s().player.missions.missions[0];
        EXPECT_EQ(mission.done, c.strike);
        const Log log = a.rig.take_log();
        ASSERT_EQ(log.size(), 1u);
        // The strike's line is logged as kind 9 and the clearance's as 3, so the kind tells which
        // of them answered. Either way there is one line and one sound.
        EXPECT_EQ(log[0].second, c.strike ? 9 : 3) << log[0].first << " (else the clearance answers)";
        EXPECT_EQ(a.rig.loop.take_sounds(), std::vector<int>{1});
    }
}

// Once the ship has landed, D is about mining. Strike gear is fitted and the station is 50 km off,
// inside the 100 km for a clearance, yet the answer is the mining line and no clearance is asked.
TEST(StationKeys, DLandedIsTheMiningKey) {
    struct Case {
        const char* name;
        bool planet;  // landed on a planet, else on the station (which has no parent)
        std::string text;
    };
    const Case cases[] = {
        {"on a station", false, "There is nowhere here to mine."},
        {"on a planet, no machine carried", true, "No mining machine in the cargo bay."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Approach a;
        if (!a.rig.ready()) GTEST_SKIP() << "no synthetic cache";
        // Pushed after the two bodies of Approach, so the planet gets index 2, which the landing
        // below names. Index 0 is the station.
        a.nav().bodies.push_back(nav_test::body({.kind = Kind::Planet, .position = {0, -7'000'000, 0},
                                                 .radius = 6'000'000, .name = "Orvesk"}));
        a.nav().landed = orvane::navigation::Landed{.index = c.planet ? 2u : 0u, .state = 52};
        a.s().player.loadout.general |= orvane::keys::kStrikeGear;
        a.rig.loop.take_sounds();
        a.press({WindowKey::D});
        EXPECT_EQ(a.rig.take_log(), (Log{{c.text, 9}}));
        EXPECT_EQ(a.rig.loop.take_sounds(), std::vector<int>{1});
        EXPECT_FALSE(a.nav().cleared_anywhere()) << "no clearance asked";
    }
}

// The steps share one player and run in order. The cargo goes from 0 to 1 and back to 0, so the
// second N has nothing to sell; L changes the mode to Flight for the steps after it; and the
// second D in flight takes back the request of the first.
TEST(StationKeys, PrototypeKeysWithoutANavigator) {
    struct Step {
        orvane::flight::Mode mode;
        WindowKey key;
        std::string text;
        int kind;
        std::vector<int> sounds;
    };
    using orvane::flight::Mode;
    const Step steps[] = {
        {Mode::Docked, WindowKey::B, "Bought one unit of food.", 7, {1}},
        {Mode::Docked, WindowKey::N, "Sold one unit of food.", 7, {1}},
        {Mode::Docked, WindowKey::N, "No cargo to sell.", 7, {1}},
        {Mode::Docked, WindowKey::D, "Already docked.", 3, {}},
        {Mode::Docked, WindowKey::L, "Launched. Station is ahead; D requests docking.", 7, {}},
        {Mode::Flight, WindowKey::D, "Docking requested: range <80, speed <20, face station.", 3, {}},
        {Mode::Flight, WindowKey::D, "Docking request cancelled.", 3, {}},
        {Mode::Flight, WindowKey::B, "Trading requires docking.", 7, {1}},
    };
    Keys k;
    if (!k.rig.ready()) GTEST_SKIP() << "no synthetic cache";
    // A default Flight starts docked, as the first step requires.
    k.s().player = orvane::flight::Flight{};
    k.s().player.cargo = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        // Stops the test at the first step that begins in the wrong mode, since the later ones
        // build on it.
        ASSERT_EQ(k.s().player.mode, step.mode);
        k.rig.loop.take_sounds();
        k.press({step.key});
        EXPECT_EQ(k.rig.take_log(), (Log{{step.text, step.kind}}));
        EXPECT_EQ(k.rig.loop.take_sounds(), step.sounds);
    }
    // L in flight is the launch keys' (the labels), not a launch.
    k.press({WindowKey::L});
    EXPECT_EQ(k.rig.take_log(), Log{});
}

// With a navigator L starts a launch sequence, and the time acceleration falls from 3 to 0 for it.
TEST(StationKeys, LLaunchesTheDockedRecordThroughTheLift) {
    Keys k;
    if (!k.rig.ready()) GTEST_SKIP() << "no synthetic cache";
    k.s().navigator = k.world.navigator();
    // An index into the bodies. The player's mode is set to match on the next line, because
    // navigator and player each keep their own record of being docked.
    k.s().navigator->docked = 0;
    k.s().player.mode = orvane::flight::Mode::Docked;
    k.s().time_accel = 3;
    k.press({WindowKey::L});
    EXPECT_TRUE(k.s().navigator->sequence.has_value());
    EXPECT_EQ(k.s().time_accel, 0u);
    EXPECT_EQ(k.s().status_line, "Launch permission granted: moving into the lift.");
    EXPECT_EQ(k.rig.take_log(), (Log{{"Launch permission granted: moving into the lift.", 4}}));

    // A second L while the lift runs asks nothing.
    k.press({WindowKey::L});
    EXPECT_EQ(k.rig.take_log(), Log{});
}

// B buys and N sells one tonne of the selected row, and Shift makes a purchase ten. Each case
// trades twice, docked and then on a pad, so the 20 t at the start end as 22, 40 or 18.
TEST(StationKeys, BAndNTradeTheSelectedMarketRow) {
    struct Case {
        WindowKey key;
        bool shift;
        std::int32_t change;  // tonnes of the row's commodity in the hold
    };
    const Case cases[] = {
        {WindowKey::B, false, 1},
        {WindowKey::B, true, 10},
        {WindowKey::N, false, -1},
    };
    for (const Case& c : cases) {
        Keys k;
        if (!k.rig.ready()) GTEST_SKIP() << "no synthetic cache";
        k.s().navigator = k.world.navigator();
        k.s().navigator->docked = 0;
        k.s().player.mode = orvane::flight::Mode::Docked;
        // A new game's hull: 100 t of free cargo until the first purchase.
        k.s().navigator->new_game = orvane::navigation::NewGameState{.cargo = 100};
        k.s().player.credits = 1'000'000;
        k.s().dock.open(orvane::station::Screen::Market);
        k.s().dock.selected = 2;
        orvane::station::NavigatorDockside dockside(*k.s().navigator);
        // The selected row is a place in the market's listing and not a commodity number, so the
        // listing is made here to learn which entry of the hold row 2 stands for.
        const auto listing = orvane::trade::listing_with(dockside, k.world.cache, 0, k.s().player, false);
        ASSERT_TRUE(listing.ok()) << listing.error().text;
        const std::size_t commodity = (*listing)[2].index;
        k.s().player.hold.assign(38, 0);
        // Leaves N something to sell in both rounds.
        k.s().player.hold[commodity] = 20;
        k.rig.loop.take_sounds();
        k.press({c.key}, c.shift ? std::vector{WindowKey::LeftShift} : std::vector<WindowKey>{});
        EXPECT_EQ(static_cast<std::int32_t>(k.s().player.hold[commodity]), 20 + c.change);
        const Log log = k.rig.take_log();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].second, 7) << log[0].first;
        EXPECT_EQ(k.rig.loop.take_sounds(), std::vector<int>{1});

        // On a starport's pad the ship stays in flight mode: with its services open (F4)
        // the same keys trade on the same Market screen.
        k.s().player.mode = orvane::flight::Mode::Flight;
        k.s().port_services = true;
        k.press({c.key}, c.shift ? std::vector{WindowKey::LeftShift} : std::vector<WindowKey>{});
        EXPECT_EQ(static_cast<std::int32_t>(k.s().player.hold[commodity]), 20 + 2 * c.change);
        EXPECT_EQ(k.rig.take_log().size(), 1u);
        EXPECT_EQ(k.rig.loop.take_sounds(), std::vector<int>{1});

        // In flight without the services B and N trade nothing with a navigator.
        k.s().port_services = false;
        // The two trades above each logged a line and made a sound, so an empty log and no sounds
        // show that the key did nothing.
        k.press({c.key});
        EXPECT_EQ(k.rig.take_log(), Log{});
        EXPECT_EQ(k.rig.loop.take_sounds(), std::vector<int>{});
    }
}

// Three keys go down in one frame while docked, where B would buy food and F5 would save. L takes
// the frame: its line is the only one logged, and no file is written.
TEST(StationKeys, TheFirstKeyThatAppliesWins) {
    Keys k;
    if (!k.rig.ready()) GTEST_SKIP() << "no synthetic cache";
    k.s().player = orvane::flight::Flight{};
    k.press({WindowKey::L, WindowKey::B, WindowKey::F5});
    EXPECT_EQ(k.rig.take_log(), (Log{{"Launched. Station is ahead; D requests docking.", 7}}));
    EXPECT_EQ(k.saves(), std::vector<std::string>{});
}

}  // namespace
