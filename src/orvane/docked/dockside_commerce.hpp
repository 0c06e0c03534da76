// The docked menu's commerce over the dockside seam: trading, the police sting, fitting,
// buying hulls, repairs, the station's offer counts and the Police greeting, each handed to
// the station commerce modules with the player's record. The main loop makes one per frame
// while docked; the tests make one over their dockside double.
#pragma once

#include "orv_content/cache/asset_lookup.hpp"
#include "orvane/docked/dock_dispatch.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/station/dockside.hpp"

#include <string>

namespace orvane::model_viewer {
class ModelViewer;
}

namespace orvane::docked {

class DocksideCommerce final : public Commerce {
public:
    // `station_name`: the docked station's name, for the Police greeting.
    DocksideCommerce(station::Dockside& dockside, const orv_content::AssetLookup& cache, flight::Flight& player,
                     const model_viewer::ModelViewer* front, std::string station_name)
        : dockside_(dockside), cache_(cache), player_(player), front_(front), station_name_(std::move(station_name)) {}

    orv_core::Result<std::string> trade(std::size_t index, bool buy, std::uint32_t count) override;
    std::string police_sting() override;
    std::string fit_or_remove(std::size_t row, bool remove, std::optional<std::size_t> mount,
                              station::DockState& dock) override;
    std::pair<std::string, bool> buy_ship(std::size_t index) override;
    std::string repair(const station::RepairRow& row) override;
    orv_core::Result<std::pair<std::size_t, std::size_t>> offer_counts() override;
    std::string police_message() override;
    void read_page(std::size_t index) override;

private:
    station::Dockside& dockside_;
    const orv_content::AssetLookup& cache_;
    flight::Flight& player_;
    const model_viewer::ModelViewer* front_;
    std::string station_name_;
};

}  // namespace orvane::docked
