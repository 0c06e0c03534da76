/*
 * Carries out the docked menu's actions by passing the references taken at construction to the
 * trade, station and navigation code, so a purchase or repair lands directly in the player's live
 * record. Trading and offer counts first ask the dockside which station is docked, and pass on
 * errors from deeper calls. The other actions return plain text, which the menu can show as it is.
 */
#include "orvane/docked/dockside_commerce.hpp"

#include "orvane/actions/station_commerce.hpp"
#include "orvane/docked/front_end.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/navigation/station_offers.hpp"
#include "orvane/trade/trade.hpp"

namespace orvane::docked {

orv_core::Result<std::string> DocksideCommerce::trade(std::size_t index, bool buy, std::uint32_t count) {
    const auto station = dockside_.docked();
    if (!station) return orv_core::Error{"not docked"};
    return trade::trade(dockside_, cache_, player_, *station, index, buy, count);
}

std::string DocksideCommerce::police_sting() { return trade::police_sting(dockside_).message; }

std::string DocksideCommerce::fit_or_remove(std::size_t row, bool remove, std::optional<std::size_t> mount,
                                            station::DockState& dock) {
    return orvane::fit_or_remove(dockside_, cache_, player_, front_, row, remove, mount, dock);
}

std::pair<std::string, bool> DocksideCommerce::buy_ship(std::size_t index) {
    // A refusal changes nothing; a purchase always changes the hull or the cash.
    const std::uint32_t ship = player_.ship, credits = player_.credits;
    std::string text = orvane::buy_ship(dockside_, cache_, player_, index);
    // Comparing both fields catches a hull of the same model bought for money as well as a
    // different hull whose price nets to zero.
    return {std::move(text), player_.ship != ship || player_.credits != credits};
}

std::string DocksideCommerce::repair(const station::RepairRow& row) {
    std::optional<orv_core::ships::ShipStats> hull;
    // The model number indexes the statistics table, so the bound comes first; with no viewer or a
    // number past the end, `hull` stays empty and the repair is still attempted.
    if (front_ && player_.ship < front_->ship_stats.size()) hull = front_->ship_stats[player_.ship];
    return station::apply_repair(player_, hull, row, service_day(dockside_.clock(), dockside_.start_clock()));
}

orv_core::Result<std::pair<std::size_t, std::size_t>> DocksideCommerce::offer_counts() {
    const auto station = dockside_.docked();
    // Being undocked counts as zero offers here, while `trade` treats it as an error.
    if (!station) return std::pair<std::size_t, std::size_t>{0, 0};
    ORV_TRY(navigation::StationOffers* const offers, dockside_.station_offers(cache_, *station));
    return std::pair{offers->posts.size(), offers->rows({.model = player_.ship, .drive = player_.loadout.drive}).size()};
}

std::string DocksideCommerce::police_message() {
    return police_text(dockside_.legal().owed(dockside_.allegiance()), station_name_);
}

void DocksideCommerce::read_page(std::size_t index) {
    auto& pages = player_.missions.pages;
    // An index past the last page is ignored.
    if (index < pages.size()) pages[index].unread = false;
}

}  // namespace orvane::docked
