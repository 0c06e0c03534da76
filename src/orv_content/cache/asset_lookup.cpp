#include "orv_content/cache/asset_lookup.hpp"

namespace orv_content {

const CacheFile* CacheLookup::record(std::string_view id) const {
    for (const CacheFile& f : cache_->manifest().files)
        if (f.id == id) return &f;
    return nullptr;
}

}  // namespace orv_content
