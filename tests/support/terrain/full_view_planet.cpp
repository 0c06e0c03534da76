/*
 * Fills synthetic terrain tables, maps and feature data once in the constructor, then derives
 * planet, surface and haze parameters on request. The haze takes its geometry from the planet and
 * the surface takes its light from the haze, so the three agree.
 */
#include "support/terrain/full_view_planet.hpp"

#include "support/terrain/collision_program.hpp"
#include "support/terrain/terrain_tables.hpp"

#include <array>

namespace orv_test::terrain {

namespace {

constexpr std::int32_t kRadius = 1 << 22;

}  // namespace

FullViewPlanet::FullViewPlanet() {
    TerrainTables t;
    std::array<std::uint32_t, 9> palette{};
    // Gives nine distinct colours: entry 3 is 5 | 4 << 8 | 3 << 16 = 0x030405.
    for (std::uint32_t i = 0; i < 9; ++i) palette[i] = (i + 2) | (i + 1) << 8 | i << 16;
    // Feature type 0 names map pages 1 and 2, the two pages filled below.
    t.kind(0, 0, 0, palette).feature_type(0, 1, 2, 6);
    for (std::int32_t s : {0, 2, 8, 10}) t.selector(s, 16, 16);
    for (std::uint32_t r = 0; r < 21; ++r)
        for (std::uint32_t k = 0; k < 7; ++k) t.band(r, k, Mix{(r + k) % 9, 8, (r + 2 * k) % 9, 8});
    // The modulo keeps each index within the nine palette entries, and the two weights of each mix
    // add up to 16, here and in the bands.
    for (std::uint32_t i = 0; i < 22; ++i) t.mix22(i, Mix{i % 9, 16, 0, 0});
    for (std::uint32_t i = 0; i < 32; ++i) t.mix32(i, Mix{(i + 3) % 9, 16, 0, 0});
    tables = t.bytes();
    TerrainMaps m;
    for (std::uint32_t v = 0; v < 128; ++v)
        for (std::uint32_t u = 0; u < 128; ++u) {
            // Page 1 holds values 0 to 63 and page 2 values 1 to 3.
            m.cell(1, u, v, static_cast<std::uint8_t>((u * 7 + v * 3) % 64));
            m.cell(2, u, v, static_cast<std::uint8_t>(1 + (u + v) % 3));
        }
    maps = m.bytes();
    FeatureData f;
    // Places a feature on every third face, 0 to 18, seven in all, each in child 1 of its face.
    for (std::uint32_t face = 0; face < 20; face += 3)
        f.feature(feature_key(face, {1}), 0, {{{5, 5}, {120, 10}, {60, 120}}});
    features = f.end().bytes();
}

orv_core::terrain::Planet FullViewPlanet::planet(std::int32_t detail_bias) const {
    orv_core::terrain::Planet p;
    p.seed = 0x6A09E667;
    // The centre lies 1.1 radii along z, which leaves the near surface a tenth of a radius,
    // 419,430 units, from the origin.
    p.centre = {0, 0, kRadius + kRadius / 10};
    p.axes = {orv_core::model_math::Vec3{kRadius, 0, 0}, orv_core::model_math::Vec3{0, kRadius, 0},
              orv_core::model_math::Vec3{0, 0, kRadius}};
    p.depth_shift = 12;
    p.detail_bias = detail_bias;
    return p;
}

orv_core::terrain_emit::SurfaceParameters FullViewPlanet::surface() const {
    orv_core::terrain_emit::SurfaceParameters s;
    s.light = haze().light;
    return s;
}

orv_core::terrain_haze::HazeParameters FullViewPlanet::haze() const {
    // The bias does not touch the centre or axes, so 0 serves for any planet made here.
    const orv_core::terrain::Planet p = planet(0);
    orv_core::terrain_haze::HazeParameters h;
    h.centre = p.centre;
    h.axes = p.axes;
    h.atmosphere = 0x08000000;
    h.step_base = 0x1000;
    h.light = {0, 0, 32768};
    h.atmosphere_colour = {4, 6, 12};
    return h;
}

}  // namespace orv_test::terrain
