// The station commerce as the main loop calls it: a Fit or Remove button of the Upgrades
// screen, the Buy button of the Ships screen, the Repairs screen's rows, and the date text
// of a day number. Each gathers the hull's facts and the navigator's answers, then hands
// over to the outfitting, shipyard and repair modules; every answer is one text to show.
#pragma once

#include "orv_content/cache/asset_lookup.hpp"
#include "orvane/combat/combat.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/outfitting/outfitting.hpp"
#include "orvane/station/dock_state.hpp"
#include "orvane/station/dockside.hpp"
#include "orvane/station/repairs.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::model_viewer {
class ModelViewer;
}

namespace orvane {

// The whole day numbers since the start clock's midnight: (max(clock - start, 0) +
// max(start, 0) mod 86,400) / 86,400, clamped to 32 bits.
std::uint32_t service_day(double clock, double start_clock);

// "2-Jan-3250": the date part of the calendar text of day `day`'s first second.
std::string mission_date(std::uint32_t day);

// The Repairs rows for the player's ship; the service price base comes from the hull's
// statistics in `front` (0 without them).
std::vector<station::RepairRow> station_repairs(const flight::Flight& player, const model_viewer::ModelViewer* front);

// The player's hull as the outfitting sees it: its gun mountings, missile pylons, scoop
// mounting and whether its drive comes out, from the hull's statistics in `front` (4, 10,
// yes and yes without them). No mounting picked, no price factor, no free space.
outfitting::FitContext hull_facts(const flight::Flight& player, const model_viewer::ModelViewer* front);

// One item of equipment fitted (or removed) for the mission scripts: the outfitting rules
// at the current system's tech level on the player's hull, the gun mounting named the front
// gun, the purse and the free space those the scripts give (the player's credits are not
// touched). True when it was done, false on a refusal.
bool outfit_for_scripts(const station::Dockside& dockside, const orv_content::AssetLookup& cache,
                        const flight::Flight& player, const model_viewer::ModelViewer* front, std::uint32_t item,
                        bool fitting, orv_core::equipment::Loadout& loadout, combat::Combat& combat,
                        std::int32_t purse, std::int32_t free_space);

// A Fit (or Remove) button of Upgrades row `row`, with the mounting the player picked.
// "Select Mounting." leaves the choice in `dock.mounting` and changes nothing else.
std::string fit_or_remove(station::Dockside& dockside, const orv_content::AssetLookup& cache,
                          flight::Flight& player, const model_viewer::ModelViewer* front, std::size_t row,
                          bool remove, std::optional<std::size_t> mount, station::DockState& dock);

// Buys hull `index` of the docked station's shipyard list, the player's hull in part
// exchange, and makes the record fit the new hull.
std::string buy_ship(station::Dockside& dockside, const orv_content::AssetLookup& cache, flight::Flight& player,
                     std::size_t index);

}  // namespace orvane
