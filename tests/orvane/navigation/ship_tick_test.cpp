/*
 * Drives the navigator's ship tick and the docking requests that it answers. tick_ships moves the
 * police door, counts whole seconds for the police check, moves the ships, takes out those that
 * have left, and returns the events, including ones that were pending. answer_requests is also
 * called directly, with hand-made DockEvents, to follow docking, launching and leaving step by
 * step. Both work on the same state in the navigator: the ships, the traffic record of each
 * station, the legal state and the random words. Many cases therefore set that state first and
 * read it back after one tick.
 */
#include "orvane/navigation/navigator.hpp"

#include "orv_core/npc/spawn.hpp"
#include "support/navigation/live_world.hpp"
#include "support/npc/ships.hpp"
#include "support/npc/spawn_world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numbers>
#include <string>
#include <variant>

namespace {

namespace nav = orvane::navigation;
namespace test = orv_test::navigation;
using nav::Kind;
using nav::Navigator;
using nav::ShipEvent;
using nav::Triple64;
using orv_core::npc::DockEvent;
using orv_core::npc::NpcShip;
using orv_core::npc::Role;
using orv_core::npc::State;

// Adds the id to the support helper's ship. The id matters, because requests, locks and bay keys
// name a ship by it and not by its place in the list.
NpcShip ship(State state, Role role, std::uint32_t id, const Triple64& at = {}) {
    NpcShip s = orv_test::npc::ship_in(state, role, at);
    s.id = id;
    return s;
}

TEST(ShipTick, WithoutShipsOnlyThePendingEvents) {
    Navigator n = test::navigator_of({test::body({.kind = Kind::Starport})});
    n.pending_events = {{ShipEvent::AlertOver{}}, {ShipEvent::Escaped{.name = "Harl 4"}}};
    n.offended = 0;
    n.legal.chase = 1;
    // The pending events come back in the order in which they were queued, and the queue is
    // emptied so that they are not reported again.
    const auto events = n.tick_ships(994, 994 / 49'700.0, {1, 2, 3}, 10'000);
    EXPECT_EQ(events, (std::vector<ShipEvent>{{ShipEvent::AlertOver{}}, {ShipEvent::Escaped{.name = "Harl 4"}}}));
    EXPECT_TRUE(n.pending_events.empty());
    EXPECT_EQ(n.player_at, (Triple64{1, 2, 3}));
    // The heat moves by a quarter of the ticks in whole numbers: 994 / 4 = 248.
    EXPECT_EQ(n.traffic.at(0).heat, 994 / 4);  // the police door moved first
    EXPECT_TRUE(n.legal.alert);
}

// chase gives the direction of the door and heat its position. 1000 ticks move it by 250; on
// reaching either end it is held there and chase falls to 0, which also ends the alert.
TEST(ShipTick, PoliceDoorStopsAtItsEnds) {
    struct Case { std::int8_t chase; std::uint16_t heat; std::uint32_t ticks; std::uint16_t want; std::int8_t after; };
    // In the first case 65,520 + 250 would pass 65,535, so the heat stops there instead of
    // wrapping. In the third, 100 - 250 stops at 0.
    const Case kCases[] = {{1, 0xFFF0, 1000, 0xFFFF, 0}, {1, 0, 1000, 250, 1}, {-1, 100, 1000, 0, 0},
                           {-1, 1000, 1000, 750, -1}, {0, 77, 1000, 77, 0}};
    for (const Case& c : kCases) {
        Navigator n = test::navigator_of({test::body({.kind = Kind::Starport})});
        n.offended = 0;
        n.legal.chase = c.chase;
        n.starport(0).heat = c.heat;
        n.tick_ships(c.ticks, 0.02, {}, 0);
        EXPECT_EQ(n.traffic.at(0).heat, c.want);
        EXPECT_EQ(n.legal.chase, c.after);
        EXPECT_EQ(n.legal.alert, c.after != 0);
    }
}

// The tick counts 49,710 units to the second: the police day check runs at 49,710, not
// at 49,709, and the count saturates before it is reduced.
TEST(ShipTick, ASecondIs49710Units) {
    struct Case { std::uint32_t before, ticks, after; bool second; };
    // The remainder is carried over: 49,000 + 1,000 - 49,710 = 290. In the last case the sum is
    // held at 4,294,967,295, which leaves 23,295; had it wrapped to 49,708, no second would have
    // been counted.
    const Case kCases[] = {{0, 49'709, 49'709, false}, {49'709, 1, 0, true}, {0, 49'710, 0, true},
                           {49'000, 1'000, 290, true}, {49'709, 0xFFFFFFFF, 23'295, true}};
    for (const Case& c : kCases) {
        Navigator n = test::navigator_of({test::body({.kind = Kind::Starport, .bays = 3})});
        n.offended = 0;
        n.legal.wanted = true;
        // Starts the counter just where the case needs it, so that one tick shows whether the
        // limit is crossed.
        n.second_units = c.before;
        n.tick_ships(c.ticks, 0.02, {}, 0);
        EXPECT_EQ(n.second_units, c.after) << c.before << "+" << c.ticks;
        // An orbital-style port (no pads) answers a day check with two routine launches.
        EXPECT_EQ(n.police_launches.size(), c.second ? 2u : 0u) << c.before << "+" << c.ticks;
        if (c.second) {
            EXPECT_EQ(n.police_launches[0], (nav::PoliceLaunch{.station = 0, .variant = 1, .flag = 0x22}));
            EXPECT_EQ(n.legal.chase, 1);
            EXPECT_TRUE(n.legal.alert);
        }
    }
}

// A system id packs three fields: x in the low 13 bits, y in the next 13 and star in the top 6.
// For 0x16A53717 that gives 5911, 5417 and 5. The order of the list is checked as well.
TEST(ShipTick, ReferenceSystems) {
    struct Case { std::uint32_t id, x, y, star; };
    const Case kCases[] = {
        {0x16A53717, 5911, 5417, 5}, {0x16A55717, 5911, 5418, 5}, {0x02A55717, 5911, 5418, 0},
        {0x02A53716, 5910, 5417, 0}, {0x26A53715, 5909, 5417, 9}, {0x2AA53715, 5909, 5417, 10},
        {0x0AA53715, 5909, 5417, 2}, {0x0EA53715, 5909, 5417, 3}, {0x16A53715, 5909, 5417, 5},
        {0x1AA53715, 5909, 5417, 6},
    };
    // Cleared first, so that a value from the surrounding environment cannot switch the list on.
    unsetenv("ORV_REFERENCE_GALAXY");
    EXPECT_TRUE(nav::reference_systems().empty());
    setenv("ORV_REFERENCE_GALAXY", "", 1);
    const auto list = nav::reference_systems();
    // Cleared again before the assertion, which leaves the test on failure and would otherwise let
    // the variable reach later tests.
    unsetenv("ORV_REFERENCE_GALAXY");
    ASSERT_EQ(list.size(), std::size(kCases));
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Case& c = kCases[i];
        EXPECT_EQ(list[i], c.id);
        EXPECT_EQ(c.id & 0x1FFF, c.x);
        EXPECT_EQ((c.id >> 13) & 0x1FFF, c.y);
        EXPECT_EQ(c.id >> 26, c.star);
    }
}

TEST(ShipTick, PiratesWaitWhileThePlayerIsDockedOrLanded) {
    for (const bool docked : {false, true}) {
        Navigator n = test::navigator_of({test::body({.kind = Kind::Station, .position = {0, 0, 90'000'000'000}})});
        // Docked at body 0. The other pass leaves docked unset and shows that the same pirate does
        // move then.
        if (docked) n.docked = 0;
        n.ships.push_back(ship(State::Transit, Role::Pirate, 1, {1'000'000, 0, 0}));
        n.ships.push_back(ship(State::Transit, Role::Trader, 2, {2'000'000, 0, 0}));
        // Both ships get the same course and speed, so if only the pirate stands still, the reason
        // is its role and not a missing target.
        for (auto& s : n.ships) {
            s.anchor = {0, 50'000'000, 0};
            s.speed = 3000;
            s.velocity = {0, 3000, 0};
        }
        n.tick_ships(994, 0.5, {}, 10'000);
        // One comparison covers both passes: the pirate must be at its starting point exactly when
        // the player is docked. The trader below must move either way.
        EXPECT_EQ(n.ships[0].position == (Triple64{1'000'000, 0, 0}), docked);
        EXPECT_NE(n.ships[1].position, (Triple64{2'000'000, 0, 0}));
    }
}

// Both the ship lock and the missile lock hold only while the target can be seen in flight. Of the
// states tried, Transit and Hold keep them; the other five drop them.
TEST(ShipTick, ShipLockClearedWhenTheShipLeavesSight) {
    struct Case { State state; bool kept; };
    const Case kCases[] = {{State::Transit, true}, {State::Hold, true},   {State::Docked, false},
                           {State::Launch, false}, {State::Jump, false}, {State::Dead, false},
                           {State::Escaped, false}};
    for (const Case& c : kCases) {
        Navigator n = test::navigator_of({test::body({.kind = Kind::Station, .position = {0, 0, 5'000'000}})});
        NpcShip s = ship(c.state, Role::Trader, 6, {0, 0, 5'000'000});
        s.station = 0;
        // The timers are far longer than the 0.02 s tick, so they do not run out and change the
        // state under test.
        s.dock_timer = 1e6;
        s.flee = 1e6;
        s.death = 10;
        s.anchor = s.position;
        n.ships.push_back(s);
        n.ship_lock = 6;
        n.missile_lock = 6;
        n.tick_ships(994, 0.02, {}, 10'000);
        EXPECT_EQ(n.ship_lock.has_value(), c.kept) << static_cast<int>(c.state);
        EXPECT_EQ(n.missile_lock.has_value(), c.kept) << static_cast<int>(c.state);
    }
}

// Kinds 0 to 4 create the station's traffic record on demand, even though this navigator has
// neither ship 3 nor body 5. Kind 5 leaves the map alone.
TEST(ShipTick, EveryRequestButDepartMakesTheTrafficEntry) {
    for (std::uint32_t kind = 0; kind < 6; ++kind) {
        Navigator n;
        n.answer_requests(std::vector<DockEvent>{{static_cast<DockEvent::Kind>(kind), 3, 5}});
        EXPECT_EQ(n.traffic.contains(5), kind < 5) << kind;
        if (kind < 5) {
            EXPECT_EQ(n.traffic.at(5).bays, 3) << kind;
        }
    }
}

// Follows two ships through one station. Only one ship at a time can hold the clearance, so
// whatever ship 4 asks for while ship 3 holds it ends in a retry.
TEST(ShipTick, DockingRequestsAndTouchdowns) {
    Navigator n = test::navigator_of({test::body({.kind = Kind::Station, .position = {4, 5, 6}})});
    n.ships.push_back(ship(State::Transit, Role::Trader, 3));
    n.ships.push_back(ship(State::Transit, Role::Trader, 4));
    // Half a turn, which later sets the length of the stay: 0.5 x 86,400 + 172,800 = 216,000.
    n.ships[0].phase = std::numbers::pi;
    n.answer_requests(std::vector<DockEvent>{{DockEvent::Kind::RequestDocking, 3, 0},
                                             {DockEvent::Kind::RequestDocking, 4, 0}});
    EXPECT_EQ(n.ships[0].state, State::Approach);
    EXPECT_EQ(n.ships[0].bay, 3);
    EXPECT_EQ(n.ships[0].pad, std::nullopt);
    EXPECT_EQ(n.ships[1].state, State::Transit);  // the station is handling ship 3
    EXPECT_EQ(n.ships[1].dock_retry, 1.0);
    // A touchdown by the clearance holder docks it; one by another ship sends it back.
    n.ships[1].state = State::Approach;
    // Ship 4 was put into Approach by hand, without a clearance, so its touchdown must be turned
    // down while that of ship 3 is accepted.
    n.answer_requests(std::vector<DockEvent>{{DockEvent::Kind::Arrived, 3, 0}, {DockEvent::Kind::Arrived, 4, 0}});
    EXPECT_EQ(n.ships[0].state, State::Docked);
    // Docking moves the ship onto the station's own position.
    EXPECT_EQ(n.ships[0].position, (Triple64{4, 5, 6}));
    EXPECT_EQ(n.ships[0].dock_timer, 0.5 * 86'400 + 172'800);
    EXPECT_EQ(n.traffic.at(0).mode, 3);
    EXPECT_EQ(n.ships[1].state, State::Transit);
    EXPECT_EQ(n.ships[1].dock_retry, 1.0);
    // Launch requests: the holder is granted, another waits.
    n.answer_requests(std::vector<DockEvent>{{DockEvent::Kind::RequestLaunch, 4, 0},
                                             {DockEvent::Kind::RequestLaunch, 3, 0}});
    EXPECT_EQ(n.ships[0].state, State::Launch);
    EXPECT_EQ(n.ships[1].dock_retry, 1.0);
    // Leaving takes two steps: ReleaseBay empties the pad, and EndClearance resets current and
    // mode so that the station can serve the next ship.
    n.answer_requests(std::vector<DockEvent>{{DockEvent::Kind::ReleaseBay, 3, 0}, {DockEvent::Kind::EndClearance, 3, 0}});
    EXPECT_EQ(n.traffic.at(0).pads[3], 0);
    EXPECT_EQ(n.traffic.at(0).current, 0);
    EXPECT_EQ(n.traffic.at(0).mode, 0);
}

// A departing ship: its two jump searches decide between leaving and going on to the
// next station; with no tables it stays as it is, with no places it escapes.
TEST(ShipTick, DepartingShips) {
    const orv_test::npc::SpawnWorld world;
    // Counts how often each outcome came up over the 60 seeds; the checks after the loop need
    // these.
    std::size_t stayed = 0, left = 0, two_jumps = 0;
    for (std::uint32_t seed = 0; seed < 60; ++seed) {
        Navigator n = test::navigator_of({test::body({.kind = Kind::Station, .position = {1, 0, 0}}),
                                          test::body({.kind = Kind::Planet}),
                                          test::body({.kind = Kind::Starport, .position = {3, 0, 0}})});
        n.entries = {{.name = "Home", .code = orv_test::npc::kHomeSystem}};
        n.galaxy_bytes = world.galaxy_bytes();
        n.system_bytes = world.system_bytes();
        n.random = {seed * 0x9E3779B9u, seed + 1};
        // Noon of day 3. The half day becomes the 2^31 term in the jump clock below.
        n.clock = 86'400.0 * 3 + 43'200.0;
        NpcShip s = ship(State::Depart, Role::Trader, 8);
        s.damage.mass = 100;
        s.drive = 3;
        s.cargo_fuel = 80;
        n.ships.push_back(s);

        // A copy of the random state from before the request. The test repeats the searches on it,
        // so the navigator has to draw the same numbers in the same order.
        auto random = n.random;
        const auto first = orv_core::spawn::jump_words(world.galaxy(), world.sectors(), {}, orv_test::npc::kHomeSystem,
                                                       random, 100, 3, 80);
        std::optional<orv_core::spawn::JumpWords> second;
        // The second search runs only if the first found a jump, and with the fuel left after it.
        // Without a first jump, second stays empty and must not be read.
        if (first.found)
            second = orv_core::spawn::jump_words(world.galaxy(), world.sectors(), {}, orv_test::npc::kHomeSystem, random,
                                                 100, 3, first.fuel_left);

        n.answer_requests(std::vector<DockEvent>{{DockEvent::Kind::LeaveSystem, 8, 2}});
        const NpcShip& after = n.ships[0];
        // The ship leaves when it has fuel for one jump but not for a second. The order of the
        // test matters, because second holds a value only when first.found is true.
        if (first.found && !second->found) {
            ++left;
            EXPECT_EQ(after.state, State::Flee);
            // The system probed by the second search takes precedence as the destination; if that
            // is 0, the destination from the first search stands.
            EXPECT_EQ(after.jump.destination, second->probed != 0 ? second->probed : first.words.destination);
            EXPECT_EQ(after.cargo_fuel, first.fuel_left);
            // Fixed point in 64 bits: the high word is the day, the low word the fraction of it,
            // and jump_time counts in 65,536ths of a day. A jump_time of 0x4000 adds a quarter day
            // to noon; from 0x8000 up it carries into day 4.
            const std::uint64_t leaves = (std::uint64_t{3} << 32) + (std::uint64_t{1} << 31) +
                                         (std::uint64_t{first.words.jump_time} << 16);
            EXPECT_EQ(after.jump_clock, (std::array<std::uint32_t, 2>{static_cast<std::uint32_t>(leaves),
                                                                      static_cast<std::uint32_t>(leaves >> 32)}));
        } else {
            ++stayed;
            EXPECT_EQ(after.state, State::Transit);
            EXPECT_EQ(after.station, 0u);  // after the last place, the first
            EXPECT_EQ(after.anchor, (Triple64{1, 0, 0}));
            // Staying has two causes: no jump was found at all, or there was fuel for two. Only in
            // the second case is the fuel changed.
            if (first.found) {
                ++two_jumps;  // fuel for two jumps: it goes on to the next station
                EXPECT_EQ(after.cargo_fuel, second->fuel_left);
            }
        }
        // The copy and the navigator must end in the same state, so one extra or missing draw
        // fails even if the outcome happens to match.
        EXPECT_EQ(n.random, random);
    }
    // Makes sure that each outcome really occurred; otherwise the checks in its branch would pass
    // without having run.
    EXPECT_GT(stayed, 0u);
    EXPECT_GT(left, 0u);
    EXPECT_GT(two_jumps, 0u);

    // Without tables nothing happens; without places the ship escapes.
    Navigator bare;
    bare.ships.push_back(ship(State::Depart, Role::Trader, 8));
    bare.answer_requests(std::vector<DockEvent>{{DockEvent::Kind::LeaveSystem, 8, 0}});
    EXPECT_EQ(bare.ships[0].state, State::Depart);
    bare.galaxy_bytes = world.galaxy_bytes();
    bare.system_bytes = world.system_bytes();
    // With no fuel and an empty body list the ship can neither jump nor go on to another station,
    // so it ends as Escaped.
    bare.ships[0].cargo_fuel = 0;
    bare.answer_requests(std::vector<DockEvent>{{DockEvent::Kind::LeaveSystem, 8, 0}});
    EXPECT_EQ(bare.ships[0].state, State::Escaped);
}

// A ship in Escaped is removed within a single tick. Its name goes out in the event and its last
// position into the cloud, so both have to be taken before the ship is erased.
TEST(ShipTick, EscapedShipsLeaveACloudAndGo) {
    Navigator n;
    n.ships.push_back(ship(State::Escaped, Role::Trader, 5, {7, 8, 9}));
    n.ships[0].name = "Pell 2";
    const auto events = n.tick_ships(994, 0.02, {}, 10'000);
    EXPECT_EQ(events, (std::vector<ShipEvent>{{ShipEvent::Escaped{.name = "Pell 2"}}}));
    EXPECT_TRUE(n.ships.empty());
    const auto effects = n.effects.to_vec();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].kind, orv_core::effects::Kind::Cloud);
    EXPECT_EQ(effects[0].model, 154u);
    EXPECT_EQ(effects[0].position, (Triple64{7, 8, 9}));
}

// The ships that stay keep their names and their order, whether a ship before them left
// or none did: a short name (held in the string itself) and one too long for that alike.
TEST(ShipTick, ShipsThatStayKeepTheirNames) {
    struct Case { std::vector<bool> leaves; };
    // Besides the case where no ship goes, the leaving ship stands first, in the middle or last,
    // since removal shifts the ships behind it differently each time.
    const Case kCases[] = {{{false, false, false}}, {{true, false, false}}, {{false, true, false}}, {{false, false, true}}};
    const std::string names[] = {"Orrin 1", "Tessaly Quarterdeck Hauler 2", "Vane 3"};
    for (const Case& c : kCases) {
        Navigator n;
        std::vector<std::string> want;
        for (std::size_t k = 0; k < c.leaves.size(); ++k) {
            NpcShip s = ship(c.leaves[k] ? State::Escaped : State::Hold, Role::Trader, static_cast<std::uint32_t>(k),
                             {0, 0, 1'000'000});
            s.name = names[k];
            // The type name is the first word of the name, which ties the two strings together.
            s.type_name = names[k].substr(0, names[k].find(' '));
            n.ships.push_back(s);
            if (!c.leaves[k]) want.push_back(names[k]);
        }
        n.tick_ships(994, 0.02, {}, 10'000);
        std::vector<std::string> got, types;
        for (const NpcShip& s : n.ships) {
            got.push_back(s.name);
            types.push_back(s.type_name);
        }
        EXPECT_EQ(got, want);
        // Checks the pair and not just the list of names: if a shift moved one string without the
        // other, the first word would no longer match.
        for (std::size_t k = 0; k < got.size(); ++k) EXPECT_EQ(types[k], got[k].substr(0, got[k].find(' ')));
    }
}

// With police ship 5 gone, the wanted mark, the alert and the chase are all cleared. The event is
// sent only if the player was wanted or the alert was on, and then exactly once.
TEST(ShipTick, PoliceLeavingEndsTheAlert) {
    struct Case { bool wanted, alert; bool event; };
    const Case kCases[] = {{true, false, true}, {false, true, true}, {false, false, false}};
    for (const Case& c : kCases) {
        Navigator n;
        NpcShip police = ship(State::Dead, Role::Police, 5);
        n.ships.push_back(police);
        NpcShip hostile = ship(State::Attack, Role::Police, 6, {0, 0, 100'000'000});
        hostile.hostile = true;
        // Set so that the stand-down can be seen: a ship that stands down loses both its hostile
        // mark and its station, and one that does not keeps both.
        hostile.station = 3;
        n.ships.push_back(hostile);
        n.legal.wanted = c.wanted;
        n.legal.alert = c.alert;
        n.legal.chase = -1;
        const auto events = n.tick_ships(994, 0.02, {}, 10'000);
        EXPECT_EQ(std::ranges::count(events, ShipEvent{ShipEvent::AlertOver{}}), c.event ? 1 : 0);
        EXPECT_FALSE(n.legal.wanted);
        EXPECT_FALSE(n.legal.alert);
        EXPECT_EQ(n.legal.chase, 0);
        // Only the dead ship is taken out, so ships[0] is now the hostile one.
        ASSERT_EQ(n.ships.size(), 1u);
        // Hostile police stand down once the player is no longer wanted.
        EXPECT_EQ(n.ships[0].hostile, !c.wanted);
        EXPECT_EQ(n.ships[0].station.has_value(), !c.wanted);
    }
}

}  // namespace
