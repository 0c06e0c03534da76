// The route map and the map keys, a part of the map stretch (map_keys.cpp) that runs while
// the system map is closed:
//   - `route_map_keys`: the open route map's upkeep (reach, current system), dragging,
//     the wheel, panning and zooming keys, Home; pointing at and clicking stars (X, I),
//     the route check after a click and the fuel block, Backspace, the developer trace;
//   - `map_page_keys`: the map keys F5..F12 and their console buttons on the galaxy map
//     or the route map (help, controls, the description, economy and people pages, the
//     sky picture and its level, zoom), and a click on a page's body;
// and, every frame of the stretch, `hyperspace_destination`: the navigator's destination
// taken from the open map.
#pragma once

#include "orvane/frame/keys/dispatch.hpp"
#include "orvane/maps/course.hpp"
#include "orvane/navigation/navigator.hpp"

#include <optional>
#include <string>

namespace orvane::keys {

// With the route map open: its upkeep and movement (dragging, the wheel, panning, zooming,
// Home), then the stars pointed at and clicked (X, I, Backspace) and the developer trace;
// true when I queued the description page.
bool route_map_keys(RunState& state, const Context& ctx, const FrameKeys& keys);

// With the galaxy map or the route map open: the map keys F5..F12, their console buttons
// and a click on a page's body; `describe` adds the description page that I queued.
void map_page_keys(RunState& state, const Context& ctx, const FrameKeys& keys, bool describe);

// The navigator's hyperspace destination, from the open map: the galaxy map's selection,
// the route map's selected star or the row selected on the navigator's systems list (none
// when nothing is selected there). With none of them open it stays as it is.
void hyperspace_destination(RunState& state);

// The fuel of one leg as the course search takes it: the navigator's figure, held to
// 31 bits. It keeps the navigator's drive and drive table as they are now.
course::LegFuel leg_fuel(const navigation::Navigator& nav);

// The developer trace line of the route map: centre, scale, route, auto-plotted flags,
// selection, and the usable-route flag with the route check's outcome.
std::string route_trace(const RunState& state);

}  // namespace orvane::keys
