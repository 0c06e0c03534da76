// Decoders of the DOS executable's world and gameplay tables: the galaxy star tables
// (joined from three places), the special star-system table (sized by its own
// terminator), the market tables, the gameplay and landing-pad tables, a model's ship
// statistics, the sine table, the star point, star shade and default lighting tables, and
// the planet terrain tables (whose pointers into the DOS program become small numbers)
// and height maps. Each is proved by the game logic's own reader where it has one.
#pragma once

#include "orv_convert/embedded/data_section.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace orv_convert::embedded {

inline constexpr std::size_t kShipStatsBytes = 48;
using ShipStats = std::array<std::uint8_t, kShipStatsBytes>;

orv_core::Result<EmbeddedTable> decode_galaxy_tables(Bytes exe, std::uint32_t head, std::uint32_t middle,
                                                     std::uint32_t drives);
orv_core::Result<EmbeddedTable> decode_system_tables(Bytes exe, std::uint32_t systems);
orv_core::Result<EmbeddedTable> decode_market_tables(Bytes exe, std::uint32_t goods, std::uint32_t names);
orv_core::Result<EmbeddedTable> decode_gameplay_tables(Bytes exe, std::uint32_t gameplay);
orv_core::Result<EmbeddedTable> decode_pad_tables(Bytes exe, std::uint32_t pads);
// None when the model has no statistics.
orv_core::Result<std::optional<ShipStats>> decode_ship_stats(Bytes exe, std::uint32_t models, std::uint32_t model);
orv_core::Result<EmbeddedTable> decode_sine_table(Bytes exe, std::uint32_t sine_table);
orv_core::Result<EmbeddedTable> decode_star_point_tables(Bytes exe, const std::array<std::uint32_t, 4>& tables);
orv_core::Result<EmbeddedTable> decode_star_shades(Bytes exe, std::uint32_t star_shades);
orv_core::Result<EmbeddedTable> decode_default_lighting(Bytes exe, std::uint32_t default_lighting);
orv_core::Result<EmbeddedTable> decode_terrain_tables(Bytes exe, std::uint32_t tables, std::uint32_t height_maps);
orv_core::Result<EmbeddedTable> decode_terrain_maps(Bytes exe, std::uint32_t height_maps);

// The terrain table's layout: its length, where it holds the four height-map pointers, and
// its three groups of pointers into the DOS program's code with the number each word gets.
inline constexpr std::uint64_t kTerrainTableBytes = 7539;
inline constexpr std::uint64_t kTerrainMapBytes = 32768;
inline constexpr std::uint64_t kHeightMapBytes = 16384;
inline constexpr std::uint64_t kTerrainSecondMapAt = 471;              // the second map's address, becomes 2
inline constexpr std::uint64_t kTerrainFirstMapAt = 479;               // the first map's address, becomes 1
inline constexpr std::uint64_t kTerrainSecondMapCopiesAt[] = {483, 495};  // the word at 471 again, become 2

struct TerrainCodeGroup {
    std::uint32_t first;   // byte offset of the group's first word
    std::uint32_t stride;  // bytes between its words
    std::array<std::uint8_t, 32> numbers;
    std::uint8_t words;
};
inline constexpr TerrainCodeGroup kTerrainCodeGroups[] = {
    {503, 48, {1, 1, 1, 2, 1, 2, 2, 1, 3, 4, 1, 1, 1, 1}, 14},
    {507, 48, {1, 1, 1, 2, 1, 2, 2, 1, 3, 3, 1, 1, 1, 1}, 14},
    {1175, 4, {1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9,
               10, 11, 12, 13, 14, 15, 16, 17, 18, 18, 18, 18, 19, 19, 19, 19}, 32},
};

}  // namespace orv_convert::embedded
