// The planet's draw queue for a planet filling the view (haze, terrain walk, emission),
// and a collision sweep whose parent test runs the detailed surface query down its ten
// levels of terrain.
#include "orv_core/terrain/surface.hpp"
#include "orv_core/terrain/terrain_emit.hpp"
#include "orv_core/terrain/terrain_haze.hpp"
#include "orv_core/world/collision.hpp"
#include "support/render/payloads.hpp"
#include "support/terrain/collision_program.hpp"
#include "support/terrain/terrain_tables.hpp"

#include "baseline.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace orv_core;
using orv_test::terrain::CollisionProgram;
using orv_test::terrain::FeatureData;
using orv_test::terrain::feature_key;
using orv_test::terrain::Mix;
using orv_test::terrain::TerrainMaps;
using orv_test::terrain::TerrainTables;

const model_math::SineTable& sine() {
    static const model_math::SineTable table = *model_math::SineTable::from_bytes(orv_test::render::sine_table_bytes());
    return table;
}

struct Payloads {
    Payloads() {
        TerrainTables t;
        std::array<std::uint32_t, 9> palette{};
        for (std::uint32_t i = 0; i < 9; ++i) palette[i] = (i + 2) | (i + 1) << 8 | i << 16;
        t.kind(0, 0, 0, palette).feature_type(0, 1, 2, 6);
        for (std::int32_t s : {0, 2, 8, 10}) t.selector(s, 16, 16);
        for (std::uint32_t r = 0; r < 21; ++r)
            for (std::uint32_t k = 0; k < 7; ++k) t.band(r, k, Mix{(r + k) % 9, 8, (r + 2 * k) % 9, 8});
        for (std::uint32_t i = 0; i < 22; ++i) t.mix22(i, Mix{i % 9, 16, 0, 0});
        for (std::uint32_t i = 0; i < 32; ++i) t.mix32(i, Mix{(i + 3) % 9, 16, 0, 0});
        tables = t.bytes();
        TerrainMaps m;
        for (std::uint32_t v = 0; v < 128; ++v)
            for (std::uint32_t u = 0; u < 128; ++u) {
                m.cell(1, u, v, static_cast<std::uint8_t>((u * 7 + v * 3) % 64));
                m.cell(2, u, v, static_cast<std::uint8_t>(1 + (u + v) % 3));
            }
        maps = m.bytes();
        FeatureData f;
        for (std::uint32_t face = 0; face < 20; face += 3) f.feature(feature_key(face, {1}), 0, {{{5, 5}, {120, 10}, {60, 120}}});
        features = f.end().bytes();
    }
    std::vector<std::uint8_t> tables, maps, features;
};

void BM_DrawPlanetFillingTheView(benchmark::State& state) {
    const Payloads p;
    constexpr std::int32_t r = 1 << 22;
    terrain::Planet planet;
    planet.seed = 0x6A09E667;
    planet.centre = {0, 0, r + r / 10};
    planet.axes = {model_math::Vec3{r, 0, 0}, model_math::Vec3{0, r, 0}, model_math::Vec3{0, 0, r}};
    planet.depth_shift = 12;
    planet.detail_bias = static_cast<std::int32_t>(state.range(0));
    terrain_haze::HazeParameters haze;
    haze.centre = planet.centre;
    haze.axes = planet.axes;
    haze.atmosphere = 0x08000000;
    haze.step_base = 0x1000;
    haze.light = {0, 0, 32768};
    haze.atmosphere_colour = {4, 6, 12};
    terrain_emit::SurfaceParameters surface;
    surface.light = haze.light;
    terrain::Terrain t = terrain::Terrain::create(p.tables, p.maps);
    std::size_t records = 0;
    for (auto _ : state) {
        terrain_emit::Queue queue;
        terrain_haze::Sky sky;
        const auto result = terrain_emit::draw_planet(t, planet, p.features, surface, haze, 8, sine(), sky, queue);
        if (!result.ok()) state.SkipWithError("draw_planet failed");
        records = queue.headers().size();
        if (result.ok() && result.value().walk.truncated) state.counters["truncated"] = 1;
        benchmark::DoNotOptimize(queue.words.data());
    }
    state.counters["entries"] = static_cast<double>(records);
}
// The argument is the planet's detail bias.
BENCHMARK(BM_DrawPlanetFillingTheView)->Arg(0)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_CollideWithDetailed(benchmark::State& state) {
    const Payloads p;
    orv_test::terrain::ShapeBook book;
    const std::vector<std::uint8_t> vertices = orv_test::render::vertex_records(
        {{0, 0, 0, 0}, {0, 64, 0, 0}, {0, 0, 64, 0}, {0, 0, 0, 0}, {0, 0, 0, 64}});
    book.add_shape(122, {vertices, {}, CollisionProgram{}.terrain(0x82, 0, 2, 4, 8, 0, p.features, 6).any_plane(1, {}).end().bytes(), {}, 16, 0})
        .add_shape(20, {{}, {}, CollisionProgram{}.end().bytes(), {}, 8, 0})
        .add_model(122, {})
        .add_model(20, {});
    const surface::Context context{&book, p.tables, p.maps, 1};
    frames::Bodies table;
    table.generation = 1;
    frames::Body& planet = table.bodies[1];
    planet.slot = 1;
    planet.orientation = {{{0x7FFFFFFF, 0, 0}, {0, 0x7FFFFFFF, 0}, {0, 0, 0x7FFFFFFF}}};
    planet.radius_a = std::int64_t{1} << 22;
    planet.radius_b = 3 << 20;
    planet.model = 122;
    planet.class_ = 0x80;
    planet.hull_word = 0x6A09E667;
    frames::Body& ship = table.bodies[2];
    ship.slot = 2;
    ship.parent = 1;
    ship.orientation = planet.orientation;
    ship.model = 20;
    ship.position = {1000, -2000, -(std::int64_t{1} << 22) - 40000};
    ship.radius_b = 100;
    ship.switch_delay = 1000;
    table.step = 0;
    std::int64_t checks = 0;
    for (auto _ : state) {
        frames::Bodies t = table;
        const auto sweep = t.collide_with(2, &context, false);
        if (!sweep) state.SkipWithError("the sweep failed");
        checks += sweep ? sweep->flags : 0;
        benchmark::DoNotOptimize(checks);
    }
}
BENCHMARK(BM_CollideWithDetailed)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
