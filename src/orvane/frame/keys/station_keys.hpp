// The last key tests of the dispatch, after the docked screens: L launches from the
// docked record, D in its four meanings (set down or take back a mining machine when
// landed, a strike on the base nearby, docking clearance under the DOS game's flight
// rules, the prototype's docking request), B and N trade on the Market screen (Shift for
// ten units), and F5 saves (Ctrl: a numbered save beside the others) or with Shift loads
// the quick or latest save. Each is tested once a frame on keys pressed without key
// repeat, in that order; the first that applies wins.
//
// F5's save and load are made at the frame's end, once the frame has moved the game
// (`save_keys_at_frame_end`): a save then holds the game as a frame leaves it, and a load
// puts its game where every other load does, between two frames. So the loaded game's
// first step is a whole frame at its own time rate, and it goes on exactly as the saved
// game went on from the frame of its save, whichever way it is loaded.
#pragma once

#include "orv_content/cache/asset_lookup.hpp"
#include "orvane/frame/keys/dispatch.hpp"

#include <cstdint>
#include <span>

namespace orvane::keys {

// Within this many DOS position units of its base a strike is carried out by D.
inline constexpr double kStrikeReach = 10'000'000.0;
// `cache` answers the navigator's questions (the loop state's content cache in the game).
void station_keys(RunState& state, const Context& ctx, const orv_content::AssetLookup& cache);

// The frame's F5, after its simulation and before its drawing: the quick or numbered save
// ("Saved {}." and " Previous saves kept."; "SAVE REFUSED: the commander is dead."; "SAVE
// ERROR: {}"), or the load of the quick or latest save (`load_into`; "Loaded {}.
// Commander {}."; "LOAD ERROR: {}", also to standard error), the keys then down
// (`keys_down`) disarmed. Nothing without F5 in the frame.
void save_keys_at_frame_end(RunState& state, std::span<const input::WindowKey> keys_down);

// The game settled before it is saved (the save key's and the autosave's). With a navigator
// the bodies are made at the clock, also while docked: a loaded save makes its bodies at the
// saved clock, so the saved game goes on exactly as the loaded one will. With the flight
// state also a pad take-off is carried with the body under it, the frame is followed (the
// ship shifted with it unless a pad take-off runs) and the flight state is written into the
// record (its position, axes and resume words).
void settle_for_save(RunState& state, const orv_content::AssetLookup& cache);

}  // namespace orvane::keys
