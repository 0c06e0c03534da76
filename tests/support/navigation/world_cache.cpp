/*
 * Keeps synthetic payloads by asset id and builds the navigator's full set from the editable parts
 * of a WorldCache. Tables without a member in WorldCache, such as the sine and terrain ones, come
 * from their builders with fixed content and can be changed only afterwards, through `set` or
 * `remove`.
 */
#include "support/navigation/world_cache.hpp"

#include "support/render/payloads.hpp"
#include "support/terrain/terrain_tables.hpp"
#include "support/traffic/pad_table.hpp"
#include "support/world/sysgen_tables.hpp"

namespace orv_test::navigation {

// The span points into the stored vector, so it is valid only until that id is set again or
// removed, or the Payloads object is destroyed.
std::optional<std::span<const std::uint8_t>> Payloads::payload(std::string_view id) const {
    const auto it = payloads_.find(id);
    if (it == payloads_.end()) return std::nullopt;
    return std::span<const std::uint8_t>(it->second);
}

Payloads& Payloads::set(std::string_view id, std::vector<std::uint8_t> bytes) {
    payloads_.insert_or_assign(std::string(id), std::move(bytes));
    return *this;
}

// Removing an id that is not present does nothing.
Payloads& Payloads::remove(std::string_view id) {
    if (const auto it = payloads_.find(id); it != payloads_.end()) payloads_.erase(it);
    return *this;
}

WorldCache::WorldCache() { world::add_sysgen_tables(systems); }

// Each call builds a new set; later changes to the WorldCache do not reach a set already returned.
Payloads WorldCache::payloads() const {
    Payloads p;
    traffic::PadEntries pads{};
    // Entry i is {1000 * i, 0, 500}, so entry 2 is {2000, 0, 500} and the first value tells the
    // entries apart.
    for (std::size_t i = 0; i < pads.size(); ++i) pads[i] = {static_cast<std::int32_t>(1000 * i), 0, 500};
    p.set("base:world/system-tables", systems.bytes())
        .set("base:text/names", names.bytes())
        .set("base:world/galaxy-tables", galaxy.bytes())
        .set("base:text/system-strings", world::system_strings())
        .set("base:model/records", models.records())
        .set("base:ship/stats", models.stats_blocks())
        .set("base:gameplay/tables", models.gameplay())
        .set("base:math/sine", render::sine_table_bytes())
        .set("base:terrain/tables", terrain::TerrainTables().bytes())
        .set("base:terrain/maps", terrain::TerrainMaps().bytes())
        .set("base:gameplay/pads", traffic::pad_table(pads))
        .set("base:market/tables", market.bytes());
    return p;
}

}  // namespace orv_test::navigation
