/*
 * Acts on the developer key table, then passes the frame's keys to whichever tool is open. The
 * table runs first, so a tool opened in this frame already reads its own keys in the same frame.
 * The two tools are optionals in the key state, and opening one closes the other, so at most one
 * gets keys. A tool that cannot be built is reported in the status line and the run goes on, while
 * errors from the flight model switch or the lab's calls go back to the caller.
 */
#include "orvane/frame/keys/developer_keys.hpp"

#include "orvane/capture/shots.hpp"
#include "orvane/frame/keys/key_reads.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace orvane::keys {

namespace {

using input::WindowKey;
using orv_core::Result;

void toggle_viewer(RunState& state, const Context& ctx) {
    KeyState& own = state.keys;
    state.held.disarm(ctx.frame.keys_down);
    if (own.tool_viewer) {
        own.tool_viewer.reset();
        return;
    }
    // The other tool closes before the build, so a failed build leaves both closed.
    own.model_lab.reset();
    auto made = model_viewer::ModelViewer::create(*state.cache);
    if (!made) {
        std::cerr << "MODEL VIEWER ERROR: " << made.error().text << "\n";
        state.status_line = "MODEL VIEWER ERROR: " + made.error().text;
        return;
    }
    own.tool_viewer.emplace(std::move(*made));
}

void toggle_lab(RunState& state, const Context& ctx) {
    KeyState& own = state.keys;
    state.held.disarm(ctx.frame.keys_down);
    if (own.model_lab) {
        own.model_lab.reset();
        return;
    }
    own.tool_viewer.reset();
    auto made = model_lab::ModelLab::create(*state.cache);
    if (!made) {
        std::cerr << "MODEL LAB ERROR: " << made.error().text << "\n";
        state.status_line = "MODEL LAB ERROR: " + made.error().text;
        return;
    }
    own.model_lab.emplace(std::move(*made));
}

// A filled `state.original` is itself the switch: clearing it selects the prototype model. When
// the renewal fails, it stays empty and the status line keeps its old text.
Result<void> flight_model_key(RunState& state, const Context& ctx) {
    if (state.original) {
        state.original.reset();
        state.player.system_flight = false;
        state.status_line = "Prototype flight model (developer).";
        return {};
    }
    ORV_TRY_VOID(renew_original_flight(state, ctx.opts.dev));
    state.status_line = "Original flight model.";
    return {};
}

Result<void> developer_table(RunState& state, const Context& ctx, const FrameKeys& keys) {
    // This gate covers the table only: a tool already open still gets its keys when it fails. The
    // cache test must stay, since both toggles dereference the cache.
    if (!ctx.opts.dev || keys.transit || !keys.focused || galaxy_with_map(state) || !state.cache) return {};
    if (pressed(ctx, WindowKey::F11) && ctrl(ctx) && !shift(ctx)) {
        const auto saved = save_screenshot(state.saves.parent_path(), state.screen.output);
        state.status_line = saved ? "Saved " + *saved : "Screenshot failed: " + saved.error().text;
    }
    if (pressed(ctx, WindowKey::F12) && ctrl(ctx)) {
        if (shift(ctx))
            toggle_lab(state, ctx);
        else
            toggle_viewer(state, ctx);
    }
    if (pressed(ctx, WindowKey::O) && !ctrl(ctx) && !shift(ctx) && state.player.mode == flight::Mode::Flight)
        return flight_model_key(state, ctx);
    return {};
}

// (plus) - (minus) of two keys with key repeat.
std::int32_t pair(const Context& ctx, WindowKey plus, WindowKey minus) {
    // Both keys together cancel to 0.
    return (repeated(ctx, plus) ? 1 : 0) - (repeated(ctx, minus) ? 1 : 0);
}

void viewer_keys(model_viewer::ModelViewer& viewer, const Context& ctx) {
    viewer.step(pair(ctx, WindowKey::PageDown, WindowKey::PageUp));
    viewer.turn(pair(ctx, WindowKey::Right, WindowKey::Left), pair(ctx, WindowKey::Up, WindowKey::Down));
    // Two pairs are summed, so the result runs from -2 to 2: keypad plus and Equal together give
    // 2.
    viewer.zoom(pair(ctx, WindowKey::NumPadPlus, WindowKey::Minus) + pair(ctx, WindowKey::Equal, WindowKey::NumPadMinus));
    if (pressed(ctx, WindowKey::Key0)) viewer.fixed_view = kFixedAhead;
    if (pressed(ctx, WindowKey::Key5)) viewer.fixed_view = kFixedHalf;
    if (pressed(ctx, WindowKey::Key9)) viewer.fixed_view = kFixedFull;
    // C clears the low 16 bits and keeps the angle: 0x80000001 becomes 0x80000000.
    if (pressed(ctx, WindowKey::C))
        viewer.fixed_view = static_cast<std::int64_t>(static_cast<std::uint64_t>(viewer.fixed_view) & ~0xFFFFull);
    // The gear switch: still, then opening (1), then closing (-1), then still again.
    if (pressed(ctx, WindowKey::G)) viewer.gear_motion = viewer.gear_motion == 0 ? 1 : viewer.gear_motion > 0 ? -1 : 0;
    if (pressed(ctx, WindowKey::T)) viewer.rate = (viewer.rate + 1) % 4;
    if (pressed(ctx, WindowKey::E)) viewer.cycle_thrust();
    // A step of 0.0166 s gives 17 ms. NaN is tested apart because clamp would let it through, and
    // casting NaN or an out-of-range value to an integer is undefined.
    const double ms = std::round(ctx.frame.dt * 1000.0);
    viewer.advance(static_cast<std::uint32_t>(std::isnan(ms) ? 0.0 : std::clamp(ms, 0.0, 4'294'967'295.0)));
}

Result<void> lab_keys(model_lab::ModelLab& lab, const Context& ctx) {
    if (pressed(ctx, WindowKey::Tab)) lab.cycle_view();
    const std::int32_t face = (pressed(ctx, WindowKey::Period) ? 1 : 0) - (pressed(ctx, WindowKey::Comma) ? 1 : 0);
    // Comma and Period together give 0, which makes no call. The first lab call that fails returns
    // at once, so the keys below it are not read in that frame.
    if (face != 0) ORV_TRY_VOID(lab.step_face(face));
    if (pressed(ctx, WindowKey::Key1)) ORV_TRY_VOID(lab.select(0));
    if (pressed(ctx, WindowKey::Key2)) ORV_TRY_VOID(lab.select(1));
    if (pressed(ctx, WindowKey::Key0)) lab.input = 0;
    if (pressed(ctx, WindowKey::Key5)) lab.input = 32768;
    if (pressed(ctx, WindowKey::Key9)) lab.input = 65535;
    const std::int32_t dx = pair(ctx, WindowKey::Right, WindowKey::Left);
    const std::int32_t dy = pair(ctx, WindowKey::Up, WindowKey::Down);
    if (dx != 0 || dy != 0) ORV_TRY_VOID(lab.turn(dx, dy));
    return {};
}

}  // namespace

Result<void> developer_keys(RunState& state, const Context& ctx, FrameKeys& keys) {
    ORV_TRY_VOID(developer_table(state, ctx, keys));
    KeyState& own = state.keys;
    if (own.tool_viewer)
        viewer_keys(*own.tool_viewer, ctx);
    else if (own.model_lab)
        ORV_TRY_VOID(lab_keys(*own.model_lab, ctx));
    return {};
}

}  // namespace orvane::keys
