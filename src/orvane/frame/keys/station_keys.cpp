/*
 * Turns at most one key press a frame into a station action: launching, one of D's meanings, a
 * trade, or a request to save or load. The tests are chained, so a handler that returns true ends
 * the search, and one that returns false has to leave the game untouched for the next. Results
 * reach the player through the pending log or the status line. Saving and loading take two steps:
 * the key test leaves its choice in `state.keys.save_key`, and the frame's end takes it out and
 * acts on it. A save first settles the bodies and the flight, so that the record agrees with the
 * world around it.
 */
#include "orvane/frame/keys/station_keys.hpp"

#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/traffic/starport.hpp"
#include "orvane/actions/mining.hpp"
#include "orvane/actions/pad_bodies.hpp"
#include "orvane/actions/ship_position.hpp"
#include "orvane/app/game_flow.hpp"
#include "orvane/docked/docked_stage.hpp"
#include "orvane/frame/keys/key_reads.hpp"
#include "orvane/frame/keys/launch_keys.hpp"
#include "orvane/frame/keys/mission_dialogs.hpp"
#include "orvane/saves/folder.hpp"
#include "orvane/saving/apply.hpp"
#include "orvane/station/dockside.hpp"
#include "orvane/trade/trade.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::keys {

namespace {

using input::WindowKey;
using orv_core::format;

constexpr std::uint8_t kMenuSound = 1;

// Log kinds.
constexpr std::uint8_t kClearanceLog = 3;
// Both the scan at launch and the police sting on the Market screen log under this kind.
constexpr std::uint8_t kStingLog = 6;
// Launch results and launch refusals are logged under this kind too, not just trades.
constexpr std::uint8_t kTradeLog = 7;

constexpr double kDaySeconds = 86'400.0;

// The scripts' permission for the prototype's docking request: the launch asks with
// action 4 and argument 1, the docking request with action 4 and argument 0.
constexpr std::uint32_t kPortAction = 4;
constexpr std::int32_t kLaunchArgument = 1;
constexpr std::int32_t kDockingArgument = 0;


// The refusal of each clearance answer code that refuses.
struct Refusal {
    std::uint8_t code;
    std::string_view text;
};
// `clearance_text` words a code missing from this table as a granted clearance, so a new refusing
// code needs a row here.
constexpr Refusal kRefusals[] = {
    {orv_core::traffic::kTooFar, "CLEARANCE DENIED.\nYou have large outstanding fine(s)."},
    {orv_core::traffic::kBusy, "CLEARANCE DENIED.\nTraffic Control busy. Please try later."},
    {orv_core::traffic::kNoFreeBay, "CLEARANCE DENIED.\nAll bays full. Please try again later."},
};

// Passes the DOS flight state when there is one, else null, together with the player's record.
// Mining, strikes and clearance all take the ship's place from here, so they agree on it.
orv_core::physics::Triple64 position(const RunState& state) {
    return ship_position(state.original ? &*state.original : nullptr, state.player);
}

bool in_flight(const RunState& state) { return state.player.mode == flight::Mode::Flight; }

// --- L ----------------------------------------------------------------------------

bool launch_key(RunState& state, const Context& ctx, const orv_content::AssetLookup& cache) {
    if (!pressed(ctx, WindowKey::L) || state.player.mode != flight::Mode::Docked) return false;
    // While a docking or launching sequence runs, L is not taken and the later keys are still
    // tested.
    if (state.navigator && state.navigator->sequence) return false;
    // With no navigator there is no scan, no script permission and no sequence: the record
    // launches by itself. The key counts as used even when that fails.
    if (!state.navigator) {
        const auto launched = state.player.launch();
        if (launched) {
            state.pending_log.add(*launched, kTradeLog);
        } else {
            std::cerr << format("ERROR: {}\n", launched.error().text);
            state.status_line = format("ERROR: {}", launched.error().text);
        }
        return true;
    }
    navigation::Navigator& nav = *state.navigator;
    // The scan comes before the permission and the launch itself, so its notice is logged even if
    // either of them then refuses. A notice with an empty message is not logged.
    if (const auto notice = nav.smuggling_scan(cache, state.player.hold); notice && !notice->message.empty())
        state.pending_log.add(notice->message, kStingLog);
    if (!scripts_permit(state, ctx, kPortAction, kLaunchArgument)) return true;
    // `launch_begun` may follow only a launch that did begin; a refusal is logged and the ship
    // stays docked.
    if (const auto begun = nav.begin_launch(); !begun) {
        state.pending_log.add(begun.error().text, kTradeLog);
        return true;
    }
    docked::launch_begun(state, false);
    return true;
}

// --- D ----------------------------------------------------------------------------

bool mining_key(RunState& state, const orv_content::AssetLookup& cache) {
    // Being landed is the whole test: from here on D is used up, even if the mining action returns
    // no text to log.
    if (!state.navigator || !state.navigator->landed) return false;
    for (const std::string& text : mining_action(*state.navigator, cache, state.player, position(state)))
        state.pending_log.add(text, kDialogLog);
    state.audio.play(kMenuSound, 0);
    return true;
}

// The day a strike is dated: whole days of the clock, held within 32 bits.
std::uint32_t strike_day(double clock) {
    // A clock of 200,000 s is 2.31 days and gives day 2; a negative clock gives day 0.
    const double days = std::floor(std::max(clock, 0.0) / kDaySeconds);
    // Limited while still a double, because converting a value beyond 32 bits to the integer type
    // is undefined.
    return static_cast<std::uint32_t>(std::min(days, 4'294'967'295.0));
}

// Flight mode, the strike gear's bit, a navigator and a base within reach are all needed; if one
// is missing, D passes on to clearance. Once a base is found the key is used, whether or not
// `strike_done` has a text to log.
bool strike_key(RunState& state) {
    if (!in_flight(state) || (state.player.loadout.general & kStrikeGear) == 0 || !state.navigator) return false;
    const auto base = state.navigator->strike_base_near(position(state), kStrikeReach);
    if (!base) return false;
    if (const auto text = state.player.missions.strike_done(*base, strike_day(state.navigator->clock)))
        state.pending_log.add(*text, kDialogLog);
    state.audio.play(kMenuSound, 0);
    return true;
}

// Carries out the clearance request as well as wording it: the call may cancel a clearance or ask
// for one, so it must run once per key press.
std::string clearance_text(RunState& state) {
    if (!state.navigator) return "No stations: navigation is unavailable.";
    navigation::Navigator& nav = *state.navigator;
    // Tested before the cancelling below, so D cannot withdraw a clearance in the middle of a
    // docking or launching sequence.
    if (nav.sequence) return "Docking or launching is under way.";
    // A clearance held at any station turns D into its cancellation; asking for another takes a
    // further press.
    if (nav.cleared_anywhere()) {
        nav.cancel_clearance();
        return "Docking clearance cancelled.";
    }
    const navigation::Clearance answer = nav.request_clearance(position(state));
    // This answer is dealt with before `answer.station` is used, as there is no station to name.
    if (answer.code == navigation::kNoStationInRange)
        return "No station or starport within 100 km to ask for clearance.";
    // The station is an index into the bodies; one past their end leaves the name empty instead of
    // reading outside the list.
    const std::string name = answer.station < nav.bodies.size() ? nav.bodies[answer.station].name : std::string();
    for (const Refusal& r : kRefusals)
        if (r.code == answer.code) return format("{}: {}", name, r.text);
    const bool repeated = answer.code == orv_core::traffic::kHeld;
    // The answer counts bays from 0 and the player from 1, so bay 4 is announced as bay 5.
    return format("{}: Clearance {} Proceed to bay {}.", name, repeated ? "already granted." : "granted.",
                  static_cast<std::int32_t>(answer.bay) + 1);
}

// Under the DOS game's flight rules.
bool clearance_key(RunState& state) {
    // Without the DOS flight state D falls through to the prototype's docking request.
    if (!in_flight(state) || !state.original) return false;
    std::string text = clearance_text(state);
    // The log is given the text first, since the next line moves it into the status line.
    state.pending_log.add(text, kClearanceLog);
    state.status_line = std::move(text);
    state.audio.play(kMenuSound, 0);
    return true;
}

// The prototype flight model's docking request.
bool docking_request(RunState& state, const Context& ctx) {
    // The scripts are asked only when there is a navigator. Their refusal still uses up the key,
    // as does a failed request.
    if (state.navigator && !scripts_permit(state, ctx, kPortAction, kDockingArgument)) return true;
    const auto requested = state.player.request_docking();
    state.pending_log.add(requested ? *requested : std::string_view(requested.error().text), kClearanceLog);
    return true;
}

bool d_key(RunState& state, const Context& ctx, const orv_content::AssetLookup& cache) {
    if (!pressed(ctx, WindowKey::D)) return false;
    // The order settles which meaning wins: a landed ship mines, and a strike goes before
    // clearance. The docking request returns true in every case, so it has to stay last.
    return mining_key(state, cache) || strike_key(state) || clearance_key(state) || docking_request(state, ctx);
}

// --- B and N ----------------------------------------------------------------------

// The selected row of the docked station's market.
void market_trade(RunState& state, const Context& ctx, const orv_content::AssetLookup& cache, bool buy) {
    // `trade_key` has already checked that the navigator exists and is docked; both are
    // dereferenced here without another test.
    station::NavigatorDockside dockside(*state.navigator);
    // During a sting either key brings the police message and no trade is attempted.
    if (state.dock.sting) {
        state.pending_log.add(trade::police_sting(dockside).message, kStingLog);
        return;
    }
    const std::size_t body = *state.navigator->docked;
    const auto listing = trade::listing_with(dockside, cache, body, state.player, state.dock.black_market);
    if (!listing) {
        state.status_line = format("Market unavailable: {}", listing.error().text);
        return;
    }
    // The listing is built anew for each press, so the selected row may lie beyond its end; the
    // press then trades nothing.
    if (state.dock.selected >= listing->size()) return;
    // The selection counts rows of this listing, while `trade` wants the commodity's own index,
    // which the row carries.
    const std::size_t commodity = (*listing)[state.dock.selected].index;
    const auto traded = trade::trade(dockside, cache, state.player, body, commodity, buy, shift(ctx) ? 10 : 1);
    if (traded)
        state.pending_log.add(*traded, kTradeLog);
    else
        state.status_line = format("Trade failed: {}", traded.error().text);
}

// B and N trade on the Market screen docked at a station, and on the same screen of a
// starport's services that F4 opened while the ship stands on its pad (still in flight
// mode): the same market, so the same keys.
bool trade_key(RunState& state, const Context& ctx, const orv_content::AssetLookup& cache) {
    // With B and N pressed in the same frame, B wins and the trade is a purchase.
    const bool buy = pressed(ctx, WindowKey::B);
    if (!buy && !pressed(ctx, WindowKey::N)) return false;
    const navigation::Navigator* nav = state.navigator ? &*state.navigator : nullptr;
    const bool services = state.player.mode == flight::Mode::Docked || state.port_services;
    // `docked` is tested apart from the mode because a ship on a starport's pad uses the services
    // while still in flight mode.
    const bool market = nav && nav->docked && services && state.dock.screen == station::Screen::Market &&
                        nav->market_tables();
    if (market) {
        market_trade(state, ctx, cache, buy);
    } else if (!nav) {
        const auto traded = buy ? state.player.buy() : state.player.sell();
        state.pending_log.add(traded ? *traded : std::string_view(traded.error().text), kTradeLog);
    } else {
        // A navigator without an open market leaves the key unused and silent, so F5 is still
        // tested in this frame.
        return false;
    }
    state.audio.play(kMenuSound, 0);
    return true;
}

// --- F5 ---------------------------------------------------------------------------

bool navigation_page_open(const RunState& state) {
    return state.navigator && state.navigator->view != navigation::View::Closed;
}

std::string file_name(const std::filesystem::path& path) { return orv_core::files::path_text(path.filename()); }

// F5 asks here; the frame's end saves or loads (`save_keys_at_frame_end`).
bool f5_key(RunState& state, const Context& ctx) {
    // On an open navigation page F5 belongs to the map keys, so no save is requested.
    if (!pressed(ctx, WindowKey::F5) || navigation_page_open(state)) return false;
    // Shift is looked at first, so Shift and Ctrl together load instead of saving.
    state.keys.save_key = shift(ctx) ? SaveKey::Load : ctrl(ctx) ? SaveKey::Numbered : SaveKey::Quick;
    return true;
}

void load_key(RunState& state, std::span<const WindowKey> keys_down) {
    auto loaded = saves::load_quick_or_latest(state.saves);
    // The save itself is moved into the game, but the path in `loaded->first` stays valid for the
    // messages below.
    orv_core::Result<void> applied =
        loaded ? load_into(state, std::move(loaded->second)) : orv_core::Result<void>(loaded.error());
    // Only a save that was read and then refused is reworded with its path; a failure to find or
    // read one keeps its own error.
    if (loaded && !applied) applied = orv_core::Error{saves::load_refusal(loaded->first, applied.error().text)};
    if (!applied) {
        std::cerr << format("LOAD ERROR: {}\n", applied.error().text);
        state.status_line = format("LOAD ERROR: {}", applied.error().text);
        return;
    }
    // The keys still down were pressed in the game just replaced, F5 possibly among them. A failed
    // load returns above and leaves them armed.
    state.held.disarm(keys_down);
    state.status_line = format("Loaded {}. Commander {}.", file_name(loaded->first), state.commander.name);
}

void save_key(RunState& state, bool numbered) {
    // Refused before anything is settled, so the attempt changes nothing but the status line.
    if (state.game_over || state.player.death) {
        state.status_line = "SAVE REFUSED: the commander is dead.";
        return;
    }
    // Has to precede `build_save`, which reads the record and navigator that settling updates.
    // Without a content cache the save takes them as they stand.
    if (state.cache) settle_for_save(state, orv_content::CacheLookup(*state.cache));
    const navigation::Navigator* nav = state.navigator ? &*state.navigator : nullptr;
    const saves::SaveGame save =
        build_save(state.commander, state.player, nav, state.original.has_value(), state.time_accel);
    const auto written = numbered ? saves::save_numbered(state.saves, save) : saves::save_quick(state.saves, save);
    if (!written) {
        std::cerr << format("SAVE ERROR: {}\n", written.error().text);
        state.status_line = format("SAVE ERROR: {}", written.error().text);
        return;
    }
    state.status_line = format("Saved {}.{}", file_name(*written), numbered ? " Previous saves kept." : "");
}

}  // namespace

void station_keys(RunState& state, const Context& ctx, const orv_content::AssetLookup& cache) {
    (void)(launch_key(state, ctx, cache) || d_key(state, ctx, cache) || trade_key(state, ctx, cache) ||
           f5_key(state, ctx));
}

void save_keys_at_frame_end(RunState& state, std::span<const input::WindowKey> keys_down) {
    // The request is cleared before it is acted on, so a failed save or load is not repeated on
    // the next frame.
    const SaveKey key = std::exchange(state.keys.save_key, SaveKey::None);
    if (key == SaveKey::Load)
        load_key(state, keys_down);
    else if (key != SaveKey::None)
        save_key(state, key == SaveKey::Numbered);
}

void settle_for_save(RunState& state, const orv_content::AssetLookup& cache) {
    if (!state.navigator) return;
    navigation::Navigator& nav = *state.navigator;
    // The bodies come first, since the pad and the frame followed below are both taken from them.
    nav.refresh(cache);
    if (!state.original) return;
    original_flight::OriginalFlight& flight = *state.original;
    // A pad take-off turns with the body under it, which the refresh may have moved.
    if (flight.pad_bodies)
        if (const auto pad = pad_bodies(nav)) flight.move_pad_bodies(pad->parent_position, pad->parent_orientation);
    const navigation::FrameFollow followed = nav.follow(flight.absolute_position());
    // The navigator follows in either case, but the shift is left out during a pad take-off, which
    // was carried with its body above.
    if (followed.shifted && !flight.pad_bodies) flight.shift(*followed.shifted);
    // The record as the flight stands now: the world tick may have moved it since the last
    // step wrote it (a pad take-off turns with its world), and its resume words must be
    // those of this moment for the load to fly on from it.
    flight.write(state.player);
}

}  // namespace orvane::keys
