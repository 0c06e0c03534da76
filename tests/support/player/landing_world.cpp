/*
 * Fills one fixture in its constructor: the initialiser list makes the payload bytes, and the body
 * registers the planet's and ship's shapes and models in the book under the numbers the planet
 * record also uses.
 */
#include "support/player/landing_world.hpp"

#include "support/render/payloads.hpp"
#include "support/terrain/terrain_tables.hpp"

namespace orv_test::player {

LandingWorld::LandingWorld()
    : tables(terrain::TerrainTables{}.kind(0, 0, 0).selector(0, 18, 18).selector(2, 18, 18).bytes()),
      maps(terrain::TerrainMaps{}.bytes()) {
    // Vertices 0 (the centre) and 2, 4, 8 (the axis ends, 100 units out).
    const std::vector<std::uint8_t> vertices =
        render::vertex_records({{0, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 100, 0}, {0, 0, 0, 0}, {0, 0, 0, 100}});
    // A record at position i is vertex 2i, so the all-zero fourth record only holds the place of
    // vertex 6 and the last one becomes vertex 8.
    const std::vector<std::uint8_t> terrain =
        terrain::CollisionProgram{}.terrain(0x82, 0, 2, 4, 8, 0, terrain::FeatureData{}.end().bytes(), 6).end().bytes();
    book.add_shape(kPlanetModel, {vertices, {}, terrain, {}, 0, 0})
        .add_shape(kShipModel, {{}, {}, terrain::CollisionProgram{}.end().bytes(), {}, 0, 0})
        .add_model(kShipModel, {})
        .add_model(kPlanetModel, {});

    planet.orientation = {{{0x7FFFFFFF, 0, 0}, {0, 0x7FFFFFFF, 0}, {0, 0, 0x7FFFFFFF}}};
    planet.radius_a = 1000;
    planet.radius_b = -(std::int64_t{1} << 30);
    planet.model = kPlanetModel;
    planet.class_ = 0x80;  // the detailed surface test
    planet.hull_word = 77;

    ship.scale_a = 24;  // 2^(24 + 7 - 15) = 2^16
    ship.radius_b = 60;
}

}  // namespace orv_test::player
