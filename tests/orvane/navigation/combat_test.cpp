/*
 * Exercises combat on a live Navigator: damage to ships, what shooting them costs or earns the
 * player, and the handling of decoys, locks, missiles and targets. `apply_damage` works on one
 * ship alone, while `script_damage`, `damage_ship` and `player_attack` find the ship by id in
 * `ships`. Of these, `player_attack` also brings in the law, the score and the reaction of police.
 * The tests place ships straight into the navigator and read the results from its fields, so no
 * time passes between calls.
 */
#include "orvane/navigation/navigator.hpp"

#include "support/navigation/live_world.hpp"
#include "support/npc/ships.hpp"

#include <gtest/gtest.h>

namespace {

namespace nav = orvane::navigation;
namespace test = orv_test::navigation;
using nav::Kind;
using nav::Triple64;
using nav::Navigator;
using orv_core::npc::NpcShip;
using orv_core::npc::Role;
using orv_core::npc::State;

// Ships start in Transit, so a test that needs a dead, docked or attacking one changes the state
// afterwards.
NpcShip ship(Role role, std::uint32_t id, std::uint16_t shields, std::uint16_t hull) {
    NpcShip s = orv_test::npc::ship_in(State::Transit, role, {});
    s.id = id;
    s.damage.shields = shields;
    s.damage.hull = hull;
    return s;
}

// Damage is capped at 2^31 - 1, then its low 16 bits are used. Shields absorb first and the hull
// takes the rest. The outcome is 0 when the hull is untouched, 1 when it is hit and holds, and 2
// when the ship is destroyed.
TEST(LiveCombat, DamageRule) {
    struct Case { std::uint16_t shields, hull; std::uint32_t damage; std::uint16_t want_shields, want_hull; std::uint8_t outcome; };
    // In the first row 70,000 - 65,536 = 4,464, which takes the shields from 5000 to 536. In the
    // last row the cap gives 65,535; the shields take 1000, and 65,000 - 64,535 leaves 465.
    // Without the cap the low bits would be 65,534 and 466 would remain.
    const Case kCases[] = {
        {5000, 400, 70'000, 536, 400, 0},         // 70,000 deals 4,464
        {100, 400, 65'536, 100, 400, 0},          // 65,536 deals nothing
        {100, 400, 100, 0, 400, 0},               // shields equal to the damage go to 0
        {100, 400, 499, 0, 1, 1},
        {100, 400, 500, 0, 0, 2},                 // a hull hit equal to the hull destroys
        {0, 65'535, 0xFFFFFFFF, 0, 0, 2},         // cut to 2^31 - 1, then to 65,535
        {1000, 65'000, 0xFFFFFFFE, 0, 465, 1},
    };
    for (const Case& c : kCases) {
        NpcShip s = ship(Role::Trader, 4, c.shields, c.hull);
        EXPECT_EQ(nav::apply_damage(s, c.damage), c.outcome) << c.damage;
        EXPECT_EQ(s.damage.shields, c.want_shields) << c.damage;
        EXPECT_EQ(s.damage.hull, c.want_hull) << c.damage;
        EXPECT_EQ(s.state == State::Dead, c.outcome == 2) << c.damage;
        // The death timer starts only on destruction, whereas smoke starts with any hit that
        // reaches the hull.
        EXPECT_EQ(s.death, c.outcome == 2 ? 0.6 : 0.0) << c.damage;
        EXPECT_EQ(s.smoke_timeout, c.outcome == 0 ? 0 : 10) << c.damage;
    }
}

// The scripts remove a ship with 4,294,967,295: it is destroyed even when its shields and
// hull together exceed 65,535; other values keep the damage rule.
TEST(LiveCombat, ScriptRemovalDestroysAnyShip) {
    struct Case { std::uint32_t damage; bool destroyed; std::uint16_t hull; };
    // Shields and hull add up to 66,000, more than the damage rule can deal in one hit. The rule
    // therefore leaves a hull of 465 for both smaller values, and only the exact removal value
    // goes around it.
    const Case kCases[] = {{4'294'967'295u, true, 0}, {65'535, false, 465}, {4'294'967'294u, false, 465}};
    for (const Case& c : kCases) {
        Navigator n = test::navigator_of({test::body({.kind = Kind::Station, .bays = 3})});
        NpcShip s = ship(Role::Trader, 7, 1000, 65'000);
        s.station = 0;
        s.bay = 3;
        // The ship is linked to its pad from both sides, so the test can see that destroying it
        // frees the pad.
        n.starport(0).pads[3] = nav::bay_key(7);
        n.ships.push_back(s);
        EXPECT_EQ(n.script_damage(7, c.damage), c.destroyed) << c.damage;
        EXPECT_EQ(n.ships[0].damage.hull, c.hull) << c.damage;
        EXPECT_EQ(n.ships[0].state == State::Dead, c.destroyed) << c.damage;
        EXPECT_EQ(n.traffic.at(0).pads[3], c.destroyed ? 0 : nav::bay_key(7)) << c.damage;
        // Script damage that the ship survives leaves no visual effect, even when it reaches the
        // hull.
        EXPECT_EQ(n.effects.to_vec().empty(), !c.destroyed) << c.damage;
        // Nothing is put down to the player.
        EXPECT_FALSE(n.legal.wanted);
        EXPECT_EQ(n.career.ostrel, 0u);
    }
    Navigator n;
    // An unknown id is reported as not destroyed, even with the removal value.
    EXPECT_FALSE(n.script_damage(1, 4'294'967'295u));
}



// The hit of 100 stays within the 500 shields, so the offence comes from shooting at all and not
// from a kill. The starport, at index 1, is 3 km from the player and close enough to be the
// offended one.
TEST(LiveCombat, ShootingAPirateOffendsNobodyATraderOffendsTheStarport) {
    for (const Role role : {Role::Pirate, Role::Trader}) {
        Navigator n = test::navigator_of({test::body({.kind = Kind::Planet}),
                                          test::body({.kind = Kind::Starport, .position = {3'000'000, 0, 0}})});
        n.player_at = {0, 0, 0};
        n.ships.push_back(ship(role, 3, 500, 500));
        const auto a = n.player_attack(3, 100);
        ASSERT_TRUE(a);
        const bool trader = role == Role::Trader;
        EXPECT_EQ(a->offended, trader);
        EXPECT_EQ(n.legal.wanted, trader);
        EXPECT_EQ(n.legal.offences, trader ? 1u : 0u);
        EXPECT_EQ(n.offended, trader ? std::optional<std::size_t>(1) : std::nullopt);
        EXPECT_EQ(a->outcome, 0);
    }
}

TEST(LiveCombat, PoliceThatSurvivesTurnsHostileOneDestroyedDoesNot) {
    struct Case { std::uint32_t damage; bool turned; State state; };
    // The police ship has 200 shields and 300 hull. It survives 100 and turns on the player; 5000
    // destroys it, and a dead ship must not be put back into Attack.
    const Case kCases[] = {{100, true, State::Attack}, {5000, false, State::Dead}};
    for (const Case& c : kCases) {
        Navigator n;
        n.ships.push_back(ship(Role::Police, 5, 200, 300));
        const auto a = n.player_attack(5, c.damage);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->turned, c.turned);
        EXPECT_EQ(a->destroyed, !c.turned);
        EXPECT_EQ(n.ships[0].state, c.state);
        EXPECT_EQ(n.ships[0].hostile, c.turned);
        EXPECT_EQ(n.ships[0].responding, c.turned);
    }
}

// A kill adds the ship's rating to the score, held between 0 and 2^32 - 1: 5 - 12 stops at 0 and
// does not wrap. `score_step` is set in the two rows that cross 65,536, one upwards and one
// downwards.
TEST(LiveCombat, RatingMovesTheScoreWithinItsRange) {
    struct Case { std::uint32_t score; std::int16_t rating; std::uint32_t want; bool step; };
    const Case kCases[] = {{5, -12, 0, false}, {65'535, 1, 65'536, true}, {0xFFFFFFF0u, 100, 0xFFFFFFFFu, false},
                           {70'000, -5000, 65'000, true}};
    for (const Case& c : kCases) {
        Navigator n;
        n.career.ostrel = c.score;
        // With no shields and a hull of 10, the hit of 10 destroys the ship exactly, which is what
        // brings the rating into play.
        NpcShip s = ship(Role::Pirate, 8, 0, 10);
        s.rating = c.rating;
        s.bounty = 250;
        s.contract = 41;
        n.ships.push_back(s);
        const auto a = n.player_attack(8, 10);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->outcome, 2);
        EXPECT_EQ(n.career.ostrel, c.want) << c.score;
        EXPECT_EQ(a->score_step, c.step) << c.score;
        // The answer passes on the ship's bounty, contract and rating as they were set.
        EXPECT_EQ(a->bounty, 250u);
        EXPECT_EQ(a->contract, 41u);
        EXPECT_EQ(a->rating, c.rating);
    }
}

TEST(LiveCombat, HitsOnDeadOrMissingShips) {
    Navigator n;
    NpcShip dead = ship(Role::Trader, 2, 0, 0);
    dead.state = State::Dead;
    n.ships.push_back(dead);
    const auto a = n.player_attack(2, 50);
    ASSERT_TRUE(a);
    // A wreck can still be hit: it answers 1, not a second destruction, and shooting at it is no
    // offence although it was a trader.
    EXPECT_EQ(a->outcome, 1);
    EXPECT_FALSE(a->offended);
    EXPECT_EQ(n.player_attack(99, 50), std::nullopt);
    // A missing ship gives 255 here, where `player_attack` returns an empty answer.
    EXPECT_EQ(n.damage_ship(99, 50), 255);
    EXPECT_EQ(n.damage_ship(2, 50), 1);
    EXPECT_EQ(n.effects.to_vec().size(), 1u);  // the hit's spark
}

TEST(LiveCombat, StarportZoneEndsAtTwoToThe32) {
    struct Case { std::int64_t x; bool inside; };
    // The limit is exclusive: 4,294,967,295 mm, about 4,295 km, is inside and one more is outside.
    // The orbital station at distance 0 does not count, as the last row finds nobody to offend.
    const Case kCases[] = {{0, true}, {4'294'967'295, true}, {4'294'967'296, false}};
    for (const Case& c : kCases) {
        Navigator n = test::navigator_of({test::body({.kind = Kind::Station, .position = {0, 0, 0}}),
                                          test::body({.kind = Kind::Starport, .position = {c.x, 0, 0}})});
        n.mark_offended({0, 0, 0});
        EXPECT_EQ(n.offended, c.inside ? std::optional<std::size_t>(1) : std::nullopt) << c.x;
        // Firing without hitting anything is enough to make the player wanted, but only inside a
        // starport's zone.
        const auto warning = n.player_fired({0, 0, 0});
        EXPECT_EQ(warning.has_value(), c.inside) << c.x;
        EXPECT_EQ(n.legal.wanted, c.inside) << c.x;
        if (warning) {
            EXPECT_FALSE(warning->extra);
        }
    }
}

TEST(LiveCombat, NearestStarportByBandThenDistance) {
    Navigator n = test::navigator_of({test::body({.kind = Kind::Starport, .position = {40'000, 0, 0}}),
                                      test::body({.kind = Kind::Starport, .position = {0, 30'000, 0}}),
                                      test::body({.kind = Kind::Starport, .position = {0, 0, 30'000}})});
    // Index 0 is 40,000 away and loses although it comes first. Indices 1 and 2 tie at 30,000, and
    // the lower one is taken.
    n.mark_offended({0, 0, 0});
    EXPECT_EQ(n.offended, 1u);
}

TEST(LiveCombat, SeventeenChaffLaunchesKeepSixteenDecoys) {
    Navigator n;
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 17; ++i) ids.push_back(n.deploy_chaff({i, 0, 0}, 500));
    // Ids are the launch counter plus 0x80000000. The seventeenth launch is number 16, hence
    // 0x80000010, and it pushes out the oldest decoy, so the list now begins with 0x80000001.
    EXPECT_EQ(ids.front(), 0x80000000u);
    EXPECT_EQ(ids.back(), 0x80000010u);
    ASSERT_EQ(n.decoys.size(), 16u);
    EXPECT_EQ(n.decoys.front().id, 0x80000001u);
    // Sets the counter to the last value whose id still fits in 32 bits; the one after it
    // overflows to 0.
    n.next_decoy = 0x7FFFFFFF;
    EXPECT_EQ(n.deploy_chaff({}, 1), 0xFFFFFFFFu);
    EXPECT_EQ(n.deploy_chaff({}, 1), 0u);  // wraps
}

TEST(LiveCombat, ShipLockCycles) {
    Navigator n;
    for (std::uint32_t id : {11u, 12u, 13u}) n.ships.push_back(ship(Role::Trader, id, 1, 1));
    // A dead ship is skipped, which leaves 11 and 12 to cycle through.
    n.ships[2].state = State::Dead;
    EXPECT_EQ(n.cycle_ship_lock(-1)->id, 12u);  // the last eligible one
    EXPECT_EQ(n.cycle_ship_lock(1)->id, 11u);
    // A step may be larger than the list: from 11 at position 0, three steps among two ships end
    // at position 1, ship 12.
    EXPECT_EQ(n.cycle_ship_lock(3)->id, 12u);
    EXPECT_EQ(n.locked_ship()->id, 12u);
    n.ships.clear();
    // With no ship left, cycling also drops the old lock, so no id of a vanished ship remains.
    EXPECT_EQ(n.cycle_ship_lock(1), nullptr);
    EXPECT_EQ(n.ship_lock, std::nullopt);
}

TEST(LiveCombat, PlayerMissileMakesItsTargetEvade) {
    Navigator n;
    n.ships.push_back(ship(Role::Trader, 21, 1, 1));
    n.ships.push_back(ship(Role::Trader, 22, 1, 1));
    n.ships[1].state = State::Docked;
    const auto spec = orv_core::missile::Spec::ballistic(6, 500);
    const nav::Axes axes = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // Launcher 0 stands for the player; the missile stores 0xFFFFFFFF as its owner, and the view
    // follows it.
    n.launch_missile(spec, 0x80, 0, 21, {}, axes, 1, 1000);
    ASSERT_EQ(n.missiles.missiles.size(), 1u);
    EXPECT_EQ(n.missile_view, n.missiles.missiles[0].id);
    EXPECT_EQ(n.missiles.missiles[0].owner, 0xFFFFFFFFu);
    EXPECT_EQ(n.ships[0].state, State::Evade);
    // The target remembers which missile it is evading by id.
    EXPECT_EQ(n.ships[0].missile_target, n.missiles.missiles[0].id);
    EXPECT_EQ(n.viewed_missile(), &n.missiles.missiles[0]);
    // Here ship 21 is the launcher and the target is docked. A docked ship must not be pulled into
    // Evade.
    n.launch_missile(spec, 0x80, 21, 22, {}, axes, 1, 1000);
    EXPECT_EQ(n.ships[1].state, State::Docked);
    EXPECT_EQ(n.missile_view, n.missiles.missiles[0].id);  // a ship's launch leaves the view
}

TEST(LiveCombat, CombatModeAndEngagement) {
    Navigator n = test::navigator_of({test::body({.kind = Kind::Station}), test::body({.kind = Kind::Starport})});
    NpcShip foe = ship(Role::Pirate, 31, 1, 1);
    foe.state = State::Attack;
    // The ship is made a full opponent, so that docking alone accounts for the change in
    // `combat_mode` below.
    foe.in_combat = foe.hostile = true;
    n.ships.push_back(foe);
    EXPECT_TRUE(n.combat_mode());
    n.docked = 0;
    EXPECT_FALSE(n.combat_mode());
    n.docked = 1;
    n.new_game = nav::NewGameState{};
    EXPECT_EQ(n.engage_body(0), nullptr);  // still on the new game's start pad
    // Once a take-off state is set, the new game's start pad no longer blocks choosing a target.
    n.takeoff = 36;
    EXPECT_EQ(n.engage_body(0), &n.bodies[0]);
    EXPECT_EQ(n.target, 0u);
    EXPECT_EQ(n.locked, 0u);
    // The world has two bodies, so index 2 is just past the end and yields null.
    EXPECT_EQ(n.engage_body(2), nullptr);
    EXPECT_EQ(n.engage_ship(31)->id, 31u);
    // The two kinds of target exclude each other here: picking a ship clears the chosen body.
    EXPECT_EQ(n.target, std::nullopt);
    EXPECT_EQ(n.ship_target, 31u);
    n.landed = nav::Landed{.index = 1, .state = 46};
    EXPECT_EQ(n.engage_locked(), nullptr);
    n.autopilot_notice("Clearance refused.");
    // Clears the waiting notice by hand, so the last check proves that repeating the same text
    // does not post it again.
    n.pending_notice.reset();
    n.autopilot_notice("Clearance refused.");
    EXPECT_EQ(n.pending_notice, std::nullopt);
}

}  // namespace
