#include "orvane/actions/station_commerce.hpp"

namespace orvane {

std::uint32_t service_day(double, double) { return 0; }
std::string mission_date(std::uint32_t) { return {}; }
std::vector<station::RepairRow> station_repairs(const flight::Flight&, const model_viewer::ModelViewer*) { return {}; }
std::string fit_or_remove(station::Dockside&, const orv_content::AssetLookup&, flight::Flight&,
                          const model_viewer::ModelViewer*, std::size_t, bool, std::optional<std::size_t>,
                          station::DockState&) {
    return {};
}
std::string buy_ship(station::Dockside&, const orv_content::AssetLookup&, flight::Flight&, std::size_t) { return {}; }

}  // namespace orvane
