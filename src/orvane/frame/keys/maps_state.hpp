// The galaxy view's maps as the key dispatch keeps them: the open galaxy, route and system
// maps, the galaxy map remembered and the route map set aside when the view closes (each
// reused only at the position it was made at), the open planet page, and the map keys'
// own state (the star inspected with I, the picture level, the lit map keys, the drag
// point). The map stretch (map_keys.cpp, route_keys.cpp) drives them; the other stretches
// ask which maps are open and close them when they leave a map view.
#pragma once

#include "orv_core/world/sector.hpp"
#include "orvane/map_pages/page.hpp"
#include "orvane/maps/enhanced_map.hpp"
#include "orvane/maps/galaxy_map.hpp"
#include "orvane/maps/system_map.hpp"
#include "orvane/navigation/entry.hpp"
#include "orvane/navigation/navigator.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace orvane {
struct RunState;
}

namespace orvane::keys {

// The lit map keys, handed to the screen every frame.
namespace lamp {
inline constexpr std::uint8_t kControls = 1;
inline constexpr std::uint8_t kDetails = 2;
inline constexpr std::uint8_t kPicture = 4;
inline constexpr std::uint8_t kEconomy = 8;
inline constexpr std::uint8_t kPeople = 16;
}  // namespace lamp

// A route map put away when the galaxy view closed, with the position it was made at.
struct SetAsideRoute {
    enhanced_map::EnhancedMap map;
    orv_core::sector::Position made_at;
};

// The open system map, with the entry of the system it shows when that is not the
// current system (its bodies are generated again when the map's time moves).
struct OpenSystemMap {
    system_map::SystemMap map;
    std::optional<navigation::Entry> other;
};

// Kept for the whole run; a new game makes the maps anew.
struct MapsState {
    std::optional<galaxy_map::GalaxyMap> galaxy;
    std::optional<galaxy_map::GalaxyMap> remembered_galaxy;  // made at its `here`
    std::optional<enhanced_map::EnhancedMap> route;
    std::optional<SetAsideRoute> set_aside;
    std::optional<OpenSystemMap> system;
    std::optional<map_pages::Page> page;  // the planet page shown over the galaxy or route map
    // The view of the last system map frame drawn (its focus and scale), which the next
    // system map opens on; the drawing stage keeps it.
    std::optional<system_map::View> system_view;

    std::optional<enhanced_map::Star> inspected_star;  // the star under the pointer when I went down
    std::uint32_t picture_level = 1;                    // 1..255
    std::uint8_t lamps = 0;                             // lamp:: bits
    std::optional<std::pair<std::int32_t, std::int32_t>> drag_point;  // the right-button drag's last frame point
    bool button_before = false;  // the left or right button was down in the previous frame
    // The time the system map's zoom keys (in, out) have been held since their last step.
    std::array<double, 2> zoom_held{};
};

struct OpenMaps {
    bool galaxy_or_route = false;  // a galaxy map or a route map
    bool system = false;           // the system map
    bool any() const { return galaxy_or_route || system; }
};

OpenMaps open_maps(const RunState& state);

// The galaxy view is left: the system map closes, the open galaxy map goes into the
// remembered one (the open page closes with it) and the open route map is set aside.
void close_maps(RunState& state);

// A new game: every map, remembered map, set-aside route map and page dropped; the
// picture level and the lit keys stay.
void reset_maps(RunState& state);

// The route that stays marked and that the hyperspace key flies: the open route map's
// route, else the set-aside one's while the player is still where it was made; empty
// when neither applies.
std::vector<navigation::RouteLeg> marked_legs(const MapsState& maps, const navigation::Navigator& nav);

}  // namespace orvane::keys
