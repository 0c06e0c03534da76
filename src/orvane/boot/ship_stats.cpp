/*
 * Resolves a ship number to flight statistics in two steps, the model record and then the
 * statistics block attached to it, with a separate error text for each asset or step that fails.
 */
#include "orvane/boot/ship_stats.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/world/objects.hpp"

namespace orvane::boot {

orv_core::Result<orv_core::ships::ShipStats> ship_stats(const orv_content::VerifiedCache& cache, std::uint32_t ship) {
    const auto records = cache.asset("base:model/records");
    if (!records) return orv_core::Error{"Missing model records."};
    const auto blocks = cache.asset("base:ship/stats");
    if (!blocks) return orv_core::Error{"Missing ship statistics."};
    const auto info = orv_core::objects::ModelInfo::read(*records, *blocks, ship);
    if (!info) return orv_core::Error{orv_core::format("No source model record for ship {}.", ship)};
    // A record may carry no statistics block; that case and a block from_block cannot read share
    // one error.
    const auto stats = info->stats ? orv_core::ships::ShipStats::from_block(*info->stats) : std::nullopt;
    if (!stats) return orv_core::Error{orv_core::format("No source flight statistics for ship {}.", ship)};
    return *stats;
}

}  // namespace orvane::boot
