// A small live world for the hyperspace and station-offer tests: a navigator at home
// (sector 1,2) with two known systems beside it, a fitted drive and fuel, a station and a
// starport, and a content lookup that holds only the payloads a test gives it.
#pragma once

#include "support/navigation/world_cache.hpp"
#include "orv_core/world/hyperspace.hpp"
#include "orvane/navigation/navigator.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orv_test::navigation {

// Star 0 of sectors (1, 2), (2, 2) and (40, 2) of a galaxy with two stars a sector.
inline constexpr std::uint32_t kHome = 1 | (2u << 13);
inline constexpr std::uint32_t kAway = 2 | (2u << 13);
inline constexpr std::uint32_t kFar = 40 | (2u << 13);

struct OffersWorld {
    // System tables (home: population 5, good 0 illegal, customs byte 8), names and market
    // tables; no sine table.
    OffersWorld();

    // Entries "Velmora" (home, current), "Tessaly" (away) and "Farreach" (far); bodies
    // "Quent Ring" (Station) and "Orrin Dock" (Starport); drive class 3 for a mass of 100,
    // 50 t of fuel.
    orvane::navigation::Navigator navigator() const;
    // The jump plan from home to a system with this much fuel (the landed planner).
    orv_core::hyperspace::Plan plan_to(std::uint32_t code, std::int32_t fuel = 0) const;

    Payloads cache;
    std::vector<std::uint8_t> galaxy;
    std::vector<std::uint8_t> market;
};

}  // namespace orv_test::navigation
