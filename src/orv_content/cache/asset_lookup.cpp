/*
 * Forwards record queries to the borrowed cache and turns an absent payload into an error carrying
 * the caller's own text.
 */
#include "orv_content/cache/asset_lookup.hpp"

namespace orv_content {

const CacheFile* CacheLookup::record(std::string_view id) const { return cache_->record(id); }

orv_core::Result<std::span<const std::uint8_t>> need_payload(const AssetLookup& cache, std::string_view id,
                                                             std::string_view missing) {
    // A payload that is present but empty still counts as found.
    if (auto bytes = cache.payload(id)) return *bytes;
    return orv_core::Error{std::string(missing)};
}

}  // namespace orv_content
