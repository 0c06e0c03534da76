// The in-flight services' per-frame work: the external camera test beside a starport
// (every candidate tested, the terrain made afresh each call) and one missile tick of 64
// missiles in flight among 20 ships and 8 decoys at a 20 ms frame. Each missile
// iteration starts from the same navigator, so the copy is part of its figure.
#include "orv_core/base/little_endian.hpp"
#include "orvane/navigation/navigator.hpp"
#include "support/navigation/live_world.hpp"
#include "support/traffic/pad_table.hpp"
#include "support/npc/ships.hpp"
#include "support/player/landing_world.hpp"

#include "baseline.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

namespace nav = orvane::navigation;
namespace npc = orv_core::npc;
namespace test = orv_test::navigation;

void BM_ExternalCameraBesideAStarport(benchmark::State& state) {
    // The ship just under a planet's surface radius beside its starport, the camera above
    // the starport's pad plane: the pad test passes and the planet's terrain sphere is
    // queried at the camera point (it answers contact there; the planet is the only hull
    // tested, so either answer costs the same).
    orv_test::player::LandingWorld landing;
    nav::Navigator n = test::navigator_of(
        {test::body({.kind = nav::Kind::Planet, .position = {0, 0, 0}, .radius = 6'000'000,
                     .model = orv_test::player::kPlanetModel}),
         test::body({.kind = nav::Kind::Starport, .position = {0, 5'000'000, 0}, .radius = 1'500'000, .model = 86,
                     .pads = true})});
    n.pads = orv_test::traffic::stepped_pads(1'000, 20, 0, -5);
    const orv_core::surface::Context context = landing.context();
    const nav::FlightPoint ship{0, 5'900'000.0 / 9'700, 0};
    const nav::FlightPoint camera{0, 5'950'000.0 / 9'700, 10'000.0 / 9'700};
    for (auto _ : state) benchmark::DoNotOptimize(nav::external_camera_is_clear(camera, ship, n, context));
}
BENCHMARK(BM_ExternalCameraBesideAStarport);

void BM_MissileTick64Missiles(benchmark::State& state) {
    nav::Navigator start = test::navigator_of({test::body({.kind = nav::Kind::Station, .position = {}})});
    for (std::uint32_t i = 0; i < 20; ++i) {
        const std::int64_t k = i;
        npc::NpcShip s = orv_test::npc::ship_in(npc::State::Attack, npc::Role::Pirate,
                                                {k * 900'000, -k * 400'000, 50'000'000 + k * 120'000});
        s.id = i + 1;
        start.ships.push_back(s);
    }
    for (std::uint32_t i = 0; i < 8; ++i)
        start.decoys.push_back({0x80000000 + i, {std::int64_t{i} * 3'000'000, 0, 20'000'000}, 20});
    for (std::uint32_t i = 0; i < 64; ++i) {
        const std::int64_t k = i;
        auto m = orv_test::npc::homing_missile({k * 500'000, k * 250'000, -k * 300'000},
                                               i % 3 == 0 ? std::optional<std::uint32_t>{} : std::optional(1 + i % 20));
        m.id = i;
        start.missiles.missiles.push_back(m);
    }
    start.missiles.next_id = 64;
    start.sync_object_slots();
    for (auto _ : state) {
        nav::Navigator n = start;
        auto events = n.tick_missiles_at_with({0, 0, -90'000'000}, {0, 0, 0}, 100, false, 0.02, false);
        benchmark::DoNotOptimize(events.data());
        benchmark::DoNotOptimize(n.missiles.missiles.data());
    }
}
BENCHMARK(BM_MissileTick64Missiles);

}  // namespace

BENCHMARK_MAIN();
