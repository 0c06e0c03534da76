/*
 * Gathers the script assets on an all-or-nothing basis: the four payloads are looked up first,
 * three are then decoded, and a single failure at either stage yields no value.
 */
#include "orvane/scripts/assets.hpp"

#include "orv_content/cache/asset_lookup.hpp"

namespace orvane::scripts {

std::optional<Assets> Assets::load(const orv_content::AssetLookup& cache) {
    const auto missions = cache.payload("base:script/missions");
    const auto stories = cache.payload("base:text/journal-stories");
    const auto journal = cache.payload("base:text/journal");
    const auto queries = cache.payload("base:script/queries");
    if (!missions || !stories || !journal || !queries) return std::nullopt;
    auto image = orv_core::script::Image::from_bytes(*missions);
    auto story_list = orv_core::journal::decode_stories(*stories);
    auto query_list = orv_core::script::decode_queries(*queries);
    if (!image.ok() || !story_list.ok() || !query_list.ok()) return std::nullopt;
    // The decoded results are moved in, while the journal's bytes are copied so that the result
    // holds its own storage for them.
    return Assets{.image = std::move(*image),
                  .stories = std::move(*story_list),
                  .journal = std::vector<std::uint8_t>(journal->begin(), journal->end()),
                  .queries = std::move(*query_list)};
}

}  // namespace orvane::scripts
