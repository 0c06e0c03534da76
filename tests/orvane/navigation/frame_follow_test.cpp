/*
 * Checks what Navigator does with the things around the player's ship: the body whose frame it
 * follows, the dust, loose cargo, the space in the hold and the locked ship. follow picks the
 * frame body from the body list and the landed, sequence and target values, stores it in frame and
 * hands out a pending drift once. follow and tick_dust work on the same dust field, which draws
 * from the navigator's own generator. scoop removes effects from the table it reads, so its result
 * and what is left are checked together.
 */
#include "orvane/navigation/navigator.hpp"

#include "support/navigation/live_world.hpp"
#include "support/navigation/world_cache.hpp"
#include "support/npc/ships.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

namespace nav = orvane::navigation;
namespace test = orv_test::navigation;
using nav::Kind;
using nav::Navigator;
using nav::Triple64;

// Bodies lie on the x axis and follow is asked from the origin, so |x| is the distance in the
// cases below.
nav::Body world(Kind kind, std::int64_t x, std::int64_t radius) {
    return test::body({.kind = kind, .position = {x, 0, 0}, .radius = radius});
}
nav::Body port(Kind kind, std::int64_t x, std::optional<std::size_t> parent = std::nullopt) {
    nav::Body b = test::body({.kind = kind, .position = {x, 0, 0}});
    // The parent is the index, in the same body list, of the world a starport belongs to.
    b.parent = parent;
    return b;
}

// Landed and sequence bodies win over being inside a world. Being inside a world wins over a near
// starport, unless that starport has this very world as its parent. Near stations and starports in
// turn win over near worlds, whatever the ratios. A target counts at a much longer range than the
// 200'000'000 for stations, and the limits include their end value.
TEST(FrameFollow, ChoosesTheFrameBody) {
    struct Case {
        const char* what;
        std::vector<nav::Body> bodies;
        std::function<void(Navigator&)> set;
        std::optional<std::size_t> want;
    };
    const auto none = [](Navigator&) {};
    // The planet target's limit is 1.5 * 100'000'000 + 15'050'000'000 = 15'200'000'000; the
    // starport target is in range only if test::body gives it a radius of at least 1'000'000.
    // Among stations, two stand at 0.5 of the limit, so index 2 wins over 3, and also over the
    // planet at 10'000'000 / 50'000'000 = 0.2. Among worlds, 60'000'000 / 100'000'000 = 0.6 beats
    // 40'000'000 / 50'000'000 = 0.8, though the second is nearer.
    const Case kCases[] = {
        {"deep space", {world(Kind::Planet, 10'000'000'000, 1'000'000)}, none, std::nullopt},
        {"landed beats a nearer starport",
         {world(Kind::Planet, 0, 6'000'000), port(Kind::Starport, 0, 0), world(Kind::Planet, 1, 6'000'000)},
         [](Navigator& n) { n.landed = nav::Landed{.index = 2, .state = 46}; }, 2},
        {"a sequence's station", {world(Kind::Planet, 0, 6'000'000), port(Kind::Station, 1'000)},
         [](Navigator& n) { n.sequence = nav::Sequence{.station = 1}; }, 1},
        {"inside two worlds: the nearer centre",
         {world(Kind::Planet, -400'000'000, 1'000'000'000), world(Kind::Moon, 300'000'000, 1'000'000'000)}, none, 1},
        {"its starport within 200,000,000",
         {world(Kind::Planet, -400'000'000, 1'000'000'000), world(Kind::Moon, 300'000'000, 1'000'000'000),
          port(Kind::Starport, 150'000'000, 1), port(Kind::Starport, -150'000'000, 0)},
         none, 2},
        {"a starport of another world does not count",
         {world(Kind::Planet, -400'000'000, 1'000'000'000), world(Kind::Moon, 300'000'000, 1'000'000'000),
          port(Kind::Starport, -150'000'000, 0)},
         none, 1},
        {"the world's starport beyond 200,000,000",
         {world(Kind::Planet, 0, 1'000'000'000), port(Kind::Starport, 200'000'001, 0)}, none, 0},
        {"orbital-station target at 15,020,000,000", {port(Kind::Station, 15'020'000'000)},
         [](Navigator& n) { n.target = 0; }, 0},
        {"orbital-station target at 15,020,000,001", {port(Kind::Station, 15'020'000'001)},
         [](Navigator& n) { n.target = 0; }, std::nullopt},
        {"planet target at 1.5 r + 15,050,000,000", {world(Kind::Planet, 15'200'000'000, 100'000'000)},
         [](Navigator& n) { n.target = 0; }, 0},
        {"planet target one beyond", {world(Kind::Planet, 15'200'000'001, 100'000'000)},
         [](Navigator& n) { n.target = 0; }, std::nullopt},
        {"starport target uses the planet rule", {port(Kind::Starport, 15'051'500'000)},
         [](Navigator& n) { n.target = 0; }, 0},
        {"a station at exactly 200,000,000", {world(Kind::Planet, 100'000'000, 1'000'000), port(Kind::Station, 200'000'000)},
         none, 1},
        {"a station one beyond", {port(Kind::Station, 200'000'001)}, none, std::nullopt},
        {"stations before worlds, least ratio, earlier of equals",
         {world(Kind::Planet, 10'000'000, 1'000'000), port(Kind::Station, 150'000'000), port(Kind::Starport, -100'000'000),
          port(Kind::Station, 100'000'000)},
         none, 2},
        {"worlds by ratio to 50 radii",
         {world(Kind::Planet, 40'000'000, 1'000'000), world(Kind::Moon, -60'000'000, 2'000'000),
          world(Kind::Planet, 60'000'000, 2'000'000)},
         none, 1},
        {"stars never", {world(Kind::Star, 10, 1'000'000)}, none, std::nullopt},
    };
    for (const Case& c : kCases) {
        Navigator n = test::navigator_of(c.bodies);
        // A stale index outside each body list, so follow must overwrite it even when the answer
        // is no body.
        n.frame = 7;
        c.set(n);
        const nav::FrameFollow answer = n.follow({0, 0, 0});
        EXPECT_EQ(answer.frame, c.want) << c.what;
        EXPECT_EQ(n.frame, c.want) << c.what;
        // No case sets a drift, so no shifted position may come back.
        EXPECT_EQ(answer.shifted, std::nullopt) << c.what;
    }
}

TEST(FrameFollow, DriftShiftsTheDustAndIsGivenOnce) {
    Navigator n = test::navigator_of({});
    n.dust.particles.push_back({.position = {1, 1, 1}});
    n.drift = {5, -7, 0};
    // The shifted position is the given one plus the drift, 100 + 5 and 100 - 7. The dust moves by
    // the same amount and so keeps its place relative to the viewer.
    EXPECT_EQ(n.follow({100, 100, 100}),
              (nav::FrameFollow{.frame = std::nullopt, .shifted = Triple64{105, 93, 100}}));
    EXPECT_EQ(n.drift, (Triple64{}));
    EXPECT_EQ(n.dust.particles[0].position, (Triple64{6, -6, 1}));
    // The first call has set the drift to zero, so a second one from the shifted position moves
    // neither the viewer nor the dust.
    EXPECT_EQ(n.follow({105, 93, 100}).shifted, std::nullopt);
    EXPECT_EQ(n.dust.particles[0].position, (Triple64{6, -6, 1}));
}

TEST(Dust, AdvancesTheNavigatorsGenerator) {
    Navigator n = test::navigator_of({});
    const orv_core::RandomState before = n.random;
    const orv_core::dust::Viewer fast{.velocity = {40'000, 0, 0}, .altitude = 100'000'000};
    for (int i = 0; i < 20; ++i) n.tick_dust(fast, 0.1);
    EXPECT_NE(n.random, before);
    // The field and the navigator must hold the same generator state after a tick, or their next
    // draws would part ways.
    EXPECT_EQ(n.dust.rng, n.random);

    // The same ticks on a bare field with the navigator's words give the same field.
    orv_core::dust::Field bare;
    // The bare field has to start from the state before the navigator's ticks and take the same
    // number of them, since the comparison covers the whole field.
    bare.rng = before;
    for (int i = 0; i < 20; ++i) bare.advance(fast, 0.1);
    EXPECT_EQ(bare, n.dust);
}

orv_core::effects::Effect canister(std::uint16_t cargo, std::int64_t z) {
    auto e = orv_test::npc::effect(orv_core::effects::Kind::Debris, {0, 0, z});
    // An effect can be scooped only if it carries cargo; plain debris of the same kind stays in
    // the table.
    e.cargo = cargo;
    return e;
}

TEST(Scoop, TakesCanistersInSlotOrderUpToTheFreeSpace) {
    const orv_core::effects::ScoopProbe ship{.position = {}, .forward = {0, 0, 1}, .radius = 1'000,
                                              .scoop_conversion = true};
    // The table allocates from its top slot down: the first canister pushed sits highest.
    struct Case {
        // Each canister uses up one of these, whatever its cargo.
        std::uint32_t free;
        std::vector<std::uint16_t> want;
        std::vector<std::optional<std::uint16_t>> left;  // cargo of the effects left, by slot
    };
    // Once the dead effect is freed, the slots hold from the bottom: no cargo, 8, 30, 12. The
    // scoop works upward, so with room for one it takes 30 at z 200 before 12 at z 100; distance
    // has no say in it. With room for five it still takes only two, because 8 lies behind.
    const Case kCases[] = {{0, {}, {std::nullopt, 8, 30, 12}},
                           {1, {30}, {std::nullopt, 8, 12}},
                           {2, {30, 12}, {std::nullopt, 8}},
                           {5, {30, 12}, {std::nullopt, 8}}};
    for (const Case& c : kCases) {
        Navigator n = test::navigator_of({});
        n.effects.push(canister(12, 100));
        n.effects.push(canister(30, 200));
        n.effects.push(canister(8, -200));                       // behind the scoop
        n.effects.push(orv_test::npc::effect(orv_core::effects::Kind::Debris, {0, 0, 100}));  // no cargo
        auto dead = canister(9, 100);
        dead.alive = false;
        n.effects.push(dead);  // freed in every case
        EXPECT_EQ(n.scoop(ship, c.free), c.want) << c.free;
        std::vector<std::optional<std::uint16_t>> left;
        for (const auto& e : n.effects.to_vec()) left.push_back(e.cargo);
        EXPECT_EQ(left, c.left) << c.free;
    }
}

TEST(Hold, NewGameCargoThenTheHullsSpace) {
    test::WorldCache world;
    world.models.model(40, {.has_stats = 1}).stats(40, {.capacity = 80});
    const test::Payloads cache = world.payloads();
    Navigator n = test::navigator_of({});
    // Kept for the comparison at the end; beyond that the value need only be above zero.
    const std::int32_t space = n.hold(cache, 40);
    EXPECT_GT(space, 0);
    EXPECT_EQ(n.hold(cache, 466), 0);  // past the records
    EXPECT_EQ(n.hold(cache, 41), 0);   // no statistics
    test::Payloads bare = world.payloads();
    bare.remove("base:gameplay/tables");
    EXPECT_EQ(n.hold(bare, 40), 0);

    n.new_game = nav::NewGameState{.cargo = 17};
    EXPECT_EQ(n.hold(cache, 40), 17);
    // While the new game's cargo applies, the hull is not consulted: 466 gave 0 above and gives 17
    // here.
    EXPECT_EQ(n.hold(cache, 466), 17);
    // Once this is set the new-game cargo no longer counts, and the answer is the hull's space
    // again.
    n.new_game->bought = true;
    EXPECT_EQ(n.hold(cache, 40), space);
}

// Both ships have serial 4, and the search takes the first in order even though it is dead. A
// serial that no ship has is still stored, so a set ship_lock does not mean that the ship exists.
TEST(ShipLock, KeepsUnknownSerialsAndFindsTheFirst) {
    Navigator n = test::navigator_of({});
    auto a = orv_test::npc::ship_in(orv_core::npc::State::Dead);
    a.id = 4;
    auto b = orv_test::npc::ship_in(orv_core::npc::State::Attack);
    b.id = 4;
    n.ships = {a, b};
    // The result points at the element in n.ships itself and not at a copy.
    EXPECT_EQ(n.lock_ship(4), &n.ships[0]);
    EXPECT_EQ(n.ship_lock, 4u);
    EXPECT_EQ(n.lock_ship(77), nullptr);
    EXPECT_EQ(n.ship_lock, 77u);
}

}  // namespace
