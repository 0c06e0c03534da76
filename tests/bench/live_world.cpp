// The live world's per-frame and per-generation work: one ship tick of the busy system of
// support/navigation/busy_system.hpp (41 ships with thrust limits among 20 bodies,
// stations among them, at a 20 ms frame), and the body builder over 115 generator records
// with their object list. Each iteration starts from the same navigator, so the copy is
// part of the tick's figure.
#include "orvane/navigation/navigator.hpp"
#include "support/navigation/busy_system.hpp"
#include "support/navigation/live_world.hpp"

#include "baseline.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

namespace nav = orvane::navigation;
namespace test = orv_test::navigation;

void BM_TickShips41Ships20Bodies(benchmark::State& state) {
    const nav::Navigator start = test::busy_system();
    for (auto _ : state) {
        nav::Navigator n = start;
        auto events = n.tick_ships(994, 0.02, {0, 0, 0}, 10'000);
        benchmark::DoNotOptimize(events.data());
        benchmark::DoNotOptimize(n.ships.data());
    }
}
BENCHMARK(BM_TickShips41Ships20Bodies)->Unit(benchmark::kMicrosecond);

void BM_BuildBodies115Records(benchmark::State& state) {
    std::vector<test::Generated> gen;
    std::vector<std::pair<std::size_t, orv_test::world::RecordBytes>> objects;
    const nav::Matrix turn = {{{0, test::kOne, 0}, {-test::kOne, 0, 0}, {0, 0, test::kOne}}};
    for (std::uint32_t i = 0; i < 115; ++i) {
        const std::uint16_t type = i == 0 ? 17 : i % 9 == 0 ? 35 : i % 11 == 0 ? 32 : static_cast<std::uint16_t>(1 + i % 16);
        gen.push_back({.parent = static_cast<std::uint16_t>(i == 0 ? 0 : 1 + (i - 1) / 4), .type = type, .slot = i,
                       .name = "Body " + std::to_string(i)});
        objects.push_back({i, test::object(turn, {std::int64_t{i} * 1'000'000'000, 7, -3}, i % 2 == 1)});
    }
    const auto records = test::generator_records(gen);
    const auto list = test::object_list(objects);
    for (auto _ : state) {
        auto built = nav::build_bodies(records, list);
        benchmark::DoNotOptimize(built.bodies.data());
    }
}
BENCHMARK(BM_BuildBodies115Records)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
