#include "orvane/station/upgrades.hpp"

namespace orvane::station {

std::vector<UpgradeRow> upgrades_with(std::uint16_t, const orv_core::equipment::Loadout&,
                                      const orv_core::equipment::Mounts&, std::optional<std::int32_t>) {
    return {};
}

}  // namespace orvane::station
