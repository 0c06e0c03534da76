// The player's DOS-engine flight state rebuilt for a loaded or current record, with the
// ship's statistics from the content cache or from the model front's table.
#pragma once

#include "orv_content/cache/archive.hpp"
#include "orv_core/base/result.hpp"
#include "orv_core/ships/ship_stats.hpp"
#include "orvane/original_flight/original_flight.hpp"

#include <cstdint>
#include <optional>
#include <span>

namespace orvane::flight {
struct Flight;
}

namespace orvane {

enum class StatsSource : std::uint8_t {
    Cache,  // boot::ship_stats: a ship without statistics is an error
    Table,  // the table's entry for the ship; none past its end (or without a table)
};

// from_flight with the ship's statistics, then the time acceleration of step `acceleration`.
// Fails only with the cache chosen, with the text of boot::ship_stats.
orv_core::Result<original_flight::OriginalFlight> source_flight_model(
    const orv_content::VerifiedCache& cache, std::span<const std::optional<orv_core::ships::ShipStats>> table,
    const flight::Flight& record, std::uint32_t acceleration, StatsSource source);

}  // namespace orvane
