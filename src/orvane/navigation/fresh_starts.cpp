/*
 * Works out which start a save belongs to, builds that start's navigator and keeps one per start
 * in a list searched in order, so a repeated request costs a copy instead of a rebuild.
 */
#include "orvane/navigation/fresh_starts.hpp"

#include "orvane/navigation/navigator_save.hpp"

#include <utility>

namespace orvane::navigation {

FreshStart fresh_start_of(const NavigatorSave& save) {
    if (save.new_game) return save.new_game->start_type;
    return std::nullopt;
}

orv_core::Result<Navigator> make_fresh(const orv_content::AssetLookup& cache, FreshStart start) {
    if (start) return Navigator::for_new_game(cache, *start);
    return Navigator::create(cache);
}

orv_core::Result<Navigator> FreshStarts::copy_of(const orv_content::AssetLookup& cache, FreshStart start) {
    if (const Navigator* made = kept(start)) return *made;
    ORV_TRY(Navigator made, make_fresh(cache, start));
    kept_.push_back(Kept{.start = start, .navigator = made});
    return made;
}

void FreshStarts::keep(const orv_content::AssetLookup& cache, FreshStart start) {
    if (kept(start)) return;
    if (auto made = make_fresh(cache, start)) kept_.push_back(Kept{.start = start, .navigator = std::move(*made)});
}

// The pointer lies inside kept_, so a later push_back can leave it dangling; copy_of copies from
// it at once and keep only tests it.
const Navigator* FreshStarts::kept(FreshStart start) const {
    for (const Kept& k : kept_)
        if (k.start == start) return &k.navigator;
    return nullptr;
}

}  // namespace orvane::navigation
