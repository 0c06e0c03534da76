// The planet's draw queue for a planet filling the view (haze, terrain walk, emission),
// and a collision sweep whose parent test runs the detailed surface query down its ten
// levels of terrain.
#include "orv_core/terrain/surface.hpp"
#include "orv_core/terrain/terrain_emit.hpp"
#include "orv_core/terrain/terrain_haze.hpp"
#include "orv_core/world/collision.hpp"
#include "support/render/payloads.hpp"
#include "support/terrain/collision_program.hpp"
#include "support/terrain/full_view_planet.hpp"
#include "support/terrain/terrain_tables.hpp"

#include "baseline.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace orv_core;
using orv_test::terrain::CollisionProgram;

// The table is built on the first call and kept until the program ends, so later calls only hand
// out the same reference.
const model_math::SineTable& sine() {
    static const model_math::SineTable table = *model_math::SineTable::from_bytes(orv_test::render::sine_table_bytes());
    return table;
}

// The terrain tables, maps and feature data of the planet filling the view.
using Payloads = orv_test::terrain::FullViewPlanet;

void BM_DrawPlanetFillingTheView(benchmark::State& state) {
    const orv_test::terrain::FullViewPlanet p;
    const terrain::Planet planet = p.planet(static_cast<std::int32_t>(state.range(0)));
    const terrain_emit::SurfaceParameters surface = p.surface();
    const terrain_haze::HazeParameters haze = p.haze();
    // One Terrain serves all iterations, so creating it is not timed, and whatever state it keeps
    // carries over from one draw to the next.
    terrain::Terrain t = terrain::Terrain::create(p.tables, p.maps);
    std::size_t records = 0;
    for (auto _ : state) {
        // The queue and the sky are new in each iteration, so the header count below is that of a
        // single draw and not a running sum.
        terrain_emit::Queue queue;
        terrain_haze::Sky sky;
        const auto result = terrain_emit::draw_planet(t, planet, p.features, surface, haze, p.kScaleExponent, sine(),
                                                      sky, queue);
        // SkipWithError does not leave the loop body; the rest of this pass still runs, which is
        // why the result is tested again before its value is read.
        if (!result.ok()) state.SkipWithError("draw_planet failed");
        records = queue.headers().size();
        // The counter is set only when a walk reports that it was cut short, so a report without
        // it means no successful draw was truncated.
        if (result.ok() && result.value().walk.truncated) state.counters["truncated"] = 1;
        benchmark::DoNotOptimize(queue.words.data());
    }
    state.counters["entries"] = static_cast<double>(records);
}
// The argument is the planet's detail bias.
BENCHMARK(BM_DrawPlanetFillingTheView)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// Body 2, the ship, is swept against its parent, body 1. The model numbers tie the bodies to the
// shape book, so 122 and 20 must match in both places.
void BM_CollideWithDetailed(benchmark::State& state) {
    const Payloads p;
    orv_test::terrain::ShapeBook book;
    const std::vector<std::uint8_t> vertices = orv_test::render::vertex_records(
        {{0, 0, 0, 0}, {0, 64, 0, 0}, {0, 0, 64, 0}, {0, 0, 0, 0}, {0, 0, 0, 64}});
    // The planet's program holds the terrain step and a plane test, while the ship's ends at once,
    // so the cost lies on the parent's side.
    book.add_shape(122, {vertices, {}, CollisionProgram{}.terrain(0x82, 0, 2, 4, 8, 0, p.features, 6).any_plane(1, {}).end().bytes(), {}, 16, 0})
        .add_shape(20, {{}, {}, CollisionProgram{}.end().bytes(), {}, 8, 0})
        .add_model(122, {})
        .add_model(20, {});
    // The context is given the book's address, so the book must be complete here and outlive the
    // sweeps.
    const surface::Context context{&book, p.tables, p.maps, 1};
    frames::Bodies table;
    table.generation = 1;
    frames::Body& planet = table.bodies[1];
    planet.slot = 1;
    // The largest signed 32-bit value on the diagonal and zeros elsewhere leave the axes unturned;
    // the ship takes the same orientation below.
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
    // With radius_a at 4,194,304, z becomes -4,234,304, which puts the ship about 40,000 outside
    // that radius.
    ship.position = {1000, -2000, -(std::int64_t{1} << 22) - 40000};
    ship.radius_b = 100;
    ship.switch_delay = 1000;
    table.step = 0;
    std::int64_t checks = 0;
    for (auto _ : state) {
        // Each sweep works on a fresh copy, so nothing it changes in the bodies reaches the next
        // one; the copy is part of the measured time.
        frames::Bodies t = table;
        const auto sweep = t.collide_with(2, &context, false);
        if (!sweep) state.SkipWithError("the sweep failed");
        // Adding up the flags makes the sweep's result count as used; a failed sweep adds 0, as
        // its value must not be read.
        checks += sweep ? sweep->flags : 0;
        benchmark::DoNotOptimize(checks);
    }
}
BENCHMARK(BM_CollideWithDetailed)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
