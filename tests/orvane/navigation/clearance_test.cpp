/*
 * Exercises how a Navigator grants pads, answers intruders, starts docking and lets the player
 * leave. The cases build small worlds, set a few fields by hand and call the navigator directly,
 * then read back its answer and the state it changed. The shared state is mostly the `traffic`
 * record of a station: `pads` says who holds which pad, while `mode`, `current` and `timeout`
 * describe the exchange under way. Docking needs a clearance first, whereas a launch can begin
 * without a request and makes its own traffic check at an orbital station.
 */
#include "orvane/navigation/navigator.hpp"

#include "support/navigation/live_world.hpp"
#include "support/npc/ships.hpp"

#include <gtest/gtest.h>

namespace {

namespace nav = orvane::navigation;
namespace test = orv_test::navigation;
using nav::Kind;
using nav::Navigator;
using nav::Touch;
using nav::Triple64;
using orv_core::npc::NpcShip;
using orv_core::npc::Role;
using orv_core::npc::State;

// The order fixes the indices used throughout: 0 is the planet, 1 the orbital station, 2 the
// starport. Both ports lie 1000 units from the origin on opposite sides, which makes a tie
// possible. Positions are in millimetres, as the 100 km row below shows with 100,000,000.
Navigator two_ports() {
    return test::navigator_of({test::body({.kind = Kind::Planet, .position = {0, 0, 0}, .name = "Vasket"}),
                               test::body({.kind = Kind::Station, .position = {1000, 0, 0}, .name = "Vasket Ring"}),
                               test::body({.kind = Kind::Starport, .position = {-1000, 0, 0}, .name = "Dunmoor"})});
}

TEST(Clearance, NearestStationWithinOneHundredKilometres) {
    struct Case { Triple64 player; std::uint8_t code; std::size_t station; };
    // Code 1 is a grant and 255 means nothing in range. The planet at index 0 is nearest in the
    // first two rows, yet it is passed over because it is no port. At x = -1 the starport is 999
    // away and the station 1001, so index 2 wins.
    const Case kCases[] = {
        {{0, 0, 0}, 1, 1},               // equal distances: the lower index
        {{-1, 0, 0}, 1, 2},
        {{1000, 100'000'000, 0}, 1, 1},  // exactly 100 km
        {{1000, 100'000'001, 0}, 255, 0},
    };
    for (const Case& c : kCases) {
        Navigator n = two_ports();
        const auto answer = n.request_clearance(c.player);
        EXPECT_EQ(answer.code, c.code);
        if (c.code == 255) {
            // A request out of range must not leave a traffic record behind.
            EXPECT_TRUE(n.traffic.empty());
            continue;
        }
        EXPECT_EQ(answer.station, c.station);
        EXPECT_EQ(answer.bay, 3);  // the highest of the bay count's four pads
        const auto& port = n.traffic.at(c.station);
        // A grant occupies the traffic control as well as the pad: the player's key becomes the
        // current user, with mode 255 and a running timeout.
        EXPECT_EQ(port.current, nav::kPlayerBayKey);
        EXPECT_EQ(port.mode, 255);
        EXPECT_EQ(port.timeout, 28'800);
    }
}

// The two requests read the same fine with different limits. A fine of 9999 still gets a pad and
// 10,000 gives code 2, while a fine of 1 is already enough to stop a launch.
TEST(Clearance, FineAbove9999RefusesDockingAnyFineRefusesLaunch) {
    struct Case { std::uint32_t fine; std::uint8_t dock; bool launch; };
    const Case kCases[] = {{0, 1, true}, {1, 1, false}, {9999, 1, false}, {10'000, 2, false}};
    for (const Case& c : kCases) {
        Navigator n = two_ports();
        // Fines are kept per allegiance, so the amount has to go into the slot that matches this
        // value.
        n.allegiance = 4;
        n.legal.fines[4] = c.fine;
        // Without a drive the launch would be refused for that reason, and the fine would not be
        // what is tested.
        n.drive = nav::Drive{.drive_class = 2, .value = 0};
        EXPECT_EQ(n.request_clearance({1000, 0, 0}).code, c.dock) << c.fine;
        // Drops the record left by the docking request, so that the launch starts from unused
        // traffic control.
        n.traffic.clear();
        n.docked = 1;
        EXPECT_EQ(n.request_launch().granted, c.launch) << c.fine;
    }
}

TEST(Clearance, AskingAgainKeepsThePad) {
    Navigator n = two_ports();
    const auto first = n.request_clearance({1000, 0, 0});
    const auto again = n.request_clearance({1000, 0, 0});
    EXPECT_EQ(first.code, 1);
    // Code 0 tells a repeated request from a new grant (1); the pad is the same and no second one
    // is taken.
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(again.bay, first.bay);
    EXPECT_TRUE(n.cleared_anywhere());
    EXPECT_TRUE(n.cancel_clearance());
    EXPECT_FALSE(n.cleared_anywhere());
    // Cancelling empties the pad, where 0 means free, and puts the mode at 1. With nothing left to
    // cancel, the next call returns false.
    EXPECT_EQ(n.traffic.at(1).pads[3], 0);
    EXPECT_EQ(n.traffic.at(1).mode, 1);
    EXPECT_FALSE(n.cancel_clearance());
}

// Every pad of the station taken by ships 10..13; the one on the highest pad (13) is in
// `state`.
struct FullStation {
    Navigator n = two_ports();
    FullStation(std::uint8_t fixes, State state) {
        n.mission_fixes = fixes;
        // The record is made on demand in `traffic`, and the reference lets the pads below be
        // filled in place.
        auto& port = n.starport(1);
        for (std::uint32_t id = 10; id < 14; ++id) {
            NpcShip s = orv_test::npc::ship_in(id == 13 ? state : State::Transit, Role::Trader, {});
            s.id = id;
            s.station = 1;
            // Ship and pad point at each other: ship 13 has bay 3, and pads[3] holds the key made
            // from 13. Both sides must agree for the navigator to find the ship that occupies a
            // pad.
            s.bay = static_cast<std::uint16_t>(id - 10);
            port.pads[id - 10] = nav::bay_key(id);
            n.ships.push_back(s);
        }
    }
};

// With `mission_fixes` at 0 a full station answers code 4. With 1 the player gets the highest pad
// at the expense of ship 13, whose own state decides what happens to it.
TEST(Clearance, FullStationAndTheMissionFixes) {
    struct Case { std::uint8_t fixes; State state; std::uint8_t code; State after; };
    const Case kCases[] = {
        {0, State::Approach, 4, State::Approach},  // nothing moves
        {1, State::Transit, 1, State::Transit},    // the pad is freed, the passing ship left alone
        {1, State::Approach, 1, State::Transit},   // an approaching ship is sent away
        {1, State::Docked, 1, State::Transit},
    };
    for (const Case& c : kCases) {
        FullStation f(c.fixes, c.state);
        const auto answer = f.n.request_clearance({1000, 0, 0});
        EXPECT_EQ(answer.code, c.code);
        // Ships were added in id order, so index 3 is ship 13, the one on the highest pad.
        const NpcShip& last = f.n.ships[3];
        EXPECT_EQ(last.state, c.after);
        const auto& port = f.n.traffic.at(1);
        if (c.code == 4) {
            // A refusal leaves the traffic control idle and the ship's claim to its bay intact.
            EXPECT_EQ(port.mode, 0);
            EXPECT_EQ(port.current, 0);
            EXPECT_EQ(port.timeout, 0);
            EXPECT_EQ(last.bay, 3);
            continue;
        }
        EXPECT_EQ(answer.bay, 3);
        EXPECT_EQ(port.pads[3], nav::kPlayerBayKey);
        // A ship in Transit keeps its bay number although the pad now belongs to the player. One
        // that was approaching or docked loses the bay and gets a retry delay of 1.0.
        EXPECT_EQ(last.bay.has_value(), c.state == State::Transit);
        EXPECT_EQ(last.dock_retry, c.state == State::Transit ? 0.0 : 1.0);
    }
}

TEST(Clearance, IntrusionWarnsOncePerStation) {
    Navigator n = two_ports();
    const auto first = n.region_touch(1, 2);
    EXPECT_EQ(first.outcome, Touch::NoClearance);
    EXPECT_EQ(first.warning, "Vasket Ring: VACATE THE AREA IMMEDIATELY.\nYou do not have clearance.");
    // Entering without clearance also sets the take-off state to 36, in addition to the text.
    EXPECT_EQ(n.takeoff, 36);
    EXPECT_FALSE(n.launch_cleared);
    EXPECT_EQ(n.warned_at, 1u);
    // The outcome is reported again, but `warned_at` already names station 1, so the text is held
    // back.
    const auto second = n.region_touch(1, 2);
    EXPECT_EQ(second.outcome, Touch::NoClearance);
    EXPECT_EQ(second.warning, std::nullopt);
    // Another station warns afresh. There is no body 9, so the name before the colon is empty.
    EXPECT_EQ(n.region_touch(9, 1).warning, ": VACATE THE AREA IMMEDIATELY.\nYou do not have clearance.");
    // A set target silences the touch. It stays set for the next check, which shows that a running
    // sequence is tested first and gives Ignored.
    n.target = 0;
    EXPECT_EQ(n.region_touch(1, 2).outcome, Touch::Nothing);
    n.sequence = nav::Sequence{};
    EXPECT_EQ(n.region_touch(1, 2).outcome, Touch::Ignored);
}

TEST(Clearance, OwnBayRegionGivesNoWarning) {
    struct Case { std::uint32_t region; Touch outcome; bool text; };
    // The player holds pad 3, and region 4 matches it: the region is one above the pad index.
    // Regions 0 and 8 stay silent too, while 1 and 7 count as the wrong bay.
    const Case kCases[] = {{4, Touch::Nothing, false}, {0, Touch::Nothing, false}, {8, Touch::Nothing, false},
                           {1, Touch::WrongBay, true}, {7, Touch::WrongBay, true}};
    for (const Case& c : kCases) {
        Navigator n = two_ports();
        ASSERT_EQ(n.request_clearance({1000, 0, 0}).bay, 3);
        const auto answer = n.region_touch(1, c.region);
        EXPECT_EQ(answer.outcome, c.outcome) << c.region;
        EXPECT_EQ(answer.warning.has_value(), c.text) << c.region;
        EXPECT_EQ(n.warned_at.has_value(), c.text) << c.region;
        // Unlike an entry without clearance, a wrong bay leaves the take-off state alone.
        EXPECT_EQ(n.takeoff, std::nullopt);
    }
}

TEST(Clearance, DockingStartsOnlyWithTheClearance) {
    Navigator n = two_ports();
    EXPECT_FALSE(n.begin_docking(1));
    EXPECT_EQ(n.sequence, std::nullopt);
    n.request_clearance({1000, 0, 0});
    // Gives the navigation fields values that differ from their cleared state, so the checks below
    // prove that docking resets them.
    n.target = 1;
    n.locked = 1;
    n.final_leg = true;
    n.skips = 5;
    ASSERT_TRUE(n.begin_docking(1));
    ASSERT_TRUE(n.sequence);
    EXPECT_EQ(n.sequence->station, 1u);
    EXPECT_EQ(n.sequence->stages.stage, 10);
    EXPECT_EQ(n.sequence->stages.countdown, 458'752);
    EXPECT_FALSE(n.sequence->launching);
    EXPECT_EQ(n.sequence->drawn(), std::nullopt);
    // Docking moves the station from the granted mode 255 to 3, the mode that refuses others as
    // busy.
    EXPECT_EQ(n.traffic.at(1).mode, 3);
    EXPECT_EQ(n.target, std::nullopt);
    EXPECT_EQ(n.locked, std::nullopt);
    EXPECT_FALSE(n.final_leg);
    EXPECT_EQ(n.skips, 0u);
    EXPECT_EQ(n.lift_scene(), std::nullopt);
}

TEST(Clearance, LaunchRequestTexts) {
    struct Case { const char* name; void (*set)(Navigator&); bool granted; const char* text; };
    // The rows each upset one condition of a world that could otherwise launch. Cutting the bodies
    // to one leaves just the planet, and a drive of class 0 counts as no drive.
    const Case kCases[] = {
        {"no station", [](Navigator& n) { n.bodies.resize(1); }, false, "No station to launch from."},
        {"taking off", [](Navigator& n) { n.takeoff = 38; }, false, "Already launching."},
        {"no drive", [](Navigator& n) { n.drive.reset(); }, false,
         "It is not possible to launch a ship with no drive fitted."},
        {"class 0", [](Navigator& n) { n.drive->drive_class = 0; }, false,
         "It is not possible to launch a ship with no drive fitted."},
        {"fine", [](Navigator& n) { n.legal.fines[0] = 1; }, false,
         "Launch request denied. You have a large outstanding fine."},
        {"busy", [](Navigator& n) { n.starport(1).mode = 3, n.starport(1).current = 9; }, false,
         "CLEARANCE DENIED.\nTraffic Control busy. Please try later."},
        {"granted", [](Navigator&) {}, true, "Clearance granted. Seal airlocks and prepare for launching."},
    };
    for (const Case& c : kCases) {
        Navigator n = two_ports();
        // Fitted before the row's change runs, because the "class 0" row writes through `n.drive`
        // and the "no drive" row removes it.
        n.drive = nav::Drive{.drive_class = 1, .value = 0};
        c.set(n);
        const auto answer = n.request_launch();
        EXPECT_EQ(answer.granted, c.granted) << c.name;
        EXPECT_EQ(answer.text, c.text) << c.name;
        EXPECT_EQ(n.launch_cleared, c.granted) << c.name;
        if (c.granted) {
            EXPECT_EQ(n.docked, 1u);  // the first station when docked nowhere
            EXPECT_EQ(n.traffic.at(1).current, nav::kPlayerBayKey);
        }
    }
    // Landed, the landed body is the one asked.
    Navigator n = two_ports();
    n.drive = nav::Drive{.drive_class = 1, .value = 0};
    n.landed = nav::Landed{.index = 2, .state = 46};
    EXPECT_TRUE(n.request_launch().granted);
    EXPECT_EQ(n.docked, 2u);
}

// The kind of port picks the path. An orbital station runs a launch sequence from stage 26, while
// a starport sets the take-off state to 36 and creates no sequence.
TEST(Clearance, LaunchFromAStationOrAStarport) {
    Navigator n = two_ports();
    n.docked = 1;
    n.takeoff = 36;  // a pad take-off left over at an orbital station is dropped
    ASSERT_TRUE(n.begin_launch().ok());
    ASSERT_TRUE(n.sequence);
    EXPECT_EQ(n.sequence->stages.stage, 26);
    EXPECT_EQ(n.sequence->stages.countdown, 95'536);
    EXPECT_TRUE(n.sequence->launching);
    EXPECT_EQ(n.takeoff, std::nullopt);
    // The sequence from the first call is still there, so a second start is refused.
    EXPECT_EQ(n.begin_launch().error().text, "Already launching.");

    Navigator s = two_ports();
    s.docked = 2;
    s.starport(2).mode = 255;
    s.starport(2).current = 40;  // busy: a starport goes on without touching it
    ASSERT_TRUE(s.begin_launch().ok());
    EXPECT_EQ(s.takeoff, 36);
    EXPECT_EQ(s.sequence, std::nullopt);
    EXPECT_EQ(s.traffic.at(2).current, 40);

    Navigator busy = two_ports();
    busy.docked = 1;
    // Mode 3 with someone else's key is what makes the station busy; here it blocks the launch,
    // where the starport above went ahead.
    busy.starport(1).mode = 3;
    busy.starport(1).current = 40;
    EXPECT_EQ(busy.begin_launch().error().text, "CLEARANCE DENIED.\nTraffic Control busy. Please try later.");
    EXPECT_EQ(test::navigator_of({}).begin_launch().error().text, "No station to launch from.");
}

}  // namespace
