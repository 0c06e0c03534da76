// The check of a loaded save before it becomes the running game, and the rebuilding of the
// player's flight state under the DOS game's flight rules from the save's player record and
// the navigator rebuilt from it, a ship standing on a landing pad included. Both read the
// content cache and change nothing; the saved-games code hands their texts on unchanged.
#pragma once

#include "orv_content/cache/archive.hpp"
#include "orv_core/base/result.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/original_flight/original_flight.hpp"
#include "orvane/saves/save_game.hpp"

#include <cstdint>
#include <string_view>

namespace orvane::boot {

inline constexpr std::string_view kNoNavigationState =
    "This snapshot has no source navigation state and cannot resume a normal game. Use a native commander save.";
inline constexpr std::string_view kPrototypeFlight =
    "This snapshot uses prototype flight and cannot resume a normal game.";
inline constexpr std::string_view kNoSupportingBody = "Landed save has no supporting body.";
inline constexpr std::string_view kMissingFrameModel = "Missing frame model.";

// Nothing when `save` can be resumed: the essential assets are there, it carries a
// navigator record, its player record is not in flight under the prototype flight model,
// and its ship has statistics. Else the first failure's text.
orv_core::Result<void> validate_save(const orv_content::VerifiedCache& cache, const saves::SaveGame& save);

// The flight state of a loaded game: built from `player` with its ship's statistics, at the
// clock rate of acceleration step `acceleration` (above 4 counts as 4), standing on the pad
// of the body it landed on (or of a new game's start port) with the take-off begun, and
// with the navigation state byte the navigator's state gives. Else the first failure's text.
orv_core::Result<original_flight::OriginalFlight> resume_model(const orv_content::VerifiedCache& cache,
                                                               const flight::Flight& player,
                                                               const navigation::Navigator& navigator,
                                                               std::uint64_t acceleration);

}  // namespace orvane::boot
