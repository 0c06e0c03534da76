/*
 * Builds the two halves of a traffic test world: a cache of table payloads and a navigator
 * standing in a system laid out by hand. Nothing derives one half from the other, so what they
 * share has to be kept equal by hand: kTrafficHome and tech level 7 appear both in system record 0
 * and in the navigator's entry. The market tables go straight into the navigator instead of the
 * cache.
 */
#include "support/navigation/traffic_system.hpp"

#include "support/world/galaxy_blob.hpp"
#include "support/world/market_tables.hpp"
#include "support/world/model_tables.hpp"
#include "support/world/system_block.hpp"

#include "orvane/navigation/calendar.hpp"

namespace orv_test::navigation {

using orvane::navigation::Body;
using orvane::navigation::Kind;

orv_test::screen::AssetTable traffic_cache() {
    orv_test::screen::AssetTable cache({});
    world::GalaxyBlob galaxy;
    galaxy.fill_density(40);
    cache.set_payload("base:world/galaxy-tables", galaxy.bytes());

    world::SystemBlock systems(329);
    for (std::uint32_t r = 0; r < 8; ++r) systems.default_record(r).population = 5;
    auto& home = systems.record(0);
    home.id = kTrafficHome;
    home.population = 6;
    home.tech_level = 7;
    home.danger = 2;
    home.details6 = {2, 1, 3};  // pirate level 2, police, trade level 3
    // 2 << 6 is 128; code that shifts the word right by 6, as SpawnWorld::context does, gets 2
    // back.
    home.class_word = 2 << 6;
    home.control = 0x24;  // first control 2, second 4
    home.stock[5] = 0x80;  // illegal here: the goods dealers advertise
    cache.set_payload("base:world/system-tables", systems.bytes());

    world::ModelTables models;
    // Every model gets the same record and statistics, so a test does not depend on which model a
    // spawner draws.
    for (std::uint32_t m = 0; m < world::ModelTables::kModels; ++m) {
        models.model(m, {.scale_a = 0, .scale_b = 0, .flags = 0, .surface = 0, .radius_a = 0x4000, .radius_b = 0x4000,
                         .has_stats = 1, .extent_high = 0});
        models.stats(m, {.s0 = 0, .s2 = 0, .byte4 = 0, .s6 = 100, .capacity = 60, .drive = 3, .includes_drive = false});
    }
    cache.set_payload("base:model/records", models.records());
    cache.set_payload("base:ship/stats", models.stats_blocks());
    cache.set_payload("base:gameplay/tables", models.gameplay());
    return cache;
}

// The seed goes into words[4], and only kinds that is_port accepts get a port kind of 3; a star or
// planet gets 0.
Body body(Kind kind, const orvane::navigation::Triple64& position, std::int64_t radius, std::uint32_t seed) {
    Body b;
    b.kind = kind;
    b.name = "Body";
    b.position = position;
    b.radius = radius;
    b.second_radius = radius;
    b.axes = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    b.words[4] = seed;
    b.port_kind = orvane::navigation::is_port(kind) ? 3 : 0;
    return b;
}

orvane::navigation::Navigator traffic_navigator() {
    orvane::navigation::Navigator nav;
    nav.entries = {orvane::navigation::Entry{.name = "Vessa Home", .seed = 0, .star_mass = 0, .multiplicity = 0,
                                             .code = kTrafficHome, .tech = 7, .raw_name = {}}};
    nav.system_index = 0;
    // The order fixes the body indices that tests use, so append new bodies at the end. Positions
    // are absolute: the first station is 100,000,000 from the planet's centre, 40,000,000 above
    // its radius of 60,000,000, while the starport's z offset of 60,000,000 puts it exactly on the
    // surface.
    nav.bodies = {
        body(Kind::Star, {0, 0, 0}, 500'000'000, 11),
        body(Kind::Planet, {4'000'000'000, 0, 0}, 60'000'000, 12),
        body(Kind::Station, {4'000'000'000, 100'000'000, 0}, 1'000'000, 0x5EED0001),
        body(Kind::Station, {4'000'000'000, -300'000'000, 0}, 1'500'000, 0x5EED0002),
        body(Kind::Starport, {4'000'000'000, 0, 60'000'000}, 2'000'000, 0x5EED0003),
    };
    nav.market_bytes = world::MarketTables().bytes();
    nav.clock = nav.start_clock = orvane::navigation::kStartClock;
    // A fixed generator state makes the random draws repeat from run to run.
    nav.random = {0x1234ABCD, 0x0F0F7777};
    return nav;
}

}  // namespace orv_test::navigation
