#include "orvane/frame/keys/dispatch.hpp"

#include "orvane/display/viewport.hpp"
#include "orvane/docked/docked_stage.hpp"
#include "orvane/frame/keys/combat_keys.hpp"
#include "orvane/frame/keys/console_keys.hpp"
#include "orvane/frame/keys/developer_keys.hpp"
#include "orvane/frame/keys/launch_keys.hpp"
#include "orvane/frame/keys/map_keys.hpp"
#include "orvane/frame/keys/pause_chain.hpp"

#include <algorithm>

namespace orvane::keys {

FrameKeys frame_keys(RunState& state, const Context& ctx) {
    const session::Frame& f = ctx.frame;
    FrameKeys keys;
    keys.focused = f.active != 0;
    keys.transit = state.navigator && state.navigator->transit.has_value();
    keys.left_press = f.left && !state.keys.left_was_down;
    state.keys.left_was_down = f.left;
    if (f.mouse)
        keys.point = display::logical_point(state.config.display, f.width, f.height, f.mouse->first, f.mouse->second);

    // Hold times: a key down keeps the instant it went down, a released key is forgotten.
    const double now = state.session.elapsed();
    std::erase_if(state.keys.hold_since, [&](const auto& held) {
        return std::find(f.keys_down.begin(), f.keys_down.end(), held.first) == f.keys_down.end();
    });
    for (input::WindowKey k : f.keys_down) state.keys.hold_since.try_emplace(k, now);
    return keys;
}

orv_core::Result<End> dispatch(RunState& state, const Context& ctx) {
    FrameKeys keys = frame_keys(state, ctx);
    ORV_TRY(const End end, pause_chain(state, ctx, keys));
    if (end != End::Continue) return end;

    console_keys(state, ctx, keys);
    // The map and navigation-list keys, with the route map and the map pages; Enter on the
    // galaxy view counts as the hyperspace key for the stretches after them.
    ORV_TRY(const bool galaxy_enter, map_keys(state, ctx, keys));
    Context after = ctx;
    after.galaxy_enter = ctx.galaxy_enter || galaxy_enter;
    ORV_TRY_VOID(combat_keys(state, after, keys));
    ORV_TRY_VOID(developer_keys(state, after, keys));
    pause_key(state, after, keys);
    ORV_TRY_VOID(launch_keys(state, after, keys));
    // The docked screens: their lists, the mission scripts' screen runs and menu, the
    // menu's keys and clicks, the launch request, the fine and the hull stepping.
    ORV_TRY_VOID(docked::docked_keys(state, after, keys));
    // The docked screens, the mission dialogs and the saving, mining, strike and
    // docking-request keys run here once they are built.
    return End::Continue;
}

}  // namespace orvane::keys
