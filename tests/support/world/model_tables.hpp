// Synthetic model tables at the content cache's sizes: 466 model records of 20 bytes,
// 466 ship statistics blocks of 48 bytes and the 647-byte gameplay table, all zero until
// a test sets a model's record, its statistics or a drive's mass word.
#pragma once

#include "orv_core/world/objects.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv_test::world {

struct ModelRecord {
    std::uint32_t scale_a = 0;      // bytes 0..3
    std::uint32_t scale_b = 0;      // 4..7
    std::uint8_t flags = 0;         // 8: bits 4..6 the class bits
    std::uint8_t surface = 0;       // 9
    std::int16_t radius_a = 0;      // 10
    std::int16_t radius_b = 0;      // 12
    std::uint8_t has_stats = 0;     // 14
    std::uint16_t extent_high = 0;  // 16
};

struct ShipStats {
    std::uint16_t s0 = 0;         // word 0
    std::uint16_t s2 = 0;         // word 2
    std::uint8_t byte4 = 0;
    std::uint16_t s6 = 0;         // word 6
    std::uint16_t capacity = 0;   // word 8 (s8)
    std::int8_t drive = 0;        // byte 20: the drive index
    bool includes_drive = false;  // bit 7 of byte 21
};

class ModelTables {
public:
    static constexpr std::size_t kModels = 466;
    static constexpr std::size_t kGameplaySize = 647;

    ModelTables();

    ModelTables& model(std::uint32_t index, const ModelRecord& record);
    ModelTables& stats(std::uint32_t index, const ShipStats& stats);
    // One little-endian value of `width` bytes (1, 2 or 4) at `offset` of model `index`'s
    // statistics block, for the offsets `ShipStats` leaves alone.
    ModelTables& stat(std::uint32_t index, std::size_t offset, std::uint32_t value, std::size_t width);
    // The 32-bit mass word of drive n at 144 + 4n; only its bytes inside the table are
    // written (drive 125 has three).
    ModelTables& drive_mass(std::int32_t drive, std::uint32_t mass);

    const std::vector<std::uint8_t>& records() const { return records_; }
    const std::vector<std::uint8_t>& stats_blocks() const { return stats_; }
    const std::vector<std::uint8_t>& gameplay() const { return gameplay_; }
    // A view of the three, valid while this builder lives.
    orv_core::objects::Models models() const { return {records_, stats_, gameplay_}; }

private:
    std::vector<std::uint8_t> records_;
    std::vector<std::uint8_t> stats_;
    std::vector<std::uint8_t> gameplay_;
};

}  // namespace orv_test::world
