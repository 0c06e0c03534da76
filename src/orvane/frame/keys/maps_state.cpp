/*
 * Handles what happens to the open maps when the galaxy view closes or a new game starts, and
 * picks the route that remains marked. Closing moves the galaxy and route maps into their kept
 * slots, and the marked route is later read from the open map or that kept one.
 */
#include "orvane/frame/keys/maps_state.hpp"

#include "orvane/app/run_state.hpp"
#include "orvane/maps/marked_route.hpp"

namespace orvane::keys {

OpenMaps open_maps(const RunState& state) {
    const MapsState& maps = state.maps;
    return {.galaxy_or_route = maps.galaxy.has_value() || maps.route.has_value(), .system = maps.system.has_value()};
}

void close_maps(RunState& state) {
    MapsState& maps = state.maps;
    maps.system.reset();
    if (maps.galaxy) {
        maps.remembered_galaxy = std::move(maps.galaxy);
        // Moving from an optional leaves it engaged, so without this reset the galaxy map would
        // still count as open.
        maps.galaxy.reset();
        maps.page.reset();
    }
    if (maps.route) {
        // Copied first, because the move on the next line empties the map it is read from.
        const orv_core::sector::Position made_at = maps.route->current;
        maps.set_aside = SetAsideRoute{.map = std::move(*maps.route), .made_at = made_at};
        maps.route.reset();
    }
}

void reset_maps(RunState& state) {
    MapsState& maps = state.maps;
    maps.galaxy.reset();
    maps.remembered_galaxy.reset();
    maps.route.reset();
    maps.set_aside.reset();
    maps.system.reset();
    maps.page.reset();
    maps.system_view.reset();
    maps.inspected_star.reset();
    maps.drag_point.reset();
    maps.button_before = false;
}

std::vector<navigation::RouteLeg> marked_legs(const MapsState& maps, const navigation::Navigator& nav) {
    std::optional<KeptRoute> kept;
    // Only the route and its position are passed on; marked_route compares them with the player's
    // present position.
    if (maps.set_aside) kept = KeptRoute{.route = maps.set_aside->map.route, .planned_at = maps.set_aside->made_at};
    const auto marked = marked_route(maps.route ? &*maps.route : nullptr, kept, nav.current_position());
    std::vector<navigation::RouteLeg> legs;
    if (!marked) return legs;
    for (const auto& [id, position] : *marked) legs.push_back({.code = id, .position = position});
    return legs;
}

}  // namespace orvane::keys
