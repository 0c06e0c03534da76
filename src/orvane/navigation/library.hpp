// The live world's model library: the collision shapes and model facts of the cached
// models, through which the surface queries (orv_core/terrain/surface) read them. It holds
// a shared reference to the content cache, or borrows a lookup of it for the span of one
// operation (the body generation), and nothing else; the shapes it hands out borrow the
// cache's bytes.
//
// The cache comes from the user's files: a model number past the model records or the
// collision table, or a collision run past the collision payload, gives no shape.
#pragma once

#include "orv_content/cache/archive.hpp"
#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/terrain/surface.hpp"
#include "orv_core/world/objects.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace orvane::navigation {

class Library final : public orv_core::surface::Shapes {
public:
    explicit Library(std::shared_ptr<const orv_content::VerifiedCache> cache) : cache_(std::move(cache)) {}
    // Borrows `lookup`, which must outlive the library.
    explicit Library(const orv_content::AssetLookup& lookup) : lookup_(&lookup) {}

    // None without `base:model/records` or `base:model/collision`, for a program length
    // of 0, or for a model past either table. A missing vertex or normal asset gives an
    // empty run.
    std::optional<orv_core::surface::Shape> shape(std::uint32_t model) const override;
    // ModelInfo::read over `base:model/records` and `base:ship/stats`; none when either
    // is missing or the read gives none.
    std::optional<orv_core::objects::ModelInfo> model(std::uint32_t model) const override;

private:
    std::optional<std::span<const std::uint8_t>> payload(std::string_view id) const;

    std::shared_ptr<const orv_content::VerifiedCache> cache_;
    const orv_content::AssetLookup* lookup_ = nullptr;
};

}  // namespace orvane::navigation
