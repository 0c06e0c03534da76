// The check, before a game is made or resumed, that the content cache holds every asset
// the start of a game cannot do without.
#pragma once

#include "orv_content/cache/archive.hpp"
#include "orv_core/base/result.hpp"

#include <string_view>

namespace orvane::boot {

// The essential assets, in the order they are checked.
inline constexpr std::string_view kEssentialAssets[] = {
    "base:model/records",     "base:ship/stats",     "base:gameplay/tables",     "base:gameplay/pads",
    "base:terrain/tables",    "base:terrain/maps",   "base:world/system-tables", "base:world/galaxy-tables",
};

// Nothing, or a sentence naming the first essential asset that is missing or empty.
orv_core::Result<void> validate_assets(const orv_content::VerifiedCache& cache);

}  // namespace orvane::boot
