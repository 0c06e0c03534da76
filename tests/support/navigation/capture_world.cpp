#include "support/navigation/capture_world.hpp"

#include "support/navigation/save_records.hpp"
#include "support/npc/ships.hpp"

#include <cstdlib>
#include <utility>

namespace orv_test::navigation {

namespace nav = orvane::navigation;
using orv_core::npc::Role;
using orv_core::npc::State;

Payloads capture_cache() {
    WorldCache w;
    w.systems.dos_u32(20496, kCaptureSystem);
    w.galaxy.fill_density(255);
    return w.payloads();
}

namespace {

template <class T>
T must(orv_core::Result<T> made) {
    if (!made) std::abort();
    return std::move(*made);
}

orv_core::npc::NpcShip ship(std::uint32_t id, State state, Role role, const nav::Triple64& position) {
    auto s = orv_test::npc::ship_in(state, role, position);
    s.id = id;
    s.name = "Corvel " + std::to_string(id);
    return s;
}

}  // namespace

nav::Navigator busy_navigator(const Payloads& cache) {
    nav::Navigator n = must(nav::Navigator::create(cache));
    if (n.system_code() != kCaptureSystem || n.bodies.size() != 3) std::abort();
    const nav::Triple64 station = n.bodies[kCaptureStation].position;

    // Ships: the parked one takes its bay as a spawn would give it.
    auto parked = ship(kParkedShip, State::Docked, Role::Trader, station);
    parked.station = kCaptureStation;
    auto cruising = ship(kCruisingShip, State::Transit, Role::Shuttle, {station[0] + 9'000'000, station[1], station[2]});
    auto dead = ship(kDeadShip, State::Dead, Role::Pirate, {station[0], station[1] - 7'000'000, station[2]});
    n.ships = {parked, cruising, dead};
    n.occupy_station_bays(n.ships);
    if (!n.ships[0].bay) std::abort();
    n.missiles.missiles.push_back(orv_test::npc::homing_missile(station, kCruisingShip));
    n.missiles.next_id = 1;
    n.decoys.push_back({.id = 0x8000'0000u, .position = station, .radius = 4000});
    n.next_decoy = 1;
    n.sync_object_slots();
    n.spawned = n.system_index;

    // Markets, offers and boards, here and elsewhere.
    // The station's offers take its place board over, as they do on a first look.
    (void)must(n.market(cache, kCaptureStation));
    // A market saved elsewhere, last seen on the clock's day (no game holds one ahead of it).
    auto elsewhere = saved_market(kCaptureElsewhere, 1);
    elsewhere.day = n.today();
    n.saved_markets.insert_or_assign({.code = kCaptureElsewhere, .station = 1}, std::move(elsewhere));
    n.generate_boards(cache);
    n.boards_entered = n.system_index;
    (void)must(n.station_offers(cache, kCaptureStation));
    // Offers made elsewhere, on the clock's day too (none run ahead of it either).
    auto offered = offers_record(kCaptureElsewhere);
    offered.day = n.today();
    n.offers.insert_or_assign({.code = kCaptureElsewhere, .station = 3}, std::move(offered));
    n.boards.insert_or_assign({.code = kCaptureElsewhere, .station = 4}, orv_core::bbs::Board{});

    // The calendar, a script's site and canister, the player's marks.
    n.deadlines = {{.contract = 31, .day = 1}, {.contract = 32, .day = 40}};
    n.contract_spawned = {31};
    n.script_sites = {{.ship = kCruisingShip,
                       .system = kCaptureSystem,
                       .body = kCapturePlanet,
                       .offset = {},
                       .surface = false,
                       .local = std::nullopt,
                       .orbit = orbiter_record()}};
    auto canister = orv_test::npc::effect(orv_core::effects::Kind::Debris, {station[0], station[1] + 60'000, station[2]});
    canister.model = 153;
    canister.cargo = 6;
    canister.tag = 77;
    canister.forward = {0, 0, 1};
    canister.up = {0, 1, 0};
    (void)n.effects.push(canister);
    (void)n.effects.push(orv_test::npc::effect(orv_core::effects::Kind::Explosion, station));

    n.view = nav::View::System;
    n.selected = 1;
    n.target = kCapturePlanet;
    n.locked = kCapturePlanet;
    n.ship_target = kCruisingShip;
    n.ship_lock = kCruisingShip;
    n.warned_at = kCaptureStation;
    n.frame = kCapturePlanet;
    n.altitude = 5'000'000;
    n.legal.fines[1] = 1200;
    n.destination = nav::Destination{.code = kCaptureElsewhere, .position = {.x = 5, .y = 9, .z = 0}};
    n.clearance_at = 120.0;
    n.memory_angle = 0.5;
    n.skips = 3;
    n.traffic_carry = 0.25;
    n.second_units = 30'000;
    n.script_ship_serial = 40;
    n.player_at = {station[0], station[1], station[2] - 3'000'000};
    n.random = {0xC0FFEE01u, 0x0BADF00Du};
    return n;
}

}  // namespace orv_test::navigation
