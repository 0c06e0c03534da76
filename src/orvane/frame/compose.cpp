/*
 * Chooses the record and hyperspace inputs that a playing frame is drawn from, then lays lists
 * over the result. compose_frame draws either the lift view, from a record built on the side, or
 * the player's own record with the timers of hyperspace_timers. Those timers rely on the transit
 * watch in the run state, which carries the end of a streak transit from one frame to the next.
 * draw_overlays belongs after compose_frame, because the lists go over a finished frame.
 */
#include "orvane/frame/compose.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"
#include "orvane/actions/ship_position.hpp"
#include "orvane/app/run_state.hpp"
#include "orvane/navigation/entries.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane::frame {

namespace {

// Player record units are 9,700 DOS position units.
constexpr double kRecordUnit = 9'700.0;

bool in_flight(const RunState& state) { return state.player.mode == flight::Mode::Flight; }

// The station whose lift is shown: the docked body, else the sequence's station.
std::optional<std::size_t> lift_station(const navigation::Navigator& nav) {
    // Each index is checked against the body list, so the caller may index with the result
    // directly. A docked index out of range falls through to the sequence's station.
    if (nav.docked && *nav.docked < nav.bodies.size()) return nav.docked;
    if (nav.sequence && nav.sequence->station < nav.bodies.size()) return nav.sequence->station;
    return std::nullopt;
}

// Turns the record toward `target` by yaw and pitch, its stored axes dropped.
void turn_toward(flight::Flight& record, const navigation::Triple64& from, const navigation::Triple64& target) {
    const std::array<double, 3> d{static_cast<double>(target[0]) - static_cast<double>(from[0]),
                                  static_cast<double>(target[1]) - static_cast<double>(from[1]),
                                  static_cast<double>(target[2]) - static_cast<double>(from[2])};
    // The floor of 1 avoids a division by zero when both points are the same; yaw and pitch then
    // come out as 0.
    const double length = std::max(std::hypot(d[0], d[1], d[2]), 1.0);
    double yaw = std::atan2(d[0] / length, d[2] / length);
    // atan2 answers from -pi to pi, while the record gets 0 to 2 pi: a target straight along
    // negative x gives -pi/2, stored as 3 pi/2.
    if (yaw < 0) yaw += 2 * std::numbers::pi;
    record.yaw = yaw;
    record.pitch = std::asin(std::clamp(d[1] / length, -1.0, 1.0));
    // The axes copied from the player belong to the old heading and would contradict the new
    // angles.
    record.axes.reset();
}

}  // namespace

// Detects the end of a streak transit by comparing this frame with the watch: the first call
// without streaks after one with them stamps `arrival`, once. Switching streaks off in mid-transit
// counts as an end too. The watch changes from call to call, so it must be the same object each
// frame.
HyperspaceTimers hyperspace_timers(TransitWatch& watch, const navigation::Transit* transit, bool streaks,
                                   bool may_charge, std::optional<double> charge_started, double now) {
    HyperspaceTimers out;
    if (transit) {
        if (streaks)
            out.transit = transit->real_seconds();
        else
            out.animation = static_cast<std::uint16_t>(std::min<std::uint32_t>(transit->animation(), 0xFFFF));
    }
    if (out.transit) {
        watch.seen = true;
        watch.arrival.reset();
        // Refreshed while the transit runs, because the arrival display still needs the total once
        // the transit is gone.
        watch.total = out.transit->second;
    } else if (watch.seen) {
        watch.seen = false;
        watch.arrival = now;
    }
    if (watch.arrival) {
        // For a transit found ended at 50.0, a call at 51.5 reports 1.5; at 52.0 the difference is
        // no longer below 2.0, so the stamp is dropped.
        const double since = now - *watch.arrival;
        if (since < kArrivalSeconds)
            out.arrival = std::pair{since, watch.total};
        else
            watch.arrival.reset();
    }
    // A charge started at 10.0 gives 3.0 at 12.0 and -1.0 at 16.0; running past zero does not end
    // the countdown here.
    if (may_charge && !out.transit && streaks && charge_started) out.countdown = kChargeSeconds - (now - *charge_started);
    return out;
}

bool lift_shown(const RunState& state) {
    if (in_flight(state)) return false;
    // Tested before the navigator, so that the requested view also works without one.
    if (state.keys.lift_view) return true;
    if (!state.navigator) return false;
    const navigation::Navigator& nav = *state.navigator;
    return nav.sequence && nav.sequence->launching;
}

flight::Flight lift_view_record(const RunState& state, const orv_content::AssetLookup& cache) {
    // The seat, mode and heading are set on this copy, so drawing the lift leaves the player's
    // record as it was.
    flight::Flight copy = state.player;
    copy.mode = flight::Mode::Flight;
    if (!state.navigator) return copy;
    const navigation::Navigator& nav = *state.navigator;
    const std::optional<std::size_t> station = lift_station(nav);
    std::optional<navigation::Triple64> seat;
    if (station) seat = nav.launch_seat(*station);
    if (seat)
        for (std::size_t i = 0; i < 3; ++i) copy.position[i] = static_cast<double>((*seat)[i]) / kRecordUnit;
    // The seat is already in DOS position units and needs no conversion; the record stores it
    // divided by 9,700, so a seat coordinate of 19,400 is 2.0 there.
    const navigation::Triple64 from = seat ? *seat : ship_position(nullptr, copy);

    // A port exists only when there is a station, which is what lets the branch below dereference
    // `station` without a test of its own.
    const std::optional<docking::Port> port = station ? nav.port(*station) : std::nullopt;
    if (port) {
        if (const auto rows = nav.spun_rows(cache, *station))
            copy.axes = *rows;
        else
            copy.axes = axes_looking_at({0, 0, 0}, port->offset);
    } else if (const auto world = nav.nearest_world(from)) {
        // With neither a port nor a world the copy keeps the player's heading.
        turn_toward(copy, from, *world);
    }
    return copy;
}

namespace {

// Whether navigation_overlay draws a list over the frame.
bool overlay_shown(const RunState& state) {
    // Shared by navigation_overlay and places_shown, so the places flag given to the screen before
    // composing follows the same conditions as the list drawn afterwards.
    return state.navigator && !state.player.death && in_flight(state) && !state.maps.galaxy && !state.maps.route &&
           state.navigator->view != navigation::View::Closed;
}

bool places_shown(const RunState& state) {
    return overlay_shown(state) && state.navigator->view == navigation::View::Places;
}

}  // namespace

void compose_frame(RunState& state, const orv_content::AssetLookup& cache, double now) {
    screen::Screen& screen = state.screen;
    // Cleared before the lift branch, which returns early: values left from the previous frame
    // would otherwise still be set when the lift is drawn.
    screen.hyperspace = false;
    screen.transit.reset();
    screen.arrival.reset();
    screen.charging.reset();
    model_viewer::ModelViewer* front = state.model_viewer ? &*state.model_viewer : nullptr;
    if (lift_shown(state)) {
        screen.places_list = false;
        screen.draw(lift_view_record(state, cache), state.view, front);
        return;
    }

    const navigation::Transit* transit =
        state.navigator && state.navigator->transit ? &*state.navigator->transit : nullptr;
    const bool may_charge = in_flight(state) && !state.player.death;
    std::optional<double> started;
    if (state.keys.jump_charge) started = state.keys.jump_charge->started;
    const HyperspaceTimers timers =
        hyperspace_timers(state.transit_watch, transit, state.config.enhancements.hyperspace_streaks, may_charge,
                          started, now);
    if (timers.transit) {
        screen.hyperspace = true;
        screen.hyperspace_elapsed = timers.transit->first;
        screen.hyperspace_total = timers.transit->second;
    }
    screen.transit = timers.animation;
    screen.arrival = timers.arrival;
    screen.charging = timers.countdown;
    // A charge lasts only as long as its countdown: death, leaving flight, a streak transit or
    // streaks switched off cancels it. The lift branch returns before this and leaves the charge
    // alone.
    if (!timers.countdown) state.keys.jump_charge.reset();
    screen.places_list = places_shown(state);
    screen.draw(state.player, state.view, front);
}

NavList nav_list(const navigation::Navigator& nav, const navigation::Triple64& player) {
    NavList out;
    const std::vector<std::size_t> shown = nav.listed();
    // The cursor is a row number and the target a body index, so they are compared with different
    // things. If bodies 4 and 7 are listed, a selection of 1 puts the cursor on body 7, and so
    // does a target of 7 for its mark.
    for (std::size_t k = 0; k < shown.size(); ++k)
        out.rows.push_back({.text = nav.bodies[shown[k]].name,
                            .cursor = std::int64_t{nav.selected} == static_cast<std::int64_t>(k),
                            .target = nav.target == shown[k]});
    if (const auto body = nav.selected_body(shown)) {
        const navigation::Body& b = nav.bodies[*body];
        // The page is stored from 0 and capped at the last one for display: a stored 5 with 3
        // pages reads PAGE 3/3.
        out.help = orv_core::format("{} {} {} PAGE {}/{}  LEFT/RIGHT: PAGES", orv_core::text::ascii_upper(b.name),
                                    orv_core::text::ascii_upper(navigation::kind_word(b.kind)),
                                    orv_core::text::ascii_upper(navigation::range_label(player, b.position)),
                                    std::uint64_t{std::min(nav.page, nav.pages() - 1)} + 1, nav.pages());
    }
    return out;
}

void navigation_overlay(RunState& state) {
    if (!overlay_shown(state)) return;
    const navigation::Navigator& nav = *state.navigator;
    // Kept from the DOS engine: without its flight state the ranges are measured from the
    // origin, not from the prototype's position.
    const navigation::Triple64 player = state.original ? state.original->absolute_position() : navigation::Triple64{};
    screen::Screen& screen = state.screen;
    switch (nav.view) {
        // Already ruled out by overlay_shown; the case completes the switch.
        case navigation::View::Closed: return;
        case navigation::View::System: {
            const NavList list = nav_list(nav, player);
            screen.draw_nav_list(list.rows, list.help);
            screen.recompose();  // the list is drawn into the frame only
            return;
        }
        case navigation::View::Galaxy: {
            const std::vector<std::string> rows = nav.lines(player);
            std::vector<screen::PlotPoint> points;
            for (const navigation::MapPoint& p : nav.points(player))
                points.push_back(
                    {.x = p.x, .y = p.y, .kind = static_cast<std::uint8_t>(p.kind), .highlighted = p.selected});
            const std::string_view help = state.status_line.empty() ? kSystemsHelp : state.status_line;
            // A negative selection is raised to 0, since the conversion to an unsigned index would
            // make it huge.
            screen.draw_map(kSystemsTitle, rows, static_cast<std::size_t>(std::max(nav.selected, 0)), points, help);
            return;
        }
        case navigation::View::Places: {
            const std::vector<std::string> names = nav.lines(player);
            screen.draw_places(names, names.size());
            return;
        }
    }
}

// One of the three draws per frame, so an open tool hides the navigation list without closing its
// view. Only the lab's result is passed on; the other paths end in success.
orv_core::Result<void> draw_overlays(RunState& state) {
    if (state.keys.tool_viewer)
        state.screen.draw_model_viewer(*state.keys.tool_viewer);
    else if (state.keys.model_lab)
        return state.screen.draw_model_lab(*state.keys.model_lab);
    else
        navigation_overlay(state);
    return {};
}

}  // namespace orvane::frame
