// The map scenes of a frame, built early in the frame (after the view lists) from the maps
// the key dispatch keeps open (frame/keys/maps_state.hpp): the system map's frame with the
// player's range to the selected body and the view it was drawn at, the galaxy map's
// rendered stars and texts (a render that fails puts "Map error: {}" on the status line),
// and the route map's scene with its planet page. The screen draws whichever is present
// and drops it; the scenes are made anew every frame. The lit map keys go to the console.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/sector.hpp"
#include "orvane/map_pages/page.hpp"
#include "orvane/maps/galaxy_map.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/screen/map_scenes.hpp"
#include "orvane/session/frame.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace orvane {
struct RunState;
}

namespace orvane::frame {

// Clears the screen's three map scenes, then builds those of the open maps. `pointer` is
// the mouse in 320x200 frame points, none when it is not over the window.
void map_scenes(RunState& state, const std::optional<std::pair<std::int32_t, std::int32_t>>& pointer);

// The galaxy map's scene drawn through `front`: the rendered stars, the sector line, the
// fuel line of the jump to the selected star, the date, the planet page and the selected
// star's description; the render's error text when it fails.
orv_core::Result<screen::MapScene> galaxy_scene(galaxy_map::GalaxyMap& map, galaxy_map::ModelFront& front,
                                                const orv_core::sector::Tables& stars,
                                                const orv_core::galaxy::Tables* systems,
                                                const navigation::Navigator& nav,
                                                const std::optional<map_pages::Page>& page);

// The mouse of a frame in 320x200 frame points, none when it is not over the window.
std::optional<std::pair<std::int32_t, std::int32_t>> frame_pointer(const RunState& state, const session::Frame& frame);

// The galaxy map's error as the status line shows it.
std::string map_error(std::string_view text);

}  // namespace orvane::frame
