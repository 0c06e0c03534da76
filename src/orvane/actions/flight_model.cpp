/*
 * Builds the DOS flight state from a record; the sources differ when statistics are lacking, as
 * the cache read ends in an error while the table lets the build go on without them.
 */
#include "orvane/actions/flight_model.hpp"

#include "orvane/boot/ship_stats.hpp"
#include "orvane/flight/flight.hpp"

namespace orvane {

orv_core::Result<original_flight::OriginalFlight> source_flight_model(
    const orv_content::VerifiedCache& cache, std::span<const std::optional<orv_core::ships::ShipStats>> table,
    const flight::Flight& record, std::uint32_t acceleration, StatsSource source) {
    std::optional<orv_core::ships::ShipStats> stats;
    if (source == StatsSource::Cache) {
        ORV_TRY(stats, boot::ship_stats(cache, record.ship));
    } else if (record.ship < table.size()) {
        // A ship past the table's end leaves `stats` empty.
        stats = table[record.ship];
    }
    return original_flight::OriginalFlight::from_flight(record, stats).with_time_acceleration(acceleration);
}

}  // namespace orvane
