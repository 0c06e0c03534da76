// The map and navigation-list stretch of the key dispatch, run after the console keys:
//   - every frame with the navigator, the ship's drive facts and the usable-route flag are
//     handed to it;
//   - with the navigator, the player in flight, the port services closed and no developer
//     tool open: the places list (N), the galaxy view (G, F3), the maps of the galaxy view
//     made, remembered and set aside, the system map opened and driven (zoom, time, focus,
//     picks, the autopilot pick mode), the galaxy map's cursor, zoom, page click and
//     turning, then the route map and the map keys F5..F12 (route_keys.cpp), then the
//     navigation list's keys (selection, pages, row hits, choosing a body).
// The stretch hands the hyperspace key the route to fly (`FrameKeys::route`) and says
// whether Enter on the galaxy view counts as that key.
#pragma once

#include "orvane/frame/keys/dispatch.hpp"
#include "orvane/maps/enhanced_map.hpp"

#include <cstdint>

namespace orvane::keys {

// The whole stretch; true when Enter on the galaxy view counts as the hyperspace key. An
// error (the original flight could not be made for a chosen list row) ends the run.
orv_core::Result<bool> map_keys(RunState& state, const Context& ctx, FrameKeys& keys);

// The fuel in the hold as the drive facts give it: cargo slot 19, or 20 for drive
// classes from 10 (0 without that slot); 0 when the ship's statistics are unknown.
std::int32_t hold_fuel(const RunState& state);

// A system id's name from the model front, its bytes taken as Latin-1; none without the
// front or for an unknown id.
enhanced_map::Names system_names(const RunState& state);

// The map page builders' error as the status line shows it.
std::string map_page_error(std::string_view text);

}  // namespace orvane::keys
