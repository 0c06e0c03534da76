// The statistics of a ship model: one 48-byte block of `base:ship/stats` per model number,
// decoded once by the model front and read by the frame composer (gun mountings), the
// camera and the lift scene (the placement and gun-offset words) and the flight view
// (the thruster words that scale the player's ship model). Field comments give the block
// offsets; bytes 28..31 and the other bits of byte 5 are not kept.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace orv_core::ships {

struct ShipStats {
    static constexpr std::size_t kBlockBytes = 48;

    std::uint32_t thrust = 0;          // 0: main thruster force (low half), retro force (high half)
    std::uint8_t gun_mountings = 0;    // 4
    bool fuel_scoop = false;           // 5, bit 0
    std::int16_t mass = 0;             // 6: tonnes, fully laden
    std::int16_t capacity = 0;         // 8: internal capacity in tonnes, without a drive
    std::uint16_t word_10 = 0;         // 10
    std::uint16_t view_distance = 0;   // 12: the model's distance on the ship information page
    std::uint16_t name_number = 0;     // 14: its low 14 bits select the model name
    std::int16_t crew = 0;             // 16
    std::uint16_t missile_pylons = 0;  // 18
    std::int16_t drive = 0;            // 20: low byte the drive code; negative for a built-in drive
    std::uint16_t rating = 0;          // 22
    std::uint32_t placement = 0;       // 24: two signed halves that place the lift scene
    std::uint32_t gun_offset = 0;      // 32: the gun mount, high half up, low half forward (8 DOS units)
    std::uint32_t value_36 = 0;        // 36
    std::uint32_t value_40 = 0;        // 40
    std::uint32_t value_44 = 0;        // 44

    // None when the block is not 48 bytes or every byte is zero (a model without statistics).
    static std::optional<ShipStats> from_block(std::span<const std::uint8_t> block);

    std::int16_t forward_thrust() const { return static_cast<std::int16_t>(thrust & 0xFFFF); }
    std::int16_t reverse_thrust() const { return static_cast<std::int16_t>(thrust >> 16); }

    bool operator==(const ShipStats&) const = default;
};

}  // namespace orv_core::ships
