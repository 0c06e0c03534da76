/*
 * Checks how ships are chosen, placed and set up when a system is filled, from the model draw
 * through planned lists and direct spawns to single ships. Planned ships draw from the seed in
 * their own entry, while direct spawns and single ships advance the generator passed in. Where the
 * number of draws matters, a test steps a copy of the generator by hand and compares the two
 * states, so an added or dropped draw fails even if the ships look right. Models handed to the
 * fake specs have no description, which forces the skipping and fallback paths.
 */
#include "orv_core/npc/spawn.hpp"

#include "orv_core/world/galaxy.hpp"
#include "support/npc/ships.hpp"
#include "support/npc/spawn_world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace orv_core::npc {
namespace {

using spawn::Entry;
using spawn::Spawned;

// Gives a different state for each small n, with arithmetic that wraps at 32 bits. For n = 0 it is
// (5, 0x7F4A7C15), so even the first state is not zero; for n = 1 it is (0x02468AD3, 0x7F4A7C14).
RandomState seeded(std::uint32_t n) { return RandomState{.a = 0x2468ACEu * n + 5u, .b = 0x7F4A7C15u ^ n}; }

// Measures in the x-z plane, because ring places carry a height jitter on y that would otherwise
// spoil the comparison with the ring radius.
double horizontal(const Triple64& p, const Triple64& c) {
    return std::hypot(static_cast<double>(p[0] - c[0]), static_cast<double>(p[2] - c[2]));
}

// Makes a plan entry that by default is placed at anchor 0. Passing placed = 0 makes the anchor
// number meaningless, which is how pirates and homeless ships are described. Drive 3 and fuel 42
// are fixed so that a test can find them again on the finished ship.
Spawned entry(Entry e, std::uint32_t model, std::uint32_t seed = 0x1111, std::uint32_t anchor = 0,
              std::uint32_t placed = 1) {
    spawn::Outfit o;
    o.model = model;
    o.seed = seed;
    o.drive = 3;
    o.fuel = 42;
    return Spawned{.placed = placed, .anchor = anchor, .has_route = 0, .system = 0, .outfit = o,
                   .has_bounty_code = 0, .bounty_code = 0, .entry = e};
}

// --- model choice ---

TEST(ModelChoice, FractionOfAList) {
    struct Row {
        std::uint64_t list;
        std::uint32_t size_class;
        std::uint16_t fraction;
        std::uint32_t model;
    };
    // Fraction 0x0000 reads a list's first entry and 0xFFFF its last, so the top value must not
    // run past the end. The last row shows that a number far beyond 19 still reads list 0, and
    // that the size class then has no effect.
    const Row rows[] = {
        {14, 0, 0x3FFF, 30}, {14, 0, 0x8000, 34}, {14, 0, 0xFFFF, 34},
        {1, 9, 0x0000, 69},   // 1 + 2 min(9, 4): list 9
        {0, 2, 0xFFFF, 39},   // 0 + 2 x 2: list 4's last entry
        {19, 0, 0x0000, 26},  // 19 and above read list 0
        {400, 3, 0xFFFF, 40},
    };
    for (const Row& r : rows)
        EXPECT_EQ(model_for_fraction(r.list, r.size_class, r.fraction), r.model) << "list " << r.list;
}

TEST(ModelChoice, ListsByRoleAndType) {
    struct Row {
        std::uint8_t role;  // 255: model_for_type of `list`
        std::uint64_t list;
        std::uint32_t size_class;
        std::size_t expected_list;
    };
    // Role 0 depends on the size class in the way list 1 does: class 7 is capped at 4 and gives 1
    // + 2 x 4 = 9, class 0 gives 1. The other roles name a fixed list. For types, 0 and 1 shift
    // with the class, while 13 stays 13 and 19 becomes 0.
    const Row rows[] = {
        {0, 0, 7, 9}, {0, 0, 0, 1}, {1, 0, 3, 15}, {2, 0, 3, 14}, {3, 0, 3, 10}, {4, 0, 3, 2}, {5, 0, 3, 17},
        {255, 19, 2, 0}, {255, 0, 2, 4}, {255, 1, 9, 9}, {255, 13, 9, 13},
    };
    for (const Row& r : rows) {
        const auto list = spawn::model_list(r.expected_list);
        const std::set<std::uint32_t> allowed(list.begin(), list.end());
        // Which entry is picked depends on the draw, so the test asks only for membership in the
        // expected list, over 50 seeds.
        for (std::uint32_t n = 0; n < 50; ++n) {
            RandomState rng = seeded(n);
            RandomState drawn = rng;
            // Choosing a model costs exactly one draw. A second one would shift each later draw of
            // the caller.
            drawn.pick_step();
            const std::uint32_t m = r.role == 255 ? model_for_type(r.list, r.size_class, rng)
                                                  : model_for(r.role, r.size_class, rng);
            EXPECT_TRUE(allowed.contains(m)) << "row list " << r.expected_list << " model " << m;
            EXPECT_EQ(rng, drawn);
        }
    }
}

// --- the arrival plan ---

TEST(SpawnPlan, EmptyAnchorListRingsAroundTheReference) {
    const Triple64 reference{5'000'000, -3, 7};
    // The entry names anchor 0, yet the list is empty, so the reference itself becomes the centre
    // and the ship has no station to head for.
    const Spawned plan[] = {entry(Entry::Arriving, 30)};
    const auto ships = spawn_plan(reference, {}, plan, orv_test::npc::fake_specs());
    ASSERT_EQ(ships.size(), 1u);
    EXPECT_NEAR(horizontal(ships[0].position, reference), 2'500'000.0, 2.0);
    EXPECT_EQ(ships[0].orbit_radius, 2'500'000.0);
    EXPECT_EQ(ships[0].anchor, reference);
    EXPECT_FALSE(ships[0].station);
}

TEST(SpawnPlan, ABigStationRingsAtTheClampedDistance) {
    std::vector<Anchor> anchors = orv_test::npc::anchors();
    // A radius of 6'000'000 is larger than the usual ring of 2'500'000, so the ring has to move
    // out to keep the ship from appearing inside the station.
    anchors[0].radius = 6'000'000;
    const Spawned plan[] = {entry(Entry::Arriving, 30)};
    const auto ships = spawn_plan({}, anchors, plan, orv_test::npc::fake_specs());
    ASSERT_EQ(ships.size(), 1u);
    EXPECT_EQ(ships[0].orbit_radius, 6'291'455.25);
    EXPECT_NEAR(horizontal(ships[0].position, anchors[0].position), 6'291'455.25, 2.0);
    EXPECT_EQ(ships[0].state, State::Transit);
    EXPECT_EQ(ships[0].station, std::optional<std::uint64_t>{4});
    EXPECT_EQ(ships[0].anchor, anchors[0].position);
    EXPECT_GE(ships[0].max_speed, 40'000.0);
    EXPECT_GE(ships[0].accel, 20'000.0);
    EXPECT_EQ(ships[0].drive, 3);
    EXPECT_EQ(ships[0].cargo_fuel, 42);
}

TEST(SpawnPlan, ASkippedEntryCountsForSeedsButNotForNames) {
    const auto anchors = orv_test::npc::anchors();
    // Three entries give two ships. Ids and name numbers follow the ships made, 0 and 1, whereas
    // the seeds follow the plan positions, 1 and 2.
    const Spawned plan[] = {entry(Entry::Arriving, 36), entry(Entry::Arriving, 30, 0xABCD), entry(Entry::Docked, 30)};
    const auto ships = spawn_plan({}, anchors, plan, orv_test::npc::fake_specs({36}));
    ASSERT_EQ(ships.size(), 2u);
    EXPECT_EQ(ships[0].name, "Hull 30 1");
    EXPECT_EQ(ships[0].type_name, "Hull 30");
    EXPECT_EQ(ships[0].id, 0u);
    EXPECT_EQ(ships[1].name, "Hull 30 2");
    EXPECT_EQ(ships[1].id, 1u);

    // The ship of plan position 1 draws from (seed ^ 0x5BD1E995, 2 x 0x9E3779B9) and
    // rings at angle 1 x 2.1 plus its jitter.
    RandomState own{.a = 0xABCDu ^ 0x5BD1E995u, .b = 2u * 0x9E3779B9u};
    // The angle takes the first draw and the height the second. The test has to keep that order,
    // since the position is compared exactly.
    const double angle = 2.1 + spawn::angle_jitter(own.pick_step());
    const double height = spawn::height_jitter(own.pick_step());
    EXPECT_EQ(ships[0].position, spawn::ring_place(anchors[0].position, 2'500'000.0, angle, height));

    EXPECT_EQ(ships[1].state, State::Docked);
    EXPECT_EQ(ships[1].position, anchors[0].position);
    EXPECT_EQ(ships[1].station, std::optional<std::uint64_t>{4});
    EXPECT_EQ(ships[1].dock_timer, ships[1].dock_span);
    EXPECT_LT(ships[1].dock_timer, 1'296'000.0 + 86'420.0);
}

TEST(SpawnPlan, AnchorsOutsideTheListAndUnplacedEntriesUseHome) {
    auto anchors = orv_test::npc::anchors();
    // Two anchors equally near the reference: the earlier stays home.
    anchors[1].position = {-10'000'000, 0, 0};
    // The first entry names anchor 9, which the list does not have. The second names the valid
    // anchor 1 but is marked as not placed. Both end up ringing home, anchor 0.
    const Spawned plan[] = {entry(Entry::Arriving, 30, 1, 9), entry(Entry::Arriving, 30, 1, 1, 0)};
    const auto ships = spawn_plan({}, anchors, plan, orv_test::npc::fake_specs());
    ASSERT_EQ(ships.size(), 2u);
    for (const NpcShip& s : ships) {
        EXPECT_NEAR(horizontal(s.position, anchors[0].position), 2'500'000.0, 2.0);
        EXPECT_FALSE(s.station);  // no entry anchor: not headed for a station
        // With no station to fly to, an arriving ship holds its place instead of entering Transit.
        EXPECT_EQ(s.state, State::Hold);
    }
}

TEST(SpawnPlan, ParkedCarriersOrbitTheirPlace) {
    const auto anchors = orv_test::npc::anchors();
    // The ship circles anchor 2 itself and gets the Shuttle role from its entry kind, whatever its
    // model.
    const Spawned plan[] = {entry(Entry::Parked, 70, 3, 2)};
    const auto ships = spawn_plan({}, anchors, plan, orv_test::npc::fake_specs());
    ASSERT_EQ(ships.size(), 1u);
    EXPECT_EQ(ships[0].role, Role::Shuttle);
    EXPECT_EQ(ships[0].orbit_radius, 26'000'000.0);  // max(2 x 1,200, 20,000,000) + 6,000,000
    EXPECT_NEAR(horizontal(ships[0].position, anchors[2].position), 26'000'000.0, 2.0);
}

TEST(SpawnPlan, PiratesWaitFarOutWithTheirWingmen) {
    const auto anchors = orv_test::npc::anchors();
    Spawned leader = entry(Entry::Leader, 40, 7, 0, 0);
    leader.has_bounty_code = 1;
    leader.bounty_code = 17;
    // All three wingmen share one seed, but their plan positions 1, 2 and 3 still give them
    // separate draws.
    Spawned wing = entry(Entry::Wingman, 40, 8, 0, 0);
    wing.has_bounty_code = 1;
    wing.bounty_code = 22;  // beyond the table: the bounty stays as made
    const Spawned plan[] = {leader, wing, wing, wing};
    const auto ships = spawn_plan({}, anchors, plan, orv_test::npc::fake_specs());
    ASSERT_EQ(ships.size(), 4u);
    const Triple64& p = ships[0].position;
    // The sum is done in doubles because a squared coordinate of this size, around 10 to the power
    // 30, does not fit in 64 bits.
    const double far = std::sqrt(std::pow(static_cast<double>(p[0]), 2) + std::pow(static_cast<double>(p[1]), 2) +
                                 std::pow(static_cast<double>(p[2]), 2));
    // The tolerance is relative: one part in 10 to the power 9 of this distance is still about 1.4
    // million units.
    EXPECT_NEAR(far / 1'407'374'883'553'280.0, 1.0, 1e-9);
    EXPECT_EQ(ships[0].role, Role::Pirate);
    EXPECT_EQ(ships[0].bounty, 100u);
    EXPECT_EQ(ships[0].anchor, anchors[0].position);
    // Formation places relative to the leader, dealt out in order: right, left and then straight
    // behind, each 200'000 further back than the one before.
    const Triple64 formations[] = {{400'000, 0, -400'000}, {-400'000, 0, -600'000}, {0, 0, -800'000}};
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(ships[i].state, State::Escort);
        EXPECT_EQ(ships[i].leader, std::optional<std::uint32_t>{0});
        EXPECT_EQ(ships[i].formation, formations[i - 1]);
        // Wingmen start exactly on their formation place. The y part of each formation is 0, so
        // they share the leader's height.
        EXPECT_EQ(ships[i].position, (Triple64{p[0] + formations[i - 1][0], p[1], p[2] + formations[i - 1][2]}));
    }
    // Code 22 lies beyond the table: the bounty is the one the ship was made with.
    Spawned uncoded = wing;
    uncoded.has_bounty_code = 0;
    // The uncoded wingman must stand at plan position 1 again with the same seed, because only
    // then are its draws those of ships[1] and the two bounties comparable.
    const Spawned plain[] = {leader, uncoded};
    EXPECT_EQ(spawn_plan({}, anchors, plain, orv_test::npc::fake_specs())[1].bounty, ships[1].bounty);
    Spawned coded = wing;
    // Code 21 is the last one the table holds, one below the rejected 22.
    coded.bounty_code = 21;
    const Spawned top[] = {leader, coded};
    EXPECT_EQ(spawn_plan({}, anchors, top, orv_test::npc::fake_specs())[1].bounty, 200u);
}

TEST(SpawnPlan, AWingmanWithoutALeaderKeepsItsFarPosition) {
    // Model 36 has no description, so the leader is skipped and the wingman becomes the only ship.
    // It keeps the Escort state but has no leader number, rather than one pointing at itself or at
    // nothing.
    const Spawned plan[] = {entry(Entry::Leader, 36, 7, 0, 0), entry(Entry::Wingman, 40, 8, 0, 0)};
    const auto ships = spawn_plan({}, orv_test::npc::anchors(), plan, orv_test::npc::fake_specs({36}));
    ASSERT_EQ(ships.size(), 1u);
    EXPECT_EQ(ships[0].state, State::Escort);
    EXPECT_FALSE(ships[0].leader);
    // A sum above 1e14 shows that the ship was left at its far place and not moved to a ring of
    // some millions around home.
    EXPECT_GT(std::abs(static_cast<double>(ships[0].position[0])) + std::abs(static_cast<double>(ships[0].position[2])),
              1e14);
}

// --- the direct spawn ---

galaxy::Details levels(std::uint32_t pirates, std::uint32_t police, std::uint32_t trade) {
    galaxy::Details d;
    d.bytes5to8 = {0, pirates, police, trade};
    return d;
}

TEST(Counts, NoStationsStillDrawsTheParkedCount) {
    RandomState rng = seeded(4);
    RandomState copy = rng;
    // Four draws are expected: traders, one whose value does not show in the counts, parked,
    // pirates. The second is stepped over but must still be made, or the later counts would come
    // from the wrong numbers.
    const std::uint32_t r1 = copy.pick_step();
    copy.pick_step();
    const std::uint32_t r3 = copy.pick_step();
    const std::uint32_t r4 = copy.pick_step();
    const Counts c = counts_with_places(levels(3, 1, 200), 0, rng);
    EXPECT_EQ(rng, copy);
    // A 16-bit draw times a limit, shifted down by 16, falls between 0 and the limit minus one. A
    // draw of 0x8000 with trade 200 gives 100 traders, and the factor 12 allows at most 11
    // pirates.
    EXPECT_EQ(c, (Counts{.traders = (r1 * 200) >> 16, .docked = 0, .parked = (r3 * 200) >> 16,
                         .pirates = (r4 * 12) >> 16, .police = 1}));
}

TEST(Counts, StationsDrawTheDockedCountAndTheParkedOnlyAfterIt) {
    std::size_t with_docked = 0;
    for (std::uint32_t n = 0; n < 40; ++n) {
        RandomState rng = seeded(n);
        RandomState copy = rng;
        copy.pick_step();
        copy.pick_step();
        // The docked draw reaches at most (65535 x 18) >> 14 = 71 before the cap of 25. Draws up
        // to 910 give 0, as 910 x 18 = 16380 is still below 16384.
        const std::uint32_t t = (std::uint32_t{copy.pick_step()} * 18) >> 14;
        // The parked draw is made only when something is docked. The comparison of generators
        // below fails if it is made regardless.
        if (t > 0) copy.pick_step();
        // The pirate draw is spent even at pirate level 0, where its result is 0.
        copy.pick_step();
        const Counts c = counts_with_places(levels(0, 0, 100), 30, rng);
        EXPECT_EQ(rng, copy);
        EXPECT_EQ(c.docked, std::min<std::uint32_t>(t, 25));
        EXPECT_EQ(c.pirates, 0u);
        EXPECT_EQ(c.police, 0u);
        if (t == 0) {
            EXPECT_EQ(c.parked, 0u);
        }
        with_docked += t > 25 ? 1 : 0;
    }
    // Makes sure that some seed really went over 25, without which the cap would pass untested.
    EXPECT_GT(with_docked, 0u);
}

TEST(DirectSpawn, RespawnMakesATraderAndAPirateEvenAtLevelZero) {
    for (std::uint32_t n = 0; n < 20; ++n) {
        RandomState rng = seeded(n);
        // With all levels at 0 the respawn flag alone guarantees one trader and one pirate, so the
        // result does not depend on the seed. The loop tries 20 of them.
        const auto ships = spawn({}, {0, 0, 1}, orv_test::npc::anchors(), levels(0, 0, 0), 2, rng, kSpawnRespawn,
                                 orv_test::npc::fake_specs());
        ASSERT_EQ(ships.size(), 2u);
        EXPECT_EQ(ships[0].role, Role::Trader);
        EXPECT_EQ(ships[0].state, State::Transit);
        EXPECT_EQ(ships[0].station, std::optional<std::uint64_t>{4});
        EXPECT_EQ(ships[1].role, Role::Pirate);
        EXPECT_EQ(ships[1].id, 1u);
        EXPECT_NEAR(horizontal(ships[1].position, orv_test::npc::anchors()[0].position), 27'500'000.0, 2.0);
    }
}

TEST(DirectSpawn, WithoutTheArrivalFlagNothingIsDockedOrParked) {
    for (std::uint32_t n = 0; n < 20; ++n) {
        RandomState rng = seeded(n);
        // The police level is 1 and trade is at 255, yet with no flags set neither police nor
        // docked or parked ships may appear. An empty result would also be accepted.
        const auto ships = spawn({}, {0, 0, 1}, orv_test::npc::anchors(), levels(0, 1, 255), 2, rng, 0,
                                 orv_test::npc::fake_specs());
        for (const NpcShip& s : ships) {
            EXPECT_EQ(s.role, Role::Trader);  // no police without respawn, no pirates at level 0
            EXPECT_EQ(s.state, State::Transit);
        }
    }
}

TEST(DirectSpawn, FortyShipsAndThePoliceShipBeyond) {
    std::size_t full = 0;
    for (std::uint32_t n = 0; n < 20; ++n) {
        RandomState rng = seeded(n);
        const auto ships = spawn({}, {0, 0, 1}, orv_test::npc::anchors(), levels(255, 1, 255), 2, rng,
                                 kSpawnRespawn | kSpawnArrival, orv_test::npc::fake_specs());
        const auto police = std::count_if(ships.begin(), ships.end(), [](const NpcShip& s) { return s.role == Role::Police; });
        EXPECT_EQ(police, 1);
        // The limit of 40 covers the ordinary ships. The police ship is added past it, so 41 is
        // the largest possible size.
        EXPECT_LE(ships.size(), 41u);
        for (std::size_t i = 0; i < ships.size(); ++i) EXPECT_EQ(ships[i].id, i);
        if (ships.size() == 41) ++full;
    }
    // At least one seed must fill the list completely, otherwise the limit would not have been
    // reached by this test.
    EXPECT_GT(full, 0u);
}

TEST(DirectSpawn, PiratesAheadAndTheirFormations) {
    const Triple64 reference{1'000'000, 2'000'000, 3'000'000};
    RandomState rng = seeded(9);
    // With no anchors the reference serves as the pirates' anchor. The pirate level of 3 is cut to
    // 2, which keeps the group to a leader and one escort.
    const auto ships = spawn(reference, {0, 0, 1}, {}, levels(3, 0, 0), 0, rng, kSpawnRespawn | kSpawnPiratesAhead,
                             orv_test::npc::fake_specs());
    ASSERT_EQ(ships.size(), 3u);  // one trader, two pirates (min(level, 2))
    const NpcShip& first = ships[1];
    EXPECT_EQ(first.role, Role::Pirate);
    EXPECT_EQ(first.anchor, reference);
    // Heading +z: the side vector is (1, 0, 0); the leader sits 800,000 to that side.
    EXPECT_EQ(first.position[0], reference[0] + 800'000);
    EXPECT_EQ(first.position[1], reference[1]);
    // The distance ahead is partly drawn, so only its range from 3'500'000 up to but not including
    // 4'500'000 is fixed.
    EXPECT_GE(first.position[2] - reference[2], 3'500'000);
    EXPECT_LT(first.position[2] - reference[2], 4'500'000);
    const NpcShip& second = ships[2];
    // The second pirate starts on the opposite side, 1'600'000 from the leader along x. Unlike a
    // planned wingman it does not begin at its formation place; the formation below is where it
    // stands relative to the leader as an escort.
    EXPECT_EQ(second.position[0], reference[0] - 800'000);
    EXPECT_EQ(second.state, State::Escort);
    EXPECT_EQ(second.leader, std::optional<std::uint32_t>{first.id});
    EXPECT_EQ(second.formation, (Triple64{400'000, 0, -400'000}));
}

TEST(DirectSpawn, UndescribedModelsFallBackToTheRoleList) {
    // Every trader model but 28 lacks a description: list 1 is tried in order.
    std::set<std::uint32_t> missing;
    // Leaves model 28 as the only described one from 1 to 99, so the drawn model is of no
    // consequence: both ships have to end up as Hull 28.
    for (std::uint32_t m = 1; m < 100; ++m)
        if (m != 28) missing.insert(m);
    RandomState rng = seeded(1);
    const auto ships =
        spawn({}, {0, 0, 1}, {}, levels(0, 0, 0), 2, rng, kSpawnRespawn, orv_test::npc::fake_specs(missing));
    ASSERT_EQ(ships.size(), 2u);  // the pirate falls back to list 10, whose first model is 28 as well
    EXPECT_EQ(ships[0].type_name, "Hull 28");
    EXPECT_EQ(ships[0].name, "Hull 28 1");
    EXPECT_EQ(ships[1].type_name, "Hull 28");
    EXPECT_EQ(ships[1].role, Role::Pirate);
}

// --- single ships ---

TEST(SingleShips, ScriptShipsAndObjects) {
    const auto spec = orv_test::npc::ship_spec();
    const Triple64 at{10, 20, 30};
    RandomState rng = seeded(1);
    // The second argument becomes the id, and the name shows it plus one.
    const NpcShip held = script_ship(spec, 3, at, rng);
    EXPECT_EQ(held.name, "Tolvu 4");
    EXPECT_EQ(held.id, 3u);
    EXPECT_EQ(held.state, State::Hold);
    EXPECT_EQ(held.role, Role::Trader);
    EXPECT_EQ(held.speed, 0.0);
    EXPECT_EQ(held.anchor, at);

    const NpcShip attacker = script_attacker(spec, 4, at, rng);
    EXPECT_EQ(attacker.name, "Tolvu 5");
    EXPECT_TRUE(attacker.hostile);
    EXPECT_EQ(attacker.state, State::Attack);

    const NpcShip object = script_object(spec, 5, at, rng);
    // A scripted object is not numbered: its name is the bare type name, although it does receive
    // an id.
    EXPECT_EQ(object.name, "Tolvu");
    EXPECT_EQ(object.id, 5u);
    EXPECT_FALSE(object.hostile);
    EXPECT_FALSE(object.laser);
    EXPECT_EQ(object.state, State::Hold);
    // An object cannot move or turn, so all four values are expected to be 0 and are checked
    // through their sum.
    EXPECT_EQ(object.max_speed + object.accel + object.turn_rate + object.speed, 0.0);
}

TEST(SingleShips, PadTraderAndContractTarget) {
    const auto spec = orv_test::npc::ship_spec();
    RandomState rng = seeded(2);
    // The last argument sets both the timer and the span, so the wait begins full at 5'000.
    const NpcShip docked = pad_trader(spec, 6, {1, 2, 3}, 11, rng, 5'000.0);
    EXPECT_EQ(docked.state, State::Docked);
    EXPECT_EQ(docked.dock_timer, 5'000.0);
    EXPECT_EQ(docked.dock_span, 5'000.0);
    EXPECT_EQ(docked.station, std::optional<std::uint64_t>{11});
    EXPECT_EQ(docked.name, "Tolvu 7");

    // The target flies to station 11 like an ordinary arrival. The contract number 42 stored on
    // the ship is what links it to its contract.
    const NpcShip target = contract_target(spec, 7, {0, 0, 0}, {0, 0, 1'000'000}, 11, 42, rng);
    EXPECT_EQ(target.contract, std::optional<std::uint32_t>{42});
    EXPECT_EQ(target.state, State::Transit);
}

}  // namespace
}  // namespace orv_core::npc
