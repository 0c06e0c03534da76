/*
 * Builds one small galaxy and serves it in two ways: as cache payloads for code that looks content
 * up, and as bytes kept in the struct. The constructor fills both, and the navigator and the jump
 * planner then read the kept bytes, so they work from the same galaxy as the cache. Neither of
 * them changes the struct, so one world can give several navigators and plans.
 */
#include "support/navigation/offers_world.hpp"

#include "orv_core/world/sector.hpp"
#include "support/world/galaxy_blob.hpp"
#include "support/world/market_tables.hpp"
#include "support/world/names_text.hpp"
#include "support/world/system_block.hpp"

#include <stdexcept>

namespace orv_test::navigation {

using orvane::navigation::Body;
using orvane::navigation::Entry;
using orvane::navigation::Kind;
using orvane::navigation::Navigator;

OffersWorld::OffersWorld() {
    world::GalaxyBlob g;
    g.fill_density(8);
    // Every class has the same range factor and differs only in its drive word, which equals the
    // class number.
    for (std::uint32_t c = 0; c < orv_core::sector::Tables::kDriveClasses; ++c)
        g.drive(c, orv_core::sector::Drive{.range_factor = 10'000'000, .fuel_saving = 0, .third = 0,
                                           .drive_word = static_cast<std::int32_t>(c)});
    galaxy = g.bytes();
    cache.set("base:world/galaxy-tables", galaxy);

    world::SystemBlock block(329);
    world::SystemRecord& home = block.record(0);
    home.id = kHome;
    home.population = 5;
    home.danger = 2;
    home.tech_level = 9;
    home.class_word = 1 << 6;
    home.details6 = {4, 8, 6};  // military 4, customs 8, civil 6
    home.stock[0] = 0x80;       // good 0 is illegal here
    cache.set("base:world/system-tables", block.bytes());
    cache.set("base:text/names", world::NamesText().bytes());
    // Kept as a member too, because each navigator gets its own market bytes from it.
    market = world::MarketTables().bytes();
    cache.set("base:market/tables", market);
}

Navigator OffersWorld::navigator() const {
    Navigator nav;
    nav.entries = {Entry{.name = "Velmora", .code = kHome}, Entry{.name = "Tessaly", .code = kAway},
                   Entry{.name = "Farreach", .code = kFar}};
    // Entry 0 is Velmora, so the current system is kHome, the one plan_to measures from.
    nav.system_index = 0;
    Body station;
    station.name = "Quent Ring";
    station.kind = Kind::Station;
    Body port;
    port.name = "Orrin Dock";
    port.kind = Kind::Starport;
    // The order fixes the indices tests use: the station is body 0 and the starport body 1.
    nav.bodies = {station, port};
    nav.galaxy_bytes = galaxy;
    nav.market_bytes = market;
    nav.drive = orvane::navigation::Drive{.drive_class = 3, .value = 100};
    nav.fuel = 50;
    nav.allegiance = 1;
    return nav;
}

// Reads the tables afresh from the galaxy bytes, collects the drives in class order and plans over
// the distance from home. The code must be that of a system in this galaxy. Tables that don't read
// or a plan that fails throw with the error's text.
orv_core::hyperspace::Plan OffersWorld::plan_to(std::uint32_t code, std::int32_t fuel) const {
    const auto sectors = orv_core::sector::Tables::from_bytes(galaxy);
    if (!sectors) throw std::runtime_error(sectors.error().text);
    std::vector<orv_core::sector::Drive> drives;
    for (std::uint32_t c = 0; c < orv_core::sector::Tables::kDriveClasses; ++c) drives.push_back(*sectors->drive(c));
    const auto d = orv_core::sector::distance(*sectors->system_position(kHome), *sectors->system_position(code));
    // Mass 100 and class 3 repeat the drive fitted in navigator(); change them together.
    const auto plan = orv_core::hyperspace::plan(drives, 100, 3, d, fuel, false, true);
    if (!plan) throw std::runtime_error(plan.error().text);
    return *plan;
}

}  // namespace orv_test::navigation
