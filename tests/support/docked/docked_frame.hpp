// The docked pages' lists gathered from a dockside (the navigator's seam, or the tests'
// double) and the player's record, as the main loop gathers them each frame: the figures,
// the market listing, the upgrade, repair and hull rows, the board, the fine, the missions.
#pragma once

#include "orvane/docked/docked_pages.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/station/dockside.hpp"

#include <string>

namespace orvane::model_viewer {
class ModelViewer;
}

namespace orv_test::docked {

orvane::docked::Lists gather(orvane::station::Dockside& dockside, const orv_content::AssetLookup& cache,
                             const orvane::flight::Flight& player, const orvane::station::DockState& dock,
                             const orvane::model_viewer::ModelViewer* front, std::string station_name);

}  // namespace orv_test::docked
