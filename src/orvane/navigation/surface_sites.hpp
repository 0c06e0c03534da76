// Between the live world's bodies and the DOS engine's object records: a body's
// landing-body record (the frame entry the player-ship flight model lands on and the
// surface hulls are made from), the standing place of an object a mission script puts
// on a world's surface, and whether the external camera's point is clear of worlds,
// stations, starports and their terrain (surface_sites.cpp).
#pragma once

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/terrain/surface.hpp"
#include "orv_core/world/frames.hpp"
#include "orv_core/world/objects.hpp"
#include "orvane/navigation/body.hpp"
#include "orvane/navigation/entry.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace orvane::navigation {

struct Navigator;

// The body as a frame entry: its position, radii, gravity word (`mass`), axes as 1.31
// words (saturated, not-a-number 0), model and hull words, slot byte 2, the station flag
// for a station or starport, the model's class byte and the starport flag; all else 0.
orv_core::frames::Body landing_body(const Body& body, const orv_core::objects::ModelInfo& model);

// Where an object stands on a world's surface: the model and the two surface angles.
struct SurfaceSpot {
    std::uint32_t model = 0;
    std::uint16_t b = 0;
    std::uint16_t c = 0;
    friend bool operator==(const SurfaceSpot&, const SurfaceSpot&) = default;
};

// The system of `entry` generated and placed at the `placement` day stamp, moved on to
// `current` when it differs; then the object of `spot` settled on the body in object
// slot `parent`. None when a payload is missing or invalid, generation fails, or the
// object does not settle.
std::optional<orv_core::objects::Standing> surface_site(const orv_content::AssetLookup& cache, const Entry& entry,
                                                        std::uint64_t placement, std::uint64_t current,
                                                        std::uint8_t parent, const SurfaceSpot& spot);

// Points in flight-model units (9,700 mm each).
using FlightPoint = std::array<double, 3>;

// Whether the external camera at `camera` (the ship at `ship`) is clear of every world,
// station and starport near it: above the pad plane of a starport the ship is beside,
// and outside every hull and its terrain. `context` gives the model library, the terrain
// payloads and the scene's detail word.
bool external_camera_is_clear(const FlightPoint& camera, const FlightPoint& ship, const Navigator& navigator,
                              const orv_core::surface::Context& context);

}  // namespace orvane::navigation
