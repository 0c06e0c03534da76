// A synthetic star system for the traffic spawner, the police and the place boards: a
// star, a planet, two orbital stations (bodies 2 and 3) and a surface starport (body 4),
// each port with bays 0..3, in a cache that holds the system and galaxy tables (every
// sector with ten stars), model records and ship statistics for every model (mass 100,
// capacity 60) and the gameplay table. The navigator stands in the home system with
// market tables, at the new-game clock; ship descriptions come from fake_specs().
#pragma once

#include "orvane/navigation/navigator.hpp"
#include "support/screen/screen_assets.hpp"

#include <cstdint>
#include <vector>

namespace orv_test::navigation {

inline constexpr std::uint32_t kTrafficHome = 100u | (8000u << 13);

// The cache's payloads, each removable.
orv_test::screen::AssetTable traffic_cache();
// The navigator in the home system; bodies 2, 3 (stations) and 4 (starport).
orvane::navigation::Navigator traffic_navigator();
// A navigation body of `kind` at `position`.
orvane::navigation::Body body(orvane::navigation::Kind kind, const orvane::navigation::Triple64& position,
                              std::int64_t radius, std::uint32_t seed);

}  // namespace orv_test::navigation
