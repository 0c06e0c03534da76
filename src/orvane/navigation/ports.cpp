// The look-ups of a body's docking port, pad point and starport traffic record.
#include "orv_core/npc/vector_math.hpp"
#include "orvane/navigation/navigator.hpp"

#include <algorithm>

namespace orvane::navigation {

namespace vm = orv_core::vector_math;

// Builds the docking port from the station's third axis and any geometry set for its model.
// Starports get none, so station_snapshot has its own fallback for them.
std::optional<docking::Port> Navigator::port_for(const Body& body) const {
    if (body.kind != Kind::Station) return std::nullopt;
    const auto z = body.axes[2];
    // The lower bound prevents a division by zero; a zero axis then gives a zero offset.
    const double length = std::max(vm::length(z), 1e-12);
    docking::Port port{.position = body.position, .offset = vm::scaled(z, 1.0 / length), .distance = 0, .radius = 0};
    const auto geometry = port_geometry.find(body.model());
    const PortGeometry* g = geometry == port_geometry.end() ? nullptr : &geometry->second;
    port.radius = g && g->radius ? *g->radius : static_cast<double>(body.radius);
    // A depth counts only above a tenth of the radius. With radius 1000, a depth of 150 is used,
    // while 80 is replaced by 250.
    port.distance = g && g->depth && *g->depth > 0.1 * port.radius ? *g->depth : 0.25 * port.radius;
    return port;
}

std::optional<docking::Port> Navigator::port(std::size_t index) const {
    if (index >= bodies.size()) return std::nullopt;
    return port_for(bodies[index]);
}

std::optional<Triple64> Navigator::pad_point(std::size_t index, std::uint16_t bay) const {
    if (index >= bodies.size() || !bodies[index].flag_bit || !pads) return std::nullopt;
    const auto offset = bodies[index].pad_offset(*pads, bay, 0, false);
    if (!offset) return std::nullopt;
    return plus(bodies[index].position, *offset);
}

// Creates the record on first use, with port_kind as its bay count, or 3 for an unknown index. An
// existing record is returned unchanged.
orv_core::traffic::Starport& Navigator::starport(std::size_t index) {
    const std::uint16_t count = index < bodies.size() ? bodies[index].port_kind : 3;
    return traffic.try_emplace(index, orv_core::traffic::Starport(static_cast<std::int16_t>(count))).first->second;
}

}  // namespace orvane::navigation
