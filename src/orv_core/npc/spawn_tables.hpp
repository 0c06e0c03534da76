// The constants and small records that the ship constructor and the spawners share: the
// DOS engine's jitter of angles and heights drawn from a generator, the ring placement
// built on them, the 19 built-in ship model lists, the outfit tables, the outfit record
// of one hull and the anchor record of a place around which traffic is made.
//
// The draws themselves are RandomState's: `pick_step` (its 16-bit value, the "draw"),
// `pick_below` (a draw scaled to n) and `xor_step`. Every caller draws in its own order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace orv_core::spawn {

using Triple64 = std::array<std::int64_t, 3>;

// --- jitter and placement ----------------------------------------------------------------

// ((v >> 2) & 0x3FFF) / 16384 - 0.5, times 0.8: -0.4 up to just under +0.4 radian.
double angle_jitter(std::uint16_t v);

// floor(v x 1,000,000 / 65,536) / 1,000,000 x 400,000: 0 up to 399,993.6 units.
double height_jitter(std::uint16_t v);

// centre + (d cos a, h, d sin a), each offset truncated (saturating) to 64 bits.
Triple64 ring_place(const Triple64& centre, double distance, double angle, double height);

// --- model lists -------------------------------------------------------------------------

inline constexpr std::size_t kModelListCount = 19;

// The list's DOS model numbers (repeats weight the draw); empty beyond list 18.
// Lists 0..9 pair by size class s: 2s kind 0, 2s + 1 traders. 10 and 11 pirates, 13
// shuttles, 14 police, 15 bulk carriers, 17 the Videveze ships (the same as list 9).
std::span<const std::uint8_t> model_list(std::size_t list);

// --- outfit tables -----------------------------------------------------------------------

// Outfit kinds: 1 traders and bay ships, 10 and 11 pirates, 14 police, 15 bulk carriers.
inline constexpr std::size_t kOutfitKinds = 18;

// Hyperdrive mass in tonnes by drive class 0..15.
inline constexpr std::array<std::uint16_t, 16> kHyperdriveMass = {0, 4,   10,  25,  45, 80, 150, 250,
                                                                  400, 600, 6, 12, 24, 36, 0, 0};
// Laser bias by outfit kind.
inline constexpr std::array<std::uint8_t, kOutfitKinds> kLaserBias = {178, 12,  178, 12, 178, 12, 178, 12, 178,
                                                                      12,  102, 153, 153, 0, 178, 7,  127, 178};
// Extra-fuel factor by outfit kind.
inline constexpr std::array<std::uint16_t, kOutfitKinds> kExtraFuelFactor = {
    65535, 3276, 65535, 3276, 65535, 3276, 65535, 3276, 65535, 3276, 32767, 19660, 65535, 0, 65535, 19660, 39321, 65535};

// Fuel load in tonnes by drive class; classes above 15 read entry 15.
std::uint8_t fuel_load(std::uint32_t drive_class);
// Drive byte by drive class; classes above 14 read entry 14 (0). The same table gives
// the drive power of a ship's drive byte, which is 0 beyond 14 as well.
std::uint8_t drive_byte(std::uint32_t drive_class);

// Laser grades 0..8: grade g is the number of thresholds that a grade value reaches.
struct LaserGrade {
    std::uint8_t code = 0;   // 0: no laser
    std::uint16_t mass = 0;  // tonnes
};
inline constexpr std::array<LaserGrade, 9> kLaserGrades = {{
    {0, 0}, {0x88, 1}, {0x91, 3}, {0xA0, 5}, {0xA9, 20}, {0xB3, 75}, {0xBC, 200}, {0xC6, 500}, {0xCF, 900},
}};
inline constexpr std::array<std::uint32_t, 8> kLaserGradeFrom = {256, 768, 1280, 5120, 19200, 51200, 128000, 230400};
std::size_t laser_grade(std::uint32_t value);
// The mass of the grade whose code this is; 0 for a code not in the table.
std::uint16_t laser_mass(std::uint8_t code);

// Missile code by the quality nibble (quality >> 12) & 0xF.
std::uint8_t missile_code(std::uint32_t quality_nibble);

// Bounty in credits by bounty code 0..21; codes beyond 21 read 0.
std::uint32_t bounty(std::uint32_t code);

// --- records -----------------------------------------------------------------------------

// One hull as outfitted.
struct Outfit {
    std::uint32_t model = 0;
    std::uint32_t seed = 0;           // the per-ship seed word (0 for kind 14)
    std::uint32_t drive_word = 0;     // drive byte of the drive class in bits 24..31
    std::uint32_t equipment = 0;      // flags + 0x4000, halves swapped: flags in the high half
    std::uint16_t load = 0;           // an even tonnage taken from the capacity, times 16
    std::uint16_t free_capacity = 0;  // what is left; wraps below zero
    std::uint8_t kind = 0;            // the outfit kind asked for
    std::uint8_t drive = 0;           // the hyperdrive class fitted
    std::uint8_t fuel = 0;            // fuel load plus extra fuel
    std::uint8_t laser = 0;           // laser code; 0 none
    std::array<std::uint8_t, 11> missiles{};  // slot 0 never filled

    friend bool operator==(const Outfit&, const Outfit&) = default;
};

}  // namespace orv_core::spawn

namespace orv_core::npc {

// A place around which traffic is made; the navigator builds the list from its bodies.
struct Anchor {
    std::optional<std::uint64_t> station;  // the body index when a station or starport
    std::array<std::int64_t, 3> position{};
    std::int64_t radius = 0;
    bool parking = false;  // bulk carriers may park here

    friend bool operator==(const Anchor&, const Anchor&) = default;
};

}  // namespace orv_core::npc
