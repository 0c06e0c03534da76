// The close of a playing frame's drawing: what the flight view is drawn from (the player's
// record, or while the station lift is shown a copy of it in the docked station's launch
// seat), the hyperspace timers handed to the screen (the streak transit or the transit
// animation, the arrival display after a streak transit, the jump countdown), the frame
// composed, and the navigation overlays drawn over it (the body list, the systems list
// with its plot, the places list).
#pragma once

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/result.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/navigation/transit.hpp"
#include "orvane/screen/screen.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane {
struct RunState;
}

namespace orvane::frame {

// How long the arrival display stays after a streak transit, in wall-clock seconds.
inline constexpr double kArrivalSeconds = 2.0;
// The jump charge's length: the countdown starts here.
inline constexpr double kChargeSeconds = 5.0;
// The systems list's title and its help line when the status line is empty.
inline constexpr std::string_view kSystemsTitle = "SYSTEMS: H HYPERSPACES TO THE SELECTED";
inline constexpr std::string_view kSystemsHelp = "MAP ICON/G SYSTEMS  H HYPERSPACE  ENTER";

// Kept between frames: whether the last frame showed the streak transit, when the one
// seen last ended (session seconds) and its length in real seconds.
struct TransitWatch {
    bool seen = false;
    std::optional<double> arrival;
    double total = 0;
};

// The screen's hyperspace inputs of one frame.
struct HyperspaceTimers {
    std::optional<std::pair<double, double>> transit;  // (elapsed, total) real seconds of the streak transit
    std::optional<std::uint16_t> animation;            // the transit scene's phase word
    std::optional<std::pair<double, double>> arrival;  // (seconds since it ended, its total)
    std::optional<double> countdown;                   // seconds left of the jump charge; may go below 0
};

// The timers at session time `now`: the running transit (none: no transit) shown as
// streaks or as the transit scene by `streaks`; the arrival display for 2.0 s of `now`
// after the streaks end, whatever the time acceleration; the countdown while `may_charge`
// (in flight, not dying), no streak transit runs, `streaks` is on and a charge started.
HyperspaceTimers hyperspace_timers(TransitWatch& watch, const navigation::Transit* transit, bool streaks,
                                   bool may_charge, std::optional<double> charge_started, double now);

// Whether the frame shows the station lift: the player docked, and a launch sequence under
// way at a station or the lift view asked for (without a navigator only the latter).
bool lift_shown(const RunState& state);

// The record the lift view is drawn from: the player's, marked in flight, in the launch seat
// of the docked station when there is one, facing out of its port (turned with a rotating
// station), else facing the nearest world.
flight::Flight lift_view_record(const RunState& state, const orv_content::AssetLookup& cache);

// Composes the frame at session time `now`: the lift view, or the hyperspace timers (a
// countdown that is not shown drops the jump charge) and the player's record.
void compose_frame(RunState& state, const orv_content::AssetLookup& cache, double now);

// The navigation list's rows: one per listed body, its name, whether the list's cursor is
// on it and whether it is the autopilot's target; and the help line of the body under the
// cursor ("{name} {kind} {range} PAGE {}/{}  LEFT/RIGHT: PAGES", capitals), empty without one.
struct NavList {
    std::vector<screen::NavRow> rows;
    std::string help;
};
NavList nav_list(const navigation::Navigator& nav, const navigation::Triple64& player);

// The overlays over the composed frame: the developer model viewer alone when open, else
// the model lab, else the navigation view. The lab's drawing error is the run's: it ends
// the game with its text.
orv_core::Result<void> draw_overlays(RunState& state);

// Draws the open navigation view over the frame: shown with a navigator, in flight, not
// dying, no galaxy or route map open. Ranges are measured from the DOS flight's position
// (the origin without that flight state).
void navigation_overlay(RunState& state);

}  // namespace orvane::frame
