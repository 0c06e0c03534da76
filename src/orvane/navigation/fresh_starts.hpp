// The fresh navigators that loads lay their records over. A load rebuilds the navigator
// from the start its save was made from (a new game's start, or the developer start); making
// that start again (the galaxy round it, its system) is most of the rebuild's work, and it
// is the same each time, so the game keeps each one it has made and a load takes a copy.
#pragma once

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/result.hpp"
#include "orvane/navigation/navigator.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace orvane::navigation {

// A new game's start type, or none for the developer start.
using FreshStart = std::optional<std::uint8_t>;

// The start whose fresh navigator a load of `save` lays it over.
FreshStart fresh_start_of(const NavigatorSave& save);
// The fresh navigator of `start`: the new game's navigator without its traffic, or the
// developer start's.
orv_core::Result<Navigator> make_fresh(const orv_content::AssetLookup& cache, FreshStart start);

// The fresh navigators made so far, of one cache: the cache they were first made of is the
// only one a keeper may be given.
class FreshStarts {
public:
    // A copy of `make_fresh(cache, start)`, made and kept the first time it is asked for.
    orv_core::Result<Navigator> copy_of(const orv_content::AssetLookup& cache, FreshStart start);
    // Makes and keeps `start` ahead of any load; one that cannot be made is left for the
    // load that asks for it, which says why.
    void keep(const orv_content::AssetLookup& cache, FreshStart start);

private:
    const Navigator* kept(FreshStart start) const;

    struct Kept {
        FreshStart start;
        Navigator navigator;
    };
    std::vector<Kept> kept_;
};

}  // namespace orvane::navigation
