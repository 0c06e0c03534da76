/*
 * Picks the planned route the maps mark; an open map decides alone, so its empty route gives none
 * even when a kept route exists.
 */
#include "orvane/maps/marked_route.hpp"

namespace orvane {

namespace {

std::optional<MarkedRoute> as_marked(const std::vector<enhanced_map::Waypoint>& route) {
    // Callers can take a present route to have at least one waypoint.
    if (route.empty()) return std::nullopt;
    MarkedRoute out;
    out.reserve(route.size());
    for (const auto& w : route) out.emplace_back(w.id, w.position);
    return out;
}

}  // namespace

std::optional<MarkedRoute> marked_route(const enhanced_map::EnhancedMap* open, const std::optional<KeptRoute>& kept,
                                        const std::optional<orv_core::sector::Position>& current) {
    if (open != nullptr) return as_marked(open->route);
    if (kept && current && kept->planned_at == *current) return as_marked(kept->route);
    return std::nullopt;
}

}  // namespace orvane
