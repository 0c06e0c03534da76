/*
 * Runs the docked part of a frame in three entry points that share `state.dock` and
 * `state.docked_stage`. docked_keys tells the scripts of a new screen, serves their menu, lets
 * dispatch act on keys and click, and then carries out the actions dispatch left pending.
 * docked_rows gathers the lists again and hands build_frame's page to the screen. station_videos
 * chooses the clip from the open screen and from the purchase flag docked_keys set. The script
 * rows and title that frame_lists copies are those serve_menu last left in the stage, so lists
 * gathered before it runs show the previous texts.
 */
#include "orvane/docked/docked_stage.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/world/market.hpp"
#include "orv_core/world/status.hpp"
#include "orvane/actions/station_commerce.hpp"
#include "orvane/docked/dockside_commerce.hpp"
#include "orvane/docked/journal_issue.hpp"
#include "orvane/fmv/docked_clips.hpp"
#include "orvane/frame/keys/console_keys.hpp"
#include "orvane/frame/keys/key_reads.hpp"
#include "orvane/frame/keys/launch_keys.hpp"
#include "orvane/frame/keys/mission_dialogs.hpp"
#include "orvane/journal_page/journal_page.hpp"
#include "orvane/navigation/station_offers.hpp"
#include "orvane/scripts/assets.hpp"
#include "orvane/scripts/commerce.hpp"
#include "orvane/scripts/entry_points.hpp"
#include "orvane/scripts/hooks.hpp"
#include "orvane/scripts/queries.hpp"
#include "orvane/scripts/texts.hpp"
#include "orvane/ships/ship_list.hpp"
#include "orvane/station/upgrades.hpp"
#include "orvane/trade/trade.hpp"

#include <algorithm>
#include <iostream>
#include <limits>
#include <utility>

namespace orvane::docked {

namespace {

using input::WindowKey;
using station::Screen;

// Log kinds.
constexpr std::uint8_t kLaunchLog = 4;
constexpr std::uint8_t kScanLog = 6;
constexpr std::uint8_t kScriptLog = 12;
constexpr std::uint8_t kMenuLineLog = 13;

// Sound events.
constexpr std::uint8_t kMenuSound = 1;

// The lift-off mode byte of a pad take-off.
constexpr std::uint8_t kLiftOff = 36;

constexpr const char* kIntoTheLift = "Launch permission granted: moving into the lift.";

// Pairs a docked screen with the number that is passed to the scripts when it opens. The numbers
// are not unique (Services and Shipyard are both 0, Reply and Briefing both 1), so a screen cannot
// be found back from its code.
struct PlaceCode {
    Screen screen;
    std::int32_t code;
};
// A screen left out of this table, such as Journal or Script, has no code: place_code gives none
// and scripts_on_screen_change runs no hook for it. A new screen the scripts should hear of needs
// a row here.
constexpr PlaceCode kPlaceCodes[] = {
    {Screen::Services, 0}, {Screen::Shipyard, 0}, {Screen::Market, 3},   {Screen::Upgrades, 4},
    {Screen::Repairs, 8},  {Screen::Ships, 5},    {Screen::Bulletin, 2}, {Screen::Military, 7},
    {Screen::Reply, 1},    {Screen::Briefing, 1},
};

// The pointer leads into `state` itself, so it holds just as long as the viewer stays there; null
// means there is no viewer.
const model_viewer::ModelViewer* model_front(const RunState& state) {
    return state.model_viewer ? &*state.model_viewer : nullptr;
}

// True for a ship docked by mode, and also for one whose port services are open while its mode is
// still something else. The second case is what docked_rows marks with `station_pages`.
bool docked_record(const RunState& state) {
    return state.player.mode == flight::Mode::Docked || state.port_services;
}

std::string station_name(const navigation::Navigator& nav) {
    if (nav.docked && *nav.docked < nav.bodies.size()) return nav.bodies[*nav.docked].name;
    return {};
}

// The empty fallback is static because a reference to it is handed out and must outlive this call.
const scripts::Commerce& script_commerce(const keys::Context& ctx) {
    static const scripts::Commerce kNone{};
    return ctx.commerce ? *ctx.commerce : kNone;
}

// The journals of the player's news library, each with its subscription line when the
// message tables are there. The library counts its days as the scripts do (whole days of
// the navigation clock), so its expiry is held against that day.
std::vector<JournalRow> journal_rows(const navigation::Navigator& navigator, const flight::Flight& player,
                                     const orv_core::message_strings::Messages* messages) {
    std::vector<JournalRow> rows;
    if (!player.scripts) return rows;
    const orv_core::journal_library::Library& library = player.scripts->library;
    const std::uint32_t today = scripts::day_of(navigator.clock);
    for (const auto& [index, name] : scripts::journals(library)) {
        JournalRow row{.index = index, .name = name, .status = std::nullopt};
        // A journal whose index lies past the library's own list keeps its row but has no status,
        // which also happens when the message tables are missing.
        if (messages && index < library.journals.size())
            row.status = journal_page::subscription_status(library.journals[index], today, *messages);
        rows.push_back(std::move(row));
    }
    return rows;
}

// The lists of this frame: gathered from the navigator when docked at a body, else only
// the figures of the record. The Script screen's texts come from the stage.
Lists frame_lists(RunState& state, const orv_content::AssetLookup& cache) {
    Lists lists;
    if (state.navigator && state.navigator->docked) {
        Sources sources{.front = model_front(state),
                        .messages = state.message_table ? &*state.message_table : nullptr,
                        .market_average = state.config.enhancements.market_average,
                        .military = nullptr};
        // The desk keeps its offers between calls, so gathering the lists several times in one
        // frame shows the same offers instead of making them anew. gather copies them out of the
        // desk within this block.
        if (state.dock.screen == Screen::Military || state.dock.screen == Screen::Briefing)
            sources.military = &military_desk(state.docked_stage.desk, *state.navigator, cache,
                                              state.player.missions.military_points);
        lists = gather(*state.navigator, cache, state.player, state.dock, sources);
    } else {
        lists.credits = state.player.credits;
        lists.cabins_occupied = state.player.loadout.occupied_cabins;
        lists.cabins = state.player.loadout.cabins;
        lists.missions = state.player.missions;
    }
    // Set after the branch above because gather returns a whole new Lists and would wipe them.
    // They must also come before the script_menu_over calls, which match these texts with the
    // menu's entries by position.
    lists.script_rows = state.docked_stage.script_rows;
    lists.script_title = state.docked_stage.script_title;
    if (state.player.scripts) {
        const orv_core::script::menu::Menu& menu = state.player.scripts->engine.menu;
        lists.board_menu = script_menu_over(menu, kBoardMenu, lists.script_rows);
        lists.military_menu = script_menu_over(menu, kMilitaryMenu, lists.script_rows);
    }
    return lists;
}

// Step 2's upgrade multiplier: asked of the scripts once per visit of the Upgrades screen.
void upgrade_multiplier(RunState& state, const keys::Context& ctx, const orv_content::AssetLookup& cache) {
    // A factor already held in the dock state ends the asking, so this may be called every frame
    // and the scripts still run once.
    if (state.dock.screen != Screen::Upgrades || state.dock.upgrade_factor || !state.navigator ||
        !state.navigator->docked)
        return;
    const auto tech = state.navigator->tech_level(cache);
    scripts::World world{state.player, *state.navigator, cache, script_commerce(ctx), std::cerr};
    // The scripts take the tech level in 16 bits: an unknown level goes in as 0, and a value such
    // as 70000 is held at 65535 instead of wrapping to 4464.
    const std::uint32_t factor = scripts::upgrade_multiplier(world, ctx.scripts ? &ctx.scripts->image : nullptr,
                                                             static_cast<std::uint16_t>(std::min<std::uint32_t>(tech.value_or(0), 0xFFFF)));
    // Clamped before the cast so that a large factor cannot turn negative: 0x80000000 becomes
    // 0x7FFFFFFF.
    state.dock.upgrade_factor = static_cast<std::int32_t>(std::min<std::uint32_t>(factor, 0x7FFFFFFF));
}

// Step 3: the scripts told of a new screen, with the built-in entries of its list.
void scripts_on_screen_change(RunState& state, const keys::Context& ctx, const orv_content::AssetLookup& cache,
                              const Lists& lists) {
    if (!state.navigator || !state.navigator->docked || !ctx.scripts) return;
    StageState& stage = state.docked_stage;
    const Screen screen = state.dock.screen;
    // The scripts hear of a screen once, when it differs from the last one they were told of. The
    // Bulletin is the exception: serve_menu raises `board_refresh` when a script menu ends, and
    // the board is then announced again though the screen may not have changed. serve_menu runs
    // after this function, so that happens on the next frame.
    if (stage.scripts_saw == screen && !(screen == Screen::Bulletin && stage.board_refresh)) return;
    // Noted before the place code is looked up, so a screen without a code counts as well: going
    // from Bulletin to Journal and back announces the Bulletin a second time.
    stage.scripts_saw = screen;
    if (screen == Screen::Bulletin) stage.board_refresh = false;

    navigation::Navigator& nav = *state.navigator;
    // The offers themselves are not used here. A failure is put on the status line and the scripts
    // are still told of the screen.
    if (screen == Screen::Ships || screen == Screen::Bulletin)
        if (auto offers = nav.station_offers(cache, *nav.docked); !offers)
            state.status_line = orv_core::format("Station offers unavailable: {}", offers.error().text);

    const std::optional<std::int32_t> code = place_code(screen);
    if (!code) return;
    std::vector<orv_core::script::menu::Entry> natives;
    // Gives the scripts one entry per built-in row, numbered from 0 in row order: three posts
    // become entries 0, 1 and 2.
    const auto native_rows = [&](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            natives.push_back(scripts::native_entry(static_cast<std::int32_t>(i), static_cast<std::uint16_t>(i)));
    };
    if (screen == Screen::Bulletin) native_rows(lists.posts.size());
    // Counted from the offers shown, not from all that were made, so an offer the player already
    // holds gets no entry and the numbers follow the rows on the screen.
    if (screen == Screen::Military) native_rows(military_shown(lists).size());

    scripts::World world{state.player, nav, cache, script_commerce(ctx), std::cerr};
    const auto answer = scripts::with_hooks(world, *ctx.scripts, scripts::OpenScreen{.screen = *code}, std::move(natives));
    // No answer at all ends the step quietly. An answer with a failed result is reported, and the
    // texts it posted are still logged.
    if (!answer) return;
    if (!answer->result) scripts::report(std::cerr, answer->result.error().text);
    for (const std::string& text : answer->posted) state.pending_log.add(text, kScriptLog);
}

// The key of a pending menu as the Script screen shows it: its entries, words, title and
// screen in one text.
std::string menu_key(const orv_core::script::menu::Menu& menu) {
    // serve_menu compares this text with the last one and expands the menu's texts again when it
    // differs. A field that affects the shown texts must be part of it, or the rows would go
    // stale; `active`, `lines` and `selected` are left out, so a change in those alone renews
    // nothing.
    std::string key = orv_core::format("screen={} title={} words={},{},{} entries=", menu.screen, menu.title,
                                       menu.words[0], menu.words[1], menu.words[2]);
    for (const auto& e : menu.entries)
        key += orv_core::format("[{} {},{},{} {} {} {},{}]", e.code, e.words[0], e.words[1], e.words[2], e.flags, e.ship,
                                e.extra[0], e.extra[1]);
    return key;
}

// Step 3's second half, every frame: the scripts' pending menu served.
void serve_menu(RunState& state, const keys::Context& ctx, const orv_content::AssetLookup& cache) {
    if (!state.message_table || !state.player.scripts || !state.navigator || !ctx.scripts) return;
    StageState& stage = state.docked_stage;
    orv_core::script::menu::Menu& menu = state.player.scripts->engine.menu;
    // Lines and selections are taken out of the menu before any script runs, so each is handled
    // once. Whatever the expansions below add to the menu stays there for the next frame.
    const std::vector<orv_core::script::menu::Line> lines = std::exchange(menu.lines, {});
    const std::vector<orv_core::script::menu::Entry> selected = std::exchange(menu.selected, {});

    scripts::World world{state.player, *state.navigator, cache, script_commerce(ctx), std::cerr};
    const scripts::TextSources sources{
        .commander = state.commander.name,
        .deadline_note = state.config.enhancements.mission_fixes,
        .model_name = [&cache](std::uint32_t model) { return ships::model_name(cache, model); },
    };
    // A failed expansion is reported and gives an empty list, so the callers below have to cope
    // with having no texts at all.
    const auto expand = [&](std::span<const orv_core::script::menu::Entry> entries) {
        auto texts = scripts::expand_all(world, sources, *ctx.scripts, &*state.message_table, entries);
        if (!texts) scripts::report(std::cerr, texts.error().text);
        return texts ? std::move(*texts) : std::vector<std::string>{};
    };

    if (!lines.empty()) {
        std::vector<orv_core::script::menu::Entry> entries;
        for (const auto& line : lines) entries.push_back(line.entry);
        for (const std::string& text : expand(entries)) state.pending_log.add(text, kMenuLineLog);
    }

    // The scripts' menu may have been changed by the expansion's runs: read it anew.
    const orv_core::script::menu::Menu& now = state.player.scripts->engine.menu;
    if (std::string key = menu_key(now); key != stage.script_key) {
        std::vector<orv_core::script::menu::Entry> entries = now.entries;
        // The title goes in as one more entry at the end so that it is expanded together with the
        // rows. With three entries four texts come back: the last is taken as the title and
        // removed, and three rows remain. After a failure both title and rows are empty.
        entries.push_back({.code = now.title, .words = now.words, .flags = 0, .ship = 0, .extra = {}});
        std::vector<std::string> texts = expand(entries);
        stage.script_title = texts.empty() ? std::string() : texts.back();
        if (!texts.empty()) texts.pop_back();
        stage.script_rows = std::move(texts);
        // The key was made before the expansion, so a change the expansion's scripts make to the
        // menu shows as a new key next frame. It is stored after a failure too, which keeps the
        // same error from being reported every frame.
        stage.script_key = std::move(key);
    }

    orv_core::script::menu::Menu& live = state.player.scripts->engine.menu;
    // Hanging up ends the script menu and goes back to the board, to be announced afresh. With
    // `active` cleared and the Bulletin open, neither branch below applies.
    for (const auto& entry : selected) {
        if (entry.code != kHangUpCode) continue;
        live.active = false;
        stage.board_refresh = true;
        state.dock.open(Screen::Bulletin);
    }
    // Menu types 2 to 8 belong to screens with built-in lists and are shown over them, so the
    // player stays where he is: type 7 waits for the Military screen. Any other type, such as 1 or
    // 9, needs the Script screen. If that screen is open while the menu has ended or has become
    // one of types 2 to 8, the player is sent back to the Bulletin.
    if (live.active && (live.screen < 2 || live.screen > 8)) {
        if (state.dock.screen != Screen::Script) state.dock.open(Screen::Script);
    } else if (state.dock.screen == Screen::Script) {
        state.dock.open(Screen::Bulletin);
        stage.board_refresh = true;
    }
}

// The frame's keys and click as the docked menu reads them.
Keys menu_keys(const keys::Context& ctx, const keys::FrameKeys& facts) {
    Keys k;
    k.journal = keys::pressed(ctx, WindowKey::J);
    k.comms = keys::pressed(ctx, WindowKey::C);
    k.up = keys::pressed(ctx, WindowKey::Up);
    k.down = keys::pressed(ctx, WindowKey::Down);
    k.enter = keys::pressed(ctx, WindowKey::Enter);
    k.backspace = keys::pressed(ctx, WindowKey::Backspace);
    k.shift = keys::shift(ctx);
    constexpr WindowKey kNumbers[] = {WindowKey::Key1, WindowKey::Key2, WindowKey::Key3, WindowKey::Key4};
    // The number is zero-based: Key1 gives 0 and Key4 gives 3.
    for (std::uint8_t i = 0; i < 4; ++i)
        if (!k.number && keys::pressed(ctx, kNumbers[i])) k.number = i;
    if (ctx.frame.wheel) k.wheel = ctx.frame.wheel->second;
    // A click needs both a new press of the left button and a point; a held button or a press
    // without a point gives none.
    if (facts.left_press && facts.point) k.click = facts.point;
    return k;
}

// A take-off from the pad: the record flies under the DOS flight rules; a landed ship
// with a flight state is put in lift-off with its speed and thrust cleared.
void lift_off_record(RunState& state, bool landed) {
    // Leaving Docked mode makes docked_record false unless port services are open, so code that
    // runs later in the same frame has to ask again.
    state.player.mode = flight::Mode::Flight;
    state.player.system_flight = true;
    if (landed && state.original) {
        original_flight::OriginalFlight& flight = *state.original;
        flight.time_rate = original_flight::kTimeRates[0];
        flight.player.mode = kLiftOff;
        flight.player.set_speed = 0;
        flight.speed_word = 0;
    }
}

// Action 0: the launch request.
void launch_request(RunState& state, const keys::Context& ctx, const orv_content::AssetLookup& cache) {
    if (!state.navigator) return;
    navigation::Navigator& nav = *state.navigator;
    const auto starport = [&](std::size_t body) {
        return body < nav.bodies.size() && nav.bodies[body].kind == navigation::Kind::Starport;
    };
    // On the ground, that is landed or docked at a starport with no take-off or sequence under
    // way, this action just asks for permission. The answer is logged either way; a grant also
    // goes to the status line, while a refusal plays the menu sound and closes port services. No
    // launch is begun on this path.
    const bool surface = nav.landed || (nav.docked && starport(*nav.docked) && !nav.takeoff && !nav.sequence);
    if (surface) {
        const navigation::LaunchAnswer answer = nav.request_launch();
        state.pending_log.add(answer.text, kLaunchLog);
        if (answer.granted) {
            state.status_line = answer.text;
        } else {
            state.audio.play(kMenuSound, 0);
            state.port_services = false;
        }
        return;
    }

    // The scan comes before the scripts are asked, so its message is logged even when they then
    // refuse the launch.
    if (auto notice = nav.smuggling_scan(cache, state.player.hold); notice && !notice->message.empty())
        state.pending_log.add(notice->message, kScanLog);
    if (!keys::scripts_permit(state, ctx, 4, 1)) {
        state.status_line.clear();
        return;
    }
    const bool landed = nav.landed.has_value();
    // A launch that cannot begin leaves its error on the status line, and launch_begun is skipped
    // so that audio and record stay as they were.
    if (auto launched = landed ? nav.begin_surface_launch() : nav.begin_launch(); !launched) {
        state.status_line = launched.error().text;
        return;
    }
    launch_begun(state, landed);
}

// The launch request and the fine are carried out here; the mission rows (10, 12-14)
// belong to the mission dialogs.
void pending_actions(RunState& state, const keys::Context& ctx, const orv_content::AssetLookup& cache,
                     const std::vector<Action>& pending) {
    // Carried out in the order the menu queued them, so a later action sees the credits, fines and
    // mode an earlier one left.
    for (const Action& action : pending) {
        switch (action.kind) {
        case ActionKind::Launch: launch_request(state, ctx, cache); break;
        case ActionKind::PayFine:
            if (state.navigator)
                state.status_line = pay_fine(state.player.credits, state.navigator->legal, state.navigator->allegiance);
            break;
        default:
            // The mission rows (10, 12, 13, 14) are carried out by the mission dialogs.
            (void)keys::mission_action(state, ctx, cache, action);
            break;
        }
    }
}

// Step 8: PageDown and PageUp step the record's hull through the ship list, which only
// developer mode fills.
orv_core::Result<void> step_ship(RunState& state, const keys::Context& ctx, const orv_content::AssetLookup& cache) {
    const bool down = keys::pressed(ctx, WindowKey::PageDown);
    const bool up = keys::pressed(ctx, WindowKey::PageUp);
    // Equal means neither key or both at once; in both cases the hull stays as it is.
    if (down == up) return {};
    // With a journal entry open the page keys must not change the ship.
    if (state.dock.screen == Screen::Journal && state.dock.open_entry) return {};
    const model_viewer::ModelViewer* front = model_front(state);
    const ships::ShipList list =
        ctx.opts.dev && front ? ships::ShipList::from_cache(cache, *front) : ships::ShipList{};
    const std::optional<std::uint32_t> model = list.step(state.player.ship, down ? 1 : -1);
    if (!model) {
        state.status_line = "No ship list in the game content.";
        return {};
    }
    state.player.ship = *model;
    state.view.external.distance = camera::ExternalCamera::kStartDistance;
    // Tested after the hull is replaced: when the turret value is now below 3, a turret view falls
    // back to the front view.
    if (keys::turret_value(state) < 3 &&
        (state.view.view == camera::ViewMode::TopTurret || state.view.view == camera::ViewMode::BottomTurret))
        state.view.view = camera::ViewMode::Front;
    if (state.original) ORV_TRY_VOID(keys::renew_original_flight(state, ctx.opts.dev));
    state.status_line = orv_core::format("Ship: {} (model {}).", list.name(*model).value_or("unnamed"), *model);
    return {};
}

// Screens without a clip group of their own share Other.
fmv::StationScreen clip_screen(Screen screen) {
    switch (screen) {
    case Screen::Services: return fmv::StationScreen::Services;
    case Screen::Shipyard: return fmv::StationScreen::Shipyard;
    case Screen::Upgrades: return fmv::StationScreen::Upgrades;
    default: return fmv::StationScreen::Other;
    }
}

}  // namespace

// Call this after the navigator has begun the launch: its `takeoff` is what tells a pad take-off
// from the ride through the lift. Audio is stopped before the menu sound starts, so that the stop
// does not fall on the new sound.
void launch_begun(RunState& state, bool landed) {
    state.time_accel = 0;
    if (state.navigator && state.navigator->takeoff) {
        lift_off_record(state, landed);
        state.audio.stop_for_sequence();
        state.audio.play(kMenuSound, 0);
        state.status_line = keys::kLiftingOff;
    } else {
        state.audio.stop_for_sequence();
        state.status_line = kIntoTheLift;
        state.pending_log.add(kIntoTheLift, kLaunchLog);
    }
}

std::optional<std::int32_t> place_code(Screen screen) {
    for (const PlaceCode& p : kPlaceCodes)
        if (p.screen == screen) return p.code;
    return std::nullopt;
}

// Whether the menu takes input and the scripts are served. It is stricter than docked_record: the
// lift view, status page, a running sequence or an open tool suspends the menu, while docked_rows
// goes on building the page behind them.
bool screens_run(const RunState& state) {
    return docked_record(state) && !state.keys.lift_view && !state.status_open &&
           !(state.navigator && state.navigator->sequence) && !state.keys.tool_open();
}

// Fills the lists in two stages. The figures, missions, day, system and journals need no station
// and are set first; without one the function returns with the rest empty. Apart from the military
// offers, station lists are gathered whichever screen is open.
Lists gather(navigation::Navigator& navigator, const orv_content::AssetLookup& cache, const flight::Flight& player,
             const station::DockState& dock, const Sources& sources) {
    station::NavigatorDockside dockside(navigator);
    Lists l;
    l.station_name = station_name(navigator);
    l.hold = trade::hold_of(player, trade::capacity(dockside, cache, player));
    l.credits = player.credits;
    l.cabins_occupied = player.loadout.occupied_cabins;
    l.cabins = player.loadout.cabins;
    l.missions = player.missions;
    l.day = service_day(dockside.clock(), dockside.start_clock());
    l.system = navigator.system_code();
    if (navigator.system_index < navigator.entries.size())
        l.system_name = navigator.entries[navigator.system_index].name;
    l.journals = journal_rows(navigator, player, sources.messages);
    const auto station = dockside.docked();
    if (!station) return l;

    l.market_bytes = dockside.market_bytes();
    l.market_tables = orv_core::market::Tables::from_bytes(l.market_bytes).ok();
    l.market_average = sources.market_average;
    if (auto listing = trade::listing_with(dockside, cache, *station, player, dock.black_market))
        l.listing = std::move(*listing);
    if (dock.black_market && dock.company)
        l.company_name = navigator.company_name(cache, static_cast<std::uint32_t>(*dock.company));
    // The factor is whatever the dock state holds. docked_keys asks for it before gathering, so
    // the first frame of the Upgrades screen already uses it.
    l.upgrades = station::upgrades_with(static_cast<std::uint16_t>(dockside.tech_level(cache).value_or(0)),
                                        player.loadout, player.combat.lasers, dock.upgrade_factor);
    l.repairs = station_repairs(player, sources.front);
    if (const auto offers = dockside.station_offers(cache, *station)) {
        // Priced as the purchase prices them: the figure shown is the sum paid.
        for (const auto& hull : (*offers)->rows({.model = player.ship, .drive = player.loadout.drive}))
            l.ships.push_back({.name = hull.name,
                               .price = hull.list_price,
                               .exchange = hull.price,
                               .tonnes = dockside.hold(cache, hull.model),
                               .model = hull.model,
                               .seed = hull.word});
        for (const auto& post : (*offers)->posts) l.posts.push_back(post.text);
    }
    l.fine = dockside.legal().owed(dockside.allegiance());
    // The military desk's offers: only for the screens that list them or go back to them.
    if (dock.screen == Screen::Military || dock.screen == Screen::Briefing) {
        // Without a desk the offers are made on the spot, and a failure leaves the list empty.
        if (sources.military) {
            l.military = *sources.military;
        } else if (auto offers = navigator.military_offers(cache, *station, player.missions.military_points)) {
            l.military = std::move(*offers);
        }
    }
    return l;
}

const std::vector<orv_core::missions::Offer>& military_desk(MilitaryDesk& desk, navigation::Navigator& navigator,
                                                            const orv_content::AssetLookup& cache,
                                                            std::uint32_t military_points) {
    // Everything the offers are made from. A change in any one number, such as one more military
    // point or a new day, makes the desk stale; the largest size_t stands for not being docked, so
    // it differs from any real body index.
    const std::array<std::uint64_t, 6> made_for = {navigator.system_code(),
                                                   navigator.docked.value_or(std::numeric_limits<std::size_t>::max()),
                                                   navigator.today(),
                                                   navigator.entries.size(),
                                                   navigator.allegiance,
                                                   military_points};
    // An empty `made_for` differs from any key, so the first call makes the offers. The old ones
    // are cleared first, and the key is stored even if making them fails: the desk then stays
    // empty until one of the six numbers changes. The returned reference is into the desk, and a
    // later call may replace what it holds.
    if (desk.made_for != made_for) {
        desk.offers.clear();
        if (navigator.docked)
            if (auto offers = navigator.military_offers(cache, *navigator.docked, military_points))
                desk.offers = std::move(*offers);
        desk.made_for = made_for;
    }
    return desk.offers;
}

std::string pay_fine(std::uint32_t& credits, orv_core::npc::Legal& legal, std::uint32_t allegiance) {
    const std::uint32_t fine = legal.owed(allegiance);
    // Paid in full or not at all, in tenths. With 2500 owed, 2000 credits are refused and nothing
    // changes, 3000 leave 500, and exactly 2500 leave 0. The test also keeps the unsigned
    // subtraction from wrapping.
    if (credits < fine) return orv_core::status::fine_refused_message(fine);
    credits -= fine;
    legal.fines[allegiance % orv_core::npc::kAllegiances] = 0;
    return orv_core::status::fine_paid_message(fine);
}

orv_core::Result<void> docked_keys(RunState& state, const keys::Context& ctx, const keys::FrameKeys& facts) {
    if (!state.cache || !docked_record(state)) return {};
    const orv_content::CacheLookup cache(*state.cache);
    const station::Measure measure = [&](std::string_view t) { return state.screen.measure(t); };
    const bool run = screens_run(state);

    // The multiplier is row data, not a change the player made: the copy that decides the
    // menu click is taken after it.
    if (run) upgrade_multiplier(state, ctx, cache);
    const station::DockState before = state.dock;
    if (run) {
        // Uses lists of its own, since the scripts and the menu served next can change the screen
        // and its rows. The lists for dispatch are therefore gathered after both.
        scripts_on_screen_change(state, ctx, cache, frame_lists(state, cache));
        serve_menu(state, ctx, cache);
    }
    Lists lists = frame_lists(state, cache);
    if (run) {
        Outcome out;
        if (state.navigator) {
            station::NavigatorDockside dockside(*state.navigator);
            DocksideCommerce commerce(dockside, cache, state.player, model_front(state), lists.station_name);
            out = dispatch(state.dock, lists, commerce, menu_keys(ctx, facts), measure);
        }
        if (out.status) state.status_line = *out.status;
        if (out.bought) state.docked_stage.ship_bought = true;
        for (auto& [kind, text] : out.log) state.pending_log.add(text, kind);
        if (out.music == Music::MessagePage) state.audio.message_page_music();
        if (out.music == Music::MessageVideo) state.audio.message_video_music();
        pending_actions(state, ctx, cache, out.pending);
        // Comparing with the copy also catches changes dispatch did not make, such as serve_menu
        // opening another screen.
        if (out.menu_sound || !(state.dock == before)) state.audio.play(kMenuSound, 0);
        issue_keys(state, ctx, facts);
        ORV_TRY_VOID(step_ship(state, ctx, cache));
        // A take-off among the pending actions may have ended the docked record, and then there is
        // nothing to gather. Otherwise the trace below should show the rows as the actions left
        // them.
        if (docked_record(state)) lists = frame_lists(state, cache);
    }
    if (state.trace && docked_record(state))
        if (auto line = trace_line(state, list_shape(state.dock, lists, measure).rows)) std::cerr << *line << std::flush;
    return {};
}

void station_videos(RunState& state, double seconds, bool new_input, std::ostream& err) {
    StageState& stage = state.docked_stage;
    // The clips belong to a station: without a navigator docked at a body none is chosen.
    const bool docking = state.navigator && state.navigator->docked;
    const bool on_screens = screens_run(state) && docking;
    // Taken and cleared in one step, so a purchase counts for a single frame, even one in which no
    // clip can be chosen.
    const bool bought = std::exchange(stage.ship_bought, false);
    // Off the screens the remembered screen is none. Coming back to the same screen, say after
    // closing the status page, therefore counts as a screen change.
    const std::optional<Screen> last = std::exchange(stage.video_screen, on_screens ? std::optional(state.dock.screen)
                                                                                    : std::nullopt);
    // A docking ends when the navigator leaves the body; the next one is greeted again.
    const bool greeted = docking && stage.greeted;
    // Set once the Services screen has been seen. `just_docked` below uses the value from before
    // this frame, so it is still true in the frame that first shows Services and false from the
    // next.
    stage.greeted = greeted || (on_screens && state.dock.screen == Screen::Services);
    fmv::DockedFrame frame{.seconds = seconds,
                           .docked_screens = on_screens,
                           .screen_changed = on_screens && last != state.dock.screen,
                           .screen = clip_screen(state.dock.screen),
                           .just_docked = on_screens && !greeted,
                           .ship_changed = on_screens && bought,
                           .new_input = new_input,
                           .facts = {}};
    fmv_select::RandomPair pair;
    if (state.navigator) {
        const navigation::Navigator& nav = *state.navigator;
        const orv_content::CacheLookup cache(*state.cache);
        frame.facts.allegiance = static_cast<std::uint16_t>(nav.allegiance);
        frame.facts.fine = nav.fine_here();
        frame.facts.tech_level =
            static_cast<std::uint16_t>(std::min<std::uint32_t>(nav.tech_level(cache).value_or(0), 0xFFFF));
        if (nav.docked && *nav.docked < nav.bodies.size()) frame.facts.station_model = nav.bodies[*nav.docked].model();
        pair = {.s0 = nav.random.a, .s1 = nav.random.b};
    }
    frame.facts.hull_percent = fmv::hull_percent(state.player.hull[0], state.player.hull[1]);
    // The one count of military points stands for both navies' clip lists.
    frame.facts.military_points_1 = state.player.missions.military_points;
    frame.facts.military_points_2 = state.player.missions.military_points;
    fmv::drive_clip(stage.clip, state.videos, state.audio.engine(), frame, pair, err);
    // The clip choice draws on the navigator's random pair, copied out above and put back here, so
    // that the navigator's sequence goes on from where the choice left it.
    if (state.navigator) state.navigator->random = {.a = pair.s0, .b = pair.s1};
}

void docked_rows(RunState& state, double step) {
    screen::Screen& screen = state.screen;
    // Cleared before the early return, so that no page from an earlier frame stays on screen once
    // the ship has left.
    screen.dock.reset();
    screen.market.reset();
    screen.ship_view.reset();
    screen.issue.reset();
    const bool in_flight = state.player.mode != flight::Mode::Docked;
    screen.station_pages = state.port_services && in_flight ? 1 : 0;
    if (!state.cache || !docked_record(state)) return;
    const orv_content::CacheLookup cache(*state.cache);
    const station::Measure measure = [&](std::string_view t) { return state.screen.measure(t); };
    ShipClocks& clocks = state.docked_stage.clocks;
    clocks.session = state.session.elapsed();
    clocks.step = step;
    const Lists lists = frame_lists(state, cache);
    // This can move the cursor and scroll in `state.dock`, so whatever reads them for drawing has
    // to come after it.
    Frame frame = build_frame(state.dock, lists, cache, measure, clocks);
    screen.issue = issue_page(state, lists);
    screen.dock = std::move(frame.dock);
    screen.market = std::move(frame.market);
    screen.ship_view = std::move(frame.ship_view);
}

// The row count comes from the caller, which has already shaped the list; a record that is not
// docked gives no line.
std::optional<std::string> trace_line(const RunState& state, std::size_t rows) {
    if (!docked_record(state)) return std::nullopt;
    return orv_core::format("trace dock screen={} scroll={} selected={} rows={}\n",
                            station::screen_name(state.dock.screen), state.dock.scroll, state.dock.selected, rows);
}

}  // namespace orvane::docked
