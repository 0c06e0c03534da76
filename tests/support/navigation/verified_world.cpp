/*
 * Turns a WorldCache into the assets of a content cache and then into a verified cache. A fixed
 * list gives each payload its path and kind, and the bytes come from the payloads that the
 * WorldCache builds. An asset therefore appears only when it is in the list, has a payload and is
 * not named in `without`.
 */
#include "support/navigation/verified_world.hpp"

#include "support/model_viewer/front_assets.hpp"
#include "support/screen/screen_assets.hpp"

#include <algorithm>
#include <string>

namespace orv_test::navigation {
namespace {

using orv_content::Asset;
using orv_content::AssetKind;
namespace fx = orv_test::model_viewer;

constexpr std::size_t kSystemTextSize = 7706;

// Asset id, cache path and kind of each payload of the world cache.
struct Row {
    std::string_view id;
    std::string_view path;
    AssetKind kind;
};

// A payload added to WorldCache::payloads also needs a row here, or world_assets drops it without
// notice. The record and statistics kinds are taken from assets built from empty input, which
// keeps them in step with the model viewer's builders.
std::vector<Row> rows() {
    return {
        {"base:world/system-tables", "world/system-tables.bin", AssetKind::SystemTables{0}},
        {"base:text/names", "text/names.bin", AssetKind::NameText{0}},
        {"base:world/galaxy-tables", "world/galaxy-tables.bin", AssetKind::GalaxyTables{0}},
        {"base:text/system-strings", "text/system-strings.bin", AssetKind::SystemStrings{0}},
        {"base:model/records", "models/records.bin", fx::records_asset({}).kind},
        {"base:ship/stats", "ships/stats.bin", fx::stats_asset({}).kind},
        {"base:gameplay/tables", "gameplay/tables.bin", AssetKind::GameplayTables{0}},
        {"base:math/sine", "math/sine.i32", AssetKind::SineTable{0}},
        {"base:terrain/tables", "terrain/tables.bin", AssetKind::TerrainTables{0}},
        {"base:terrain/maps", "terrain/maps.bin", AssetKind::TerrainMaps{0}},
        {"base:gameplay/pads", "gameplay/pads.bin", AssetKind::PadTables{0}},
        {"base:market/tables", "market/tables.bin", AssetKind::MarketTables{0}},
    };
}

}  // namespace

std::vector<Asset> world_assets(const WorldCache& world, std::vector<std::string_view> without) {
    // The cache holds the name text only at its full size: the hand-coded system text after
    // the strings is padded with zeros to it.
    WorldCache sized = world;
    // Only ever lengthens the text: one that is already 7706 bytes or longer keeps its size. The
    // change is made on the copy, so the caller's world stays as it was.
    if (sized.names.rest.size() < kSystemTextSize) sized.names.rest.resize(kSystemTextSize, '\0');
    // Must stay alive through the loop, because the spans that `payload` returns point into it.
    const Payloads payloads = sized.payloads();
    std::vector<Asset> out;
    for (Row& row : rows()) {
        if (std::find(without.begin(), without.end(), row.id) != without.end()) continue;
        const auto bytes = payloads.payload(row.id);
        if (!bytes) continue;
        // The bytes are copied out of the span, so the assets outlive `payloads`. Moving the kind
        // is fine because the rows are a temporary list used once.
        out.push_back({std::string(row.id), std::string(row.path), {bytes->begin(), bytes->end()}, std::move(row.kind)});
    }
    return out;
}

orv_content::VerifiedCache verified_world(const WorldCache& world, std::vector<std::string_view> without) {
    return orv_test::screen::verified_cache(world_assets(world, std::move(without)));
}

}  // namespace orv_test::navigation
