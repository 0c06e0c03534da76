/*
 * Checks how Navigator::place_contract_targets puts a contract's target ship, with up to two
 * escorts, beside a station or starport of the current system. The tests build a navigator with
 * system_of, script with draws which ship descriptions can be had, make the call and look at
 * n.ships, mostly through expect_placed. contract_spawned carries state from one call to the next:
 * a contract recorded there does not get a second target. A call does nothing at all unless the
 * system is spawned and no transit is under way.
 */
#include "orvane/navigation/navigator.hpp"

#include "support/navigation/live_world.hpp"
#include "support/navigation/world_cache.hpp"
#include "support/npc/ships.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

namespace nav = orvane::navigation;
namespace test = orv_test::navigation;
using nav::Kind;
using nav::Navigator;
using nav::Triple64;
using orv_core::npc::NpcShip;
using orv_core::npc::State;

// A spawned system with these places, the player at the origin.
Navigator system_of(std::vector<nav::Body> bodies) {
    Navigator n = test::navigator_of(std::move(bodies));
    // The code packs sector x 1 in the low 13 bits and y 2 above them, 1 | 2 << 13 = 16385, with
    // star 0 in the top bits.
    n.entries = {nav::Entry{.name = "Vaskor", .code = 1 | (2u << 13)}};
    n.system_index = 0;
    // Without a value here a call places nothing and records nothing, as the last test shows by
    // resetting it.
    n.spawned = 0;
    return n;
}

// Ship descriptions for the draws, in order: present or missing; every later draw present.
orv_core::npc::SpecSource draws(std::vector<bool> present) {
    // The count sits behind a shared pointer so that copies of the returned callable go on
    // counting together; a count captured by value would run separately in each copy.
    auto calls = std::make_shared<std::size_t>(0);
    return [calls, present](std::uint32_t) -> std::optional<orv_core::ships::ShipSpec> {
        const std::size_t k = (*calls)++;
        // Draws past the end of the list succeed, so draws({}) never fails and {false} fails only
        // the first.
        if (k < present.size() && !present[k]) return std::nullopt;
        return orv_test::npc::ship_spec();
    };
}

// An escort's position is the target's plus its formation, as in 9'000'000 - 400'000 = 8'600'000
// on z. The target itself has no leader and a zero formation.
struct Placed {
    std::uint32_t id;
    Triple64 position;
    std::optional<std::uint32_t> leader;
    Triple64 formation;
};

std::vector<Placed> placed(const Navigator& n) {
    std::vector<Placed> out;
    for (const NpcShip& s : n.ships) out.push_back({s.id, s.position, s.leader, s.formation});
    return out;
}

void expect_placed(const Navigator& n, const std::vector<Placed>& want, const char* what) {
    const auto got = placed(n);
    // The loop below indexes got by the length of want, so the sizes must agree first. A failure
    // here leaves only this helper, and the calling test carries on.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].id, want[i].id) << what << " " << i;
        EXPECT_EQ(got[i].position, want[i].position) << what << " " << i;
        EXPECT_EQ(got[i].leader, want[i].leader) << what << " " << i;
        EXPECT_EQ(got[i].formation, want[i].formation) << what << " " << i;
    }
}

// The planet does not count as a place for a target, which leaves the station alone. With no
// second place to give a direction, the target goes 9'000'000 along +z from the station's centre.
TEST(ContractTargets, PlacedAboveALoneStationWithTwoEscorts) {
    const auto cache = test::WorldCache().payloads();
    Navigator n = system_of({test::body({.kind = Kind::Planet, .position = {0, 0, 0}, .radius = 5'000'000}),
                             test::body({.kind = Kind::Station, .position = {0, 0, 0}, .radius = 1'000'000})});
    const std::uint32_t contracts[] = {41};
    const auto names = n.place_contract_targets(cache, draws({}), contracts);
    const Triple64 t{0, 0, 9'000'000};
    expect_placed(n,
                  {{0, t, std::nullopt, {0, 0, 0}},
                   {1, {500'000, 0, 8'600'000}, 0, {500'000, 0, -400'000}},
                   {2, {-500'000, 0, 8'600'000}, 0, {-500'000, 0, -400'000}}},
                  "lone station");
    // Only the target's name comes back, though three ships were added.
    ASSERT_EQ(names, std::vector<std::string>{n.ships[0].name});
    EXPECT_EQ(n.ships[0].contract, 41u);
    // station is an index into the bodies, 1 here because the planet comes first.
    EXPECT_EQ(n.ships[0].station, 1u);
    EXPECT_EQ(n.ships[1].station, 1u);
    EXPECT_EQ(n.contract_spawned, std::vector<std::uint32_t>{41});
    for (const NpcShip& s : n.ships) EXPECT_TRUE(n.slots.slot_of_decoy(s.id).has_value()) << s.id;

    // Given again: nothing more.
    EXPECT_TRUE(n.place_contract_targets(cache, draws({}), contracts).empty());
    EXPECT_EQ(n.ships.size(), 3u);
    EXPECT_EQ(n.contract_spawned, std::vector<std::uint32_t>{41});
}

// A side belongs to a draw and not to a serial: the first escort draw is for x +500'000, the
// second for -500'000. When the first fails, the second escort keeps its own side but gets serial
// 1, since a failed draw uses up no number. Without a target there are no escorts either, even
// though the later draws would succeed.
TEST(ContractTargets, EscortDraws) {
    const auto cache = test::WorldCache().payloads();
    struct Case {
        const char* what;
        std::vector<bool> draws;  // target, then the escorts' draws
        std::vector<Placed> want;
    };
    const Triple64 t{0, 0, 9'000'000};
    const Case kCases[] = {
        {"first escort draw fails, the second succeeds",
         {true, false, true},
         {{0, t, std::nullopt, {}}, {1, {-500'000, 0, 8'600'000}, 0, {-500'000, 0, -400'000}}}},
        {"both escort draws fail", {true, false, false}, {{0, t, std::nullopt, {}}}},
        {"the second escort missing", {true, true, false},
         {{0, t, std::nullopt, {}}, {1, {500'000, 0, 8'600'000}, 0, {500'000, 0, -400'000}}}},
        {"no target hull", {false}, {}},
    };
    for (const Case& c : kCases) {
        Navigator n = system_of({test::body({.kind = Kind::Station, .position = {0, 0, 0}})});
        const std::uint32_t contracts[] = {7};
        n.place_contract_targets(cache, draws(c.draws), contracts);
        expect_placed(n, c.want, c.what);
        EXPECT_EQ(n.contract_spawned, std::vector<std::uint32_t>{7}) << c.what;
    }
}

TEST(ContractTargets, TowardTheSecondPlaceAndAboveTheLastSerial) {
    const auto cache = test::WorldCache().payloads();
    // The places at 30,000,000 and 40,000,000: the target beside the nearer one, on the
    // side of the other. Equal distances keep body order.
    Navigator n = system_of({test::body({.kind = Kind::Starport, .position = {0, 40'000'000, 0}}),
                             test::body({.kind = Kind::Station, .position = {30'000'000, 0, 0}}),
                             test::body({.kind = Kind::Station, .position = {-30'000'000, 0, 0}})});
    // A dead ship keeps the highest serial until the ship tick drops it: the target takes
    // the next one, or lookups by serial would find the dead ship first.
    NpcShip dead = orv_test::npc::ship_in(State::Dead);
    dead.id = 20;
    NpcShip live = orv_test::npc::ship_in(State::Attack);
    live.id = 5;
    n.ships = {live, dead};
    // The repeated number must give one target: a second would meet only successful draws, from
    // the fourth on, and add more ships.
    const std::uint32_t contracts[] = {3, 3};
    n.place_contract_targets(cache, draws({true, false, false}), contracts);
    ASSERT_EQ(n.ships.size(), 3u);
    EXPECT_EQ(n.ships[2].id, 21u);
    EXPECT_EQ(n.ships[2].station, 1u);
    // Bodies 1 and 2 tie at 30'000'000, so body 1 is the nearest by order and body 2 the second,
    // and the starport plays no part. From 1 to 2 the direction is -x, which puts the target at
    // 21'000'000.
    EXPECT_EQ(n.ships[2].position, (Triple64{30'000'000 - 9'000'000, 0, 0}));
    EXPECT_EQ(n.contract_spawned, std::vector<std::uint32_t>{3});
}

TEST(ContractTargets, RecordedEvenWhenNothingIsPlaced) {
    const auto cache = test::WorldCache().payloads();
    test::Payloads bare = test::WorldCache().payloads();
    bare.remove("base:world/system-tables");
    const std::uint32_t contracts[] = {9, 10};

    Navigator no_place = system_of({test::body({.kind = Kind::Planet})});
    // Kept to show that a call with nowhere to put a target leaves the navigator's generator where
    // it was.
    const auto random = no_place.random;
    EXPECT_TRUE(no_place.place_contract_targets(cache, draws({}), contracts).empty());
    EXPECT_EQ(no_place.contract_spawned, (std::vector<std::uint32_t>{9, 10}));
    EXPECT_EQ(no_place.random, random);

    Navigator no_tables = system_of({test::body({.kind = Kind::Station})});
    EXPECT_TRUE(no_tables.place_contract_targets(bare, draws({}), contracts).empty());
    EXPECT_EQ(no_tables.contract_spawned, (std::vector<std::uint32_t>{9, 10}));
    EXPECT_TRUE(no_tables.ships.empty());

    // Not yet spawned, or in transit: not even recorded.
    Navigator unspawned = system_of({test::body({.kind = Kind::Station})});
    unspawned.spawned.reset();
    EXPECT_TRUE(unspawned.place_contract_targets(cache, draws({}), contracts).empty());
    Navigator travelling = system_of({test::body({.kind = Kind::Station})});
    // spawned is still set here, so the transit alone is enough to stop the call.
    travelling.transit = nav::Transit{.remaining = 1, .total = 2, .stretch = 1};
    EXPECT_TRUE(travelling.place_contract_targets(cache, draws({}), contracts).empty());
    EXPECT_TRUE(unspawned.contract_spawned.empty());
    EXPECT_TRUE(travelling.contract_spawned.empty());
    EXPECT_TRUE(unspawned.ships.empty() && travelling.ships.empty());
}

}  // namespace
