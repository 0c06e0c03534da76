// One frame of a busy system's non-player ships: 41 ships with thrust limits (attackers,
// traders in transit, ships holding an orbit) through the tick and the DOS-engine flight,
// at a 20 ms frame and at a 200 s frame (10,000 AI sub-steps a ship); and one missile
// frame of 64 homing missiles against 44 targets. Each iteration starts from the same
// ships, so the copy of the list is part of the figure.
#include "orv_core/npc/npc.hpp"
#include "orvane/missile/field.hpp"
#include "support/npc/ships.hpp"

#include "baseline.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

namespace npc = orv_core::npc;

std::vector<npc::NpcShip> busy_system() {
    std::vector<npc::NpcShip> ships;
    for (std::uint32_t i = 0; i < 41; ++i) {
        const auto state = i % 3 == 0 ? npc::State::Attack : i % 3 == 1 ? npc::State::Transit : npc::State::Hold;
        const std::int64_t k = i;
        npc::NpcShip s = orv_test::npc::ship_in(state, npc::Role::Pirate, {k * 700000, -k * 300000, 5000000 + k * 90000});
        s.id = i;
        s.hostile = state == npc::State::Attack;
        s.limits = orv_test::npc::ship_spec().limits;
        s.anchor = {0, 0, 0};
        s.pylons = {0x82, 0x82, 0, 0, 0, 0, 0, 0, 0, 0};
        s.missile_rng = {0x1234 + i, 0x9876};
        s.think_tics = i * 1200;
        ships.push_back(s);
    }
    return ships;
}

void tick_frame(benchmark::State& state, double dt) {
    const std::vector<npc::NpcShip> start = busy_system();
    std::vector<npc::DockEvent> events;
    const auto units = static_cast<std::uint32_t>(dt * 49700);
    for (auto _ : state) {
        std::vector<npc::NpcShip> ships = start;
        events.clear();
        for (npc::NpcShip& s : ships) s.tick_with_station(units, {0, 0, 0}, std::nullopt, std::nullopt, events, dt);
        benchmark::DoNotOptimize(ships.data());
    }
}

void BM_TickFrame41Ships20ms(benchmark::State& state) { tick_frame(state, 0.02); }
BENCHMARK(BM_TickFrame41Ships20ms)->Unit(benchmark::kMicrosecond);

void BM_TickFrame41Ships200s(benchmark::State& state) { tick_frame(state, 200); }
BENCHMARK(BM_TickFrame41Ships200s)->Unit(benchmark::kMicrosecond);

void BM_MissileFrame64Missiles44Targets(benchmark::State& state) {
    std::vector<npc::NpcShip> ships = busy_system();
    ships.resize(43, ships.back());
    for (std::uint32_t i = 41; i < 43; ++i) ships[i].id = i;
    const orv_core::missile::Target player{.position = {0, 0, 0}, .velocity = {}, .radius = 1000, .id = 0xFFFFFFFF};
    orvane::missile::MissileField start;
    for (std::uint32_t i = 0; i < 64; ++i) {
        orv_core::missile::Missile m = orv_test::npc::homing_missile({std::int64_t{i} * 400000, 20000000, -9000000},
                                                                     i % 2 == 0 ? 0xFFFFFFFF : i % 43);
        m.id = i;
        m.owner = 1000;
        m.guidance = (i % 20) * 0.02;
        start.missiles.push_back(m);
    }
    start.next_id = 64;
    for (auto _ : state) {
        orvane::missile::MissileField field = start;
        benchmark::DoNotOptimize(field.tick_with_options(ships, player, {}, 0.02, false, true));
    }
}
BENCHMARK(BM_MissileFrame64Missiles44Targets)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
