// A planet with terrain for the surface-frame steps of the player's ship: its frame entry
// (detailed surface test, a collision program of one terrain sphere reaching 100 units
// from the centre), the ship's model (an empty collision program), the shape stand-in and
// the terrain payloads that the collision sweep hands to its surface queries.
#pragma once

#include "orv_core/terrain/surface.hpp"
#include "orv_core/world/frames.hpp"
#include "orv_core/world/objects.hpp"
#include "support/terrain/collision_program.hpp"

#include <cstdint>
#include <vector>

namespace orv_test::player {

inline constexpr std::uint32_t kPlanetModel = 100;
inline constexpr std::uint32_t kShipModel = 20;

struct LandingWorld {
    LandingWorld();

    orv_core::surface::Context context() const { return {&book, tables, maps, 1}; }

    orv_core::frames::Body planet;        // the landing body's frame entry
    orv_core::objects::ModelInfo ship;    // the ship's model: a second radius of 60 x 2^16
    std::vector<std::uint8_t> tables;
    std::vector<std::uint8_t> maps;
    terrain::ShapeBook book;
};

}  // namespace orv_test::player
