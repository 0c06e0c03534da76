// The game's one way into the content cache once it is verified: the manifest records in
// their order, the manifest record of an asset id and the payload of an asset id. Screen set-up and the other builders that read
// many assets take this interface rather than the cache itself, so that their tests can
// hand them what a verified cache never holds (a record without its payload, a payload
// that its record does not describe).
#pragma once

#include "orv_content/cache/archive.hpp"
#include "orv_content/cache/manifest.hpp"
#include "orv_core/base/result.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orv_content {

class AssetLookup {
public:
    virtual ~AssetLookup() = default;
    // Every manifest record, in manifest order.
    virtual std::span<const CacheFile> records() const = 0;
    // The first manifest record whose id equals `id`, or null.
    virtual const CacheFile* record(std::string_view id) const = 0;
    // The payload of the asset `id`, or nothing.
    virtual std::optional<std::span<const std::uint8_t>> payload(std::string_view id) const = 0;
};

// The lookup of a verified cache, which it borrows.
class CacheLookup final : public AssetLookup {
public:
    explicit CacheLookup(const VerifiedCache& cache) : cache_(&cache) {}
    std::span<const CacheFile> records() const override { return cache_->manifest().files; }
    const CacheFile* record(std::string_view id) const override;
    std::optional<std::span<const std::uint8_t>> payload(std::string_view id) const override {
        return cache_->asset(id);
    }

private:
    const VerifiedCache* cache_;
};

// The payload of the asset `id`, or the error text `missing` when the lookup has none.
orv_core::Result<std::span<const std::uint8_t>> need_payload(const AssetLookup& cache, std::string_view id,
                                                             std::string_view missing);

}  // namespace orv_content
