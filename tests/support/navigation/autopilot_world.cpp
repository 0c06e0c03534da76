/*
 * Assembles five bodies into a navigator and loads the pad table from the given cache. The bodies
 * lie on one line above the planet's centre, apart from the star, so a descent from the station
 * meets the moon.
 */
#include "support/navigation/autopilot_world.hpp"

#include "support/navigation/live_world.hpp"

namespace orv_test::navigation {

namespace nav = orvane::navigation;

orvane::navigation::Navigator autopilot_world(const Payloads& cache) {
    constexpr std::int64_t kPlanetX = 40'000'000'000;
    // The order must follow the kAp indices, which the parent loop below relies on.
    std::vector<nav::Body> bodies{
        body({.kind = Kind::Star, .position = {0, 0, 0}, .radius = 700'000'000, .name = "Tharsen"}),
        body({.kind = Kind::Planet, .position = {kPlanetX, 0, 0}, .radius = 6'000'000'000, .name = "Vorn"}),
        body({.kind = Kind::Starport, .position = {kPlanetX, 6'000'000'000, 0}, .radius = 2'000'000,
              .name = "Dunmar Field", .model = 86, .pads = true}),
        body({.kind = Kind::Moon, .position = {kPlanetX, 20'000'000'000, 0}, .radius = 1'700'000'000, .name = "Pell"}),
        body({.kind = Kind::Station, .position = {kPlanetX, 40'000'000'000, 0}, .radius = 3'000'000,
              .name = "Kessan Ring"}),
    };
    // Covers the starport, moon and station, indices 2 to 4.
    for (std::size_t i = kApStarport; i <= kApStation; ++i) bodies[i].parent = kApPlanet;
    nav::Navigator n = navigator_of(std::move(bodies));
    // The payload is dereferenced unchecked, so the cache must hold the pads.
    n.pads = *orv_core::pads::Pads::from_bytes(*cache.payload("base:gameplay/pads"));
    return n;
}

}  // namespace orv_test::navigation
