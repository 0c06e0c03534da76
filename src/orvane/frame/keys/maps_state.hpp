// The galaxy view's maps as the key dispatch sees them: which are open, and closing them
// when a map view is left. The maps themselves join the loop state with the map and
// navigation-list dispatch; until then none is ever open, and closing has nothing to
// remember or set aside.
#pragma once

#include "orvane/app/run_state.hpp"

namespace orvane::keys {

struct OpenMaps {
    bool galaxy_or_route = false;  // a galaxy map or a route map
    bool system = false;           // the system map
    bool any() const { return galaxy_or_route || system; }
};

OpenMaps open_maps(const RunState& state);

// Closes the open galaxy map (its cursor, zoom and selection remembered) and sets the
// open route map aside.
void close_maps(RunState& state);

// A new game: every map, remembered map and set-aside route map dropped.
void reset_maps(RunState& state);

}  // namespace orvane::keys
