/*
 * Once a frame the mission stage lets mining machines produce, settles the kills the world has
 * queued, pays the outcomes and refreshes the mission marks on the route map. A kill carries the
 * id of its contract, which leads either to a report in the pending log or to an outcome with a
 * payment. Outcomes then become credits, a page, the status line and a log entry. Without a
 * navigator there is no game day, so machines and kills wait untouched, while the route marks are
 * still made. The first tests call the single steps on plain data, and the later ones run on a
 * whole loop state built by Stage.
 */
#include "orvane/frame/mission_stage.hpp"

#include "orvane/app/run_state.hpp"
#include "orvane/frame/pending_log.hpp"
#include "orvane/maps/course.hpp"
#include "orvane/maps/enhanced_map.hpp"
#include "orvane/maps/mission_tracker.hpp"
#include "support/app/run_state.hpp"
#include "support/navigation/live_world.hpp"
#include "support/world/galaxy_blob.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using orv_core::mining::Machine;
using orv_core::missions::Kind;
using orv_core::missions::Mission;
using orvane::frame::Kill;
namespace frame = orvane::frame;
namespace missions = orv_core::missions;

// Two distinct system ids: the missions here lead to kHere, where the stage's player also is, and
// were taken on at kHome.
constexpr std::uint32_t kHere = 0x05001234;
constexpr std::uint32_t kHome = 0x05004321;

// Only the day, hopper and reserve vary between cases. The other fields stay equal so that
// comparing whole machines also proves that the yield leaves them alone.
Machine machine(std::uint32_t day, std::uint8_t hopper, std::uint8_t reserve) {
    return Machine{.code = 201, .system = kHere, .system_name = "Quessa", .planet = "Dorn Vale",
                   .offset = {0, 6'000'000, 0}, .hopper = hopper, .reserve = reserve, .find = 4, .day = day};
}

TEST(MissionStage, MachinesYieldOneTonneADay) {
    struct Case {
        const char* label;
        Machine before;
        std::uint32_t today;
        Machine after;
    };
    // The yield is the smallest of the days passed, the room left in a hopper of 10 and the
    // reserve. In the first case that is min(15, 7, 20) = 7, giving a hopper of 10 and a reserve
    // of 13. The day moves up to today even when nothing was dug, so time spent with a full hopper
    // is not credited later. A day in the future is left alone, and the last case would go wrong
    // if the day count were narrowed to the 8 bits of the hopper before taking the minimum.
    const Case kCases[] = {
        {"fifteen days fill the hopper", machine(10, 3, 20), 25, machine(25, 10, 13)},
        {"the ground runs out first", machine(10, 3, 2), 25, machine(25, 5, 0)},
        {"one day, one tonne", machine(24, 0, 9), 25, machine(25, 1, 8)},
        {"a full hopper takes nothing", machine(1, 10, 50), 25, machine(25, 10, 50)},
        {"the same day", machine(25, 3, 20), 25, machine(25, 3, 20)},
        {"a day still to come", machine(30, 3, 20), 25, machine(30, 3, 20)},
        {"thousands of days", machine(0, 0, 255), 4'000'000'000u, machine(4'000'000'000u, 10, 245)},
    };
    for (const Case& c : kCases) {
        std::vector<Machine> list{c.before};
        frame::yield_machines(list, c.today);
        EXPECT_EQ(list.front(), c.after) << c.label;
    }
}

// The origin name matters to the tests, since the report of a destroyed target tells the player to
// return there. The deadline of day 60 lies after the days used here, so a mission is not overdue
// unless a test changes it.
Mission strike(std::uint32_t id, std::uint16_t code, const std::string& origin) {
    Mission m;
    m.id = id;
    m.kind = Kind::MilitaryStrike;
    m.code = code;
    m.origin = kHome;
    m.origin_name = origin;
    m.destination = kHere;
    m.destination_name = "Quessa";
    m.reward = 900;
    m.deadline_day = 60;
    return m;
}

// Built on a strike and then changed in kind, so that a kill settles the contract with an outcome
// and its reward, where a bombing strike is only reported.
Mission assassination(std::uint32_t id, std::uint32_t reward) {
    Mission m = strike(id, 38943, "Harlow Deep");
    m.kind = Kind::Assassination;
    m.reward = reward;
    m.seed = 0x1234;
    return m;
}

TEST(MissionStage, KillsOfStrikeTargetsAreReportedInOrder) {
    missions::State book;
    book.missions = {strike(7, missions::kBombingCode, "Harlow Deep"), strike(8, missions::kBombingCode, "Fenn Cross")};
    // Contract 7 appears twice, with another kill in between. Both of its kills are reported, in
    // the order of the list, so nothing is merged or sorted by contract.
    std::vector<Kill> kills{{.serial = 30, .contract = 7}, {.serial = 31, .contract = 8}, {.serial = 30, .contract = 7}};
    orvane::PendingLog log;
    std::vector<missions::Outcome> outcomes;
    frame::settle_kills(book, kills, 20, kHere, log, outcomes);
    // The list is drained even though a bombing strike produces no outcome: its payment waits for
    // the return to the origin. A kill left in the list would be reported again on the next frame.
    EXPECT_TRUE(kills.empty());
    EXPECT_TRUE(outcomes.empty());
    std::vector<std::string> said;
    while (auto e = log.take()) {
        EXPECT_EQ(e->kind, frame::kMissionKind);
        said.push_back(e->text);
    }
    const std::string harlow = "Target destroyed. Return to Harlow Deep by the deadline for payment.";
    const std::string fenn = "Target destroyed. Return to Fenn Cross by the deadline for payment.";
    EXPECT_EQ(said, (std::vector<std::string>{harlow, fenn, harlow}));
    ASSERT_EQ(book.journal.size(), 3u);  // strike_done was called for each kill
    EXPECT_EQ(book.journal[2].text, harlow);
}

TEST(MissionStage, OtherKillsSettleTheirContract) {
    missions::State book;
    book.missions = {assassination(12, 700), strike(13, missions::kPhotographCode, "Fenn Cross")};
    // Two of the three kills lead to nothing but are still consumed, and they must not stop the
    // third from being settled.
    std::vector<Kill> kills{
        {.serial = 40, .contract = std::nullopt},  // no contract: nothing to settle
        {.serial = 41, .contract = 13},            // a photograph is not paid for a kill: dropped
        {.serial = 42, .contract = 12},
    };
    orvane::PendingLog log;
    std::vector<missions::Outcome> outcomes;
    frame::settle_kills(book, kills, 20, kHere, log, outcomes);
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].id, 12u);
    EXPECT_EQ(outcomes[0].payment, 700u);
}

// A loop state with a navigator over one planet, on game day 25 in the system kHere.
struct Stage {
    // Declared before loop because members are initialised in this order and the loop state is
    // built from this path.
    std::filesystem::path root;
    orv_test::app::Loop loop;

    // The process id and the test name keep test programs running side by side out of each other's
    // directory. The comma expression creates the saves directory before loop_state is given its
    // path. When no state could be made the constructor returns early, so each test has to check
    // loop.state before using it.
    Stage()
        : root(std::filesystem::temp_directory_path() /
               ("orv-mission-stage-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          loop((std::filesystem::create_directories(root / "saves"), orv_test::app::loop_state(root / "saves"))) {
        if (!loop.state) return;
        auto& n = loop.state->navigator.emplace(orv_test::navigation::navigator_of({orv_test::navigation::body(
            {.kind = orvane::navigation::Kind::Planet, .position = {0, 900'000'000, 0}, .name = "Dorn Vale"})}));
        n.entries = {orvane::navigation::Entry{.name = "Quessa", .code = kHere}};
        n.system_index = 0;
        n.start_clock = orvane::navigation::kStartClock;
        // Twenty-five whole days after the start, which today() reports as day 25.
        n.clock = orvane::navigation::kStartClock + 25 * 86'400.0;
    }
    // Removes the whole temporary tree, saves included. Copying is deleted because a copy would
    // remove the directory while the original still uses it.
    ~Stage() { std::filesystem::remove_all(root); }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;
};

TEST(MissionStage, AFramePaysAndAnnouncesTheOutcomes) {
    Stage st;
    if (!st.loop.state) GTEST_SKIP() << "no synthetic installation";
    orvane::RunState& s = *st.loop.state;
    ASSERT_EQ(s.navigator->today(), 25u);
    s.player.mining = {machine(10, 3, 20)};
    s.player.missions.missions = {assassination(12, 700)};
    // The reward of 700 is paid as 7,000 tenths, but only 6,295 fit below the 32-bit maximum of
    // 4,294,967,295. The balance must stop there, since a wrapped sum would leave the player with
    // 704.
    s.player.credits = 4'294'961'000u;  // 7,000 tenths more saturate
    s.world_order.destroyed = {{.serial = 42, .contract = 12}};

    frame::mission_stage(s);
    EXPECT_EQ(s.player.mining.front(), machine(25, 10, 13));
    EXPECT_TRUE(s.world_order.destroyed.empty());
    EXPECT_EQ(s.player.credits, 4'294'967'295u);
    ASSERT_EQ(s.player.missions.pages.size(), 1u);
    const std::string page = s.player.missions.pages.back().text;
    // One text serves all three places: the page kept with the missions, the status line and the
    // pending log.
    EXPECT_EQ(s.status_line, page);
    const auto said = s.pending_log.take();
    ASSERT_TRUE(said);
    EXPECT_EQ(said->text, page);
    EXPECT_EQ(said->kind, frame::kMissionKind);
}

TEST(MissionStage, NothingRunsWithoutANavigator) {
    Stage st;
    if (!st.loop.state) GTEST_SKIP() << "no synthetic installation";
    orvane::RunState& s = *st.loop.state;
    s.navigator.reset();
    // Each of these would change if the stage ran: fifteen days of mining, an assassination to pay
    // and a strike to report. Comparing the whole player and the kill list shows that the work is
    // held back, not lost.
    s.player.mining = {machine(10, 3, 20)};
    s.player.missions.missions = {assassination(12, 700), strike(7, missions::kBombingCode, "Harlow Deep")};
    s.world_order.destroyed = {{.serial = 42, .contract = 12}, {.serial = 30, .contract = 7}};
    const orvane::flight::Flight before = s.player;
    const auto kills = s.world_order.destroyed;

    frame::mission_stage(s);
    EXPECT_EQ(s.player, before);
    EXPECT_EQ(s.world_order.destroyed, kills);
    EXPECT_TRUE(s.pending_log.empty());
}

TEST(MissionStage, TrackerShowsTheMostUrgentTarget) {
    struct Case {
        const char* label;
        bool in_flight;
        bool tracker_on;
        bool navigator;
        std::uint32_t destination;
        std::uint32_t deadline;
        // A mission in the player's own system is 0 jumps away and needs no galaxy tables. For
        // another system the count is unknown without them, so the lines are made with no value.
        std::optional<std::uint64_t> jumps;  // what the lines are made with
        bool shown;
    };
    // Game day 25.5 now: a deadline of day 30 leaves 5.5 days, day 20 is past.
    const Case kCases[] = {
        {"in its system", true, true, true, kHere, 30, 0, true},
        {"overdue", true, true, true, kHere, 20, 0, true},
        {"elsewhere, no galaxy tables", true, true, true, kHome, 30, std::nullopt, true},
        {"docked", false, true, true, kHere, 30, 0, false},
        {"tracker off", true, false, true, kHere, 30, 0, false},
        {"no navigator", true, true, false, kHere, 30, 0, false},
    };
    for (const Case& c : kCases) {
        Stage st;
        if (!st.loop.state) GTEST_SKIP() << "no synthetic installation";
        orvane::RunState& s = *st.loop.state;
        // Removed in each case, so the jump count cannot depend on the data that the loop state
        // was loaded with.
        s.galaxy_tables.reset();
        s.player.mode = c.in_flight ? orvane::flight::Mode::Flight : orvane::flight::Mode::Docked;
        s.config.enhancements.mission_tracker = c.tracker_on;
        if (!c.navigator) s.navigator.reset();
        Mission m = assassination(12, 700);
        m.destination = c.destination;
        m.destination_name = "Lorn Gate";
        m.deadline_day = c.deadline;
        s.player.missions.missions = {m};
        // A tracker left from an earlier frame: the hidden cases must clear it, and the shown ones
        // must replace its lines and its flag.
        s.screen.tracker = orvane::screen::Tracker{.first = "stale", .second = "stale", .flag = true};

        frame::mission_tracker_lines(s);
        ASSERT_EQ(s.screen.tracker.has_value(), c.shown) << c.label;
        if (!c.shown) continue;
        const auto target = orvane::mission_tracker::targets(s.player.missions).front();
        std::string name;
        if (const auto n = s.model_viewer ? s.model_viewer->system_name(c.destination) : std::nullopt) name = *n;
        // A deadline lasts to the end of its day, hence the added 1. Day 30 leaves 5.5 days, or
        // 475,200 s, and day 20 gives -4.5 days, which sets the flag.
        const double seconds = (c.deadline + 1.0 - 25.5) * 86'400.0;
        const auto lines = orvane::mission_tracker::hud_lines(target.text, name, c.jumps, seconds);
        EXPECT_EQ(s.screen.tracker->first, lines.first) << c.label;
        EXPECT_EQ(s.screen.tracker->second, lines.second) << c.label;
        EXPECT_EQ(s.screen.tracker->flag, seconds <= 0) << c.label;
    }
}

TEST(MissionStage, TheRouteMapMarksEachTargetSystemOnce) {
    struct Case {
        const char* label;
        bool tracker_on;
        bool route_open;
        bool navigator;
        std::size_t marks;
    };
    const Case kCases[] = {
        {"marked", true, true, true, 2},
        {"marked without a navigator too", true, true, false, 2},
        {"tracker off", false, true, true, 0},
        {"route map closed", true, false, true, 0},
    };
    for (const Case& c : kCases) {
        Stage st;
        if (!st.loop.state) GTEST_SKIP() << "no synthetic installation";
        orvane::RunState& s = *st.loop.state;
        // Synthetic tables with stars in every sector used here, so that real system ids and
        // positions can be taken from them.
        orv_test::world::GalaxyBlob blob;
        blob.fill_density(20);
        auto tables = orv_core::sector::Tables::from_bytes(blob.bytes());
        ASSERT_TRUE(tables.ok());
        s.galaxy_tables = std::move(*tables);
        const auto star_at = [&](std::uint32_t x, std::uint32_t y) {
            return orvane::course::stop_of(x, y, 0, s.galaxy_tables->stars(x, y).at(0));
        };
        const auto near = star_at(5001, 5000);
        const auto far = star_at(5030, 5000);  // off the map: on its edge
        const std::uint32_t starless = 5000u | 5000u << 13 | 63u << 26;  // past the sector's stars

        const auto mission = [](std::uint32_t id, std::uint32_t destination, std::uint32_t deadline) {
            Mission m = assassination(id, 100);
            m.destination = destination;
            m.deadline_day = deadline;
            return m;
        };
        // Four missions make two marks. The two for the near system merge under the earlier
        // deadline, day 30, which puts it ahead of the far one at day 50. The starless target has
        // the earliest deadline of all, so it would lead if it were not dropped.
        s.player.missions.missions = {mission(1, far.id, 50), mission(2, near.id, 40), mission(3, near.id, 30),
                                      mission(4, starless, 20)};
        s.config.enhancements.mission_tracker = c.tracker_on;
        if (c.route_open) s.maps.route.emplace(near.position, 0);  // centred on it
        if (!c.navigator) s.navigator.reset();
        s.screen.route_map.emplace();
        // The stale mark must go in every case, also when the tracker is off or the map is closed
        // while its scene is still there.
        s.screen.route_map->waypoints = {{.name = "stale", .x = 1, .y = 1, .shown = 1}};

        frame::mission_stage(s);
        const auto& got = s.screen.route_map->waypoints;
        ASSERT_EQ(got.size(), c.marks) << c.label;
        if (c.marks == 0) continue;
        const auto name = [&](std::uint32_t id) {
            const auto n = s.model_viewer ? s.model_viewer->system_name(id) : std::nullopt;
            return "Mission: " + n.value_or("");
        };
        // The nearer system's earliest mission leads; the starless system is left out.
        EXPECT_EQ(got[0].name, name(near.id)) << c.label;
        EXPECT_EQ(std::pair(got[0].x, got[0].y), std::pair(160, 79)) << c.label;  // the map's centre
        EXPECT_EQ(got[0].shown, 1) << c.label;
        // The far system keeps its mark although it lies outside the map, and shown is 0 to tell
        // it from one that is really in view.
        EXPECT_EQ(got[1].name, name(far.id)) << c.label;
        EXPECT_EQ(got[1].shown, 0) << c.label;
    }
}

}  // namespace
