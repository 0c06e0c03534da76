// Fuzzes the reader of the player's saved flight record and its load check; an accepted
// record must write and read back equal, and one the check accepts must make the DOS
// engine's flight state (with and without ship statistics) and take its write-back.
#include "orv_core/ships/ship_stats.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/original_flight/original_flight.hpp"
#include "round_trip.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orvane::flight::Flight;
    using orvane::original_flight::OriginalFlight;
    auto record = orv_fuzz::read_and_write_back<Flight>(orv_fuzz::text_of(data, size));
    if (!record || !record->validate()) return 0;
    const OriginalFlight bare = OriginalFlight::from_flight(*record, std::nullopt);
    // Thrust words and gun mountings drawn from the record itself.
    std::array<std::uint8_t, orv_core::ships::ShipStats::kBlockBytes> block{};
    block[0] = static_cast<std::uint8_t>(record->credits);
    block[1] = static_cast<std::uint8_t>(record->credits >> 8) | 1;
    block[2] = static_cast<std::uint8_t>(record->stock);
    block[3] = static_cast<std::uint8_t>(record->hull[1]);
    block[4] = static_cast<std::uint8_t>(record->ship);
    const OriginalFlight armed = OriginalFlight::from_flight(*record, orv_core::ships::ShipStats::from_block(block));
    Flight back = *record;
    bare.apply(back);
    armed.apply(back);
    return 0;
}
