/*
 * Runs Navigator's traffic tick on small worlds and checks the state it leaves: clearance timers,
 * doors, bays, and the docking and launch sequences. Each tick takes time units, which move the
 * doors, and seconds, which run the clearance timers, so the timer tests can pass 0 units. The
 * sequence tests start a sequence, then let run() tick it to its end and compare the outcomes in
 * order as plain strings.
 */
#include "orvane/navigation/navigator.hpp"

#include "support/navigation/live_world.hpp"
#include "support/npc/ships.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace nav = orvane::navigation;
namespace test = orv_test::navigation;
using nav::Kind;
using nav::Navigator;
using nav::TrafficOutcome;
using orv_core::npc::NpcShip;
using orv_core::npc::Role;
using orv_core::npc::State;

Navigator one_station(std::uint32_t model = 0) {
    return test::navigator_of({test::body({.kind = Kind::Station, .name = "Anvar Ring", .model = model})});
}

TEST(StationTrafficTick, ClearanceTimersRunOnWholeSeconds) {
    Navigator n = one_station();
    ASSERT_EQ(n.request_clearance({}).code, 1);
    // The ticks add up: 0.4 s takes nothing off, 0.4 + 0.7 = 1.1 s takes off one second, and the
    // 0.1 left over waits in traffic_carry. That is a sum of doubles, hence the tolerance.
    n.tick_traffic(0, 0.4);
    EXPECT_EQ(n.traffic.at(0).timeout, 28'800);
    n.tick_traffic(0, 0.7);
    EXPECT_EQ(n.traffic.at(0).timeout, 28'799);
    EXPECT_NEAR(n.traffic_carry, 0.1, 1e-12);
}

TEST(StationTrafficTick, ExpiredClearanceSendsADockedShipBack) {
    for (const State state : {State::Docked, State::Approach, State::Hold}) {
        Navigator n = one_station();
        NpcShip s = orv_test::npc::ship_in(state, Role::Trader, {});
        s.id = 12;
        s.station = 0;
        s.bay = 2;
        n.ships.push_back(s);
        auto& port = n.starport(0);
        // Ship 12 holds both the pad and the current clearance, and the timeout of 1 runs out in
        // the single one-second tick. The pad is freed in all three states, but a ship on Hold
        // keeps its state and bay.
        port.pads[2] = nav::bay_key(12);
        port.mode = 255;
        port.current = nav::bay_key(12);
        port.timeout = 1;
        n.tick_traffic(0, 1.0);
        const bool sent = state != State::Hold;
        EXPECT_EQ(n.ships[0].state, sent ? State::Transit : state);
        EXPECT_EQ(n.ships[0].bay.has_value(), !sent);
        EXPECT_EQ(n.ships[0].dock_retry, sent ? 1.0 : 0.0);
        EXPECT_EQ(n.traffic.at(0).pads[2], 0);
    }
}

TEST(StationTrafficTick, LaunchedFromDoorStaysPut) {
    Navigator n = test::navigator_of({test::body({.kind = Kind::Station}), test::body({.kind = Kind::Starport})});
    // Both ports start alike, so launched_from alone makes the difference: 1000 units move the
    // other door to 500.
    for (std::size_t i : {0u, 1u}) {
        n.starport(i).mode = 1;  // closing
        n.starport(i).door = 0;
    }
    n.launched_from = 0;
    n.tick_traffic(1000, 0.02);
    EXPECT_EQ(n.traffic.at(0).door, 0);
    EXPECT_EQ(n.traffic.at(1).door, 500);
}

// Every outcome of a sequence run in frames of 994 units until it ends.
std::vector<std::string> run(Navigator& n, std::size_t& frames) {
    std::vector<std::string> seen;
    // The frame limit keeps a sequence that never ends from hanging the test. The sequence is
    // checked before each tick, so the outcomes of the tick that ends it are still recorded.
    for (frames = 0; frames < 20'000 && n.sequence; ++frames) {
        for (const auto& o : n.tick_traffic(994, 0.02)) {
            switch (o.kind) {
                case TrafficOutcome::Kind::Stage: seen.emplace_back(o.text); break;
                case TrafficOutcome::Kind::Docked: seen.emplace_back("docked"); break;
                case TrafficOutcome::Kind::DoorOpened: seen.emplace_back("door"); break;
                case TrafficOutcome::Kind::Launched: seen.emplace_back("launched"); break;
            }
        }
    }
    return seen;
}

TEST(StationTrafficTick, DockingStagesInOrder) {
    Navigator n = one_station();
    ASSERT_EQ(n.request_clearance({}).code, 1);
    ASSERT_TRUE(n.begin_docking(0));
    // Given values beforehand so that the checks below can see docking clear both.
    n.ship_lock = 4;
    n.takeoff = 38;
    std::size_t frames = 0;
    const auto seen = run(n, frames);
    const std::vector<std::string> want = {
        "opening the lift door", "moving into the lift", "turning round in the lift", "closing the lift door",
        "waiting in the lift",   "opening the inner door", "moving into the bay",     "docked",
    };
    EXPECT_EQ(seen, want);
    EXPECT_EQ(n.docked, 0u);
    EXPECT_EQ(n.ship_lock, std::nullopt);
    EXPECT_EQ(n.takeoff, std::nullopt);
    // Leaving the alignment stage took the clearance back.
    EXPECT_EQ(n.traffic.at(0).current, 0);
    EXPECT_EQ(n.traffic.at(0).pads[3], nav::kPlayerBayKey);
}

TEST(StationTrafficTick, LaunchStagesInOrder) {
    Navigator n = one_station();
    // This is a body index, so 0 means docked at the station. No clearance was requested, so the
    // player's key is put on pad 3 by hand for the launch to remove.
    n.docked = 0;
    n.starport(0).pads[3] = nav::kPlayerBayKey;
    ASSERT_TRUE(n.begin_launch().ok());
    std::size_t frames = 0;
    const auto seen = run(n, frames);
    const std::vector<std::string> want = {
        "closing the lift door", "waiting in the lift", "opening the lift door", "moving into the docking area",
        "door", "launched",
    };
    EXPECT_EQ(seen, want);
    EXPECT_EQ(n.traffic.at(0).pads[3], 0);
    EXPECT_EQ(n.sequence, std::nullopt);
}

}  // namespace
