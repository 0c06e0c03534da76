/*
 * Turns key presses and console clicks into changes of time acceleration, pause, map views, status
 * pages, the combat console and the station services. console_keys first works out which button a
 * press hit and stores it in FrameKeys; the later steps test that click beside their own keys and
 * leave marks there for one another. What must last between frames, such as the page shown and the
 * one to open next, lives in KeyState. The turret helpers turn the time a key has been held into
 * an angle, and pause_key uses them to aim while the game stands still.
 */
#include "orvane/frame/keys/console_keys.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/decimal.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orvane/actions/death_actions.hpp"
#include "orvane/combat_computer/combat_computer.hpp"
#include "orvane/frame/keys/maps_state.hpp"
#include "orvane/scripts/commerce.hpp"
#include "orvane/scripts/assets.hpp"
#include "orvane/scripts/entry_points.hpp"
#include "orvane/scripts/queries.hpp"
#include "orvane/screen/status_pages.hpp"
#include "orvane/status_view/status_builders.hpp"

#include <algorithm>
#include <iostream>
#include <string>
#include <utility>

namespace orvane::keys {

using console::Click;
using input::WindowKey;
using orv_core::format;

// Indexed by page number. StatusFlags and SectionKey::page use the same numbers, so the order here
// must not change on its own.
const std::array<std::string_view, 7> kStatusTitles{
    "Ship equipment status.",          "Commander profile.",    "Crew roster.",
    "Cargo inventory.",                "Passenger and small items roster.",
    "Outstanding contracts.",          "Mining equipment list.",
};

namespace {

// The index is the level, and kLevelKeys runs in the same order: Key6 is level 0 or 1X, and Key0
// is level 4 or 10000X.
constexpr std::array<std::string_view, 5> kLevelNames{"1X", "10X", "100X", "1000X", "10000X"};
constexpr std::array<WindowKey, 5> kLevelKeys{WindowKey::Key6, WindowKey::Key7, WindowKey::Key8, WindowKey::Key9,
                                              WindowKey::Key0};

// The keys and console buttons that pick a status page while the pages are shown.
struct SectionKey {
    WindowKey key;
    Click::Kind button;
    // Index into kStatusTitles and the status flags.
    std::uint8_t page;
};
// The pages do not simply follow the keys: F9 opens page 4 and F10 page 3.
constexpr std::array<SectionKey, 7> kSectionKeys{{
    {WindowKey::F6, Click::Kind::Front, 0},
    {WindowKey::F7, Click::Kind::Rear, 1},
    {WindowKey::F8, Click::Kind::Turret, 2},
    {WindowKey::F9, Click::Kind::External, 4},
    {WindowKey::F10, Click::Kind::Missile, 3},
    {WindowKey::F11, Click::Kind::Combat, 5},
    {WindowKey::F12, Click::Kind::Capsule, 6},
}};

// Indexed by the numeric value of Click::Kind, so the names must stay in the order of that enum.
constexpr std::array<std::string_view, 17> kClickNames{
    "Acceleration", "Pause", "CycleView", "Screen", "Front",      "Rear",     "Turret", "External",    "Missile",
    "Combat",       "Capsule", "Labels",  "Navigation", "Hyperspace", "Target", "Autopilot", "AutopilotOff",
};

constexpr std::uint32_t kNavigationListBit = 1u << 5;
constexpr std::size_t kEquipmentScrollRows = 17;  // from this many rows the list scrolls

// Only two kinds carry a value in the trace: a click on level 3 of the meter prints
// Some(Acceleration(3)), while a pause click prints Some(Pause).
std::string click_debug(const std::optional<Click>& click) {
    if (!click) return "None";
    const std::string_view name = kClickNames[static_cast<std::size_t>(click->kind)];
    if (click->kind == Click::Kind::Acceleration) return format("Some({}({}))", name, click->level);
    if (click->kind == Click::Kind::Screen) return format("Some({}({}))", name, click->page);
    return format("Some({})", name);
}

std::string point_debug(const std::optional<std::pair<std::int32_t, std::int32_t>>& point) {
    return point ? format("Some(({}, {}))", point->first, point->second) : std::string("None");
}

bool clicked(const FrameKeys& keys, Click::Kind kind) { return keys.click && keys.click->kind == kind; }
// The page is compared after the kind is known to be Screen, as other kinds do not use it.
bool screen_clicked(const FrameKeys& keys, std::uint8_t page) {
    return clicked(keys, Click::Kind::Screen) && keys.click->page == page;
}
// Key repeat is refused, so a key held down does not flip a toggle again and again.
bool pressed(const Context& ctx, WindowKey key) { return ctx.frame.is_key_pressed(key, session::KeyRepeat::No); }

void disarm(RunState& state, const Context& ctx) { state.held.disarm(ctx.frame.keys_down); }

bool in_flight(const RunState& state) { return state.player.mode == flight::Mode::Flight; }
// Without a navigator there is no sequence, and the answer is false.
bool in_sequence(const RunState& state) { return state.navigator && state.navigator->sequence.has_value(); }

// The status pages may open: in flight, or with no docking or launch sequence running.
bool pages_eligible(const RunState& state, const FrameKeys& keys) {
    return (in_flight(state) || !in_sequence(state)) && keys.focused && !state.keys.tool_open();
}

// The navigator is passed as null when there is none, so the pages can be judged without it.
screen::StatusFlags page_flags(RunState& state) {
    const orv_content::CacheLookup lookup(*state.cache);
    return status_sections(lookup, state.player, state.navigator ? &*state.navigator : nullptr);
}

// Shows a page and works out its successor at the same time. The page must be below 7, since it
// indexes the titles.
void show_page(RunState& state, std::uint8_t page, const screen::StatusFlags& flags) {
    state.keys.status_section = page;
    // Kept after the pages close: the next F2 opens them at this page and not at the one last
    // seen.
    state.keys.status_next = screen::next_status_section(page, flags);
    state.status_line = std::string(kStatusTitles[page]);
}

// Step 4: a level from the keys 6..0 or the acceleration meter; the meter wins.
void time_acceleration(RunState& state, const Context& ctx, const FrameKeys& keys) {
    // The loop stops at the first pressed key, so with 6 and 8 pressed together level 0 is taken.
    // A meter click overwrites the keys' choice and does not need the flight test that guards
    // them.
    std::optional<std::uint64_t> level;
    if (keys.focused && !keys.transit && in_flight(state))
        for (std::size_t i = 0; i < kLevelKeys.size() && !level; ++i)
            if (pressed(ctx, kLevelKeys[i])) level = i;
    if (clicked(keys, Click::Kind::Acceleration)) level = keys.click->level;
    if (!level || ctx.accel_forced) return;

    if (state.paused) disarm(state, ctx);
    state.time_accel = *level;
    // The combat state and the flight model get the level limited to 4, while time_accel keeps the
    // number as given.
    state.player.combat.select_acceleration(static_cast<std::uint32_t>(std::min<std::uint64_t>(*level, 4)));
    if (state.original) {
        // The changed model is handed back as a result and has to be assigned, or the new level
        // would be lost.
        state.original = state.original->with_time_acceleration(static_cast<std::uint32_t>(std::min<std::uint64_t>(*level, 4)));
        state.status_line = format("Time acceleration {}.", level_name(*level));
    } else {
        state.status_line = format("Time acceleration {} (applies to the original flight model).", level_name(*level));
    }
    // Choosing a level also ends a pause, even when the level is the one already set.
    state.paused = false;
}

// Step 6: F1, F2, F4 or a view button closes a map view.
void leave_map_view(RunState& state, const Context& ctx, FrameKeys& keys) {
    if (!keys.focused || !in_flight(state) || state.keys.tool_open() || !state.navigator) return;
    navigation::Navigator& nav = *state.navigator;
    const bool shown = nav.view != navigation::View::Closed;
    // The view buttons may close a map view, but not the Galaxy view unless open_maps reports the
    // galaxy or route map open.
    const bool closable = shown && (nav.view != navigation::View::Galaxy || open_maps(state).galaxy_or_route);
    const bool by_cycle = pressed(ctx, WindowKey::F1) || clicked(keys, Click::Kind::CycleView);
    const bool any = by_cycle || pressed(ctx, WindowKey::F2) || pressed(ctx, WindowKey::F4) ||
                     screen_clicked(keys, 2) || screen_clicked(keys, 4);
    // Screen button 5 counts as a view button. So do the kinds from Front to Capsule, tested as a
    // range, which relies on those seven standing together in the enum.
    bool view_button = screen_clicked(keys, 5);
    if (keys.click)
        view_button = view_button || (keys.click->kind >= Click::Kind::Front && keys.click->kind <= Click::Kind::Capsule);
    // F1, F2, F4 and their buttons close whatever map view is shown; the view buttons are held to
    // the closable test.
    if (!((any && shown) || (view_button && closable))) return;
    nav.view = navigation::View::Closed;
    close_maps(state);
    // Set for F1 and the cycle button alone, so that a press that closed a map can be told from
    // one that found none.
    if (by_cycle) keys.view_closed_map = true;
}

// Step 7: F3 closes the status pages and the port services.
void f3_key(RunState& state, const Context& ctx, const FrameKeys& keys) {
    if (!keys.focused || !in_flight(state) || state.keys.tool_open() || !state.navigator) return;
    if (!pressed(ctx, WindowKey::F3) && !clicked(keys, Click::Kind::Navigation) && !screen_clicked(keys, 3)) return;
    // Has to be read before the two flags are cleared below; with neither the pages nor the
    // services open, status_armed stays as it is.
    if (state.status_open || state.port_services) state.keys.status_armed = false;
    state.status_open = false;
    state.port_services = false;
}

// Step 8: F2 opens the status pages or steps to the next one.
void f2_key(RunState& state, const Context& ctx, const FrameKeys& keys) {
    if (!pages_eligible(state, keys)) return;
    if (!pressed(ctx, WindowKey::F2) && !screen_clicked(keys, 2)) return;
    const screen::StatusFlags flags = page_flags(state);
    std::uint8_t page = 0;
    // With the pages open, F2 moves on from the page now shown. With them closed, it takes up the
    // remembered page.
    if (state.status_open) {
        page = screen::next_status_section(state.keys.status_section, flags);
    } else {
        const std::uint8_t next = state.keys.status_next;
        // The size test guards the index. A remembered page whose flag is off falls back to page
        // 0: with next at 3 and flags[3] false, the equipment page opens.
        page = next < flags.size() && flags[next] ? next : 0;
        state.keys.status_armed = true;
    }
    show_page(state, page, flags);
    disarm(state, ctx);
    state.status_open = true;
    // Opening the pages closes the port services, and station_services does the reverse, so the
    // two do not compete for the screen.
    state.port_services = false;
}

// Step 9: the combat console button with the status pages closed.
void combat_console(RunState& state, const Context& ctx, const FrameKeys& keys) {
    if (!in_flight(state) || state.port_services || state.keys.tool_open()) return;
    if (!screen_clicked(keys, 5) || state.status_open) return;
    // If the galaxy or route map is still open after step 6, the click leaves the console as it
    // is.
    if (state.navigator && open_maps(state).galaxy_or_route) {
        state.status_open = false;
        if (state.navigator->view == navigation::View::Galaxy) state.port_services = false;
        return;
    }
    // The message is chosen before the toggle two lines down, so it tests the old value to name
    // the new console.
    state.status_line = state.keys.combat_console ? "Flight console." : "Combat console: missiles and ship systems.";
    disarm(state, ctx);
    state.keys.combat_console = !state.keys.combat_console;
    state.status_open = false;
    state.port_services = false;
    state.audio.play(1, 0);
}

// Step 10.6: one unit of the n-th occupied hold slot over the side.
void jettison_row(RunState& state, const Context& ctx, std::size_t row,
                  const std::vector<std::pair<std::string, std::uint16_t>>& rows) {
    // Finds the hold slot behind a cargo row by counting occupied slots. With a hold of 0, 3, 0, 5
    // and row 1, slot 1 is occupied row 0 and slot 3 is row 1, so the loop stops at 3. Empty slots
    // do not raise the count.
    std::size_t slot = 0;
    std::size_t seen = 0;
    for (; slot < state.player.hold.size(); ++slot)
        if (state.player.hold[slot] != 0 && seen++ == row) break;
    // Stops when the row has no occupied slot or no entry in the name list, which keeps both later
    // lookups in range.
    if (slot >= state.player.hold.size() || row >= rows.size()) return;

    // Free flight means a navigator is present and the ship is neither docked nor landed. Both the
    // player's mode and the navigator's own landed and docked marks are asked.
    navigation::Navigator* nav = state.navigator ? &*state.navigator : nullptr;
    if (!nav || state.player.mode == flight::Mode::Docked || nav->landed || nav->docked) {
        state.pending_log.add("Cargo can only be jettisoned when in free flight.", 7);
        return;
    }
    const orv_content::CacheLookup lookup(*state.cache);
    // An empty set of commerce data stands in when the context has none.
    static const scripts::Commerce kNoCommerce{};
    scripts::World world{state.player, *nav, lookup, ctx.commerce ? *ctx.commerce : kNoCommerce, std::cerr};
    const orv_core::script::Image* image = ctx.scripts ? &ctx.scripts->image : nullptr;
    // The scripts are asked before the unit leaves the hold, so a refusal changes nothing. They
    // see the slot raised by 1000: slot 3 is passed as 1003.
    if (!scripts::permits(world, image, 5, static_cast<std::int32_t>(slot + 1000))) return;
    if (!state.player.jettison(slot)) return;
    // The rows were built before the unit was taken, so the name is still right when that was the
    // last unit in its slot.
    state.pending_log.push({.text = format("Jettisoning {} from cargo bay.", rows[row].first),
                            .replace = false,
                            .repeat = false,
                            .kind = 7});
    jettison_canister(*nav, state.original ? &*state.original : nullptr, state.player,
                      state.model_viewer ? &*state.model_viewer : nullptr, slot);
    state.audio.play(15, 0);
}

// Step 10: the keys and clicks of the shown status pages.
void shown_pages(RunState& state, const Context& ctx, FrameKeys& keys) {
    // At most one page key is acted on in a frame. The F1 test, the scroll and the cargo clicks
    // are reached when none was pressed.
    if (!pages_eligible(state, keys) || !state.status_open) return;
    const screen::StatusFlags flags = page_flags(state);
    for (const SectionKey& s : kSectionKeys) {
        if (!pressed(ctx, s.key) && !clicked(keys, s.button)) continue;
        // A page whose flag is off is not shown, but its key is used up all the same and nothing
        // further runs.
        if (flags[s.page]) show_page(state, s.page, flags);
        return;
    }
    if (pressed(ctx, WindowKey::F1) || clicked(keys, Click::Kind::CycleView)) {
        state.keys.status_section = 0;
        state.status_line = "Flight console.";
        state.status_open = false;
        state.keys.status_armed = false;
        // Tells step 13 that this press is spent. While docked, the same F1 would otherwise also
        // open the lift view.
        keys.f1_closed_pages = true;
        return;
    }

    const orv_content::CacheLookup lookup(*state.cache);
    // The point of this frame's left press, when there is one.
    const std::pair<std::int32_t, std::int32_t>* press = keys.left_press && keys.point ? &*keys.point : nullptr;
    // The scroll buttons belong to the equipment page and also need the armed mark, which F2 sets
    // when it opens the pages.
    if (state.keys.status_section == 0 && state.keys.status_armed && press) {
        if (const auto hit = screen::equipment_scroll_click(press->first, press->second)) {
            const std::size_t rows =
                equipment_status(lookup, state.player, state.navigator ? &*state.navigator : nullptr,
                                 state.model_viewer ? &*state.model_viewer : nullptr)
                    .items.size();
            // The furthest scroll position: 17 rows give 17 - 8 - 7 = 2 and 20 rows give 20 - 10 -
            // 7 = 3. Shorter lists take 0, which also keeps the unsigned subtraction from going
            // below zero.
            const std::int64_t most =
                rows < kEquipmentScrollRows ? 0 : static_cast<std::int64_t>(rows - rows / 2 - 7);
            // The step is added in 64 bits and then limited, so neither end can be passed, and a
            // position left over from a longer list is pulled back at the next click.
            state.keys.equipment_scroll = static_cast<std::int32_t>(
                std::clamp<std::int64_t>(static_cast<std::int64_t>(state.keys.equipment_scroll) + *hit, 0, most));
        }
    }

    std::optional<screen::CargoHit> cargo;
    std::vector<std::pair<std::string, std::uint16_t>> rows;
    // The rows are built for a press on the cargo page alone; otherwise they stay empty and there
    // is no cargo hit.
    if (state.keys.status_section == 3 && press) {
        rows = cargo_inventory(lookup, state.player.hold);
        cargo = screen::cargo_click(press->first, press->second, rows.size());
    }
    // R refuels from whichever page is shown, while the refuel click exists on the cargo page
    // only.
    if (pressed(ctx, WindowKey::R) || (cargo && cargo->refuel)) {
        const flight::Refuel r = state.player.refuel_from_hold();
        if (r == flight::Refuel::NowFull || r == flight::Refuel::AlreadyFull)
            state.pending_log.add("Internal fuel tank full", 7);
    }
    // A cargo hit is either the refuel button or a row, so one press cannot refuel and jettison
    // together.
    if (cargo && !cargo->refuel) jettison_row(state, ctx, cargo->row, rows);
}

// Step 14: F4, the station services.
void station_services(RunState& state, const Context& ctx, const FrameKeys& keys) {
    if (!((in_flight(state) || !in_sequence(state)) && keys.focused && !keys.transit && !state.keys.tool_open())) return;
    // With a capture start set, frame 50 acts as if F4 had been pressed.
    const bool capture = ctx.opts.capture_start.has_value() && state.frame_counter == 50;
    if (!pressed(ctx, WindowKey::F4) && !screen_clicked(keys, 4) && !capture) return;

    // Out of flight the dock screen alone is opened. port_services is the mark for services used
    // while the mode is still Flight, so it is not set here.
    if (!in_flight(state)) {
        state.dock.open(station::Screen::Services);
        state.status_line = "Which service do you require?";
        state.keys.status_armed = false;
        state.keys.lift_view = false;
        state.status_open = false;
        return;
    }
    if (!state.navigator) {
        state.status_line = "No station services here.";
        return;
    }
    navigation::Navigator& nav = *state.navigator;
    // Checks the range before reading the kind, so an index beyond the body list is simply no
    // starport.
    const auto is_starport = [&](std::size_t body) {
        return body < nav.bodies.size() && nav.bodies[body].kind == navigation::Kind::Starport;
    };
    // Two situations count as being at a port in flight mode: landed on a starport, or still
    // docked on one in a new game with no takeoff or sequence begun. The second excludes a landed
    // ship, so they cannot both hold.
    const bool landed_at_port = nav.landed && is_starport(nav.landed->index);
    const bool on_start_pad = !nav.landed && nav.docked && is_starport(*nav.docked) && !nav.takeoff &&
                              !nav.sequence && nav.new_game.has_value();
    if (!landed_at_port && !on_start_pad) {
        state.status_line = "No station services here.";
        return;
    }
    // The landed ship counts as docked at the port from here on; it stays landed, so
    // that the launch keys still lift it off the pad.
    if (landed_at_port) nav.docked = nav.landed->index;
    state.dock.open(station::Screen::Services);
    state.status_line = "Which service do you require?";
    state.port_services = true;
    state.keys.status_armed = false;
    state.status_open = false;
}

// The aim of the turret view while paused: the elevation picks the top or bottom turret.
void aim_paused_turret(RunState& state, const Context& ctx) {
    const TurretTurn turn = turret_turn(state, ctx);
    screen::ViewRecord& view = state.view;
    // The heading wraps at 16 bits, so turning past the end carries on from the start: 65000 +
    // 1000 becomes 464.
    view.turret_azimuth = static_cast<std::uint16_t>(view.turret_azimuth + turn.heading);
    // The 16-bit sum is read as signed, which makes 65000 into -536. Negative values belong to the
    // top turret, zero and above to the bottom one.
    auto elevation = static_cast<std::int16_t>(static_cast<std::uint16_t>(view.turret_elevation + turn.elevation));
    if (elevation < 0) {
        elevation = std::max<std::int16_t>(elevation, -16383);
        view.view = camera::ViewMode::TopTurret;
    } else if (turret_value(state) > 3) {
        elevation = std::min<std::int16_t>(elevation, 16383);
        view.view = camera::ViewMode::BottomTurret;
    } else {
        // Without a turret value above 3 the bottom turret cannot be entered, so the aim stops one
        // step short of zero, on the top side.
        elevation = -1;
    }
    view.turret_elevation = static_cast<std::uint16_t>(elevation);
}

}  // namespace

// Levels above 4 read as 10000X, in line with the limit time_acceleration applies.
std::string_view level_name(std::uint64_t level) { return kLevelNames[std::min<std::uint64_t>(level, 4)]; }

// Scales the frame time into a movement step: 20 ms gives 20 * 994 / 20 = 994, and a frame twice
// as long moves twice as far. The product is formed in 64 bits so that it does not wrap before the
// division.
std::uint32_t hold_step(double frame_seconds) {
    const std::uint64_t ms = orv_core::decimal::to_saturating<std::uint32_t>(frame_seconds * 1000.0);
    return static_cast<std::uint32_t>(ms * 994 / 20);
}

// Movement grows with the time held, by a weight from 2 up to 72. With a step of 994, a fresh
// press gives 2 * 994 / 64 = 31, and a hold of 70 or more gives 72 * 994 / 64 = 1118.
std::uint32_t hold_amount(std::uint32_t hold, std::uint32_t step) {
    const std::uint32_t weight = std::min<std::uint32_t>(hold, 70) + 2;
    return orv_core::fixed::wrapping_mul(weight, step) / 64;
}

// Counts the hold in fiftieths of a second, so full speed comes after 1.4 seconds. A key that is
// down but has no start time counts as just pressed and still moves by the smallest weight.
std::uint32_t key_amount(const KeyState& keys, const session::Frame& frame, WindowKey key, double now,
                         std::uint32_t step) {
    if (!frame.is_key_down(key)) return 0;
    const auto since = keys.hold_since.find(key);
    const double held = since == keys.hold_since.end() ? 0.0 : (now - since->second) * 50.0;
    return hold_amount(orv_core::decimal::to_saturating<std::uint32_t>(held), step);
}

// Adds up the aim keys, and the mouse where it applies, into one turn for this frame. The key
// arrays run up, down, left, right, and the indices below depend on that order.
TurretTurn turret_turn(const RunState& state, const Context& ctx) {
    const bool modern = state.config.modern && !state.config.custom;
    const std::array<WindowKey, 4> aim = modern
                                             ? std::array{WindowKey::Up, WindowKey::Down, WindowKey::Left, WindowKey::Right}
                                             : std::array{WindowKey::A, WindowKey::Z, WindowKey::Comma, WindowKey::Period};
    const double now = state.session.elapsed();
    const std::uint32_t step = hold_step(ctx.step);
    std::array<std::uint32_t, 4> amount{};
    for (std::size_t i = 0; i < aim.size(); ++i) amount[i] = key_amount(state.keys, ctx.frame, aim[i], now, step);
    // The unsigned difference may wrap, and the 16-bit cast at the end makes it a correct backward
    // turn: left alone by 31 gives 65505, which added to a 16-bit angle takes 31 away.
    std::uint32_t heading = amount[3] - amount[2];
    std::uint32_t elevation = amount[0] - amount[1];
    // The mouse adds to the keys outside the modern scheme while frame.right is set. Each unit of
    // motion counts 64, so 3 units across add 192 to the heading.
    if (!modern && ctx.frame.right) {
        heading += 64u * static_cast<std::uint32_t>(state.mouse.motion[0]);
        elevation -= 64u * static_cast<std::uint32_t>(state.mouse.motion[1]);
    }
    return {static_cast<std::uint16_t>(heading), static_cast<std::uint16_t>(elevation)};
}

// No viewer, a ship number beyond the table and a ship without stats all give 0, which keeps
// aim_paused_turret out of the bottom turret.
std::int8_t turret_value(const RunState& state) {
    const model_viewer::ModelViewer* front = state.model_viewer ? &*state.model_viewer : nullptr;
    if (!front || state.player.ship >= front->ship_stats.size() || !front->ship_stats[state.player.ship]) return 0;
    return static_cast<std::int8_t>(front->ship_stats[state.player.ship]->gun_mountings);
}

// The order of the steps matters: the click has to be settled in steps 1 and 2 before the others
// test it, and closing a map has to come before the keys that open something in its place.
void console_keys(RunState& state, const Context& ctx, FrameKeys& keys) {
    // 1. The console button under a left press. The navigation list button counts only
    // with its equipment; the map keys trust this and test the click alone.
    if (!keys.transit && keys.focused && keys.left_press && !state.keys.tool_open() && keys.point) {
        keys.click = state.screen.console_click(static_cast<std::uint32_t>(keys.point->first),
                                                static_cast<std::uint32_t>(keys.point->second));
        if (clicked(keys, Click::Kind::Navigation) && (state.player.loadout.general & kNavigationListBit) == 0)
            keys.click.reset();
    }
    // 2. The combat computer button takes the press from the console.
    if (in_flight(state) && state.config.enhancements.npc_labels && !open_maps(state).any() && keys.left_press &&
        keys.point && combat_computer::npc_button_hit(keys.point->first, keys.point->second)) {
        // Dropping the click keeps the later steps from also acting on a console button under the
        // same point; npc_button carries the press on to combat_targeting.
        keys.click.reset();
        keys.npc_button = true;
    }
    // 3. The click trace.
    if (state.trace && keys.left_press && !keys.transit && keys.focused)
        std::cerr << format("trace click logical={} console={}\n", point_debug(keys.point), click_debug(keys.click))
                  << std::flush;
    // 4, 5. Time acceleration and the pause button.
    time_acceleration(state, ctx, keys);
    if (clicked(keys, Click::Kind::Pause)) {
        disarm(state, ctx);
        // The message is picked before the flip, so it tests the old state: a paused game reports
        // "Resumed."
        state.status_line = state.paused ? "Resumed." : "Paused.";
        state.paused = !state.paused;
    }
    // 6 to 10. Map views, F3, F2, the combat console, the shown pages.
    leave_map_view(state, ctx, keys);
    f3_key(state, ctx, keys);
    // Runs after the map view has closed, so a single F2 press can both leave a map and open the
    // pages.
    f2_key(state, ctx, keys);
    combat_console(state, ctx, keys);
    shown_pages(state, ctx, keys);
    // 11. The console beep.
    if (keys.click) state.audio.play(1, 0);
    // 12. The screens that are not ported.
    if (clicked(keys, Click::Kind::Screen) && (keys.click->page < 2 || keys.click->page > 5))
        state.status_line = "F5 (comms) is not ported yet.";
    // 13. The lift view while docked.
    if (in_flight(state) || in_sequence(state)) {
        // The lift view is for a ship at rest in dock, so flight or a running sequence switches it
        // off each frame.
        state.keys.lift_view = false;
    } else if (keys.focused && !state.keys.tool_open() && !state.status_open && !keys.f1_closed_pages &&
               (pressed(ctx, WindowKey::F1) || clicked(keys, Click::Kind::CycleView))) {
        state.keys.lift_view = true;
    }
    // 14. F4.
    station_services(state, ctx, keys);
}

void pause_key(RunState& state, const Context& ctx, const FrameKeys& keys) {
    (void)keys;
    if (state.keys.tool_open()) return;
    // With a capture start set, frame 40 acts as a press of P, ten frames before station_services
    // takes its own cue.
    const bool capture = ctx.opts.capture_start.has_value() && state.frame_counter == 40;
    if (pressed(ctx, WindowKey::P) || capture) {
        disarm(state, ctx);
        state.paused = !state.paused;
    }
    // Read after the toggle, so the turret can be aimed from the very frame that pauses. Once the
    // game runs again, this path no longer moves it.
    const camera::ViewMode view = state.view.view;
    if (state.config.enhancements.turrets_paused && state.paused && in_flight(state) && !state.port_services &&
        (view == camera::ViewMode::TopTurret || view == camera::ViewMode::BottomTurret))
        aim_paused_turret(state, ctx);
}

}  // namespace orvane::keys
