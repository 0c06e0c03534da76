// A content cache for the navigator made of synthetic payloads: every table that the
// system generation, the star-map entries, the new-game start, the markets and the drive
// reach read, each built from its byte layout by the builders of support/world,
// support/terrain, support/traffic and support/render. A test changes or leaves out any
// one payload by its asset id.
#pragma once

#include "orv_content/cache/asset_lookup.hpp"
#include "support/world/galaxy_blob.hpp"
#include "support/world/market_tables.hpp"
#include "support/world/model_tables.hpp"
#include "support/world/names_text.hpp"
#include "support/world/system_block.hpp"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv_test::navigation {

// Payloads by asset id; no manifest records.
class Payloads final : public orv_content::AssetLookup {
public:
    std::span<const orv_content::CacheFile> records() const override { return {}; }
    const orv_content::CacheFile* record(std::string_view) const override { return nullptr; }
    std::optional<std::span<const std::uint8_t>> payload(std::string_view id) const override;

    Payloads& set(std::string_view id, std::vector<std::uint8_t> bytes);
    Payloads& remove(std::string_view id);

private:
    std::map<std::string, std::vector<std::uint8_t>, std::less<>> payloads_;
};

// The parts of the world cache, changeable before `payloads` builds it.
struct WorldCache {
    world::SystemBlock systems{329};  // with the typical generator tables
    world::NamesText names;
    world::GalaxyBlob galaxy;
    world::ModelTables models;
    world::MarketTables market;

    WorldCache();
    Payloads payloads() const;
};

}  // namespace orv_test::navigation
