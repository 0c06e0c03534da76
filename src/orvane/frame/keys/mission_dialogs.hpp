// The mission rows of the docked menu: a row of the Bulletin or Script screen (a script's
// own entry handed to the scripts, a passenger or parcel advert opening the reply dialog, a
// removal contract opening a briefing, the military advert opening the military desk, any
// other post opened as it is), a row of the Military screen (its briefing), and the
// player's answers in the reply and briefing dialogs with what they agree to: the mission
// taken, the advance paid, the permit granted, the camera fitted or the nuclear missile
// loaded, the post taken off the board. Texts go to the status line and, with kind 9, to
// the pending log; the menu click after every station action is the docked dispatch's.
#pragma once

#include "orv_content/cache/asset_lookup.hpp"
#include "orvane/docked/dock_dispatch.hpp"
#include "orvane/frame/keys/dispatch.hpp"

#include <cstdint>
#include <string>

namespace orvane::keys {

// The log kind of every dialog text.
inline constexpr std::uint8_t kDialogLog = 9;
// The general equipment bit of the strike gear: a photography contract fits it, and D
// carries out a strike with it.
inline constexpr std::uint32_t kStrikeGear = 1u << 2;

// Where a dialog is held: the current system's code and name and today's calendar day;
// code 0, no name and day 0 without a navigator.
struct Place {
    std::uint32_t code = 0;
    std::string name;
    std::uint32_t day = 0;
};
Place place_of(const RunState& state);

// Whether the advertiser of a passenger or parcel advert refuses: one rotate-and-add draw
// of the navigator's generator gives n = ((draw & 0xFFFF) x 9) >> 16, 0..8, and a
// reputation below -n refuses. Without a navigator nothing is drawn and nobody refuses.
bool advert_refuses(RunState& state);

// Carries out a Bulletin or Script row, a Military row, a Briefing row or a Reply row;
// false, with nothing done, for any other action. `cache` answers the navigator's
// questions (the loop state's content cache in the game).
bool mission_action(RunState& state, const Context& ctx, const orv_content::AssetLookup& cache,
                    const docked::Action& action);

}  // namespace orvane::keys
