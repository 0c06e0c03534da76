/*
 * Checks how the navigator turns queued police launches into ships, gives a scripted ship a bay at
 * a full port, and places the bases of strike contracts. The launches wait in police_launches
 * until spawn_police empties the queue; a launch that fails is added back to the port's response
 * count. Bay reservations have to keep the port's record and the ships' own bay fields in step.
 * Strike bases need a traffic spawn first, and contract_spawned remembers which contracts have had
 * their turn since that spawn.
 */
#include "orvane/navigation/navigator.hpp"
#include "orv_core/base/format.hpp"

#include "support/navigation/traffic_system.hpp"
#include "support/npc/spawn_world.hpp"

#include <gtest/gtest.h>

namespace orvane::navigation {
namespace {

using orv_core::npc::NpcShip;
using orv_core::npc::State;
using orv_test::navigation::traffic_cache;
using orv_test::navigation::traffic_navigator;

// Row 1 becomes a new ship's up and row 2 its forward. The rows all differ, so swapped axes would
// fail the checks.
const Axes kOrientation{{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}};

// A ship with just an id, a state and a name; the other fields keep their defaults until a test
// sets them.
NpcShip ship(std::uint32_t id, State state) {
    NpcShip s;
    s.id = id;
    s.state = state;
    s.name = "Ship";
    return s;
}

// The flag of the launch decides how the ship starts. Flag 0 gives a ship in Launch bound to
// station 2, scrambled and not hostile; flag 1 gives a hostile one in Attack with no station.
TEST(SpawnPolice, FirstPoliceShipOfAnEmptySystem) {
    auto cache = traffic_cache();
    struct Case {
        std::uint8_t flag;
        State state;
        std::optional<std::uint64_t> station;
    };
    for (const Case c : {Case{0, State::Launch, 2}, Case{1, State::Attack, std::nullopt}}) {
        Navigator nav = traffic_navigator();
        nav.police_launches = {{.station = 2, .variant = 1, .flag = c.flag}};
        nav.spawn_police(cache, orv_test::npc::fake_specs(), kOrientation);
        EXPECT_TRUE(nav.police_launches.empty());
        ASSERT_EQ(nav.ships.size(), 1u);
        const NpcShip& s = nav.ships[0];
        EXPECT_EQ(s.id, 0u);
        // The name is the type name plus a running number, which is 1 for the first ship here.
        EXPECT_EQ(s.name, orv_core::format("Hull {} 1", s.model));
        EXPECT_EQ(s.type_name, orv_core::format("Hull {}", s.model));
        EXPECT_EQ(s.role, orv_core::npc::Role::Police);
        EXPECT_EQ(s.state, c.state);
        EXPECT_EQ(s.station, c.station);
        EXPECT_EQ(s.scrambled, c.flag != 1);
        EXPECT_EQ(s.hostile, c.flag == 1);
        EXPECT_EQ(s.forward, kOrientation[2]);
        EXPECT_EQ(s.up, kOrientation[1]);
        EXPECT_EQ(s.orbit_radius, 1'000'000.0);
    }
}

// A launch that makes no ship adds one to the port's response count, so the police are not lost.
// An unset count starts from the bays: 3 x 8 + 8 = 32, and the returned launch makes it 33.
TEST(SpawnPolice, FailedLaunchesGoBackToTheStation) {
    struct Case {
        std::size_t station;
        std::optional<std::int16_t> response;
        bool drop_stats;
        std::optional<std::int16_t> want;
    };
    const Case kCases[] = {
        {99, std::nullopt, false, 33},  // past the body list: bays 3 x 8 + 8, plus 1
        {99, 4, false, 5},
        {2, 4, true, 5},   // no ship statistics
        {2, 4, false, 4},  // made: the count stays
    };
    for (const Case& c : kCases) {
        // Made anew for each case, because drop_payload changes the cache and would spoil the
        // cases after it.
        auto cache = traffic_cache();
        if (c.drop_stats) cache.drop_payload("base:ship/stats");
        Navigator nav = traffic_navigator();
        // The traffic map accepts station 99 although no such body exists. That is what makes the
        // launch fail while there is still a port to count it.
        nav.traffic.insert_or_assign(c.station, orv_core::traffic::Starport(3));
        nav.traffic.at(c.station).response = c.response;
        nav.police_launches = {{.station = c.station, .variant = 0, .flag = 0}};
        nav.spawn_police(cache, orv_test::npc::fake_specs(), kOrientation);
        EXPECT_EQ(nav.traffic.at(c.station).response, c.want) << c.station;
    }
}

// With two bays and two ships the port is full, so the script ship can only get in by pushing
// another out.
TEST(ReserveScriptBay, OnlyWithTheSwitchAndEvictingTheHighestBay) {
    Navigator nav = traffic_navigator();
    nav.traffic.insert_or_assign(2, orv_core::traffic::Starport(1));  // bays 0 and 1
    nav.ships = {ship(0, State::Docked), ship(1, State::Approach)};
    // The bay is taken from the port under the ship's key and stored in the ship as well, so both
    // sides agree from the start.
    for (NpcShip& s : nav.ships) s.bay = nav.traffic.at(2).allocate(bay_key(s.id)).bay;
    nav.ships[0].dock_timer = nav.ships[1].dock_timer = 40;
    // Does not assume which ship the port gave bay 1. If ship 0 holds it, top is 0 and the ship
    // left alone is 1 - top = 1.
    const std::size_t top = nav.ships[0].bay == 1 ? 0 : 1;  // the holder of the highest bay
    ASSERT_EQ(nav.ships[top].bay, std::optional<std::uint16_t>(1));

    // A full copy, so the refused call can be shown to change neither the port nor a ship.
    const auto before = nav;
    EXPECT_FALSE(nav.reserve_script_bay(2, 77).has_value());
    EXPECT_EQ(nav.traffic, before.traffic);
    EXPECT_EQ(nav.ships, before.ships);

    // The switch that allows the eviction. With it set, key 77 gets bay 1, and its former holder
    // goes back to Transit with no bay, its dock timer cleared and a retry set to 1.
    nav.mission_fixes = 1;
    EXPECT_EQ(nav.reserve_script_bay(2, 77), std::optional<std::uint16_t>(1));
    EXPECT_EQ(nav.traffic.at(2).bay_of(bay_key(77)), std::optional<std::uint16_t>(1));
    const NpcShip& evicted = nav.ships[top];
    EXPECT_EQ(evicted.state, State::Transit);
    EXPECT_FALSE(evicted.bay.has_value());
    EXPECT_EQ(evicted.dock_timer, 0.0);
    EXPECT_EQ(evicted.dock_retry, 1.0);
    EXPECT_EQ(nav.ships[1 - top], before.ships[1 - top]);
}

// A contract gets one base for each traffic spawn. A second call in the same spawn returns no
// names and adds no ship; after respawn_traffic the same contract is placed again.
TEST(StrikeBases, PlacedOncePerSpawnBesideTheNearestPlace) {
    auto cache = traffic_cache();
    Navigator nav = traffic_navigator();
    nav.bodies[3].radius = 6'000'000;
    nav.bodies[3].axes = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const Triple64 near_b{4'000'000'000, -290'000'000, 0};
    // The spawn has to come first, as place_strike_bases does nothing before it.
    ASSERT_TRUE(nav.spawn_traffic(cache, orv_test::npc::fake_specs(), near_b, {0, 0, 1}));
    const std::size_t before = nav.ships.size();
    const Navigator::StrikeContract contracts[] = {{.contract = 12, .name = "Kestrel Yard"}};

    EXPECT_EQ(nav.place_strike_bases(cache, orv_test::npc::fake_specs(), contracts),
              (std::vector<std::string>{"Kestrel Yard"}));
    ASSERT_EQ(nav.ships.size(), before + 1);
    const NpcShip& base = nav.ships.back();
    // Worked out: y = -300,000,000 + 21,000,000 = -279,000,000, with x and z unchanged.
    EXPECT_EQ(base.position, (Triple64{4'000'000'000, -300'000'000 + 21'000'000, 0}));
    EXPECT_EQ(base.contract, std::optional<std::uint32_t>(12));
    EXPECT_EQ(base.role, orv_core::npc::Role::Military);
    EXPECT_EQ(base.state, State::Hold);
    EXPECT_EQ(base.name, "Kestrel Yard");
    EXPECT_FALSE(base.station.has_value());
    EXPECT_EQ(base.max_speed, 0.0);

    EXPECT_TRUE(nav.place_strike_bases(cache, orv_test::npc::fake_specs(), contracts).empty());
    EXPECT_EQ(nav.ships.size(), before + 1);
    EXPECT_TRUE(nav.respawn_traffic(cache, orv_test::npc::fake_specs(), near_b, {0, 0, 1}));
    EXPECT_EQ(nav.place_strike_bases(cache, orv_test::npc::fake_specs(), contracts).size(), 1u);

    // Found at exactly the distance; a Dead base never.
    const Triple64 at = nav.ships.back().position;
    // Offsets of 3000 and 4000 make a distance of exactly 5000 (9,000,000 + 16,000,000 =
    // 25,000,000). A limit of 5000 still finds the base and 4999 does not.
    const Triple64 probe{at[0] + 3000, at[1] + 4000, at[2]};
    EXPECT_EQ(nav.strike_base_near(probe, 5000.0), std::optional<std::uint32_t>(12));
    EXPECT_FALSE(nav.strike_base_near(probe, 4999.0).has_value());
    nav.ships.back().state = State::Dead;
    EXPECT_FALSE(nav.strike_base_near(probe, 5000.0).has_value());
}

TEST(StrikeBases, NothingBeforeTheSpawnOrInTransit) {
    auto cache = traffic_cache();
    Navigator nav = traffic_navigator();
    const Navigator::StrikeContract contracts[] = {{.contract = 3, .name = "Tarn Relay"}};
    EXPECT_TRUE(nav.place_strike_bases(cache, orv_test::npc::fake_specs(), contracts).empty());
    // A call that came too early does not use the contract up; it can still be placed after the
    // spawn.
    EXPECT_TRUE(nav.contract_spawned.empty());
    ASSERT_TRUE(nav.spawn_traffic(cache, orv_test::npc::fake_specs(), {0, 0, 0}, {0, 0, 1}));
    nav.transit = Transit{.remaining = 5, .total = 10, .stretch = 1};
    EXPECT_TRUE(nav.place_strike_bases(cache, orv_test::npc::fake_specs(), contracts).empty());
    nav.transit.reset();
    // A contract whose ship has no description stays placed.
    EXPECT_TRUE(nav.place_strike_bases(cache, {}, contracts).empty());
    // The number is recorded even though no ship could be made, so the contract counts as handled
    // for this spawn.
    EXPECT_EQ(nav.contract_spawned, (std::vector<std::uint32_t>{3}));
}

}  // namespace
}  // namespace orvane::navigation
