#include "orvane/trade/trade.hpp"

namespace orvane::trade {

orv_core::Result<std::vector<Listing>> listing_with(station::Dockside&, const orv_content::AssetLookup&, std::size_t,
                                                    const flight::Flight&, bool) {
    return orv_core::Error{"not built"};
}
orv_core::Result<std::string> trade(station::Dockside&, const orv_content::AssetLookup&, flight::Flight&, std::size_t,
                                    std::size_t, bool, std::uint32_t) {
    return orv_core::Error{"not built"};
}
std::string credits(std::int32_t) { return {}; }
Hold hold_of(const flight::Flight&, std::int32_t capacity) { return {.slots = {}, .capacity = capacity, .used = 0}; }
orv_core::equipment::Loadout baseline(const station::Dockside&, const orv_content::AssetLookup&,
                                      const flight::Flight&) {
    return {};
}
std::int32_t capacity(const station::Dockside&, const orv_content::AssetLookup&, const flight::Flight&) { return 0; }
std::optional<std::int32_t> galactic_average(std::span<const std::uint8_t>, std::size_t) { return std::nullopt; }
orv_core::Result<bool> illegal_available(const station::Dockside&, const orv_content::AssetLookup&) { return false; }
Sting police_sting(station::Dockside&) { return {}; }

}  // namespace orvane::trade
