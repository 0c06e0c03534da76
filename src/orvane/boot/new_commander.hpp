// A new game's player: the commander made at the navigator's start once the content cache
// is known to hold what a game needs and the start ship's statistics are found.
#pragma once

#include "orv_content/cache/archive.hpp"
#include "orv_core/base/result.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/original_flight/original_flight.hpp"

#include <utility>

namespace orvane::navigation {
struct Navigator;
}

namespace orvane::boot {

// The player record of a new game and its flight state, from a navigator set up for a new
// game. Refused, first failure first: a missing or empty essential asset, "Missing source
// start record." (no new-game record), the start ship's statistics lookup ("No source
// flight statistics for ship {}." and its kin), then the commander builder's own texts.
orv_core::Result<std::pair<flight::Flight, original_flight::OriginalFlight>> new_commander(
    const orv_content::VerifiedCache& cache, const navigation::Navigator& navigator);

}  // namespace orvane::boot
