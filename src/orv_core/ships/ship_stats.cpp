/*
 * Checks that a block has the exact size and is not blank, then copies its little-endian fields
 * out at fixed offsets; the last read ends at byte 48, so the size check covers all of them.
 */
#include "orv_core/ships/ship_stats.hpp"

#include "orv_core/base/little_endian.hpp"

#include <algorithm>

namespace orv_core::ships {

std::optional<ShipStats> ShipStats::from_block(std::span<const std::uint8_t> block) {
    if (block.size() != kBlockBytes) return std::nullopt;
    if (std::all_of(block.begin(), block.end(), [](std::uint8_t b) { return b == 0; })) return std::nullopt;
    // The cast keeps the sign: bytes FF FF give -1, not 65535.
    const auto s16 = [&](std::size_t at) { return static_cast<std::int16_t>(le::u16(block, at)); };
    ShipStats s;
    s.thrust = le::u32(block, 0);
    s.gun_mountings = block[4];
    s.fuel_scoop = (block[5] & 1) != 0;
    s.mass = s16(6);
    s.capacity = s16(8);
    s.word_10 = le::u16(block, 10);
    s.view_distance = le::u16(block, 12);
    s.name_number = le::u16(block, 14);
    s.crew = s16(16);
    s.missile_pylons = le::u16(block, 18);
    s.drive = s16(20);
    s.rating = le::u16(block, 22);
    s.placement = le::u32(block, 24);
    s.gun_offset = le::u32(block, 32);
    s.value_36 = le::u32(block, 36);
    s.value_40 = le::u32(block, 40);
    s.value_44 = le::u32(block, 44);
    return s;
}

}  // namespace orv_core::ships
