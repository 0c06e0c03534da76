#include "orvane/saving/apply.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/format.hpp"
#include "orvane/boot/resume.hpp"

#include <utility>

namespace orvane {

using orv_core::Result;

saves::SaveGame build_save(const saves::Commander& commander, const flight::Flight& player,
                           const navigation::Navigator* navigator, bool original_flight, std::uint64_t acceleration) {
    std::optional<navigation::NavigatorSave> navigation;
    if (navigator) navigation = navigator->save_state();
    saves::SaveGame save = saves::SaveGame::create(commander, player, std::move(navigation));
    save.original_flight = original_flight;
    save.acceleration = acceleration;
    return save;
}

Result<RestoredGame> restore_save(const orv_content::VerifiedCache& cache, saves::SaveGame save,
                                  navigation::FreshStarts* starts) {
    ORV_TRY_VOID(boot::validate_save(cache, save));
    ORV_TRY(navigation::Navigator rebuilt,
            navigation::Navigator::from_save(orv_content::CacheLookup(cache), *save.navigation, starts));
    std::optional<original_flight::OriginalFlight> original;
    // A game holds no flight state while its ship is docked (the world order drops it in
    // the docked frame, and a launch makes the next one): a save made so resumes none, or
    // its first frame would fly the docked ship from where the record keeps it.
    if (save.original_flight || save.state.mode != flight::Mode::Docked) {
        ORV_TRY(original_flight::OriginalFlight resumed,
                boot::resume_model(cache, save.state, rebuilt, save.acceleration));
        original.emplace(std::move(resumed));
    }
    return RestoredGame{.player = std::move(save.state),
                        .navigator = std::move(rebuilt),
                        .commander = std::move(save.commander),
                        .acceleration = save.acceleration,
                        .original = std::move(original)};
}

RestoreTrial restore_trial(const orv_content::VerifiedCache& cache) {
    return [&cache](saves::SaveGame save) -> Result<void> {
        auto restored = restore_save(cache, std::move(save));
        if (!restored) return std::move(restored).error();
        return {};
    };
}

Result<void> apply_save(const orv_content::VerifiedCache& cache, saves::SaveGame save, flight::Flight& player,
                        std::optional<navigation::Navigator>& navigator,
                        std::optional<original_flight::OriginalFlight>& original, station::DockState& dock,
                        std::uint64_t& acceleration, saves::Commander& commander, std::string& status,
                        navigation::FreshStarts* starts) {
    // Everything is resumed beside the running game first: a save whose flight state
    // cannot be rebuilt must not leave its records in force beside the old flight state.
    ORV_TRY(RestoredGame restored, restore_save(cache, std::move(save), starts));
    player = std::move(restored.player);
    navigator = std::move(restored.navigator);
    commander = std::move(restored.commander);
    acceleration = restored.acceleration;
    original = std::move(restored.original);
    dock = station::DockState{};
    if (player.mode == flight::Mode::Docked && navigator->docked) dock.open(station::Screen::Services);
    status = orv_core::format("Loaded commander {}.", commander.name);
    return {};
}

}  // namespace orvane
