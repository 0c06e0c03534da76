// The contents of the status pages as the main loop builds them each frame: which of the
// seven pages may be shown, the ship equipment status, the cargo inventory, and the rows
// of the passenger roster and the outstanding contracts. The screen lays them out
// (screen/status_pages.hpp); stepping between the pages and their click areas are the
// screen's too.
#pragma once

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/missions/missions.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/screen/status_pages.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace orvane::navigation {
struct Navigator;
}
namespace orvane::model_viewer {
class ModelViewer;
}

namespace orvane {

// The seven page flags: equipment and profile always; the crew roster never; the cargo
// inventory with a navigator and at least one tonne aboard; the passenger roster with an
// active passenger, parcel or military delivery mission; the contracts with an active
// assassination or strike mission or a script contract; the mining list with a mining
// machine fitted or placed.
screen::StatusFlags status_sections(const orv_content::AssetLookup& cache, const flight::Flight& player,
                                    navigation::Navigator* navigator);

// Page 0: the hull's name, the drive with its ranges, the hull condition, the shield
// generators, the fitted general items and the gun mountings; `scroll` 0.
screen::EquipmentStatus equipment_status(const orv_content::AssetLookup& cache, const flight::Flight& player,
                                         const navigation::Navigator* navigator,
                                         const model_viewer::ModelViewer* model_front);

// A range in hundredths of a light year as "12.34".
std::string range_text(std::int32_t hundredths);

// Page 3: (name, tonnes) of each hold slot holding something; "?" without a name.
std::vector<std::pair<std::string, std::uint16_t>> cargo_inventory(const orv_content::AssetLookup& cache,
                                                                   std::span<const std::uint16_t> hold);

// Page 4: the active passenger, parcel and military delivery missions, in order.
std::vector<screen::RosterRow> mission_roster(const orv_core::missions::State& missions);

// The text of the script menu entry of a script contract, or none; the main loop asks the
// mission scripts (scripts::contract_row).
using ContractText = std::function<std::optional<std::string>(std::int32_t contract)>;

// Page 5: the active assassination and strike missions, then the script contracts.
std::vector<screen::ContractRow> mission_contracts(const orv_core::missions::State& missions,
                                                   const ContractText& contract_text);
// The rows of the script contracts alone: the entry text, full width, reward 0.
std::vector<screen::ContractRow> script_contract_rows(const orv_core::missions::State& missions,
                                                      const ContractText& contract_text);

}  // namespace orvane
