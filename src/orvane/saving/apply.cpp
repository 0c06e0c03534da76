#include "orvane/saving/apply.hpp"

#include "orv_core/base/format.hpp"
#include "orvane/boot/resume.hpp"

#include <utility>

namespace orvane {

using orv_core::Error;
using orv_core::Result;

saves::SaveGame build_save(const saves::Commander& commander, const flight::Flight& player,
                           const navigation::Navigator* navigator, bool original_flight, std::uint64_t acceleration) {
    saves::SaveGame save = saves::SaveGame::create(commander, player);
    (void)navigator;  // the navigator's saved state comes with its capture
    save.original_flight = original_flight;
    save.acceleration = acceleration;
    return save;
}

Result<void> apply_save(const orv_content::VerifiedCache& cache, saves::SaveGame save, flight::Flight& player,
                        std::optional<navigation::Navigator>& navigator,
                        std::optional<original_flight::OriginalFlight>& original, station::DockState& dock,
                        std::uint64_t& acceleration, saves::Commander& commander, std::string& status) {
    ORV_TRY_VOID(boot::validate_save(cache, save));
    (void)player, (void)navigator, (void)original, (void)dock, (void)acceleration, (void)commander, (void)status;
    return Error{"Resuming a save needs the navigator's restore, which is not built yet."};
}

}  // namespace orvane
