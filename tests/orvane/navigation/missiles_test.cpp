/*
 * Runs the navigator's missile code a call or two at a time and checks what the end of a missile
 * does to everything that refers to it: ships, bays, effects, object slots, missile_view and
 * missile_lock. Each test builds a small world by hand and puts its missiles straight into the
 * field. Slots are filled by a tick or by sync_object_slots, and one of these has to come before a
 * slot lookup or a record is asked for. Where the random words are compared, the number of draws
 * is part of what is tested.
 */
#include "orvane/navigation/navigator.hpp"

#include "support/navigation/live_world.hpp"
#include "support/npc/ships.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <variant>
#include <vector>

namespace {

namespace nav = orvane::navigation;
namespace test = orv_test::navigation;
namespace effects = orv_core::effects;
using nav::Kind;
using nav::Navigator;
using orv_core::missile::kPlayerId;
using orv_core::npc::NpcShip;
using orv_core::npc::Role;
using orv_core::npc::State;
using orv_test::npc::homing_missile;
using orv_test::npc::ship_in;

NpcShip ship(std::uint32_t id, State state, nav::Triple64 position) {
    NpcShip s = ship_in(state, Role::Pirate, position);
    s.id = id;
    return s;
}

// Ship 3 evades missile `id`.
NpcShip evader(std::uint32_t id) {
    NpcShip s = ship(3, State::Evade, {0, 90'000'000, 0});
    // Both fields are set so that their reset can be seen: once the missile is gone the ship must
    // be back in Attack, with no missile_target and ecm_attempted false.
    s.missile_target = id;
    s.ecm_attempted = true;
    return s;
}

// Returns a copy, so a later tick does not alter what a test has already read.
std::vector<effects::Effect> held(const Navigator& n) { return n.effects.to_vec(); }

// Every value is matched exactly, which keeps other explosions at the same spot from being counted
// as a missile's flash. The up vector is left out because it comes from a random draw.
bool is_flash_at(const effects::Effect& e, const nav::Triple64& at) {
    return e.kind == effects::Kind::Explosion && e.model == 155 && e.position == at && e.timer == 65'535 &&
           e.size == 65'535 && e.forward == orv_core::npc::Vector{0, 0, 1};
}

TEST(MissileTick, AKillFreesTheBayExplodesAndFlashes) {
    // The two masses lie on either side of the rule for small ships: 5 has its flashes made
    // smaller, while 10 is the first that does not.
    for (const std::uint16_t mass : {std::uint16_t{5}, std::uint16_t{10}}) {
        Navigator n = test::navigator_of({test::body({.kind = Kind::Station, .position = {0, 0, 0}})});
        // Approaching its station with a bay held: the field never targets Docked ships.
        NpcShip victim = ship(9, State::Approach, {0, 0, 5'000});
        // No shields and a hull of 10 against the missile's 300 damage make the kill certain.
        victim.damage = {.shields = 0, .shields_max = 0, .hull = 10, .mass = mass};
        victim.station = 0;
        // Bay 0 counts as held, as any other; the other two bays held by other ships.
        n.starport(0).pads[0] = nav::bay_key(9);
        n.starport(0).pads[1] = 20;
        n.starport(0).pads[2] = 21;
        victim.bay = 0;
        ASSERT_EQ(n.starport(0).bay_of(nav::bay_key(9)), 0);
        n.ships = {victim, evader(0)};
        // Starting on top of the victim, the missile hits in the first tick. Its id is 0, the same
        // id the evader and missile_view hold, so zero has to work as a real id and not as "none".
        auto m = homing_missile(victim.position, 9);
        m.spec.damage = 300;
        n.missiles.missiles = {m};
        n.missiles.next_id = 1;
        n.missile_view = 0;
        n.missile_lock = 9;

        // The expected burst is worked out before the tick and on a copy of the random words.
        // Drawing from n.random itself would give the tick different words.
        orv_core::RandomState words = n.random;
        auto burst = effects::explosion(victim.position, victim.velocity, victim.cargo, victim.axes(), words);

        const auto events = n.tick_missiles_at_with({0, 0, -90'000'000}, {0, 0, 0}, 100, false, 0.02, false);
        ASSERT_EQ(events.size(), 1u);
        ASSERT_EQ(std::get<orvane::missile::ShipHit>(events[0]).outcome, 2);
        EXPECT_EQ(n.ships[0].state, State::Dead);
        EXPECT_EQ(n.starport(0).bay_of(nav::bay_key(9)), std::nullopt);
        // This asks only whether the other two ships still hold a bay, not which one; the kill may
        // release no key but the victim's.
        EXPECT_TRUE(n.starport(0).bay_of(20) && n.starport(0).bay_of(21));
        EXPECT_EQ(n.missile_view, std::nullopt);
        EXPECT_EQ(n.missile_lock, 9u);  // checked before the field moves
        EXPECT_EQ(n.ships[1].state, State::Attack);
        EXPECT_EQ(n.ships[1].missile_target, std::nullopt);
        EXPECT_FALSE(n.ships[1].ecm_attempted);

        // The burst as the explosion made it, small ships' flashes a step smaller, then
        // the missile's own flash where it was before the frame.
        const auto now = held(n);
        ASSERT_EQ(now.size(), burst.size() + 1) << mass;
        std::size_t flashes = 0;
        for (const auto& e : now) flashes += is_flash_at(e, victim.position) ? 1 : 0;
        EXPECT_EQ(flashes, 1u) << mass;
        std::size_t shifted = 0;  // the missile's flash keeps shift 0
        for (const auto& e : now) shifted += e.kind == effects::Kind::Explosion && e.shift == -1 ? 1 : 0;
        std::size_t explosions = 0;
        std::size_t kept = 0;
        for (const auto& e : burst) {
            explosions += e.kind == effects::Kind::Explosion ? 1 : 0;
            kept += e.kind == effects::Kind::Explosion && e.shift == -1 ? 1 : 0;
        }
        // Without an explosion in the burst the next comparison could hold as 0 == 0 and prove
        // nothing.
        ASSERT_GT(explosions, 0u);
        // At mass 5 all explosions of the burst must be at shift -1; at mass 10 only those that
        // the burst itself made so. If the missile's own flash were shifted too, the count would
        // be one too high in both cases.
        EXPECT_EQ(shifted, mass < 10 ? explosions : kept) << mass;
        EXPECT_EQ(n.slots.slot_of_decoy(9).has_value(), true);  // still listed until the ship tick drops it

        // The next tick clears the lock on the dead ship, even with nothing in flight.
        EXPECT_TRUE(n.tick_missiles_at_with({}, {}, 100, false, 0.02, false).empty());
        EXPECT_EQ(n.missile_lock, std::nullopt);
    }
}

TEST(MissileTick, VanishedMissilesFlashWithOneDrawEach) {
    struct Case {
        const char* what;
        orvane::missile::MissileEvent event;
    };
    const nav::Triple64 at{0, 0, 9'000'000};
    const Case kCases[] = {{"expired", orvane::missile::Expired{6, 77}},
                           {"on a decoy", orvane::missile::DecoyHit{6, 0x80000002}}};
    for (const Case& c : kCases) {
        Navigator n = test::navigator_of({});
        n.ships = {evader(6)};
        auto m = homing_missile(at, 77);
        m.id = 6;
        if (std::holds_alternative<orvane::missile::Expired>(c.event)) {
            // These values make the missile expire in this tick. No ship 77 exists here, yet the
            // event still carries it as the target.
            m.updates = 60;
            m.guidance = 0.39;
        } else {
            // The decoy sits exactly where the missile is, so the hit comes at once, and it gets
            // its slot before the tick runs.
            n.decoys = {{0x80000002, at, 20}};
            n.slots.sync_decoys(n.decoys);
            m.target = 0x80000002;
        }
        n.missiles.missiles = {m};
        n.missiles.next_id = 7;
        const auto events = n.tick_missiles_at_with({0, 0, -70'000}, {}, 100, false, 0.02, false);
        EXPECT_EQ(events, std::vector<orvane::missile::MissileEvent>{c.event}) << c.what;
        // One step of the default words: angle index 0xC089.
        EXPECT_EQ(n.random, (orv_core::RandomState{0x41CEC089, 0x8ACF0246})) << c.what;
        // 0xC089 is 49,289, the low half of the first word after the step. Over 65,536 that is
        // 0.7521 of a turn, or about 270.75 degrees, so up is close to (1, 0.013, 0), at right
        // angles to the flash's forward +z.
        const double a = 49'289.0 / 65'536.0 * 2 * std::numbers::pi;
        const auto now = held(n);
        ASSERT_EQ(now.size(), 1u) << c.what;
        EXPECT_TRUE(is_flash_at(now[0], at)) << c.what;
        EXPECT_EQ(now[0].up, (orv_core::npc::Vector{-std::sin(a), std::cos(a), 0})) << c.what;
        EXPECT_EQ(now[0].velocity, (orv_core::npc::Vector{0, 0, 0}));
        // Expiry and a decoy hit must both release the evader, though the missile never reached a
        // ship.
        EXPECT_EQ(n.ships[0].state, State::Attack) << c.what;
        EXPECT_EQ(n.slots.slot_of_missile(6), std::nullopt);
    }
}

TEST(MissileTick, NoMissilesStillSyncsTheSlots) {
    Navigator n = test::navigator_of({});
    n.ships = {ship(4, State::Attack, {})};
    n.decoys = {{0x80000001, {}, 20}};
    EXPECT_TRUE(n.tick_missiles_inner(std::nullopt, false, false, 0.02).empty());
    // slot_of_decoy looks up ships as well as decoys: ship 4 is found by its id, the decoy by its
    // own key. Both got their slots from this tick although no missile was in flight.
    EXPECT_TRUE(n.slots.slot_of_decoy(4).has_value());
    EXPECT_TRUE(n.slots.slot_of_decoy(0x80000001).has_value());
    EXPECT_TRUE(held(n).empty());
}

TEST(Ecm, DestroyedMissilesFlashAndReleaseTheirEvaders) {
    Navigator n = test::navigator_of({});
    n.ships = {evader(5)};
    auto m = homing_missile({1, 2, 3}, 3);
    m.id = 5;
    n.missiles.missiles = {m};
    n.missiles.next_id = 6;
    // No tick runs in this test, so the slots are filled by hand; otherwise there would be no
    // missile slot for the ECM to free.
    n.sync_object_slots();
    n.missile_view = 5;
    ASSERT_TRUE(n.slots.slot_of_missile(5));

    const auto losses = n.ecm_with(false, false);
    ASSERT_EQ(losses.size(), 1u);
    EXPECT_EQ(losses[0].id, 5u);
    EXPECT_EQ(n.slots.slot_of_missile(5), std::nullopt);
    EXPECT_EQ(n.missile_view, std::nullopt);
    EXPECT_EQ(n.ships[0].state, State::Attack);
    // One draw for the one missile destroyed, leaving the same words as a missile that vanishes in
    // flight.
    EXPECT_EQ(n.random, (orv_core::RandomState{0x41CEC089, 0x8ACF0246}));
    ASSERT_EQ(held(n).size(), 1u);
    EXPECT_TRUE(is_flash_at(held(n)[0], {1, 2, 3}));

    // Nothing to destroy: nothing happens.
    const Navigator before = n;
    EXPECT_TRUE(n.ecm_with(true, true).empty());
    // Unchanged words show that an ECM with no missile to destroy makes no draw, even with both
    // arguments true.
    EXPECT_EQ(n.random, before.random);
    EXPECT_EQ(held(n), held(before));
}

TEST(MissileRecords, OwnersAndTargetsBySlotKey) {
    Navigator n = test::navigator_of({});
    // Reserved before the sync, so that player_slot() has a value to give below.
    n.slots.reserve_player();
    n.ships = {ship(4, State::Attack, {}), ship(8, State::Attack, {})};
    n.decoys = {{0x80000001, {}, 20}};
    auto by_player = homing_missile({}, 4);
    by_player.owner = kPlayerId;
    by_player.id = 1;
    auto by_ship = homing_missile({}, kPlayerId);
    by_ship.owner = 8;
    by_ship.id = 2;
    auto by_decoy = homing_missile({}, 0x80000001);  // keys are matched exactly
    by_decoy.owner = 0x80000001;
    by_decoy.id = 3;
    // A spent missile stays in the field's list but must get no record, alone or in the full list.
    auto spent = homing_missile({}, 4);
    spent.id = 9;
    spent.state = orv_core::missile::State::Spent;
    n.missiles.missiles = {by_player, by_ship, by_decoy, spent};
    n.sync_object_slots();

    // Serves ships and decoys alike. A key without a slot makes value() throw, so the test stops
    // there instead of comparing wrong records.
    const auto slot = [&](std::uint32_t key) { return n.slots.slot_of_decoy(key).value(); };
    const std::uint8_t player = n.slots.player_slot().value();
    namespace record = orv_core::object_record;
    struct Case {
        const orv_core::missile::Missile* m;
        // Target comes before owner, the order in which missile_record takes them.
        std::uint8_t target, owner;
    };
    const Case kCases[] = {{&by_player, slot(4), player}, {&by_ship, player, slot(8)},
                           {&by_decoy, slot(0x80000001), slot(0x80000001)}};
    std::vector<std::pair<std::uint8_t, record::ObjectRecord>> all;
    for (const Case& c : kCases) {
        const std::uint8_t own = n.slots.slot_of_missile(c.m->id).value();
        const auto want = record::missile_record(*c.m, own, c.target, c.owner);
        EXPECT_EQ(n.missile_object_record(c.m->id), want) << c.m->id;
        all.emplace_back(own, want);
    }
    EXPECT_EQ(n.missile_object_record(9), std::nullopt);   // spent
    EXPECT_EQ(n.missile_object_record(77), std::nullopt);  // unknown
    // The full list follows the order of the missiles in the field and pairs each record with the
    // missile's own slot.
    EXPECT_EQ(n.missile_object_records(), all);
}

}  // namespace
