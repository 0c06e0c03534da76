/*
 * Looks up each essential id in list order and stops at the first failure; payloads are not
 * decoded, so a malformed but non-empty asset passes.
 */
#include "orvane/boot/assets.hpp"

#include "orv_core/base/format.hpp"

namespace orvane::boot {

orv_core::Result<void> validate_assets(const orv_content::VerifiedCache& cache) {
    for (std::string_view id : kEssentialAssets) {
        const auto payload = cache.asset(id);
        if (!payload || payload->empty())
            return orv_core::Error{orv_core::format(
                "Cannot start the source game: missing or empty essential asset {}. Re-import the game files.", id)};
    }
    return {};
}

}  // namespace orvane::boot
