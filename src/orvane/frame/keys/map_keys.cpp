/*
 * Runs the navigator's lists and its galaxy, route and system maps from one frame's keys and
 * clicks. The opening steps change only the navigator's view; the map steps then make the maps in
 * state.maps agree with it. A system map lies over a galaxy or route map and takes the keys while
 * it is open. Once the maps have had their turn, the hyperspace destination and the route legs are
 * worked out for later stretches, and the list keys run last, because a press on a row uses up the
 * frame's left press.
 */
#include "orvane/frame/keys/map_keys.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/decimal.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/latin1.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orvane/actions/ship_position.hpp"
#include "orvane/frame/keys/key_reads.hpp"
#include "orvane/frame/keys/maps_state.hpp"
#include "orvane/frame/keys/route_keys.hpp"
#include "orvane/map_pages/builders.hpp"
#include "orvane/navigation/calendar.hpp"
#include "orvane/navigation/entries.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvane::keys {

using console::Click;
using input::WindowKey;
using navigation::View;
using orv_core::format;

namespace {

constexpr std::uint32_t kNavigationListBit = 1u << 5;
constexpr std::size_t kHydrogenSlot = 19;
constexpr std::size_t kHeavyFuelSlot = 20;
constexpr std::int32_t kLastViewRow = 157;  // frame rows below belong to the console

// The system map's focus before any was drawn, while the navigator still holds the new
// game: the start body of start types 0..3.
constexpr std::array<std::uint64_t, 4> kNewGameFocus{108, 111, 96, 112};

// The system map's keys.
constexpr std::int32_t kZoomInFactor = 31128;  // / 32768
// About 8,191 seconds of map time for each second the key is held, or some 2.3 hours; with Shift
// it is a quarter of that, about 2,048 seconds.
constexpr double kTimeRate = 4 * 86400 * 0.0237;  // game seconds a second
constexpr double kSlowTimeRate = 86400 * 0.0237;  // with Shift
constexpr std::int32_t kSliderMiddle = 300;

// The galaxy map's keys.
constexpr double kCursorRate = 49152;
constexpr double kZoomWordRate = 8000;
constexpr std::int32_t kLeastZoomWord = 8192;

bool in_flight(const RunState& state) { return state.player.mode == flight::Mode::Flight; }
void disarm(RunState& state, const Context& ctx) { state.held.disarm(ctx.frame.keys_down); }
bool screen_clicked(const FrameKeys& keys, std::uint8_t page) {
    // The page is read only after clicked() has confirmed a Screen click, so the click is there to
    // be dereferenced.
    return clicked(keys, Click::Kind::Screen) && keys.click->page == page;
}

// Null without a model viewer, for a ship number past the table and for an empty row. The pointer
// is borrowed from the viewer's table.
const orv_core::ships::ShipStats* ship_stats(const RunState& state) {
    if (!state.model_viewer) return nullptr;
    const auto& table = state.model_viewer->ship_stats;
    if (state.player.ship >= table.size() || !table[state.player.ship]) return nullptr;
    return &*table[state.player.ship];
}

std::int32_t reach_or_zero(const navigation::Navigator& nav) {
    const auto [known, reach] = nav.reach();
    return known ? reach : 0;
}

// The drive facts: the hull's mass from its statistics row (what the jump planner takes),
// the drive class of the player's record, and the fuel in the hold.
void hand_drive_facts(RunState& state) {
    navigation::Navigator& nav = *state.navigator;
    const orv_core::ships::ShipStats* stats = ship_stats(state);
    if (!stats) {
        // Without statistics the drive and fuel are cleared, so the navigator does not go on
        // planning with those of an earlier ship.
        nav.drive.reset();
        nav.fuel = 0;
        return;
    }
    nav.drive = navigation::Drive{.drive_class = state.player.combat.drive, .value = stats->mass};
    nav.fuel = hold_fuel(state);
}

void hand_route_flag(RunState& state) {
    navigation::Navigator& nav = *state.navigator;
    // Cleared first, so each early return below leaves the flag at 0. It becomes 1 only when the
    // marked legs exist and check_route answers with a RouteCheck.
    nav.route_ready = 0;
    if (!state.config.enhancements.enhanced_galaxy_map) return;
    const std::vector<navigation::RouteLeg> legs = marked_legs(state.maps, nav);
    if (legs.empty()) return;
    if (std::holds_alternative<navigation::RouteCheck>(nav.check_route(legs))) nav.route_ready = 1;
}

// Step 1: the places list.
void places_list(RunState& state, const Context& ctx, const FrameKeys& keys) {
    navigation::Navigator& nav = *state.navigator;
    // N needs the equipment bit, and it is left alone while the galaxy map is open, where
    // system_map_opening uses it for the selected star. The console button is bound by neither
    // condition.
    const bool n_key = pressed(ctx, WindowKey::N) && (state.player.loadout.general & kNavigationListBit) != 0 &&
                       !(nav.view == View::Galaxy && state.maps.galaxy);
    if (!n_key && !clicked(keys, Click::Kind::Navigation)) return;
    if (nav.view == View::Places) {
        nav.view = View::Closed;
    } else {
        nav.view = View::Places;
        nav.page = 0;
        nav.selected = 0;
    }
    disarm(state, ctx);
}

// Step 2: the galaxy view.
void galaxy_view(RunState& state, const Context& ctx, const FrameKeys& keys) {
    if (!pressed(ctx, WindowKey::F3) && !pressed(ctx, WindowKey::G) && !screen_clicked(keys, 3)) return;
    navigation::Navigator& nav = *state.navigator;
    if (nav.view == View::Galaxy) {
        nav.view = View::Closed;
    } else {
        nav.view = View::Galaxy;
        nav.page = 0;
        // The list opens on the system the ship is in. The index is capped before it is narrowed
        // to a signed 32-bit number.
        nav.selected = static_cast<std::int32_t>(std::min<std::size_t>(nav.system_index, 0x7FFFFFFF));
    }
    disarm(state, ctx);
}

// Step 3: the galaxy view's maps made, reopened, remembered or set aside.
void galaxy_view_maps(RunState& state) {
    navigation::Navigator& nav = *state.navigator;
    MapsState& maps = state.maps;
    if (nav.view != View::Galaxy) {
        // Maps are closed here: places_list and galaxy_view only change the view, and this step
        // acts on it in the same frame.
        close_maps(state);
        return;
    }
    const auto here = nav.current_position();
    // A new map needs the galaxy tables and a known position. Until both are there the view stays
    // open without a map.
    if (!state.galaxy_tables || !here) return;
    bool opened = false;
    if (state.config.enhancements.enhanced_galaxy_map) {
        if (!maps.route) {
            // A map set aside is taken up again only at the position where it was made, since its
            // reach was worked out from there. Otherwise a fresh one is built, and the old one is
            // dropped either way.
            if (maps.set_aside && maps.set_aside->made_at == *here)
                maps.route = std::move(maps.set_aside->map);
            else
                maps.route.emplace(*here, reach_or_zero(nav));
            maps.set_aside.reset();
            opened = true;
        }
    } else if (!maps.galaxy) {
        if (maps.remembered_galaxy && maps.remembered_galaxy->here == *here)
            maps.galaxy = std::move(maps.remembered_galaxy);
        else
            maps.galaxy.emplace(*here, reach_or_zero(nav));
        // Moving from an optional leaves it holding a value, so the reset is what makes it empty.
        // The reopened map keeps its other contents, but its two angles start from zero.
        maps.remembered_galaxy.reset();
        maps.galaxy->angle_a = 0;
        maps.galaxy->angle_b = 0;
        opened = true;
    }
    if (opened) {
        // An information page belongs to the map it was opened over, so a newly opened map starts
        // without one and with its lamps out.
        maps.page.reset();
        maps.lamps = 0;
    }
}

// The star whose system map N or R opens: the galaxy map's selection, else the route
// map's selected star.
std::optional<enhanced_map::Star> selected_star(const MapsState& maps) {
    // The galaxy map's selection comes first; a galaxy map without one falls through to the route
    // map. The result may be empty, and the caller has to test it.
    if (maps.galaxy && maps.galaxy->selection) return maps.galaxy->selection;
    if (maps.route) return maps.route->selected;
    return std::nullopt;
}

system_map::View opening_view(const RunState& state) {
    // A view kept from earlier wins. Otherwise a new game gives the focus by its start type, so
    // type 2 looks at object 96; a type past the table keeps the default focus.
    if (state.maps.system_view) return *state.maps.system_view;
    system_map::View view;
    const navigation::Navigator& nav = *state.navigator;
    if (nav.new_game && nav.new_game->start_type < kNewGameFocus.size())
        view.object = kNewGameFocus[nav.new_game->start_type];
    return view;
}

void open_system_map(RunState& state, std::vector<navigation::Body> bodies, std::string name,
                     std::optional<navigation::Entry> other) {
    const navigation::Navigator& nav = *state.navigator;
    // An empty `other` marks the map as that of the current system. The test has to come before
    // `other` is moved into the open map below. The slider, the body pick and the time change ask
    // the same question later.
    system_map::SystemMap map =
        system_map::SystemMap::open(std::move(bodies), std::move(name), !other, opening_view(state), nav.clock);
    // The focused body's model sets how far zoom_in_step may go. Without a viewer, a valid focus
    // or an answer the limit is 0, and it is clamped to fit the 16-bit field.
    std::int32_t smallest = 0;
    if (state.model_viewer && map.focus < map.bodies.size())
        smallest = state.model_viewer->model_distance_exponent(map.bodies[map.focus].model()).value_or(0);
    map.smallest_exponent = static_cast<std::int16_t>(std::clamp<std::int32_t>(smallest, -32768, 32767));
    state.maps.system = OpenSystemMap{.map = std::move(map), .other = std::move(other)};
    state.maps.page.reset();
    state.maps.lamps = lamp::kControls;
}

// Step 4: the system map closed when its view went, or opened.
void system_map_opening(RunState& state, const Context& ctx, const FrameKeys& keys) {
    navigation::Navigator& nav = *state.navigator;
    MapsState& maps = state.maps;
    const bool map_open = maps.galaxy || maps.route;
    // A system map cannot outlive the map under it, nor the galaxy view itself.
    if (nav.view != View::Galaxy || !map_open) {
        maps.system.reset();
        return;
    }
    if (maps.system) return;
    const bool current = pressed(ctx, WindowKey::F6) || clicked(keys, Click::Kind::Front);
    const auto star = selected_star(maps);
    // Opening a chosen star needs a selection and no information page. F6 needs neither and takes
    // precedence when both apply.
    const bool chosen = (pressed(ctx, WindowKey::N) || pressed(ctx, WindowKey::R)) && star && !maps.page;
    if (!current && !chosen) return;
    // The order of the test matters: with F6 `star` may be empty, and it is read only when
    // `current` is false. A star that turns out to be the ship's own system also gets the
    // navigator's live bodies and not a set built from the cache.
    if (current || star->id == nav.system_code()) {
        const std::string name = nav.system_index < nav.entries.size() ? nav.entries[nav.system_index].name : "";
        open_system_map(state, nav.bodies, name, std::nullopt);
        return;
    }
    const orv_content::CacheLookup lookup(*state.cache);
    auto entry = navigation::map_entry(lookup, star->id, star->position, star->attribute);
    if (!entry) {
        state.status_line = format("System map error: {}", entry.error().text);
        return;
    }
    const std::uint64_t stamp = navigation::day_stamp(nav.clock);
    // Both stamps are the day of the navigator's clock, so no time passes between them.
    // set_system_map_time makes the same call with the map's base day and the new day.
    auto bodies = navigation::bodies_since(lookup, *entry, stamp, stamp);
    if (!bodies) {
        state.status_line = format("System map error: {}", bodies.error().text);
        return;
    }
    // Copied out first, because the entry is moved in the call below and the order in which
    // arguments are evaluated is not fixed.
    const std::string name = entry->name;
    open_system_map(state, std::move(*bodies), name, std::move(*entry));
}

// One zoom-in step of the system map: the scale's mantissa x 31128 / 32768, normalised
// again; not taken when the exponent would fall below the map's smallest.
void zoom_in_step(system_map::SystemMap& map) {
    // Mantissa 16,384 gives 15,564, which lacks bit 0x4000; doubling makes 31,128 and lowers the
    // exponent by 1. Mantissa 32,767 gives 31,127 and keeps its exponent. The test for zero keeps
    // the loop from running for ever.
    std::int32_t m = (std::int32_t{map.mantissa} * kZoomInFactor) >> 15;
    std::int32_t e = map.exponent;
    while (m != 0 && (m & 0x4000) == 0) {
        m <<= 1;
        e -= 1;
    }
    // The new pair is tested before either half is stored, so a refused step leaves the scale
    // whole.
    if (e < map.smallest_exponent) return;
    map.mantissa = static_cast<std::int16_t>(m);
    map.exponent = static_cast<std::int16_t>(e);
}

// Steps of one frame: five in the frame the key went down, one while it is held or its
// button was clicked, one more for the keypad key.
int key_steps(const Context& ctx, const FrameKeys& keys, WindowKey key, Click::Kind button, WindowKey pad) {
    // A key held for three frames gives 5 + 1 + 1 = 7 steps. The keypad key adds its step only in
    // the frame it goes down, so both pressed together give 6.
    int steps = 0;
    if (pressed(ctx, key))
        steps = 5;
    else if (down(ctx, key) || clicked(keys, button))
        steps = 1;
    if (pressed(ctx, pad)) steps += 1;
    return steps;
}

// The slider's move: sign(d) x |d|^k x 86400 / 16384 seconds for a press d pixels from
// its middle; k is 2 on the current system's map and 3 on another's.
double slider_seconds(std::int32_t x, bool live) {
    // A press at 340 is 40 from the middle: 1,600 x 86,400 / 16,384 = 8,437.5 seconds on the
    // current system's map and 64,000 x 86,400 / 16,384 = 337,500 on another's. At 260 the same
    // amounts are negative. The sign is taken apart because squaring would lose it.
    const double d = static_cast<double>(x) - kSliderMiddle;
    const double k = live ? 2 : 3;
    const double sign = d < 0 ? -1.0 : (d > 0 ? 1.0 : 0.0);
    return sign * std::pow(std::fabs(d), k) * 86400.0 / 16384.0;
}

// Needs an open system map. The bodies are worked out for the new time first, and only on success
// are they stored together with it; a failure leaves the map at its old time.
void set_system_map_time(RunState& state, double time) {
    OpenSystemMap& open = *state.maps.system;
    const orv_content::CacheLookup lookup(*state.cache);
    auto bodies = open.other ? navigation::bodies_since(lookup, *open.other, navigation::day_stamp(open.map.base_time),
                                                        navigation::day_stamp(time))
                             : state.navigator->bodies_at(lookup, time);
    if (!bodies) {
        state.status_line = format("System map error: {}", bodies.error().text);
        return;
    }
    open.map.set_time(std::move(*bodies), time);
}

// A left press on the system map's view picks a body.
void system_map_pick(RunState& state, std::int32_t x, std::int32_t y) {
    OpenSystemMap& open = *state.maps.system;
    system_map::SystemMap& map = open.map;
    const auto picked = map.pick(x, y);
    if (!picked) return;
    // Compared before the selection is overwritten: the first press selects a body, and a second
    // press on the same one brings it into focus.
    const bool again = map.selected == picked;
    map.selected = picked;
    navigation::Navigator& nav = *state.navigator;
    // On the current system's map the picked index is also an index into the navigator's bodies,
    // so the pick sets the lock. On another system's map it means nothing to the navigator and is
    // not passed on.
    if (!open.other && *picked < nav.bodies.size()) nav.locked = *picked;
    if (!open.other && map.autopilot_pick) {
        if (const navigation::Body* body = nav.engage_body(*picked))
            state.status_line = format("Autopilot engaged to {}.", body->name);
        else if (nav.landed_view())
            state.status_line = "Launch before engaging the autopilot.";
        // The request made with T is used up by one pick on the current system's map, whether or
        // not the autopilot engaged.
        map.autopilot_pick = false;
    }
    if (again) map.focus_on(*picked);
}

// Step 5.
void system_map_keys(RunState& state, const Context& ctx, const FrameKeys& keys) {
    system_map::SystemMap& map = state.maps.system->map;
    for (int i = key_steps(ctx, keys, WindowKey::F11, Click::Kind::Combat, WindowKey::NumPadPlus); i > 0; --i)
        zoom_in_step(map);
    for (int i = key_steps(ctx, keys, WindowKey::F12, Click::Kind::Capsule, WindowKey::NumPadMinus); i > 0; --i)
        map.zoom_out();

    // The exponential makes the zoom independent of the frame rate: two steps of 0.01 s multiply
    // to the same factor as one of 0.02 s. A full second gives about 6.05. Holding both directions
    // leaves the scale alone.
    const double factor = std::exp(1.8 * ctx.step);
    const bool closer = down(ctx, WindowKey::PageUp) || down(ctx, WindowKey::Equal);
    const bool farther = down(ctx, WindowKey::PageDown) || down(ctx, WindowKey::Minus);
    if (closer && !farther) map.zoom(factor);
    if (farther && !closer) map.zoom(1 / factor);

    // Arrows, reset and slider all work on this local time. It is applied once, further down and
    // only if it changed, because applying it builds the bodies anew. Left wins over Right when
    // both are held.
    double time = map.time_point;
    const double rate = shift(ctx) ? kSlowTimeRate : kTimeRate;
    if (down(ctx, WindowKey::Left))
        time -= rate * ctx.step;
    else if (down(ctx, WindowKey::Right))
        time += rate * ctx.step;
    // The F6 press or Front click that opened the map in this frame arrives here too, so such a
    // map starts at its base time with its focus reset.
    if (pressed(ctx, WindowKey::F6) || clicked(keys, Click::Kind::Front) || pressed(ctx, WindowKey::Delete)) {
        time = map.base_time;
        map.reset_focus();
    }
    // A press that hits one of these console buttons is not read as a slider position as well.
    const bool button_hit = clicked(keys, Click::Kind::Labels) || clicked(keys, Click::Kind::Navigation) ||
                            clicked(keys, Click::Kind::Hyperspace);
    const bool slider = keys.left_press && keys.point && system_map::on_slider(keys.point->first, keys.point->second);
    if (slider && !button_hit) time += slider_seconds(keys.point->first, !state.maps.system->other);
    if (time != map.time_point) set_system_map_time(state, time);

    if (pressed(ctx, WindowKey::T)) {
        map.autopilot_pick = !map.autopilot_pick;
        if (map.autopilot_pick) state.pending_log.add("Click on a target or destination for autopilot", 1);
    }
    if (pressed(ctx, WindowKey::C) && map.selected) map.focus_on(*map.selected);
    if (pressed(ctx, WindowKey::Home)) map.reset_focus();
    // Only a press in the view itself picks a body: not on the slider, not on a console button,
    // and in rows 0 to 157.
    if (keys.left_press && keys.point && !slider && !keys.click && keys.point->second <= kLastViewRow)
        system_map_pick(state, keys.point->first, keys.point->second);

    // These keys and buttons close the system map alone and leave the map under it open. F6, F11
    // and F12 are absent because they have their own use on this map.
    const bool leave = pressed(ctx, WindowKey::F5) || pressed(ctx, WindowKey::F7) || pressed(ctx, WindowKey::F8) ||
                       pressed(ctx, WindowKey::F9) || pressed(ctx, WindowKey::F10) || screen_clicked(keys, 5) ||
                       clicked(keys, Click::Kind::Rear) || clicked(keys, Click::Kind::Turret) ||
                       clicked(keys, Click::Kind::External) || clicked(keys, Click::Kind::Missile);
    disarm(state, ctx);
    // Last, because `map` refers into the object that is destroyed here.
    if (leave) state.maps.system.reset();
}

// Opposite keys held together cancel to 0. The callers pass an amount already limited to 32 bits,
// so the result fits in either direction.
std::int32_t key_axis(const Context& ctx, WindowKey plus, WindowKey minus, std::int64_t amount) {
    std::int64_t v = 0;
    if (down(ctx, plus)) v += amount;
    if (down(ctx, minus)) v -= amount;
    return static_cast<std::int32_t>(v);
}

// Step 6.
void galaxy_map_keys(RunState& state, const Context& ctx, const FrameKeys& keys) {
    MapsState& maps = state.maps;
    galaxy_map::GalaxyMap& map = *maps.galaxy;
    const double speed = shift(ctx) ? 0.25 : 1.0;
    // At a step of 0.02 s the cursor moves 983 units, and a quarter as fast with Shift.
    const auto move = orv_core::decimal::to_saturating<std::int32_t>(kCursorRate * speed * ctx.step);
    const std::int32_t dx = key_axis(ctx, WindowKey::Right, WindowKey::Left, move);
    const std::int32_t dy = key_axis(ctx, WindowKey::Up, WindowKey::Down, move);
    if (dx != 0 || dy != 0) {
        // The cursor is unsigned and wraps: a negative move is added modulo 2^32, so 500 less 983
        // becomes 4,294,966,813.
        map.cursor_x = orv_core::fixed::wrapping_add(map.cursor_x, static_cast<std::uint32_t>(dx));
        map.cursor_y = orv_core::fixed::wrapping_add(map.cursor_y, static_cast<std::uint32_t>(dy));
        map.moved = true;
    }
    // The word changes by 8,000 for each 0.02 s of the step, or 2,000 with Shift.
    const auto zoom = orv_core::decimal::to_saturating<std::int32_t>(kZoomWordRate * speed * ctx.step / 0.02);
    const bool closer = down(ctx, WindowKey::PageUp) || down(ctx, WindowKey::Equal) || down(ctx, WindowKey::NumPadPlus);
    const bool farther =
        down(ctx, WindowKey::PageDown) || down(ctx, WindowKey::Minus) || down(ctx, WindowKey::NumPadMinus);
    // Kept in 64 bits until it is clamped, so zooming out near the largest value cannot overflow.
    // Zooming in from 10,000 by 8,000 would give 2,000 and stops at 8,192.
    std::int64_t word = map.view_distance;
    if (closer) word -= zoom;
    if (farther) word += zoom;
    map.view_distance = static_cast<std::int32_t>(std::clamp<std::int64_t>(word, kLeastZoomWord, 0x7FFFFFFF));

    if (pressed(ctx, WindowKey::C)) {
        map.cursor_x = static_cast<std::uint32_t>(map.here.x);
        map.cursor_y = static_cast<std::uint32_t>(map.here.y);
        map.view_distance = galaxy_map::GalaxyMap::kInitialDistance;
        map.moved = true;
    }

    // A body is picked from an information page that is already shown, and the page needs the
    // selected star to look the body up. An error goes to the status line; an empty answer leaves
    // the shown page in place.
    if (keys.left_press && state.model_viewer && maps.page && map.selection && !keys.click && keys.point) {
        if (const auto body = map_pages::body_at(*maps.page, keys.point->first, keys.point->second)) {
            const orv_content::CacheLookup lookup(*state.cache);
            const map_pages::SystemRef ref{.position = map.selection->position,
                                           .id = map.selection->id,
                                           .word = map.selection->attribute};
            auto page = map_pages::body_info(lookup, *state.model_viewer, ref, static_cast<std::size_t>(*body));
            if (!page)
                state.status_line = map_page_error(page.error().text);
            else if (*page)
                maps.page = std::move(**page);
        }
    }

    const bool button = ctx.frame.left || ctx.frame.right;
    // The button has to have been down in the previous frame as well, so the motion of the frame
    // in which a press begins does not turn the map. The angles wrap at 16 bits: 32,700 plus 100
    // becomes -32,736.
    if (button && maps.button_before && !maps.page && keys.point) {
        map.angle_a = static_cast<std::int16_t>(orv_core::fixed::wrapping_add(
            static_cast<std::uint16_t>(map.angle_a), static_cast<std::uint16_t>(state.mouse.motion[0])));
        map.angle_b = static_cast<std::int16_t>(orv_core::fixed::wrapping_add(
            static_cast<std::uint16_t>(map.angle_b), static_cast<std::uint16_t>(state.mouse.motion[1])));
    }
}

// Step 8: the navigation list. A press on a row is spent on the list: the stretches after
// it no longer see a left press, so the click into the view does not switch off in the same
// frame the autopilot that choosing a place has just engaged.
orv_core::Result<bool> list_keys(RunState& state, const Context& ctx, FrameKeys& keys) {
    navigation::Navigator& nav = *state.navigator;
    const View view = nav.view;
    if (view == View::Closed) return false;
    // While a galaxy or route map is open, the arrows and presses belong to it, so the selection
    // and row tests below are skipped.
    const bool maps_open = state.maps.galaxy || state.maps.route;

    if ((view == View::System || view == View::Galaxy) && !maps_open) {
        const std::vector<std::size_t> shown = nav.listed();
        if (pressed(ctx, WindowKey::Up)) nav.step_selection(-1, shown);
        if (pressed(ctx, WindowKey::Down)) nav.step_selection(1, shown);
    }
    if (view == View::System || view == View::Places) {
        if (pressed(ctx, WindowKey::Right) || pressed(ctx, WindowKey::PageDown)) nav.turn_page(1);
        if (pressed(ctx, WindowKey::Left) || pressed(ctx, WindowKey::PageUp)) nav.turn_page(-1);
    }

    bool row_hit = false;
    if (keys.left_press && keys.point && !maps_open) {
        const original_flight::OriginalFlight* dos = state.original ? &*state.original : nullptr;
        const std::vector<std::string> rows = nav.lines(ship_position(dos, state.player));
        const auto [x, y] = *keys.point;
        std::optional<std::size_t> row;
        if (view == View::System) row = screen::Screen::nav_row(x, y);
        if (view == View::Places) row = screen::Screen::place_row(x, y);
        if (view == View::Galaxy) row = screen::Screen::map_row(nav.selected, rows.size(), x, y);
        // A position past the last row is no hit, and the press then stays available to later
        // stretches.
        if (row && *row < rows.size()) {
            nav.selected = static_cast<std::int32_t>(*row);
            row_hit = true;
            if (view == View::Galaxy) state.status_line = "H hyperspaces to the selected system.";
        }
    }

    // A hyperspace request keeps the same frame from engaging the autopilot too. The systems
    // button depends on the left press, so it is read before the press is cleared below.
    const bool hyperspace = pressed(ctx, WindowKey::H) || clicked(keys, Click::Kind::Hyperspace) ||
                            systems_button(state, keys) == 2 || ctx.galaxy_enter;
    const bool choose =
        (view == View::System && pressed(ctx, WindowKey::Enter)) || (row_hit && view != View::Galaxy);
    if (choose && !hyperspace) {
        disarm(state, ctx);
        // When there is no DOS flight state one is made before engage() is called, so the
        // autopilot starts with it in force; an existing state is kept. If nothing could be
        // engaged, the list stays open.
        if (!state.original) {
            ORV_TRY_VOID(renew_original_flight(state, ctx.opts.dev));
        }
        if (const navigation::Body* body = nav.engage()) {
            state.pending_log.push(
                {.text = format("Autopilot to {}.", body->name), .replace = false, .repeat = true, .kind = 0});
            nav.view = View::Closed;
        }
    }
    // Read before left_press is cleared, so a press on a row in the same frame as Enter still
    // makes this false. An open system map also holds it back.
    const bool galaxy_enter =
        view == View::Galaxy && pressed(ctx, WindowKey::Enter) && !keys.left_press && !state.maps.system;
    if (row_hit) keys.left_press = false;
    return galaxy_enter;
}

}  // namespace

std::int32_t hold_fuel(const RunState& state) {
    if (!ship_stats(state)) return 0;
    // Drive class 12 reads slot 20 and class 9 reads slot 19. A missing slot or missing ship
    // statistics count as no fuel.
    const std::size_t slot = state.player.combat.drive >= 10 ? kHeavyFuelSlot : kHydrogenSlot;
    return slot < state.player.hold.size() ? state.player.hold[slot] : 0;
}

// The returned function holds a plain pointer to the model viewer and must not be called after
// that viewer is gone. Without a viewer it answers with no name for each star.
enhanced_map::Names system_names(const RunState& state) {
    const model_viewer::ModelViewer* front = state.model_viewer ? &*state.model_viewer : nullptr;
    return [front](std::uint32_t id) -> std::optional<std::string> {
        if (!front) return std::nullopt;
        const auto name = front->system_name(id);
        if (!name) return std::nullopt;
        return orv_core::text::latin1_to_utf8(*name);
    };
}

std::string map_page_error(std::string_view text) { return format("Map page error: {}", text); }

// The order matters: the view changes first, the maps follow it, and only then are they given
// keys. The true result means that Enter was pressed in the galaxy view and is left to the caller.
orv_core::Result<bool> map_keys(RunState& state, const Context& ctx, FrameKeys& keys) {
    if (!state.navigator) return false;
    // The drive and route facts are handed over even outside flight and in port services, before
    // the return below.
    hand_drive_facts(state);
    hand_route_flag(state);
    if (!in_flight(state) || state.port_services || state.keys.tool_open()) return false;

    places_list(state, ctx, keys);
    galaxy_view(state, ctx, keys);
    galaxy_view_maps(state);
    system_map_opening(state, ctx, keys);
    if (state.maps.system) system_map_keys(state, ctx, keys);
    // If the system map has just closed in its own step, the galaxy map under it reads the keys in
    // the same frame.
    if (state.maps.galaxy && !state.maps.system) galaxy_map_keys(state, ctx, keys);
    // Stored after galaxy_map_keys has compared it with the previous frame. Set earlier, a new
    // press would count as a drag at once.
    state.maps.button_before = ctx.frame.left || ctx.frame.right;
    if (!state.maps.system) {
        const bool describe = state.maps.route && route_map_keys(state, ctx, keys);
        if (state.maps.galaxy || state.maps.route) map_page_keys(state, ctx, keys, describe);
    }
    hyperspace_destination(state);
    // Gathered again and not kept from hand_route_flag, since the steps between may have opened,
    // closed or changed the route map.
    keys.route = marked_legs(state.maps, *state.navigator);
    return list_keys(state, ctx, keys);
}

}  // namespace orvane::keys
