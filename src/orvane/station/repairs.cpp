#include "orvane/station/repairs.hpp"

namespace orvane::station {

std::vector<RepairRow> repairs_for(std::uint16_t, std::uint8_t, std::uint32_t, std::uint32_t, const std::array<bool, 6>&,
                                   std::string_view, std::string_view) {
    return {};
}
std::string apply_repair(flight::Flight&, const std::optional<orv_core::ships::ShipStats>&, const RepairRow&,
                         std::uint32_t) {
    return {};
}

}  // namespace orvane::station
