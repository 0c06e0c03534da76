#include "orvane/scripts/snapshot.hpp"

#include "orvane/scripts/assets.hpp"
#include "orvane/scripts/hooks.hpp"
#include "orvane/scripts/queries.hpp"
#include "support/npc/ships.hpp"
#include "support/script/script_builder.hpp"
#include "support/scripts/world.hpp"

#include "support/scripts/print.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace orvane::scripts {
namespace {

using orv_test::scripts::ScriptWorld;
namespace nav = orvane::navigation;

Snapshot take(ScriptWorld& w) { return Snapshot::take(w.player, w.nav, w.cache, w.commerce.commerce()); }

orv_core::effects::Effect canister(std::int32_t tag) {
    auto e = orv_test::npc::effect(orv_core::effects::Kind::Debris);
    e.cargo = 4;
    e.tag = tag;
    return e;
}

TEST(ScriptSnapshot, CopiesWhatTheScriptsRead) {
    ScriptWorld w;
    w.nav.legal.fines[2] = 70;
    w.nav.career = {.federal = 5, .imperial = 6, .ostrel = 900, .medals = 3};
    w.nav.ships[1].state = orv_core::npc::State::Dead;  // not seen, but its serial is kept
    const Snapshot s = take(w);
    EXPECT_EQ(s.system, orv_test::scripts::kSystemCode);
    EXPECT_EQ(s.class_word, 3u);
    EXPECT_EQ(s.clock, orv_test::scripts::kNewGameClock);
    EXPECT_EQ(s.legal, w.nav.legal);
    EXPECT_EQ(s.career, w.nav.career);
    EXPECT_EQ(s.capacity, 60);
    EXPECT_EQ(s.next_serial, 8u);
    EXPECT_EQ(s.next_tag, kFirstTag);
    EXPECT_EQ(s.ships, (std::vector<ShipView>{
                           {.id = 1, .model = 20, .behaviour = 0, .target = 0, .seed = 5, .distance = 0},
                           {.id = 19,
                            .model = 30,
                            .behaviour = w.nav.ships[0].ai_state(),
                            .target = 0,
                            .seed = 33,
                            .distance = 0},
                       }));
    EXPECT_EQ(s.places, (std::vector<PlaceView>{{.id = 4096, .model = 10, .parent = 0, .flags = 0},
                                                {.id = 4097, .model = 40, .parent = 4096, .flags = 0},
                                                {.id = 4098, .model = 120, .parent = 4097, .flags = 0x10},
                                                {.id = 4099, .model = 125, .parent = 4097, .flags = 0xD0}}));
    PlayerValues values{};
    values[1] = 900;
    values[3] = 2;
    values[15] = 2;
    values[16] = 1;
    EXPECT_EQ(s.values, values);
}

TEST(ScriptSnapshot, SystemAndClassWordFallBack) {
    ScriptWorld w;
    w.nav.system_index = 1;  // past the entries
    w.cache.remove("base:world/system-tables");
    const Snapshot s = take(w);
    EXPECT_EQ(s.system, 0u);
    EXPECT_EQ(s.class_word, 0u);
}

TEST(ScriptSnapshot, ShipViewsMeasureTheDistanceClass) {
    ScriptWorld w;
    const auto views = ship_views(w.player, w.nav, {0, 0, 0});
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[1].distance, 0);  // 1,000 apart
    EXPECT_EQ(views[2].distance, 2);  // 40,000 apart: two doublings past 16,384
}

TEST(ScriptSnapshot, NextSerialAndTag) {
    struct Row {
        std::string_view name;
        std::vector<std::uint32_t> ships;
        std::vector<Action> pending;
        std::vector<std::int32_t> tags;
        std::uint32_t serial;
        std::uint32_t tag;
    };
    const Row rows[] = {
        {"nothing", {}, {}, {}, 1, 8192},
        {"a ship and a pending new ship", {7}, {Action::NewShip{.serial = 9, .model = 0, .type = 0}}, {}, 10, 8192},
        {"pending attacker, trader and object",
         {3},
         {Action::Attacker{.serial = 4, .model = 0, .target = 0, .bounty = 0},
          Action::Trader{.serial = 12, .model = 0, .seed = 0, .target = 0, .time = 0},
          Action::Object{.serial = 6, .model = 0, .place = 0, .seed = 0, .orbit = false, .spin = 0, .phase = 0,
                         .tilt = 0, .radius = 0, .longitude = 0, .rate = 0, .site = {}}},
         {},
         13,
         8192},
        {"a tagged canister", {}, {}, {8200}, 1, 8201},
        {"pending canister and jettison",
         {},
         {Action::Canister{.cargo = 1, .tag = 8300, .source = 1}, Action::Jettison{.tag = 8250, .source = 1, .slot = 2}},
         {8200},
         1,
         8301},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptWorld w;
        w.nav.mission_fixes = 0;
        w.nav.ships.clear();
        for (std::uint32_t id : row.ships) {
            w.nav.ships.push_back(orv_test::npc::ship_in(orv_core::npc::State::Transit));
            w.nav.ships.back().id = id;
        }
        w.player.script_actions = row.pending;
        for (std::int32_t tag : row.tags) w.nav.effects.push(canister(tag));
        const Snapshot s = take(w);
        EXPECT_EQ(s.next_serial, row.serial);
        EXPECT_EQ(s.next_tag, row.tag);
    }
}

TEST(ScriptSnapshot, LocationAndPlace) {
    struct Row {
        std::string_view name;
        bool dead;
        bool transit;
        std::optional<nav::Landed> landed;
        std::optional<std::size_t> docked;
        std::int32_t location;
        std::int32_t place;
    };
    const Row rows[] = {
        {"in flight", false, false, std::nullopt, std::nullopt, 0, 0},
        {"docked at a station", false, false, std::nullopt, 2, 42, 4098},
        {"docked at a starport", false, false, std::nullopt, 3, 48, 4099},
        {"docked at no body", false, false, std::nullopt, 9, 0, 0},
        {"landed: its state byte", false, false, nav::Landed{.index = 3, .state = 46}, std::nullopt, 46, 4099},
        {"in transit", false, true, nav::Landed{.index = 3, .state = 46}, 2, 4, 4098},
        {"dead while docked", true, true, std::nullopt, 2, 44, 4098},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptWorld w;
        if (row.dead) w.player.death.emplace();
        if (row.transit) w.nav.transit = nav::Transit{.remaining = 5, .total = 10, .stretch = 1};
        w.nav.landed = row.landed;
        w.nav.docked = row.docked;
        const Snapshot s = take(w);
        EXPECT_EQ(s.values[kLocation], row.location);
        EXPECT_EQ(s.values[kPlaceId], row.place);
    }
}

TEST(ScriptLeftover, StoresLegalCareerReputationAndActions) {
    struct Row {
        std::int32_t rating;
        std::int32_t reputation;
        std::uint32_t stored_rating;
        std::int32_t stored_reputation;
    };
    const Row rows[] = {{-7, 9, 0, 5}, {1200, -300, 1200, -128}, {3, 4, 3, 4}};
    for (const Row& row : rows) {
        ScriptWorld w;
        w.player.script_actions = {Action::Stop{.id = 19}};
        Leftover left{.actions = {Action::Remove{.id = 23}, Action::Offence{}},
                      .legal = {},
                      .career = {.federal = 1, .imperial = 2, .ostrel = 3, .medals = 4},
                      .values = {}};
        left.legal.fines[0] = 55;
        left.values[1] = row.rating;
        left.values[3] = row.reputation;
        left.store(w.player, w.nav);
        EXPECT_EQ(w.nav.legal, left.legal);
        EXPECT_EQ(w.nav.career,
                  (orv_core::npc::Career{.federal = 1, .imperial = 2, .ostrel = row.stored_rating, .medals = 4}));
        EXPECT_EQ(w.player.missions.reputation, row.stored_reputation);
        EXPECT_EQ(w.player.script_actions,
                  (std::vector<Action>{Action::Stop{.id = 19}, Action::Remove{.id = 23}, Action::Offence{}}));
    }
}

// The navigator's script serial while the mission fixes are on: every snapshot keeps the
// last serial handed out instead of raising it, and a serial once taken stays taken.
TEST(ScriptSerial, SnapshotsDoNotRaiseIt) {
    ScriptWorld w;
    w.nav.script_ship_serial = 40;
    for (int k = 0; k < 100; ++k) EXPECT_EQ(take(w).next_serial, 41u);
    EXPECT_EQ(w.nav.script_ship_serial, 40u);
    ScriptWorld none;
    for (int k = 0; k < 100; ++k) take(none);
    EXPECT_EQ(none.nav.script_ship_serial, std::optional<std::uint32_t>(7));  // the ships' largest serial
}

TEST(ScriptSerial, ASerialWhoseShipIsGoneIsNotTakenAgain) {
    ScriptWorld w;
    Snapshot s = take(w);
    EXPECT_EQ(s.next_serial, 8u);
    std::vector<std::string> posted;
    Hooks hooks(s, PlayerRefs::of(w.player), w.nav.random, posted, std::nullopt, {}, w.commerce.commerce());
    EXPECT_EQ(hooks.statement(19, std::vector<std::int32_t>{3}, {}), 24);
    std::move(hooks).finish().store(w.player, w.nav);
    EXPECT_EQ(w.nav.script_ship_serial, 8u);
    // The world made the ship and it has gone again before the next run.
    w.player.script_actions.clear();
    EXPECT_EQ(take(w).next_serial, 9u);
}

TEST(ScriptSerial, NotReadWithTheFixesOff) {
    ScriptWorld w;
    w.nav.mission_fixes = 0;
    w.nav.script_ship_serial = 40;
    EXPECT_EQ(take(w).next_serial, 8u);
    EXPECT_EQ(w.nav.script_ship_serial, 40u);
    Leftover{.actions = {Action::NewShip{.serial = 60, .model = 0, .type = 0}}, .legal = {}, .career = {}, .values = {}}
        .store(w.player, w.nav);
    EXPECT_EQ(w.nav.script_ship_serial, 40u);
}

TEST(ScriptAssets, NoneWhenOneOfTheFourIsMissing) {
    orv_test::script::Mission mission;
    mission.states = {orv_test::script::State{orv_test::script::Code().end(), {}}};
    const std::vector<orv_test::script::Mission> missions = {mission};
    orv_test::navigation::Payloads cache;
    cache.set("base:script/missions", orv_test::script::build_script(missions).image());
    cache.set("base:text/journal-stories", *orv_core::journal::encode_stories({}));
    cache.set("base:text/journal", {9, 8, 7});
    cache.set("base:script/queries", *orv_core::script::encode_queries({}));
    const auto loaded = Assets::load(cache);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->journal, (std::vector<std::uint8_t>{9, 8, 7}));  // kept undecoded
    for (std::string_view id :
         {"base:script/missions", "base:text/journal-stories", "base:text/journal", "base:script/queries"}) {
        orv_test::navigation::Payloads less = cache;
        less.remove(id);
        EXPECT_FALSE(Assets::load(less).has_value()) << id;
    }
    cache.set("base:script/queries", {1});
    EXPECT_FALSE(Assets::load(cache).has_value());  // a decoder's failure
}

}  // namespace
}  // namespace orvane::scripts
