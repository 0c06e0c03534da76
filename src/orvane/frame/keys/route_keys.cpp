/*
 * Turns the keys, the mouse and the console buttons into changes of the route map, the galaxy map
 * and the pages shown over them. route_map_keys moves the route map and then looks for the star
 * under the pointer; its result is the `describe` flag that map_page_keys puts among the frame's
 * actions with the buttons and F5 to F12. The functions share `state.maps`, above all the open
 * page, the inspected star and the lamps. A clicked star changes the plotted course, which is
 * checked against the navigator's fuel at once. hyperspace_destination then copies the star chosen
 * on the open map to the navigator.
 */
#include "orvane/frame/keys/route_keys.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/debug_text.hpp"
#include "orv_core/base/decimal.hpp"
#include "orv_core/base/format.hpp"
#include "orvane/frame/keys/key_reads.hpp"
#include "orvane/frame/keys/map_keys.hpp"
#include "orvane/frame/keys/maps_state.hpp"
#include "orvane/map_pages/builders.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <limits>

namespace orvane::keys {

using console::Click;
using input::WindowKey;
using orv_core::format;

namespace {

// Below this row the pointer is not matched against stars.
constexpr std::int32_t kLastViewRow = 157;
// Divided by the map's scale where it is used, so the map slides at the same speed on screen at
// every zoom.
constexpr double kPanRate = 110;  // frame pixels a second
constexpr double kZoomRate = 1.5;
constexpr double kWheelIn = 1.25;
// The inverse of kWheelIn, 1 / 1.25, so that a notch in and a notch out cancel.
constexpr double kWheelOut = 0.8;
constexpr double kKeyZoom = 1.25;  // one F11 or F12 step
// The lower bound for the galaxy map's view distance when F11 or the zoom button brings it nearer.
constexpr std::int32_t kLeastZoomWord = 8192;

// The map key actions, numbered as the lamps and pages know them.
enum class Action : std::uint8_t { Help, Controls, Details, Picture, Economy, People, ZoomIn, ZoomOut };

struct ActionKey {
    WindowKey key;
    Click::Kind button;  // Screen stands for Screen(5)
};
// The position in this table is the number of the Action: F8 stands at index 3, which is Picture.
// frame_actions casts the index, so the rows and the enum must keep the same order. The console
// buttons are reused here under their flight names.
constexpr std::array<ActionKey, 8> kActionKeys{{
    {WindowKey::F5, Click::Kind::Screen},
    {WindowKey::F6, Click::Kind::Front},
    {WindowKey::F7, Click::Kind::Rear},
    {WindowKey::F8, Click::Kind::Turret},
    {WindowKey::F9, Click::Kind::External},
    {WindowKey::F10, Click::Kind::Missile},
    {WindowKey::F11, Click::Kind::Combat},
    {WindowKey::F12, Click::Kind::Capsule},
}};

enhanced_map::Star star_of(const enhanced_map::Plot& plot) {
    return {.position = plot.position, .id = plot.id, .attribute = plot.attribute};
}

map_pages::SystemRef ref_of(const enhanced_map::Star& star) {
    return {.position = star.position, .id = star.id, .word = star.attribute};
}

// Adds in 64 bits and clamps, so panning stops at the edge of the 32-bit range where a plain sum
// would overflow: 2147483600 moved by 100 gives 2147483647.
std::int32_t moved(std::int32_t from, double by) {
    const std::int64_t sum = std::int64_t{from} + orv_core::decimal::round_saturating<std::int32_t>(by);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Zero when the navigator cannot tell the fuel. The cap keeps a large unsigned amount from turning
// negative in the cast.
std::int32_t fuel_needed(const navigation::Navigator& nav, std::span<const navigation::RouteLeg> legs) {
    return static_cast<std::int32_t>(std::min<std::uint32_t>(nav.route_fuel_needed(legs).value_or(0), 0x7FFFFFFF));
}

// A star clicked or chosen with X: selected, handed to the route, and the route checked.
void act_on(RunState& state, const enhanced_map::Star& star) {
    // The route map and the navigator are used untested below, so both must exist before a star is
    // acted on; without galaxy tables the click does nothing.
    if (!state.galaxy_tables) return;
    enhanced_map::EnhancedMap& map = *state.maps.route;
    const navigation::Navigator& nav = *state.navigator;
    const enhanced_map::Names names = system_names(state);
    map.selected = star;
    const enhanced_map::CourseContext context{.stars = *state.galaxy_tables,
                                              .leg_fuel = leg_fuel(nav),
                                              .systems = state.system_tables ? &*state.system_tables : nullptr};
    // The map itself decides what the click means for the route; the code below only words the
    // outcome and checks the course that results.
    const enhanced_map::Clicked outcome = map.click_star({.id = star.id, .position = star.position}, context);
    const std::string name = names(star.id).value_or("");
    state.status_line = outcome.message(name, map.route.size(), names);

    using Kind = enhanced_map::Clicked::Kind;
    // Taken after the click, so the legs are those of the changed route.
    const std::vector<navigation::RouteLeg> legs = map.legs();
    const auto check = nav.check_route(legs);
    const auto* problem = std::get_if<navigation::RouteProblem>(&check);
    // A star just put on the route is taken off again if a leg needs too much fuel, and the
    // selection goes with it. Any other problem is left unmentioned at this point, and the message
    // of the click stands.
    if (outcome.kind == Kind::Added || outcome.kind == Kind::Plotted) {
        if (!problem || problem->kind != navigation::RouteProblem::Kind::LegFuel) return;
        // `legs` was copied before the removal, so the amount shown is for the route that still
        // held the refused star.
        const std::int32_t needed = fuel_needed(nav, legs);
        map.remove_star(star.id);
        map.selected.reset();
        state.status_line = enhanced_map::fuel_block_message(name, needed, hold_fuel(state));
        return;
    }
    // Reached when the click did something other than add or plot. An empty route has no course to
    // complain about; otherwise the problem is appended to the click's message.
    if (legs.empty() || !problem) return;
    // The problem texts end with their own full stop; one is added only when missing.
    const std::string text = enhanced_map::course_problem(*problem, fuel_needed(nav, legs), hold_fuel(state));
    state.status_line += " " + text;
    if (!text.ends_with('.')) state.status_line += ".";
}

// The route map's upkeep (reach, current system) and movement: dragging, the wheel,
// panning, zooming and Home.
void move_route_map(RunState& state, const Context& ctx, const FrameKeys& keys) {
    enhanced_map::EnhancedMap& map = *state.maps.route;
    const navigation::Navigator& nav = *state.navigator;
    // When the reach is not known, the range of an earlier frame stays.
    if (const auto [known, reach] = nav.reach(); known) map.range = reach;
    map.current_id = nav.system_code();

    // The first frame with the right button down only records the point; the following ones move
    // the centre by the difference. With a scale of 0.5, dragging 10 pixels to the right moves the
    // centre by -20, so the stars follow the pointer. The y sign is the opposite one because frame
    // rows count downwards and map y upwards.
    auto& drag = state.maps.drag_point;
    if (ctx.frame.right && keys.point) {
        if (drag) {
            const double dx = keys.point->first - drag->first;
            const double dy = keys.point->second - drag->second;
            map.centre_x = moved(map.centre_x, -dx / map.scale);
            map.centre_y = moved(map.centre_y, dy / map.scale);
        }
        drag = keys.point;
    } else {
        // Forgetting the point when the button or the pointer is gone keeps the next drag from
        // starting with a jump from the old place.
        drag.reset();
    }

    // Only the wheel's direction counts, not how far it turned in the frame.
    if (ctx.frame.wheel && ctx.frame.wheel->second != 0) map.zoom_by(ctx.frame.wheel->second > 0 ? kWheelIn : kWheelOut);

    // Shift slows both panning and the held-key zoom to a quarter. In a step of 0.02 s the map
    // pans 2.2 pixels, or 0.55 with Shift.
    const double speed = shift(ctx) ? 0.25 : 1.0;
    const double amount = speed * kPanRate * ctx.step;
    // Opposite keys held together cancel to zero.
    const auto axis = [&](WindowKey plus, WindowKey minus) {
        return (down(ctx, plus) ? amount : 0.0) - (down(ctx, minus) ? amount : 0.0);
    };
    const double x = axis(WindowKey::Right, WindowKey::Left);
    const double y = axis(WindowKey::Up, WindowKey::Down);
    if (x != 0 || y != 0) {
        map.centre_x = moved(map.centre_x, x / map.scale);
        map.centre_y = moved(map.centre_y, y / map.scale);
    }

    // Grows with the step, so a held key zooms at much the same pace at any frame rate: 0.02 s
    // gives 1.03, or 1.0075 with Shift. Zooming out divides by the same factor, so holding both
    // directions changes nothing.
    const double factor = 1 + speed * kZoomRate * ctx.step;
    if (down(ctx, WindowKey::PageUp) || down(ctx, WindowKey::Equal) || down(ctx, WindowKey::NumPadPlus))
        map.zoom_by(factor);
    if (down(ctx, WindowKey::PageDown) || down(ctx, WindowKey::Minus) || down(ctx, WindowKey::NumPadMinus))
        map.zoom_by(1 / factor);

    if (pressed(ctx, WindowKey::Home) || pressed(ctx, WindowKey::C)) {
        map.centre_x = map.current.x;
        map.centre_y = map.current.y;
        map.scale = enhanced_map::EnhancedMap::kInitialScale;
    }
}

// The stars pointed at and clicked: hovering, clicks, I, X and Backspace; true when I
// queued the description.
bool point_at_stars(RunState& state, const Context& ctx, const FrameKeys& keys) {
    MapsState& maps = state.maps;
    enhanced_map::EnhancedMap& map = *maps.route;
    std::optional<enhanced_map::Star> hovered;
    // No star is hovered while a page covers the map or when the press went to a console button.
    // What follows relies on this: a click on a page never reaches the stars beneath it.
    if (keys.point && state.galaxy_tables && keys.point->second <= kLastViewRow && !keys.click && !maps.page) {
        const std::vector<enhanced_map::Plot> plots = map.plots(*state.galaxy_tables);
        if (const auto plot = enhanced_map::hit(plots, keys.point->first, keys.point->second)) hovered = star_of(*plot);
    }

    // A left press during a right-button drag is ignored.
    if (keys.left_press && !ctx.frame.right && hovered) act_on(state, *hovered);

    bool describe = false;
    if (pressed(ctx, WindowKey::I)) {
        if (hovered) {
            // The star stays the subject of the pages until map_page_keys drops it, so economy and
            // people pages opened next are about this star and not the current system.
            maps.inspected_star = hovered;
            describe = true;
        } else if (!maps.page) {
            // The hint keeps its old words: I shows the star's description page; the system
            // map is R's.
            state.status_line = "Point at a star to see its system map.";
        }
    }

    // The star under the pointer goes before the selected one, so X can act on a star without
    // selecting it by a click first.
    if (pressed(ctx, WindowKey::X) && !maps.page) {
        if (hovered)
            act_on(state, *hovered);
        else if (map.selected)
            act_on(state, *map.selected);
        else
            state.status_line = "No star is selected: point at one, or click it.";
    }

    // Works with a page open as well. Only the route goes; the selected star stays selected.
    if (pressed(ctx, WindowKey::Backspace) && !map.route.empty()) {
        map.route.clear();
        state.status_line = "Route cleared.";
    }
    return describe;
}

// One star page (description, economy or people) for the subject.
void star_page(RunState& state, Action action, const std::optional<enhanced_map::Star>& subject) {
    MapsState& maps = state.maps;
    // Set before the page is made, so the lamps change even when no page comes of it. Economy and
    // People light their own lamp along with the Details one.
    maps.lamps = static_cast<std::uint8_t>(lamp::kDetails | (action == Action::Economy ? lamp::kEconomy : 0) |
                                           (action == Action::People ? lamp::kPeople : 0));
    if (!subject || !state.model_viewer) {
        state.status_line = maps.route ? "No star is selected: click one on the map."
                                       : "No star is selected: centre the map on one.";
        return;
    }
    const orv_content::CacheLookup lookup(*state.cache);
    const model_viewer::ModelViewer& front = *state.model_viewer;
    const map_pages::SystemRef ref = ref_of(*subject);
    // Three results are possible: an error goes to the status line, an empty optional leaves the
    // page that was open, and a page replaces it. A description has no empty case, so it is
    // wrapped to fit the same type.
    orv_core::Result<std::optional<map_pages::Page>> page = std::optional<map_pages::Page>{};
    if (action == Action::Details) {
        auto made = map_pages::description(lookup, front, ref);
        if (made)
            page = std::optional<map_pages::Page>(std::move(*made));
        else
            page = made.error();
    } else if (action == Action::Economy) {
        const navigation::Navigator& nav = *state.navigator;
        const auto tables = nav.market_tables();
        // Gives no name when the market tables are absent, when the index does not fit 32 bits, or
        // when the tables have none for it. The tables are held by reference, which suffices
        // because the function is used within this block.
        const map_pages::CommodityName name = [&tables](std::size_t index) -> std::optional<std::string> {
            if (!tables || index > 0xFFFFFFFF) return std::nullopt;
            const auto text = tables->name(static_cast<std::uint32_t>(index));
            return text ? std::optional<std::string>(*text) : std::nullopt;
        };
        page = map_pages::economy(lookup, front, ref, name);
    } else {
        page = map_pages::people(lookup, front, ref);
    }
    if (!page)
        state.status_line = map_page_error(page.error().text);
    else if (*page)
        maps.page = std::move(**page);
}

// The sky picture at the centre and `level`; true when it replaced the page.
bool picture_page(RunState& state, std::pair<std::int32_t, std::int32_t> centre, std::uint32_t level) {
    // The model viewer must exist; both callers test it first. On failure the old page stays, and
    // the false result tells the zoom not to keep the new level.
    const orv_content::CacheLookup lookup(*state.cache);
    auto page = map_pages::picture(lookup, *state.model_viewer, centre.first, centre.second, level);
    if (!page) {
        state.status_line = map_page_error(page.error().text);
        return false;
    }
    state.maps.page = std::move(*page);
    return true;
}

// The action list of the frame: the console button's, the description I queued, then
// each of F5..F12 pressed.
std::vector<Action> frame_actions(const Context& ctx, const FrameKeys& keys, bool describe, bool& any_key) {
    // The order of the list matters because the actions run one after another on the same page: F8
    // and F12 in one frame first open the picture and then zoom that picture.
    std::vector<Action> actions;
    // A Screen click counts only for page 5; the other screen buttons are not map actions.
    if (keys.click)
        for (std::size_t i = 0; i < kActionKeys.size(); ++i)
            if (keys.click->kind == kActionKeys[i].button &&
                (keys.click->kind != Click::Kind::Screen || keys.click->page == 5))
                actions.push_back(static_cast<Action>(i));
    if (describe) actions.push_back(Action::Details);
    // Set for the function keys alone, not for a console button or I, because only these have to
    // be disarmed afterwards.
    any_key = false;
    for (std::size_t i = 0; i < kActionKeys.size(); ++i)
        if (pressed(ctx, kActionKeys[i].key)) {
            actions.push_back(static_cast<Action>(i));
            any_key = true;
        }
    return actions;
}

}  // namespace

// The drive is captured as it is at the call, so the function is made anew for each star acted on.
// A leg without a fuel figure stays without one; a figure beyond 0x7FFFFFFF is capped to fit the
// signed result.
course::LegFuel leg_fuel(const navigation::Navigator& nav) {
    // The drive table is read from the galaxy tables here, once, not again for each of the
    // thousands of legs that a course search weighs.
    return [drive = nav.drive, table = nav.drives()](std::int32_t distance) -> std::optional<std::int32_t> {
        const auto fuel = navigation::leg_fuel(drive, table, distance);
        if (!fuel) return std::nullopt;
        return static_cast<std::int32_t>(std::min<std::uint32_t>(*fuel, 0x7FFFFFFF));
    };
}

// Movement comes first so that the pointer is matched against the stars where this frame puts
// them. The route map and the navigator must both exist.
bool route_map_keys(RunState& state, const Context& ctx, const FrameKeys& keys) {
    move_route_map(state, ctx, keys);
    const bool describe = point_at_stars(state, ctx, keys);
    if (state.trace) std::cerr << route_trace(state) << std::flush;
    return describe;
}

void map_page_keys(RunState& state, const Context& ctx, const FrameKeys& keys, bool describe) {
    MapsState& maps = state.maps;
    // The galaxy map takes precedence when both are present. When this is false the galaxy map is
    // used untested, so one of the two maps must be open.
    const bool route_map = maps.route && !maps.galaxy;
    std::optional<enhanced_map::Star> current_star;
    std::pair<std::int32_t, std::int32_t> centre{};
    if (route_map) {
        centre = {maps.route->centre_x, maps.route->centre_y};
        // Stays empty without galaxy tables; the star pages then report that no star is selected
        // unless one is being inspected.
        if (state.galaxy_tables) current_star = maps.route->star(*state.galaxy_tables, maps.route->current_id);
    } else {
        centre = {static_cast<std::int32_t>(maps.galaxy->cursor_x), static_cast<std::int32_t>(maps.galaxy->cursor_y)};
    }

    bool any_key = false;
    const std::vector<Action> actions = frame_actions(ctx, keys, describe, any_key);
    // Collected over the whole list and applied once after it, so F11 and F12 in the same frame
    // cancel out.
    std::int64_t zoom_steps = 0;
    for (const Action action : actions) {
        // These three turn away from a single star, so a later star page goes back to the current
        // system.
        if (route_map && (action == Action::Help || action == Action::Controls || action == Action::Picture))
            maps.inspected_star.reset();
        // Worked out again for each action, since an earlier one in the list may have dropped the
        // inspected star.
        const std::optional<enhanced_map::Star> subject =
            route_map ? (maps.inspected_star ? maps.inspected_star : current_star) : maps.galaxy->selection;
        switch (action) {
            case Action::Help:
                maps.page.reset();
                state.status_line =
                    "Map controls: F6 system map, F7 details, F8 picture, F9 economy, F10 people, F11/F12 zoom.";
                maps.lamps = 0;
                break;
            case Action::Controls:
                maps.page.reset();
                state.status_line = "Map controls selected.";
                maps.lamps = lamp::kControls;
                break;
            case Action::Details:
            case Action::Economy:
            case Action::People: star_page(state, action, subject); break;
            case Action::Picture:
                maps.lamps = lamp::kPicture;
                if (!state.model_viewer)
                    state.status_line = "The map's sky needs the model data.";
                else
                    picture_page(state, centre, maps.picture_level);
                break;
            case Action::ZoomIn:
            case Action::ZoomOut: {
                // With a picture open the zoom works on the picture's level; with another page or
                // none it moves the map underneath.
                if (!maps.page || !maps.page->picture) {
                    zoom_steps += action == Action::ZoomIn ? -1 : 1;
                    break;
                }
                // Zooming in lowers the level, so F11 at level 4 asks for level 3. The sum is
                // signed so that zooming in from 1 gives 0 and is refused rather than wrapping
                // round.
                const std::int64_t level = std::int64_t{maps.picture_level} + (action == Action::ZoomIn ? -1 : 1);
                if (level < 1 || level > 255 || !state.model_viewer) break;
                // The level is kept only if its picture was made, so a failure leaves the level
                // and the shown page in agreement.
                if (picture_page(state, centre, static_cast<std::uint32_t>(level)))
                    maps.picture_level = static_cast<std::uint32_t>(level);
                break;
            }
        }
    }

    // Steps are negative for zooming in: one F11 gives 1.25 to the power 1, so the scale grows by
    // a quarter, and one F12 gives 0.8.
    if (zoom_steps != 0) {
        if (route_map) {
            maps.route->zoom_by(std::pow(kKeyZoom, static_cast<double>(-zoom_steps)));
        } else if (maps.galaxy) {
            // A press zooms the galaxy map as the DOS engine's 0.02 s frame did, whatever the
            // frame's length: counted as the frame's share of it, a press would zoom a
            // quarter as far in a 5 ms frame and five times as far in a 0.1 s one.
            const std::int64_t per_step = shift(ctx) ? 2000 : 8000;
            // From a view distance of 20000 one F11 gives 12000, and the next would give 4000 but
            // stops at 8192. The 64-bit sum lets the clamp see a value beyond the 32-bit range.
            const std::int64_t word = std::int64_t{maps.galaxy->view_distance} + zoom_steps * per_step;
            maps.galaxy->view_distance = static_cast<std::int32_t>(std::clamp<std::int64_t>(word, kLeastZoomWord, 0x7FFFFFFF));
        }
    }
    // A function key that has acted on the map must be released before it can act as a held key.
    if (any_key) state.held.disarm(ctx.frame.keys_down);

    // Runs after the actions, so the click is matched against the page as they left it.
    if (route_map && maps.page && state.model_viewer && keys.point && !keys.click && keys.left_press) {
        const auto subject = maps.inspected_star ? maps.inspected_star : current_star;
        // Without a subject no body is looked up, which is why `subject` can be used untested once
        // there is a body.
        const auto body = subject ? map_pages::body_at(*maps.page, keys.point->first, keys.point->second) : std::nullopt;
        if (body) {
            const orv_content::CacheLookup lookup(*state.cache);
            auto page = map_pages::body_info(lookup, *state.model_viewer, ref_of(*subject), static_cast<std::size_t>(*body));
            if (!page)
                state.status_line = map_page_error(page.error().text);
            else if (*page)
                maps.page = std::move(**page);
        }
    }
    // The inspected star lasts only as long as the route map and a page are both there. This comes
    // last because the body click above still needs the star.
    if (!maps.route || !maps.page) maps.inspected_star.reset();
}

// The open map decides: the galaxy map first, then the route map, then the navigator's own galaxy
// view. A map with nothing selected clears the destination, while with no map and another view the
// old destination stays.
void hyperspace_destination(RunState& state) {
    MapsState& maps = state.maps;
    navigation::Navigator& nav = *state.navigator;
    const auto from = [](const std::optional<enhanced_map::Star>& star) -> std::optional<navigation::Destination> {
        if (!star) return std::nullopt;
        return navigation::Destination{.code = star->id, .position = star->position};
    };
    if (maps.galaxy && state.galaxy_tables) {
        // The selection is brought up to date first, so the destination is not one from before the
        // last move of the cursor.
        maps.galaxy->update_selection(*state.galaxy_tables);
        nav.destination = from(maps.galaxy->selection);
    } else if (maps.route) {
        nav.destination = from(maps.route->selected);
    } else if (nav.view == navigation::View::Galaxy) {
        // Cleared first, so an entry without a known position leaves no destination. The sign of
        // `selected` is tested before the cast, since -1 would become a huge index.
        nav.destination.reset();
        if (nav.selected >= 0)
            if (const auto position = nav.system_position(static_cast<std::size_t>(nav.selected)))
                nav.destination = navigation::Destination{.code = nav.entries[static_cast<std::size_t>(nav.selected)].code,
                                                          .position = *position};
    }
}

// Needs the route map and the navigator, and changes neither. The course is checked afresh here,
// so the line shows the route as it stands after this frame's input.
std::string route_trace(const RunState& state) {
    const enhanced_map::EnhancedMap& map = *state.maps.route;
    const navigation::Navigator& nav = *state.navigator;
    // Filled in step, so entry n of both lists belongs to waypoint n of the route.
    std::vector<std::uint32_t> ids;
    std::vector<bool> autos;
    for (const enhanced_map::Waypoint& w : map.route) {
        ids.push_back(w.id);
        autos.push_back(w.auto_plotted);
    }
    std::optional<std::uint32_t> selected;
    if (map.selected) selected = map.selected->id;
    const std::vector<navigation::RouteLeg> legs = map.legs();
    const auto check = nav.check_route(legs);
    std::string outcome;
    if (const auto* ok = std::get_if<navigation::RouteCheck>(&check))
        outcome = format("Ok(({}, {:?}, {}))", ok->distances.size(), ok->seconds, ok->fuel_used);
    else
        outcome = format("Err({:?})", std::get<navigation::RouteProblem>(check).text());
    const std::array<std::int32_t, 2> centre{map.centre_x, map.centre_y};
    return format("trace map centre={} zoom={:.6} route={} auto={} selected={} course=({}, {})\n",
                  orv_core::debug::of(centre), map.scale, orv_core::debug::of(ids), orv_core::debug::of(autos),
                  orv_core::debug::of(selected), nav.route_ready != 0, outcome);
}

}  // namespace orvane::keys
