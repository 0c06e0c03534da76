// A navigator with something of every kind its save record carries, over the hand-made
// system of the world cache (a star, a planet and a station): ships (one parked in a
// station bay, one under way, one dead), the station's traffic, a live market and one of
// another system kept, offers and boards here and elsewhere, a deadline, a script site and
// a script canister, a missile and a decoy, locks, selections and the autopilot's marks.
// Shared by the capture tests and the capture benchmark.
#pragma once

#include "orvane/navigation/navigator.hpp"
#include "support/navigation/world_cache.hpp"

#include <cstddef>
#include <cstdint>

namespace orv_test::navigation {

// The hand-made system and its bodies.
inline constexpr std::uint32_t kCaptureSystem = 0x02A3D715;
inline constexpr std::size_t kCaptureStar = 0;
inline constexpr std::size_t kCapturePlanet = 1;
inline constexpr std::size_t kCaptureStation = 2;
// A system elsewhere whose market and offers the navigator remembers.
inline constexpr std::uint32_t kCaptureElsewhere = 5 | (9u << 13);
// Ship ids: parked at the station, under way (the autopilot's ship target), dead.
inline constexpr std::uint32_t kParkedShip = 4;
inline constexpr std::uint32_t kCruisingShip = 7;
inline constexpr std::uint32_t kDeadShip = 9;

// The world cache with the hand-made system first in the galaxy.
Payloads capture_cache();
// The developer start in that system with the state above; aborts the test on a failure
// of the navigator's own calls.
orvane::navigation::Navigator busy_navigator(const Payloads& cache);

}  // namespace orv_test::navigation
