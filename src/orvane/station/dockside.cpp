/*
 * Answers the station commerce's questions by forwarding them to the one navigator it was built
 * with. Nothing is copied or cached here, so a reading reflects the navigator's state at the
 * moment of the call. Writes go back the same way: through the returned market pointer, the legal
 * record's reference and the new-game flag.
 */
#include "orvane/station/dockside.hpp"

#include "orvane/navigation/navigator.hpp"

namespace orvane::station {

std::optional<std::size_t> NavigatorDockside::docked() const { return navigator_.docked; }

// Takes only the goods bytes out of the navigator's conditions; a failure there is handed on to
// the caller by the macro.
orv_core::Result<Legality> NavigatorDockside::conditions(const orv_content::AssetLookup& cache) const {
    ORV_TRY(const auto c, navigator_.conditions(cache));
    return c.goods;
}

std::span<const std::uint8_t> NavigatorDockside::market_bytes() const { return navigator_.market_bytes; }

orv_core::Result<orv_core::market::Market*> NavigatorDockside::market(const orv_content::AssetLookup& cache,
                                                                       std::size_t station) {
    // `Navigator::market` brings the live market to today and keeps it under its key; the
    // trade then changes that kept market.
    ORV_TRY_VOID(navigator_.market(cache, station));
    // The key pairs the current system's code with the station, so the returned pointer is into
    // the kept map entry and a trade made through it lasts.
    const auto live = navigator_.markets.find({.code = navigator_.system_code(), .station = station});
    if (live == navigator_.markets.end()) return orv_core::Error{"no live market at this station"};
    return &live->second.market;
}

std::int32_t NavigatorDockside::hold(const orv_content::AssetLookup&, std::uint32_t) const { return 0; }

std::optional<std::uint8_t> NavigatorDockside::unbought_start() const {
    // A new game with its hull already bought answers the same as no new game at all.
    if (!navigator_.new_game || navigator_.new_game->bought) return std::nullopt;
    return navigator_.new_game->start_type;
}

void NavigatorDockside::mark_bought() {
    if (navigator_.new_game) navigator_.new_game->bought = true;
}

std::optional<std::uint32_t> NavigatorDockside::tech_level(const orv_content::AssetLookup& cache) const {
    return navigator_.tech_level(cache);
}

double NavigatorDockside::clock() const { return navigator_.clock; }
double NavigatorDockside::start_clock() const { return navigator_.start_clock; }

orv_core::Result<navigation::StationOffers*> NavigatorDockside::station_offers(const orv_content::AssetLookup& cache,
                                                                               std::size_t station) {
    return navigator_.station_offers(cache, station);
}

std::uint8_t NavigatorDockside::hull_drive(const orv_content::AssetLookup& cache, std::uint32_t model) const {
    // The cast keeps only the low byte of the drive word: 0x0203 becomes 0x03.
    return static_cast<std::uint8_t>(navigator_.hull_drive(cache, model).first);
}

orv_core::npc::Legal& NavigatorDockside::legal() { return navigator_.legal; }
std::uint32_t NavigatorDockside::allegiance() const { return navigator_.allegiance; }

}  // namespace orvane::station
