#include "orvane/frame/map_scenes.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/world/sector.hpp"
#include "orvane/actions/ship_position.hpp"
#include "orvane/app/run_state.hpp"
#include "orvane/display/viewport.hpp"
#include "orvane/frame/keys/map_keys.hpp"
#include "orvane/frame/keys/route_keys.hpp"
#include "orvane/navigation/entries.hpp"

namespace orvane::frame {

namespace {

// System map: the frame at the map's own time point, the player's range to the selected
// body on a map of the current system, and the view it was drawn at, which the next
// system map opens on.
void system_map_scene(RunState& state) {
    if (!state.maps.system || !state.navigator) return;
    const navigation::Navigator& nav = *state.navigator;
    const system_map::SystemMap& map = state.maps.system->map;
    std::optional<std::string> range;
    if (map.live && map.selected && *map.selected < map.bodies.size()) {
        const original_flight::OriginalFlight* dos = state.original ? &*state.original : nullptr;
        range = navigation::range_label(ship_position(dos, state.player), map.bodies[*map.selected].position);
    }
    const model_viewer::ModelViewer* front = state.model_viewer ? &*state.model_viewer : nullptr;
    const system_map::DescriptorLookup descriptors =
        [front](std::uint32_t model) -> std::optional<model_viewer::ObjectDescriptor> {
        if (!front) return std::nullopt;
        return front->object_descriptor(model);
    };
    const system_map::Frame drawn = map.frame_with(nav.date_at(map.time_point), std::move(range), descriptors);
    state.screen.system_map = system_map::scene(drawn, nav.date_text());
    state.maps.system_view = map.view();
}

void galaxy_map_scene(RunState& state) {
    if (!state.navigator || !state.maps.galaxy || !state.galaxy_tables || !state.model_viewer) return;
    galaxy_map::ViewerFront front(*state.model_viewer);
    auto scene = galaxy_scene(*state.maps.galaxy, front, *state.galaxy_tables,
                              state.system_tables ? &*state.system_tables : nullptr, *state.navigator, state.maps.page);
    if (scene)
        state.screen.map_scene = std::move(*scene);
    else
        state.status_line = map_error(scene.error().text);
}

// Route map: the scene of the map with the drive's range when the navigator knows it,
// its refuelling warnings, and the planet page over it; the mission stage lays the mission
// marks on it later in the frame.
void route_map_scene(RunState& state, const std::optional<std::pair<std::int32_t, std::int32_t>>& pointer) {
    if (!state.navigator || !state.model_viewer || !state.galaxy_tables || !state.maps.route) return;
    const navigation::Navigator& nav = *state.navigator;
    enhanced_map::EnhancedMap& map = *state.maps.route;
    const auto [known, reach] = nav.reach();
    map.range = known ? reach : 0;
    const model_viewer::ModelViewer& front = *state.model_viewer;
    std::optional<screen::Point> at;
    if (pointer) at = screen::Point{pointer->first, pointer->second};
    const enhanced_map::SceneContext context{
        .date = nav.date_text(),
        .stars = *state.galaxy_tables,
        .systems = state.system_tables ? &*state.system_tables : nullptr,
        .names = keys::system_names(state),
        .text = [&front](std::uint16_t code) { return front.system_string(code); },
        .jump_report = [&nav](std::int32_t distance) { return nav.report_for(distance); },
        .check_route = [&nav](std::span<const navigation::RouteLeg> legs) -> enhanced_map::RouteCheck {
            return nav.check_route(legs);
        },
        .leg_fuel = keys::leg_fuel(nav),
        .pointer = at,
        .fuel_in_hold = keys::hold_fuel(state),
    };
    enhanced_map::Scene scene = enhanced_map::scene(map, context);
    scene.galaxy.page = state.maps.page;
    state.screen.route_map = std::move(scene.galaxy);
}

}  // namespace

orv_core::Result<screen::MapScene> galaxy_scene(galaxy_map::GalaxyMap& map, galaxy_map::ModelFront& front,
                                                const orv_core::sector::Tables& stars,
                                                const orv_core::galaxy::Tables* systems,
                                                const navigation::Navigator& nav,
                                                const std::optional<map_pages::Page>& page) {
    map.update_selection(stars);
    ORV_TRY(std::vector<model_viewer::Shape> shapes, map.render(front, stars));
    // The fuel line is that of the jump to the selected star.
    std::optional<orv_core::hyperspace::Plan> report;
    if (map.selection) report = nav.report_for(orv_core::sector::distance(map.here, map.selection->position));
    return screen::MapScene{
        .shapes = std::move(shapes),
        .name = map.sector_text(),
        .caption = nav.date_text(),
        .description = map.describe(front, systems).value_or(""),
        .subtitle = map.fuel_text(report),
        .page = page,
    };
}

std::string map_error(std::string_view text) { return orv_core::format("Map error: {}", text); }

std::optional<std::pair<std::int32_t, std::int32_t>> frame_pointer(const RunState& state, const session::Frame& frame) {
    if (!frame.mouse) return std::nullopt;
    return display::logical_point(state.config.display, frame.width, frame.height, frame.mouse->first,
                                  frame.mouse->second);
}

void map_scenes(RunState& state, const std::optional<std::pair<std::int32_t, std::int32_t>>& pointer) {
    state.screen.map_scene.reset();
    state.screen.route_map.reset();
    state.screen.system_map.reset();
    system_map_scene(state);
    galaxy_map_scene(state);
    route_map_scene(state, pointer);
    // The lit map keys, in the order of the lamp bits: controls, details, picture, economy, people.
    for (std::size_t i = 0; i < state.screen.map_toggles.size(); ++i)
        state.screen.map_toggles[i] = static_cast<std::uint8_t>((state.maps.lamps >> i) & 1u);
}

}  // namespace orvane::frame
