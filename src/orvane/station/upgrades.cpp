// The Upgrades rows from the station's outfitting offer.
#include "orvane/station/upgrades.hpp"

#include <algorithm>

namespace orvane::station {

std::vector<UpgradeRow> upgrades_with(std::uint16_t tech_level, const orv_core::equipment::Loadout& loadout,
                                      const orv_core::equipment::Mounts& lasers, std::optional<std::int32_t> factor) {
    using orv_core::equipment::kItems;
    // A fitted state of 2 ("does not apply") is left out; the outfitting offer gives only
    // 0 and 1, so every row it makes stays.
    std::vector<UpgradeRow> rows;
    for (const auto& r : orv_core::equipment::outfitting_with(tech_level, loadout, lasers, factor ? 1 : 0, factor.value_or(0))) {
        if (r.index >= kItems) continue;
        rows.push_back({.name = std::string(orv_core::equipment::kTable[r.index].name),
                        .index = r.index,
                        .price = r.price,
                        .resale = r.resale,
                        .mass = static_cast<std::int32_t>(std::min<std::uint32_t>(r.mass, 0x7FFFFFFF)),
                        .state = static_cast<std::uint8_t>(r.fitted ? 1 : 0)});
    }
    return rows;
}

}  // namespace orvane::station
