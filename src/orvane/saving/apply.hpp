// Between the running game and a save: the save record assembled from the game as it runs
// (for every quick, numbered, named and automatic save), and a loaded save made the
// running game. Applying resumes into temporaries and replaces the running game only when
// every step has succeeded, so a save that cannot be resumed leaves the game as it was.
#pragma once

#include "orv_content/cache/archive.hpp"
#include "orv_core/base/result.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/navigation/fresh_starts.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/original_flight/original_flight.hpp"
#include "orvane/saves/save_game.hpp"
#include "orvane/saving/restore_trial.hpp"
#include "orvane/station/dock_state.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

// The save record of the running game: copies of the commander and the player's record,
// the navigator's saved state when there is a navigator, whether a flight state under the
// DOS game's flight rules is held, and the time-acceleration step.
saves::SaveGame build_save(const saves::Commander& commander, const flight::Flight& player,
                           const navigation::Navigator* navigator, bool original_flight, std::uint64_t acceleration);

// The running game's saved parts made again from a save: the player's record, the
// navigator rebuilt from its record, the commander, the acceleration step, and the flight
// state under the DOS game's flight rules when the save was made with one.
struct RestoredGame {
    flight::Flight player;
    navigation::Navigator navigator;
    saves::Commander commander;
    std::uint64_t acceleration = 0;
    std::optional<original_flight::OriginalFlight> original;
};
// Checks `save` against the cache, rebuilds its navigator (from a copy of the fresh
// navigator `starts` keeps, when given) and resumes its flight state; the failure's text says
// why it cannot be restored.
orv_core::Result<RestoredGame> restore_save(const orv_content::VerifiedCache& cache, saves::SaveGame save,
                                            navigation::FreshStarts* starts = nullptr);

// The load picker's trial of a chosen save wherever it is opened (the intro, the restart
// after a game over, the preference pages): the restore above, its game dropped, so that a
// save that reads but would not restore stays in the picker with its reason. `cache` must
// outlive the trial.
RestoreTrial restore_trial(const orv_content::VerifiedCache& cache);

// Makes `save` the running game: restores it (above), and only then replaces the player's
// record, the navigator, the commander, the acceleration step and the flight state, resets
// the docked menu (open at Services when docked at a station) and sets the status text to
// "Loaded commander {}.". On failure nothing is replaced and the text says why.
orv_core::Result<void> apply_save(const orv_content::VerifiedCache& cache, saves::SaveGame save, flight::Flight& player,
                                  std::optional<navigation::Navigator>& navigator,
                                  std::optional<original_flight::OriginalFlight>& original, station::DockState& dock,
                                  std::uint64_t& acceleration, saves::Commander& commander, std::string& status,
                                  navigation::FreshStarts* starts = nullptr);

}  // namespace orvane
