// The route that stays marked on the maps: the open route map's route, or else the route
// kept from the last time the map was open while the player is still in the system where
// it was planned.
#pragma once

#include "orv_core/world/sector.hpp"
#include "orvane/maps/enhanced_map.hpp"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace orvane {

// A route as (system id, position) pairs, in flight order.
using MarkedRoute = std::vector<std::pair<std::uint32_t, orv_core::sector::Position>>;

// The route kept when the route map closes, with the position of the system where it
// was planned.
struct KeptRoute {
    std::vector<enhanced_map::Waypoint> route;
    orv_core::sector::Position planned_at;
};

// The open map's route when a map is open (none when it is empty); else the kept route
// when it is not empty and was planned at the current system's position; else none.
std::optional<MarkedRoute> marked_route(const enhanced_map::EnhancedMap* open, const std::optional<KeptRoute>& kept,
                                        const std::optional<orv_core::sector::Position>& current);

}  // namespace orvane
