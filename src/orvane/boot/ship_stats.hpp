// A ship model's flight statistics, looked up in the content cache when the player's flight
// state is built or rebuilt and when a new or loaded game is checked.
#pragma once

#include "orv_content/cache/archive.hpp"
#include "orv_core/base/result.hpp"
#include "orv_core/ships/ship_stats.hpp"

#include <cstdint>

namespace orvane::boot {

// The statistics of ship model `ship`, from `base:model/records` and `base:ship/stats`; or
// "Missing model records.", "Missing ship statistics.", "No source model record for ship
// {}." or "No source flight statistics for ship {}.".
orv_core::Result<orv_core::ships::ShipStats> ship_stats(const orv_content::VerifiedCache& cache, std::uint32_t ship);

}  // namespace orvane::boot
