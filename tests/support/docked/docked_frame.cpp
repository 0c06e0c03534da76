/*
 * Hands its arguments on to the game's own gather, so tests get their lists from that code.
 */
#include "support/docked/docked_frame.hpp"

#include "orvane/docked/docked_stage.hpp"

namespace orv_test::docked {

orvane::docked::Lists gather(orvane::station::Dockside& dockside, const orv_content::AssetLookup& cache,
                             const orvane::flight::Flight& player, const orvane::station::DockState& dock,
                             const orvane::model_viewer::ModelViewer* front, std::string station_name) {
    // The full name is needed: within this namespace docked::gather would be this function calling
    // itself.
    return orvane::docked::gather(dockside, cache, player, dock, front, std::move(station_name));
}

}  // namespace orv_test::docked
