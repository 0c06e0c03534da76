// A small live world for the script bridge's tests: a navigator of one system (a star, a
// planet, an orbital station and a starport on the planet, two ships in flight) made with
// the live world's builders, a player record with a hold and a loadout, system tables that give the
// system a class word, and the bundle of them that every script run works on.
#pragma once

#include "orvane/flight/flight.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/scripts/entry_points.hpp"
#include "support/navigation/world_cache.hpp"
#include "support/scripts/commerce.hpp"

#include <cstdint>
#include <sstream>
#include <vector>

namespace orv_test::scripts {

inline constexpr std::uint32_t kSystemCode = 0x03FFE001;  // record 0 of the system tables
inline constexpr std::uint16_t kSystemClass = 0x00C0;      // class word: 3 after the shift
inline constexpr double kNewGameClock = 102'562'286'400.0;

// Bodies 0 star, 1 planet, 2 station (model 120, around the planet), 3 starport (model
// 125, on the planet); ships of ids 3 and 7 (models 30 and 31, seeds 33 and 77) 1,000 and
// 40,000 units from the player at the origin; the new-game clock, the mission fixes on.
orvane::navigation::Navigator navigator();
// 500.0 credits, 38 hold slots with 10 units in slot 0 and 1 in slot 3, two cabins (one
// occupied), ship 20, script seed 5, reputation 2.
orvane::flight::Flight record();
// Only `base:world/system-tables`, record 0 being the navigator's system.
navigation::Payloads tables_cache();

// A navigator, a record, the tables and a commerce, and the world of a run over them;
// errors go to `errors`.
struct ScriptWorld {
    orvane::navigation::Navigator nav = navigator();
    orvane::flight::Flight player = record();
    navigation::Payloads cache = tables_cache();
    ScriptedCommerce commerce{60, 4};
    std::ostringstream errors;
    orvane::scripts::World world{player, nav, cache, commerce.commerce(), errors};

    ScriptWorld() = default;
    ScriptWorld(const ScriptWorld&) = delete;
    ScriptWorld& operator=(const ScriptWorld&) = delete;
};

}  // namespace orv_test::scripts
