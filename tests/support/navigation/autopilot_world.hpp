// A small star system for the autopilot's scenario and benchmark: a star, a planet with a
// surface starport, a moon between the starport and an orbital station above the planet,
// in the world cache of world_cache.hpp (pads, model tables, sine table).
#pragma once

#include "orvane/navigation/navigator.hpp"
#include "support/navigation/world_cache.hpp"

#include <cstddef>

namespace orv_test::navigation {

// Body indices of the autopilot world.
inline constexpr std::size_t kApStar = 0;
inline constexpr std::size_t kApPlanet = 1;
inline constexpr std::size_t kApStarport = 2;  // "Dunmar Field", on the planet's +y pole
inline constexpr std::size_t kApMoon = 3;      // "Pell", on the way from the station down
inline constexpr std::size_t kApStation = 4;   // "Kessan Ring", 40,000 km above the pole

// The navigator with the five bodies and the cache's pad table; every other field as a
// new navigator.
orvane::navigation::Navigator autopilot_world(const Payloads& cache);

}  // namespace orv_test::navigation
