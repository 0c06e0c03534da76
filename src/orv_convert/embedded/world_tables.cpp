/*
 * Copies tables out of a DOS executable's data section and pairs the bytes with the file offset
 * they came from. The usual path is to map an address to a file offset through the section, take
 * that range and, where the game logic has a parser for the table, run it and drop its value, so
 * that it serves purely as a check. Ship statistics are instead reached through a pointer and
 * returned as a bare array, and the terrain table is rewritten after copying, its pointers
 * becoming small numbers. The decoders share no state, so their calls need no order.
 */
#include "orv_convert/embedded/world_tables.hpp"

#include "orv_convert/embedded/model_tables.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/render/model_lighting.hpp"
#include "orv_core/render/model_math.hpp"
#include "orv_core/render/star_points.hpp"
#include "orv_core/traffic/pads.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/market.hpp"
#include "orv_core/world/sector.hpp"

#include <algorithm>
#include <vector>

namespace orv_convert::embedded {

using orv_core::Error;
using orv_core::Result;
using orv_core::format;

namespace {

constexpr std::uint64_t kGalaxyHead = 936, kGalaxyMiddle = 17740, kGalaxyDrives = 240;
constexpr std::uint64_t kSystemRecord = 54;
// Bytes that follow the last counted record and belong to the same block; they are added once,
// whatever the number of records.
constexpr std::uint64_t kSystemFixedBytes = 3218;
constexpr std::uint64_t kSystemWindow = 1033 * kSystemRecord;  // 8 defaults, 1,024 records, the terminator
// A lower count is refused, since a zero met too early would otherwise pass for the terminator and
// cut the table short.
constexpr std::uint32_t kMinSystems = 329;
constexpr std::uint64_t kMarketGoods = 704;
constexpr std::uint32_t kMarketNames = 38;
constexpr std::uint64_t kGameplayBytes = 647;
constexpr std::uint64_t kStatsPointer = 56;
constexpr std::uint64_t kStarPointBytes = 56;
constexpr std::uint64_t kStarShadeBytes = 144;
constexpr std::uint64_t kDefaultLightingBytes = 36;

// Maps and copies a table of fixed length.
Result<EmbeddedTable> copy_table(Bytes exe, std::uint32_t rva, std::uint64_t length) {
    // The length is passed to the mapping as well as to the range, so the whole table is asked for
    // and not just its first byte. The mapped offset is returned beside the copy.
    ORV_TRY(const DataSection section, DataSection::parse(exe));
    ORV_TRY(const std::uint64_t at, section.offset(rva, length));
    ORV_TRY(const Bytes table, range(exe, at, length));
    return EmbeddedTable{{table.begin(), table.end()}, at};
}

}  // namespace

Result<EmbeddedTable> decode_galaxy_tables(Bytes exe, std::uint32_t head, std::uint32_t middle, std::uint32_t drives) {
    ORV_TRY(const DataSection section, DataSection::parse(exe));
    EmbeddedTable out;
    // The order here is the order in the payload: 936 + 17,740 + 240 gives 18,916 bytes, with the
    // middle part starting at 936 and the drives at 18,676.
    const std::pair<std::uint32_t, std::uint64_t> parts[] = {
        {head, kGalaxyHead}, {middle, kGalaxyMiddle}, {drives, kGalaxyDrives}};
    for (const auto& [rva, length] : parts) {
        ORV_TRY(const std::uint64_t at, section.offset(rva, length));
        ORV_TRY(const Bytes part, range(exe, at, length));
        // True for the first part alone, as the payload is empty only then; the reported offset is
        // therefore that of the head, although the other two parts come from elsewhere.
        if (out.bytes.empty()) out.source_offset = at;
        out.bytes.insert(out.bytes.end(), part.begin(), part.end());
    }
    // Parsed after joining, because the reader takes the three parts as one block.
    ORV_TRY_VOID(orv_core::sector::Tables::from_bytes(out.bytes));
    return out;
}

// Works in two passes, as the length isn't known beforehand: a window is searched for the
// terminator to count the records, then the exact block is mapped, copied and parsed.
Result<EmbeddedTable> decode_system_tables(Bytes exe, std::uint32_t systems) {
    ORV_TRY(const DataSection section, DataSection::parse(exe));
    // Maps a single byte, because asking for the full window could fail for a table that lies near
    // the end of the section.
    ORV_TRY(const std::uint64_t at, section.offset(systems, 1));
    const std::uint64_t remaining = section.file_offset + section.file_size - at;
    // The window stops at the end of the section's data in the file, so bytes beyond it are never
    // counted as records.
    ORV_TRY(const Bytes window, range(exe, at, std::min(remaining, kSystemWindow)));
    const auto records = orv_core::galaxy::Tables::count(window);
    if (!records) return Error{"The galaxy table has no terminating zero code."};
    if (*records < kMinSystems) return Error{format("The galaxy table has only {} records.", *records)};
    // With the minimum of 329 records this is 54 * 329 + 3,218 = 20,984 bytes.
    const std::uint64_t length = kSystemRecord * *records + kSystemFixedBytes;
    ORV_TRY(const std::uint64_t block_at, section.offset(systems, length));
    ORV_TRY(const Bytes block, range(exe, block_at, length));
    ORV_TRY_VOID(orv_core::galaxy::Tables::from_bytes(block));
    return EmbeddedTable{{block.begin(), block.end()}, block_at};
}

// Builds one payload from two places: the fixed block of goods, then the names packed end to end
// with their terminators kept, which are what separates them. The reported offset is that of the
// goods.
Result<EmbeddedTable> decode_market_tables(Bytes exe, std::uint32_t goods, std::uint32_t names) {
    ORV_TRY(const DataSection section, DataSection::parse(exe));
    ORV_TRY(const std::uint64_t goods_at, section.offset(goods, kMarketGoods));
    ORV_TRY(const Bytes factors, range(exe, goods_at, kMarketGoods));
    std::vector<std::uint8_t> out(factors.begin(), factors.end());
    // Just the first byte is mapped, since the names vary in length and their total is known only
    // after walking them.
    ORV_TRY(std::uint64_t at, section.offset(names, 1));
    for (std::uint32_t i = 0; i < kMarketNames; ++i) {
        if (at >= exe.size()) return Error{"market names run past the file"};
        const auto nul = find_nul(exe, at, exe.size());
        if (!nul) return Error{"a market name is not terminated"};
        // The range includes the zero byte: a name starting at 100 with its zero at 105 gives 6
        // bytes, and the next name starts at 106.
        const Bytes name = exe.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(*nul + 1 - at));
        out.insert(out.end(), name.begin(), name.end());
        at = *nul + 1;
    }
    ORV_TRY_VOID(orv_core::market::Tables::from_bytes(out));
    return EmbeddedTable{std::move(out), goods_at};
}

Result<EmbeddedTable> decode_gameplay_tables(Bytes exe, std::uint32_t gameplay) {
    return copy_table(exe, gameplay, kGameplayBytes);
}

Result<EmbeddedTable> decode_pad_tables(Bytes exe, std::uint32_t pads) {
    ORV_TRY(EmbeddedTable table, copy_table(exe, pads, orv_core::pads::Pads::kSize));
    ORV_TRY_VOID(orv_core::pads::Pads::from_bytes(table.bytes));
    return table;
}

// Follows the model's descriptor to its statistics pointer, then that pointer to the 48 bytes. An
// empty optional is a success and must be kept apart from an error.
Result<std::optional<ShipStats>> decode_ship_stats(Bytes exe, std::uint32_t models, std::uint32_t model) {
    ORV_TRY(const DescriptorLookup d, model_descriptor(exe, models, model));
    ORV_TRY(const std::uint32_t descriptor, descriptor_rva(d));
    ORV_TRY(const std::uint64_t at, d.section.offset_at(descriptor, kStatsPointer, 4));
    const std::uint32_t pointer = orv_core::le::u32(exe, static_cast<std::size_t>(at));
    if (pointer == 0) return std::optional<ShipStats>{};
    // The stored pointer includes the image base, while the section maps addresses relative to it,
    // so it is converted first; a pointer below the base has no such address.
    const auto target = d.section.rva_of(pointer);
    if (!target) return Error{"Ship stats pointer precedes image base"};
    ORV_TRY(const std::uint64_t stats_at, d.section.offset(*target, kShipStatsBytes));
    ShipStats stats{};
    std::copy_n(exe.begin() + static_cast<std::ptrdiff_t>(stats_at), kShipStatsBytes, stats.begin());
    return std::optional<ShipStats>{stats};
}

Result<EmbeddedTable> decode_sine_table(Bytes exe, std::uint32_t sine_table) {
    ORV_TRY(EmbeddedTable table, copy_table(exe, sine_table, orv_core::model_math::SineTable::kBytes));
    ORV_TRY_VOID(orv_core::model_math::SineTable::from_bytes(table.bytes));
    return table;
}

// Joins the four tables in the order of the array, 4 * 56 = 224 bytes, and reports the offset of
// the first.
Result<EmbeddedTable> decode_star_point_tables(Bytes exe, const std::array<std::uint32_t, 4>& tables) {
    ORV_TRY(const DataSection section, DataSection::parse(exe));
    EmbeddedTable out;
    for (std::uint32_t rva : tables) {
        ORV_TRY(const std::uint64_t at, section.offset(rva, kStarPointBytes));
        ORV_TRY(const Bytes part, range(exe, at, kStarPointBytes));
        if (out.bytes.empty()) out.source_offset = at;
        out.bytes.insert(out.bytes.end(), part.begin(), part.end());
    }
    ORV_TRY_VOID(orv_core::star_points::StarTables::from_bytes(out.bytes));
    return out;
}

Result<EmbeddedTable> decode_star_shades(Bytes exe, std::uint32_t star_shades) {
    ORV_TRY(EmbeddedTable table, copy_table(exe, star_shades, kStarShadeBytes));
    ORV_TRY_VOID(orv_core::model_lighting::star_shades(table.bytes));
    return table;
}

Result<EmbeddedTable> decode_default_lighting(Bytes exe, std::uint32_t default_lighting) {
    ORV_TRY(EmbeddedTable table, copy_table(exe, default_lighting, kDefaultLightingBytes));
    ORV_TRY_VOID(orv_core::model_lighting::default_lighting(table.bytes));
    return table;
}

// Makes the copied table independent of load addresses. Each pointer is checked before it is
// overwritten, and a mismatch returns an error, so a partly rewritten table never leaves this
// function.
Result<EmbeddedTable> decode_terrain_tables(Bytes exe, std::uint32_t tables, std::uint32_t height_maps) {
    ORV_TRY(EmbeddedTable table, copy_table(exe, tables, kTerrainTableBytes));
    ORV_TRY(const DataSection section, DataSection::parse(exe));
    std::vector<std::uint8_t>& t = table.bytes;
    const auto word = [&](std::uint64_t at) { return orv_core::le::u32(t, static_cast<std::size_t>(at)); };
    const auto put = [&](std::uint64_t at, std::uint32_t v) {
        orv_core::le::set_u32(t, static_cast<std::size_t>(at), v);
    };

    // The four height-map pointers, checked and replaced in this order.
    const std::uint64_t first_map = std::uint64_t{section.image_base} + height_maps;
    // Read before the loop, whose first step replaces this word with 2; the two copies must be
    // compared with the original address.
    const std::uint32_t second = word(kTerrainSecondMapAt);
    // For a base of 0x10000 and maps at 0x2000, the first map is expected at 0x12000 and the
    // second 16,384 bytes on, at 0x16000.
    const struct { std::uint64_t at, expected; std::uint32_t number; } maps[] = {
        {kTerrainSecondMapAt, first_map + kHeightMapBytes, 2},
        {kTerrainFirstMapAt, first_map, 1},
        {kTerrainSecondMapCopiesAt[0], second, 2},
        {kTerrainSecondMapCopiesAt[1], second, 2},
    };
    for (const auto& m : maps) {
        if (word(m.at) != m.expected) return Error{"Terrain table height map pointer is not at its expected address"};
        put(m.at, m.number);
    }

    // Pointers into the DOS program's code: each group numbers its distinct values in the
    // order they first appear, and that numbering must be the one of the DOS layout.
    for (const TerrainCodeGroup& group : kTerrainCodeGroups) {
        // Fresh for each group, so numbering restarts at 1 and equal addresses in different groups
        // are unrelated.
        std::vector<std::uint32_t> seen;
        for (std::uint32_t k = 0; k < group.words; ++k) {
            const std::uint64_t at = group.first + std::uint64_t{group.stride} * k;
            const std::uint32_t value = word(at);
            auto it = std::find(seen.begin(), seen.end(), value);
            // The iterator must be taken from the insertion, as growing the vector invalidates the
            // one from the search.
            if (it == seen.end()) it = seen.insert(seen.end(), value);
            // Position plus one: words A, A, A, B, A become 1, 1, 1, 2, 1, which is how the first
            // group's expected numbers begin.
            const auto number = static_cast<std::uint32_t>(it - seen.begin()) + 1;
            if (value < section.image_base || number != group.numbers[k])
                return Error{"Terrain table code pointers do not match the original layout"};
            put(at, number);
        }
    }
    return table;
}

// Takes both height maps in one copy, 2 * 16,384 bytes, matching the terrain table's check that
// the second directly follows the first.
Result<EmbeddedTable> decode_terrain_maps(Bytes exe, std::uint32_t height_maps) {
    return copy_table(exe, height_maps, kTerrainMapBytes);
}

}  // namespace orv_convert::embedded
