// One frame of the system orbit map: 40 bodies (a star, planets and their moons) each on
// its orbit, built with the floating-point projection (no model front).
#include "baseline.hpp"
#include "orvane/maps/system_map.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

namespace nav = orvane::navigation;

// A parent is an index into this same vector, so the order of the pushes matters: the star is 0,
// and planet p sits at 1 + 3p with its two moons right behind it.
std::vector<nav::Body> orbiting_bodies() {
    std::vector<nav::Body> bodies;
    nav::Body star;
    star.name = "Quellbright";
    star.kind = nav::Kind::Star;
    star.radius = 700'000'000'000;
    bodies.push_back(star);
    for (int p = 0; p < 13; ++p) {
        nav::Body planet;
        planet.name = "Varrow " + std::to_string(p + 1);
        planet.kind = nav::Kind::Planet;
        planet.parent = 0;
        planet.offset = nav::Triple64{0, 0, 0};
        // The LL suffix keeps the product in 64 bits. The orbits grow evenly, from 60,000,000,000
        // for the first planet to 780,000,000,000 for the thirteenth.
        const std::int64_t r = 60'000'000'000LL * (p + 1);
        planet.position = {r, r / 7, r / 3};
        planet.radius = 6'000'000'000;
        // Read before the push, the size is the index the planet is about to take: 1 for the
        // first, 4 for the second.
        const std::size_t index = bodies.size();
        bodies.push_back(planet);
        for (int m = 0; m < 2; ++m) {
            nav::Body moon;
            moon.name = planet.name + "-" + std::to_string(m + 1);
            moon.kind = nav::Kind::Moon;
            moon.parent = index;
            moon.offset = planet.position;
            // The position already includes the planet's. The product 400'000'000 * (m + 1) is
            // plain int arithmetic: two moons reach 800,000,000, but a sixth would pass the int
            // limit of 2,147,483,647.
            moon.position = {planet.position[0] + 400'000'000 * (m + 1), planet.position[1], planet.position[2] + 90'000'000};
            moon.radius = 1'500'000'000;
            bodies.push_back(moon);
        }
    }
    return bodies;  // 1 + 13 x 3 = 40
}

void BM_SystemMapFrame40Bodies(benchmark::State& state) {
    auto map = orvane::system_map::SystemMap::open(orbiting_bodies(), "Tessaly", true, {}, 0.0);
    map.reset_focus();
    // In the order of orbiting_bodies, index 5 is the first moon of the second planet. The map is
    // set up once, outside the loop, so only the building of frames is timed.
    map.selected = 5;
    for (auto _ : state) {
        auto frame = map.frame_with("12 Jan 3210", std::string("3.2 A.U."), nullptr);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_SystemMapFrame40Bodies);

}  // namespace

BENCHMARK_MAIN();
