#include "support/docked/docked_frame.hpp"

#include "orv_core/world/market.hpp"
#include "orvane/actions/station_commerce.hpp"
#include "orvane/navigation/station_offers.hpp"
#include "orvane/station/upgrades.hpp"
#include "orvane/trade/trade.hpp"

namespace orv_test::docked {

orvane::docked::Lists gather(orvane::station::Dockside& dockside, const orv_content::AssetLookup& cache,
                             const orvane::flight::Flight& player, const orvane::station::DockState& dock,
                             const orvane::model_viewer::ModelViewer* front, std::string station_name) {
    namespace trade = orvane::trade;
    orvane::docked::Lists l;
    l.station_name = std::move(station_name);
    l.hold = trade::hold_of(player, trade::capacity(dockside, cache, player));
    l.credits = player.credits;
    l.cabins_occupied = player.loadout.occupied_cabins;
    l.cabins = player.loadout.cabins;
    const auto station = dockside.docked();

    l.market_bytes = dockside.market_bytes();
    l.market_tables = orv_core::market::Tables::from_bytes(l.market_bytes).ok();
    if (station) {
        auto listing = trade::listing_with(dockside, cache, *station, player, dock.black_market);
        if (listing) l.listing = std::move(*listing);
    }
    l.upgrades = orvane::station::upgrades_with(static_cast<std::uint16_t>(dockside.tech_level(cache).value_or(0)),
                                                player.loadout, player.combat.lasers, dock.upgrade_factor);
    l.repairs = orvane::station_repairs(player, front);
    if (station) {
        if (const auto offers = dockside.station_offers(cache, *station)) {
            const std::uint8_t drive = dockside.hull_drive(cache, player.ship);
            for (const auto& hull : (*offers)->rows(player.ship, drive != 0, drive))
                l.ships.push_back({.name = hull.name,
                                   .price = hull.list_price,
                                   .exchange = hull.price,
                                   .tonnes = dockside.hold(cache, hull.model),
                                   .model = hull.model,
                                   .seed = hull.word});
            for (const auto& post : (*offers)->posts) l.posts.push_back(post.text);
        }
    }
    l.fine = dockside.legal().owed(dockside.allegiance());
    l.missions = player.missions;
    l.day = orvane::service_day(dockside.clock(), dockside.start_clock());
    return l;
}

}  // namespace orv_test::docked
