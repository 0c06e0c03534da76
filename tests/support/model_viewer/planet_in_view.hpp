// A planet filling the view as the model viewer meets it: the full-view planet's terrain
// tables and maps on a front holding the planet model, and one resolved surface record of
// that planet. The viewer's surface word is the detail bias of the terrain walk.
#pragma once

#include "orv_core/render/model_execute.hpp"
#include "orvane/model_viewer/model_viewer.hpp"

#include <cstdint>

namespace orv_test::model_viewer {

inline constexpr std::uint32_t kPlanetInViewModel = 5;

// The front with the planet model, the terrain payloads and the terrain textures.
orvane::model_viewer::ModelViewer planet_in_view_viewer();

// An execution whose only emission is the planet's surface, its near side a tenth of a
// radius in front of the camera.
orv_core::model_execute::Execution planet_in_view_execution();

}  // namespace orv_test::model_viewer
