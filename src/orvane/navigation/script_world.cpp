// The navigator's world access for the mission scripts' texts: the advert world of the
// current system that renames, menu texts, articles and entry texts are made in.
#include "orvane/navigation/navigator.hpp"

#include "orv_core/world/names.hpp"

namespace orvane::navigation {

orv_core::Result<void> Navigator::with_world(const orv_content::AssetLookup& cache,
                                             std::optional<std::size_t> station,
                                             const std::function<void(const orv_core::bulletin::World&)>& use) const {
    std::optional<orv_core::names::Names> names;
    if (const auto bytes = cache.payload("base:text/names"))
        if (auto table = orv_core::names::Names::from_bytes(*bytes)) names = std::move(*table);
    ORV_TRY(const auto world, station_world(cache, station.value_or(bodies.size()), names ? &*names : nullptr));
    use(world);
    return {};
}

}  // namespace orvane::navigation
