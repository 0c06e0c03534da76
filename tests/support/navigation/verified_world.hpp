// The navigator's synthetic world cache (world_cache) as a verified content cache: every
// payload of `WorldCache::payloads` as an asset of its catalogue kind, built into an
// archive and read back, for the code that takes the verified cache itself (the checks of
// a new or loaded game, the save application).
#pragma once

#include "orv_content/cache/archive.hpp"
#include "support/navigation/world_cache.hpp"

#include <string_view>
#include <vector>

namespace orv_test::navigation {

// The assets of `world`, leaving out those named in `without`.
std::vector<orv_content::Asset> world_assets(const WorldCache& world, std::vector<std::string_view> without = {});
// Those assets as a verified cache; a failure fails the calling test.
orv_content::VerifiedCache verified_world(const WorldCache& world, std::vector<std::string_view> without = {});

}  // namespace orv_test::navigation
