// Fuzzes the terrain's readers of its payloads (the terrain tables, the height maps and a
// planet's feature data) through the feature tree, the drawing traversal and the height
// query. The input:
//   bytes 0..3   the planet's seed (little-endian)
//   byte 4       the planet kind
//   byte 5       the detail bias (signed)
//   byte 6       the planet's depth: 12,000 + 1,000 x byte
//   byte 7       bit 0: the planet flattened across the line of sight
//   bytes 8..11  the lengths of the tables and of the maps (two 16-bit words)
//   then the tables, the maps, and the feature data.
#include "orv_core/base/little_endian.hpp"
#include "orv_core/terrain/terrain.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orv_core::terrain;
    using orv_core::model_math::Vec3;
    if (size < 12) return 0;
    const std::span<const std::uint8_t> input(data, size);
    const std::size_t table_bytes = orv_core::le::u16(input, 8);
    const std::size_t map_bytes = orv_core::le::u16(input, 10);
    if (size < 12 + table_bytes + map_bytes) return 0;
    const auto tables = input.subspan(12, table_bytes);
    const auto maps = input.subspan(12 + table_bytes, map_bytes);
    const auto features = input.subspan(12 + table_bytes + map_bytes);

    Planet planet;
    planet.seed = static_cast<std::int32_t>(orv_core::le::u32(input, 0));
    planet.kind = data[4];
    planet.detail_bias = static_cast<std::int8_t>(data[5]);
    planet.depth_shift = 4;
    planet.centre = {0, 0, 12000 + 1000 * static_cast<std::int32_t>(data[6])};
    const std::int32_t radius = 10000;
    planet.axes = {Vec3{radius, 0, 0}, Vec3{0, radius, 0}, Vec3{0, 0, (data[7] & 1) ? 0 : radius}};

    const auto tree = Tree::build(features);
    if (tree.ok() && tree.value().consumed > features.size()) std::abort();

    Terrain terrain = Terrain::create(tables, maps);
    std::size_t leaves = 0;
    const EmitFn emit = [&leaves](Terrain&, const orv_core::terrain_draw::Emission&) {
        ++leaves;
        return kGoOn;
    };
    const auto drawn = terrain.draw(planet, features, emit);
    if (drawn.ok() && drawn.value().consumed > features.size()) std::abort();

    Terrain fresh = Terrain::create(tables, maps);
    const auto depth = fresh.distance(planet.seed, 0x7FFFFFFF, features, planet.centre, planet.axes, planet.kind,
                                      planet.detail_bias);
    if (depth.ok() && depth.value().consumed > features.size()) std::abort();
    return 0;
}
