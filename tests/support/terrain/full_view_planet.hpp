// A planet that fills the view: a sphere of radius 2^22 whose surface is a tenth of its
// radius in front of the camera, on synthetic terrain tables, maps and feature data, with a
// thin atmosphere. Its draw queue is the heaviest a planet gives; the detail bias sets how
// deep the terrain walk goes.
#pragma once

#include "orv_core/terrain/terrain.hpp"
#include "orv_core/terrain/terrain_emit.hpp"
#include "orv_core/terrain/terrain_haze.hpp"

#include <cstdint>
#include <vector>

namespace orv_test::terrain {

struct FullViewPlanet {
    static constexpr std::int32_t kScaleExponent = 8;

    FullViewPlanet();

    orv_core::terrain::Planet planet(std::int32_t detail_bias) const;
    orv_core::terrain_emit::SurfaceParameters surface() const;
    orv_core::terrain_haze::HazeParameters haze() const;

    std::vector<std::uint8_t> tables, maps, features;
};

}  // namespace orv_test::terrain
