/*
 * Chains the new-game checks ahead of the commander builder, so the builder runs only when all of
 * them pass.
 */
#include "orvane/boot/new_commander.hpp"

#include "orvane/boot/assets.hpp"
#include "orvane/boot/ship_stats.hpp"
#include "orvane/navigation/navigator.hpp"

namespace orvane::boot {

orv_core::Result<std::pair<flight::Flight, original_flight::OriginalFlight>> new_commander(
    const orv_content::VerifiedCache& cache, const navigation::Navigator& navigator) {
    ORV_TRY_VOID(validate_assets(cache));
    // Must come before the next step, which reads the ship number through new_game.
    if (!navigator.new_game) return orv_core::Error{"Missing source start record."};
    // Only success matters here; the statistics found are dropped.
    ORV_TRY_VOID(ship_stats(cache, navigator.new_game->ship));
    return original_flight::OriginalFlight::new_commander(cache, navigator);
}

}  // namespace orvane::boot
