// The key and click dispatch of a playing frame, run after the world tick and before the
// player's flight step. Its stretches run in this order, each in its own file:
//   pause_chain.cpp    full screen, the Escape chain and the preference pages in play
//                      (Alt+Enter ends the frame; while the pages are open they take it whole)
//   console_keys.cpp   the console click, acceleration, pause button, map views, status
//                      pages, combat console, station services (steps 1-14)
//   map_keys.cpp       the places list, the galaxy view and its maps, the system and galaxy
//                      maps' keys, the navigation list; route_keys.cpp the route map and
//                      the map keys F5..F12 with the planet pages
//   combat_keys.cpp    hyperspace, autopilot, targeting, ECM, chaff, missiles
//   developer_keys.cpp screenshot, flight model switch, model viewer and model lab
//   console_keys.cpp   P and the turret aim while paused (step 15)
//   launch_keys.cpp    launch, gear, engines, labels, escape, camera views, external camera
//   (the docked screens and the remaining keys come here)
// Messages go to `status_line`, to `pending_log` with a kind, or as events pushed onto it.
#pragma once

#include "orv_core/base/result.hpp"
#include "orvane/app/options.hpp"
#include "orvane/app/run_state.hpp"
#include "orvane/frame/keys/key_state.hpp"
#include "orvane/platform/pacer.hpp"
#include "orvane/session/frame.hpp"

namespace orvane::scripts {
struct Assets;
struct Commerce;
}  // namespace orvane::scripts

namespace orvane::keys {

// What a frame's dispatch is given besides the loop state.
struct Context {
    const Options& opts;
    const session::Frame& frame;
    double step = 0;            // the simulation step, seconds
    platform::Clock& clock;     // takes the frame's time stamp anew after the Escape chain
    bool accel_forced = false;  // the loop head forced the acceleration back to 1X this frame
    // Enter while the navigator's view is the galaxy view, as the map dispatch decided;
    // it counts as the hyperspace key.
    bool galaxy_enter = false;
    // The mission scripts asked for permission; none: they cannot answer, and permit.
    const scripts::Assets* scripts = nullptr;
    const scripts::Commerce* commerce = nullptr;
};

// How the dispatch leaves the frame.
enum class End : std::uint8_t {
    Continue,  // the rest of the frame runs
    Frame,     // the frame ends here (full screen toggled, or the preference pages took it)
    Quit,      // the player quit from the preference pages: the run ends normally
};

// The whole dispatch over the loop state; an error ends the run with its text.
orv_core::Result<End> dispatch(RunState& state, const Context& ctx);

// The frame's facts: focus, transit, the left press and its frame point.
FrameKeys frame_keys(RunState& state, const Context& ctx);

}  // namespace orvane::keys
