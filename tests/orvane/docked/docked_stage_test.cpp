#include "orvane/docked/docked_stage.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/world/status.hpp"
#include "orvane/frame/keys/keys_rig.hpp"
#include "orvane/frame/keys/launch_keys.hpp"
#include "orvane/scripts/assets.hpp"
#include "orvane/scripts/commerce.hpp"
#include "orvane/scripts/entry_points.hpp"
#include "support/script/script_builder.hpp"
#include "support/scripts/world.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using orv_test::app::key_frame;
using orv_test::keys::Rig;
using orvane::RunState;
using orvane::flight::Mode;
using orvane::input::WindowKey;
using orvane::station::Screen;
using Log = std::vector<std::pair<std::string, int>>;

// Bodies of the small system: 2 an orbital station, 3 a starport on the planet.
constexpr std::size_t kStation = 2;
constexpr std::size_t kStarport = 3;

// A loop state docked at a body of the small system, the docked screens on `screen`; the
// frames run through the docked stretch of the key dispatch, with mission scripts once
// they are loaded.
struct Docked {
    Rig rig;
    std::optional<orvane::scripts::Assets> scripts;
    orvane::scripts::Commerce commerce;

    explicit Docked(std::optional<std::size_t> at, Screen screen = Screen::Services) {
        if (!rig.ready()) return;
        s().player = orv_test::scripts::record();
        s().player.mode = Mode::Docked;
        s().navigator = orv_test::scripts::navigator();
        s().navigator->docked = at;
        s().navigator->landed.reset();
        s().navigator->new_game.reset();
        s().navigator->allegiance = 3;
        s().navigator->drive = orvane::navigation::Drive{.drive_class = 2, .value = 0};
        s().dock.open(screen);
    }
    RunState& s() { return rig.state(); }

    // One frame with `pressed` going down; what went to standard error.
    std::string press(std::vector<WindowKey> pressed) {
        const orvane::session::Frame frame = key_frame(std::move(pressed));
        const orvane::keys::Context ctx{.opts = rig.opts, .frame = frame, .step = frame.dt, .clock = rig.clock,
                                        .scripts = scripts ? &*scripts : nullptr, .commerce = &commerce};
        orvane::keys::FrameKeys facts;
        facts.focused = true;
        testing::internal::CaptureStderr();
        const auto done = orvane::docked::docked_keys(s(), ctx, facts);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(done.ok()) << (done.ok() ? "" : done.error().text);
        return err;
    }

    // Mission scripts whose one mission answers global 4 (the launch permission) with
    // `launch`, and runs the `more` conditions too, started for the record.
    void load_scripts(std::int32_t launch, std::vector<orv_test::script::Code> more = {}) {
        using orv_test::script::Code;
        orv_test::script::Mission mission;
        mission.local_count = 2;
        std::vector<Code> conditions{Code().global(4).op(7).constant(launch).to_global(4).end()};
        conditions.insert(conditions.end(), more.begin(), more.end());
        mission.states = {orv_test::script::State{Code().end(), std::move(conditions)}};
        auto loaded = orv_test::script::load_script({mission});
        scripts = orvane::scripts::Assets{.image = std::move(loaded.image), .stories = {}, .journal = {}, .queries = {}};
        const orv_content::CacheLookup lookup(*s().cache);
        std::ostringstream errors;
        orvane::scripts::World world{s().player, *s().navigator, lookup, commerce, errors};
        orvane::scripts::Pass pass;
        orvane::scripts::with_all(world, *scripts, pass);
        ASSERT_TRUE(s().player.scripts.has_value()) << errors.str();
    }
    orv_core::script::menu::Menu& menu() { return s().player.scripts->engine.menu; }
};

// The synthetic installation has no message table: one table of one empty message serves
// the script menu (entries without a message show their code).
void with_messages(RunState& s) {
    static constexpr std::uint8_t kOneTable[] = {63, 1, 0, 0};  // table 63, one string, its zero
    auto none = orv_core::message_strings::Messages::from_bytes(kOneTable);
    ASSERT_TRUE(none.ok());
    s.message_table = std::move(*none);
}

TEST(DockedStage, PoliceRowPaysTheFineWhenTheCreditsCoverIt) {
    struct Case {
        const char* name;
        std::uint32_t allegiance;
        std::uint32_t credits;  // tenths
        std::uint32_t fine;     // tenths, in slot allegiance mod 6
        std::uint32_t want_credits;
        std::uint32_t want_fine;
        bool paid;
    };
    const Case cases[] = {
        {"more than owed", 3, 10'000, 2'500, 7'500, 0, true},
        {"exactly owed", 3, 2'500, 2'500, 0, 0, true},
        {"one tenth short", 3, 2'499, 2'500, 2'499, 2'500, false},
        {"allegiance past the six slots", 9, 6'000, 5'000, 1'000, 0, true},
    };
    for (const Case& c : cases) {
        Docked d(kStation, Screen::Police);
        ASSERT_TRUE(d.rig.ready());
        d.s().navigator->allegiance = c.allegiance;
        d.s().navigator->legal.fines[c.allegiance % 6] = c.fine;
        d.s().player.credits = c.credits;
        d.press({WindowKey::Enter});
        EXPECT_EQ(d.s().player.credits, c.want_credits) << c.name;
        EXPECT_EQ(d.s().navigator->legal.fines[c.allegiance % 6], c.want_fine) << c.name;
        EXPECT_EQ(d.s().status_line, c.paid ? orv_core::status::fine_paid_message(c.fine)
                                             : orv_core::status::fine_refused_message(c.fine))
            << c.name;
        EXPECT_EQ(d.s().dock.screen, Screen::Police) << c.name;
    }
}

TEST(DockedStage, PoliceRowWithoutAFineGoesBack) {
    Docked d(kStation, Screen::Police);
    ASSERT_TRUE(d.rig.ready());
    const std::uint32_t credits = d.s().player.credits;
    d.press({WindowKey::Enter});
    EXPECT_EQ(d.s().dock.screen, Screen::Shipyard);
    EXPECT_EQ(d.s().player.credits, credits);
}

TEST(DockedStage, ShipSteppingNeedsTheDeveloperList) {
    for (const WindowKey key : {WindowKey::PageDown, WindowKey::PageUp}) {
        Docked d(kStation);
        ASSERT_TRUE(d.rig.ready());
        const std::uint32_t ship = d.s().player.ship;
        d.press({key});
        EXPECT_EQ(d.s().status_line, "No ship list in the game content.");
        EXPECT_EQ(d.s().player.ship, ship);
    }
}

TEST(DockedStage, LaunchRequestAtASurfaceStarport) {
    struct Case {
        const char* name;
        std::uint32_t fine;  // owed here: the request is refused
        bool granted;
    };
    const Case cases[] = {{"granted", 0, true}, {"refused over a fine", 500, false}};
    for (const Case& c : cases) {
        Docked d(kStarport);
        ASSERT_TRUE(d.rig.ready());
        d.s().port_services = true;
        d.s().navigator->legal.fines[3] = c.fine;
        d.s().status_line = "Which service do you require?";
        d.rig.loop.take_sounds();
        d.press({WindowKey::Enter});
        const Log log = d.rig.take_log();
        ASSERT_EQ(log.size(), 1u) << c.name;
        EXPECT_EQ(log[0].second, 4) << c.name;
        EXPECT_EQ(d.s().port_services, c.granted) << c.name;
        EXPECT_EQ(d.s().status_line, c.granted ? log[0].first : "Which service do you require?") << c.name;
        EXPECT_EQ(d.s().navigator->launch_cleared, c.granted) << c.name;
        // Every action ends with the menu click; a refusal plays one more.
        const std::vector<int> clicks = c.granted ? std::vector<int>{1} : std::vector<int>{1, 1};
        EXPECT_EQ(d.rig.loop.take_sounds(), clicks) << c.name;
    }
}

TEST(DockedStage, LaunchRequestAtAStationMovesIntoTheLift) {
    Docked d(kStation);
    ASSERT_TRUE(d.rig.ready());
    d.s().time_accel = 3;
    d.press({WindowKey::Enter});
    EXPECT_EQ(d.s().status_line, "Launch permission granted: moving into the lift.");
    EXPECT_EQ(d.rig.take_log(), (Log{{"Launch permission granted: moving into the lift.", 4}}));
    EXPECT_TRUE(d.s().navigator->sequence.has_value());
    EXPECT_EQ(d.s().time_accel, 0u);
    EXPECT_EQ(d.s().player.mode, Mode::Docked);
}

TEST(DockedStage, LaunchRequestWithoutADockedBodyLiftsOffTheFirstPort) {
    // No station is docked at and the system has a starport only: the launch begins as a
    // take-off from its pad.
    Docked d(std::nullopt);
    ASSERT_TRUE(d.rig.ready());
    d.s().navigator->bodies[kStation].kind = orvane::navigation::Kind::Planet;
    d.s().time_accel = 2;
    d.press({WindowKey::Enter});
    EXPECT_EQ(d.s().status_line, orvane::keys::kLiftingOff);
    EXPECT_EQ(d.s().navigator->takeoff.has_value(), true);
    EXPECT_EQ(d.s().navigator->docked, kStarport);
    EXPECT_EQ(d.s().player.mode, Mode::Flight);
    EXPECT_TRUE(d.s().player.system_flight);
    EXPECT_EQ(d.s().time_accel, 0u);
}

TEST(DockedStage, ScriptsRefusingTheLaunchClearTheStatusLine) {
    Docked d(kStation);
    ASSERT_TRUE(d.rig.ready());
    d.load_scripts(0);
    d.s().status_line = "Which service do you require?";
    d.press({WindowKey::Enter});
    EXPECT_EQ(d.s().status_line, "");
    EXPECT_FALSE(d.s().navigator->sequence.has_value());
}

TEST(DockedStage, EachPlaceCodeRunsTheScriptsOncePerScreenChange) {
    struct Case {
        Screen screen;
        std::optional<std::int32_t> code;
    };
    const Case cases[] = {
        {Screen::Services, 0}, {Screen::Shipyard, 0}, {Screen::Market, 3},       {Screen::Upgrades, 4},
        {Screen::Repairs, 8},  {Screen::Ships, 5},    {Screen::Bulletin, 2},     {Screen::Military, 7},
        {Screen::Reply, 1},    {Screen::Briefing, 1}, {Screen::Police, std::nullopt}, {Screen::Journal, std::nullopt},
        {Screen::Comms, std::nullopt},
    };
    constexpr std::int32_t kUntouched = -77;
    for (const Case& c : cases) {
        Docked d(kStation, c.screen);
        ASSERT_TRUE(d.rig.ready());
        d.load_scripts(1);
        d.menu().screen = kUntouched;
        d.press({});
        EXPECT_EQ(d.menu().screen, c.code.value_or(kUntouched)) << orvane::station::screen_name(c.screen);
        // The same screen in the next frame: no run.
        d.menu().screen = kUntouched;
        d.press({});
        EXPECT_EQ(d.menu().screen, kUntouched) << orvane::station::screen_name(c.screen);
    }
}

TEST(DockedStage, TheHangUpCodeEndsTheMenuAndRefreshesTheBoard) {
    Docked d(kStation, Screen::Services);
    ASSERT_TRUE(d.rig.ready());
    with_messages(d.s());
    d.load_scripts(1);
    d.press({});

    // A menu of a screen outside 2..8 shows on the Script screen.
    d.menu().active = true;
    d.menu().screen = 0;
    d.press({});
    EXPECT_EQ(d.s().dock.screen, Screen::Script);

    // The scripts leave the hang-up entry: the Bulletin screen, run for again.
    d.menu().selected = {{.code = orvane::docked::kHangUpCode, .words = {}, .flags = 0, .ship = 0, .extra = {}}};
    d.press({});
    EXPECT_FALSE(d.menu().active);
    EXPECT_TRUE(d.menu().selected.empty());
    EXPECT_EQ(d.s().dock.screen, Screen::Bulletin);
    EXPECT_TRUE(d.s().docked_stage.board_refresh);
    d.menu().screen = -1;
    d.press({});
    EXPECT_EQ(d.menu().screen, 2);
    EXPECT_FALSE(d.s().docked_stage.board_refresh);
}

// Scripts that add an advert of their own whenever the board opens (global 0 pulsed with
// 1): the Bulletin screen lists the board's posts and, after them, the advert.
TEST(DockedStage, TheBulletinListsThePostsAndTheScriptsAdvert) {
    using orv_test::script::Code;
    constexpr std::int32_t kAdvert = 0x7FFF0003;  // no message: shown as its code
    Docked d(kStation, Screen::Services);
    ASSERT_TRUE(d.rig.ready());
    with_messages(d.s());
    d.load_scripts(1, {Code().op(21).global(0).constant(1).op(23).constant(kAdvert).end()});
    d.s().trace = true;
    d.press({});
    EXPECT_TRUE(d.menu().entries.empty());

    const orv_content::CacheLookup lookup(*d.s().cache);
    const auto board = d.s().navigator->station_offers(lookup, kStation);
    ASSERT_TRUE(board.ok()) << board.error().text;
    const std::size_t posts = (*board)->posts.size();

    d.press({WindowKey::Key3});  // Services row 2: the Bulletin Board
    ASSERT_EQ(d.s().dock.screen, Screen::Bulletin);
    const std::string err = d.press({});  // the scripts are shown the new screen
    ASSERT_EQ(d.menu().entries.size(), posts + 1) << err;
    EXPECT_EQ(d.menu().entries.back().code, kAdvert);
    const std::vector<std::string>& script_texts = d.s().docked_stage.script_rows;
    ASSERT_EQ(script_texts.size(), posts + 1);
    EXPECT_NE(script_texts.back(), "");
    // The trace of the frame counts the rows of the screen it ends on.
    EXPECT_NE(err.find(orv_core::format("trace dock screen=Bulletin scroll=0 selected=0 rows={}\n", posts + 1)),
              std::string::npos)
        << err;

    // A menu of another type leaves the board to its posts.
    d.menu().screen = 7;
    EXPECT_NE(d.press({}).find(orv_core::format("rows={}\n", posts)), std::string::npos);
}

TEST(DockedStage, TheScriptScreenIsRebuiltOnlyWhenTheMenuChanges) {
    Docked d(kStation, Screen::Services);
    ASSERT_TRUE(d.rig.ready());
    with_messages(d.s());
    d.load_scripts(1);
    d.press({});  // the scripts shown the Services screen, which starts their menu afresh
    d.menu().entries = {{.code = 0x7FFF0001, .words = {}, .flags = 0, .ship = 0, .extra = {}}};
    const std::string err = d.press({});
    ASSERT_EQ(d.s().docked_stage.script_rows.size(), 1u) << err;

    d.s().docked_stage.script_rows = {"kept"};
    d.press({});
    EXPECT_EQ(d.s().docked_stage.script_rows, std::vector<std::string>{"kept"});

    d.menu().entries.push_back({.code = 0x7FFF0002, .words = {}, .flags = 0, .ship = 0, .extra = {}});
    d.press({});
    EXPECT_EQ(d.s().docked_stage.script_rows.size(), 2u);
}

TEST(DockedStage, TheUpgradeMultiplierIsAskedOncePerVisitWithoutAClick) {
    Docked d(kStation, Screen::Shipyard);
    ASSERT_TRUE(d.rig.ready());
    d.rig.loop.take_sounds();
    d.press({WindowKey::Enter});  // row 0: Upgrades
    EXPECT_EQ(d.s().dock.screen, Screen::Upgrades);
    EXPECT_EQ(d.rig.loop.take_sounds(), std::vector<int>{1});
    d.press({});
    ASSERT_TRUE(d.s().dock.upgrade_factor.has_value());
    EXPECT_EQ(d.rig.loop.take_sounds(), std::vector<int>{});
    // A value the scripts would not give stays for the rest of the visit.
    d.s().dock.upgrade_factor = 99;
    d.press({});
    EXPECT_EQ(d.s().dock.upgrade_factor, 99);
}

TEST(DockedStage, TheGuardKeepsTheScreensStill) {
    struct Case {
        const char* name;
        void (*set)(RunState&);
    };
    const Case cases[] = {
        {"lift view", [](RunState& s) { s.keys.lift_view = true; }},
        {"status page", [](RunState& s) { s.status_open = true; }},
        {"in flight", [](RunState& s) { s.player.mode = Mode::Flight; }},
    };
    for (const Case& c : cases) {
        Docked d(kStation, Screen::Services);
        ASSERT_TRUE(d.rig.ready());
        c.set(d.s());
        d.press({WindowKey::Down});
        EXPECT_EQ(d.s().dock.selected, 0u) << c.name;
    }
    Docked d(kStation, Screen::Services);
    ASSERT_TRUE(d.rig.ready());
    d.press({WindowKey::Down});
    EXPECT_EQ(d.s().dock.selected, 1u);
}

TEST(DockedStage, TraceLineWhileDocked) {
    Docked d(kStation, Screen::Shipyard);
    ASSERT_TRUE(d.rig.ready());
    d.s().trace = true;
    const std::string err = d.press({WindowKey::Down});
    EXPECT_NE(err.find("trace dock screen=Shipyard scroll=0 selected=1 rows=4\n"), std::string::npos) << err;
    d.s().player.mode = Mode::Flight;
    EXPECT_EQ(d.press({}).find("trace dock"), std::string::npos);
}

}  // namespace
