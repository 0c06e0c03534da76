/*
 * Builds the fixed starting state that a script run reads and changes: a navigator, a player
 * record and the cached system tables. Each builder returns a fresh value, so one test's changes
 * do not reach the next.
 */
#include "support/scripts/world.hpp"

#include "support/navigation/live_world.hpp"
#include "support/npc/ships.hpp"

namespace orv_test::scripts {

namespace nav = orvane::navigation;

namespace {

// A body of the live world's builders with its parent and its class byte.
nav::Body body(nav::Kind kind, std::uint32_t model, std::optional<std::size_t> parent, std::uint8_t flags) {
    // Bit 0x40 of the class byte decides the pads: 0xD0 has it and 0x10 does not, so of the four
    // bodies below only the starport gets them.
    nav::Body b = navigation::body({.kind = kind,
                                    .position = {},
                                    .radius = 1'000'000,
                                    .name = "Ebrel",
                                    .bays = 3,
                                    .model = model,
                                    .pads = (flags & 0x40) != 0,
                                    .slot = 20});
    b.parent = parent;
    b.flags = flags;
    return b;
}

orv_core::npc::NpcShip ship(std::uint32_t id, std::uint32_t model, std::int32_t seed, std::int64_t x) {
    orv_core::npc::NpcShip s = npc::ship_in(orv_core::npc::State::Transit, orv_core::npc::Role::Trader, {x, 0, 0});
    s.id = id;
    s.model = model;
    s.seed = seed;
    return s;
}

}  // namespace

nav::Navigator navigator() {
    // A parent is an index into this same list, so the order matters: the planet hangs on body 0,
    // and the station and starport on body 1.
    nav::Navigator n = navigation::navigator_of(
        {body(nav::Kind::Star, 10, std::nullopt, 0), body(nav::Kind::Planet, 40, 0, 0),
         body(nav::Kind::Station, 120, 1, 0x10), body(nav::Kind::Starport, 125, 1, 0xD0)});
    n.entries = {{.name = "Quenby", .code = kSystemCode}};
    n.system_index = 0;
    n.ships = {ship(3, 30, 33, 1'000), ship(7, 31, 77, 40'000)};
    // Both clocks start equal, so no game time has passed yet.
    n.clock = kNewGameClock;
    n.start_clock = kNewGameClock;
    n.mission_fixes = 1;
    return n;
}

orvane::flight::Flight record() {
    orvane::flight::Flight r;
    r.credits = 5000;
    // Sized first, because the writes below index slots directly.
    r.hold.assign(38, 0);
    r.hold[0] = 10;
    r.hold[3] = 1;
    r.loadout.cabins = 2;
    r.loadout.occupied_cabins = 1;
    r.ship = 20;
    r.script_seed = 5;
    r.missions.reputation = 2;
    return r;
}

navigation::Payloads tables_cache() {
    world::SystemBlock block(329);
    // Written before the block's bytes are handed to the payloads.
    block.record(0).class_word = kSystemClass;
    navigation::Payloads p;
    p.set("base:world/system-tables", block.bytes());
    return p;
}

}  // namespace orv_test::scripts
