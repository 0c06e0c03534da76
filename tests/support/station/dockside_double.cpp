/*
 * Answers the dockside calls from plain fields that a test sets beforehand and inspects
 * afterwards. The market and offers go out as pointers into the double itself, so changes made
 * through them show up in its fields.
 */
#include "support/station/dockside_double.hpp"

#include "support/world/market_tables.hpp"

namespace orv_test::station {

DocksideDouble::DocksideDouble() : tables(world::MarketTables().bytes()) {
    for (auto& good : live.goods) good = {.availability = 100, .price = 1000};
}

orv_core::Result<orv_core::market::Market*> DocksideDouble::market(const orv_content::AssetLookup&,
                                                                    std::size_t station) {
    // Noted before the error check, so failed look-ups are listed too.
    markets_asked.push_back(station);
    if (market_error) return orv_core::Error{*market_error};
    return &live;
}

std::optional<std::uint8_t> DocksideDouble::unbought_start() const {
    // No new game and a hull already bought give the same empty answer, so mark_bought turns a
    // start type into none.
    if (!new_game || new_game->bought) return std::nullopt;
    return new_game->start_type;
}

void DocksideDouble::mark_bought() {
    if (new_game) new_game->bought = true;
}

orv_core::Result<orvane::navigation::StationOffers*> DocksideDouble::station_offers(const orv_content::AssetLookup&,
                                                                                   std::size_t) {
    if (!offers) return orv_core::Error{"no station offers"};
    // The pointer aims inside the optional and dangles once a test resets the offers.
    return &*offers;
}

std::uint8_t DocksideDouble::hull_drive(const orv_content::AssetLookup&, std::uint32_t model) const {
    const auto it = drives.find(model);
    return it == drives.end() ? 0 : it->second;
}

orvane::navigation::NewGameState new_game(std::uint8_t type) {
    orvane::navigation::NewGameState state;
    state.start_type = type;
    return state;
}

}  // namespace orv_test::station
