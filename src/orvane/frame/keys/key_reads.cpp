/*
 * Holds the reads that the key handlers share: presses and modifiers, what is on screen, which
 * console button a press hits and how long a key has been down. It also asks the mission scripts
 * for permission and builds the original flight model into `state.original`. The hold times rest
 * on `hold_since`, which `frame_keys` updates at the start of the dispatch, before the handlers
 * run.
 */
#include "orvane/frame/keys/key_reads.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orvane/actions/flight_model.hpp"
#include "orvane/frame/keys/maps_state.hpp"
#include "orvane/scripts/assets.hpp"
#include "orvane/scripts/commerce.hpp"
#include "orvane/scripts/entry_points.hpp"
#include "orvane/scripts/queries.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace orvane::keys {

using input::WindowKey;

bool pressed(const Context& ctx, WindowKey key) { return ctx.frame.is_key_pressed(key, session::KeyRepeat::No); }
bool repeated(const Context& ctx, WindowKey key) { return ctx.frame.is_key_pressed(key, session::KeyRepeat::Yes); }
bool down(const Context& ctx, WindowKey key) { return ctx.frame.is_key_down(key); }
bool ctrl(const Context& ctx) { return down(ctx, WindowKey::LeftCtrl) || down(ctx, WindowKey::RightCtrl); }
bool shift(const Context& ctx) { return down(ctx, WindowKey::LeftShift) || down(ctx, WindowKey::RightShift); }
// False in a frame without a click.
bool clicked(const FrameKeys& keys, console::Click::Kind kind) { return keys.click && keys.click->kind == kind; }

bool galaxy_with_map(const RunState& state) {
    return state.navigator && state.navigator->view == navigation::View::Galaxy && open_maps(state).galaxy_or_route;
}

bool flight_console(const RunState& state) { return !state.keys.combat_console && !state.status_open; }

// Gives 255 unless a new left press with a known point lands while the flight console shows, with
// focus, outside transit and with no tool open.
std::uint8_t systems_button(const RunState& state, const FrameKeys& keys) {
    if (!keys.left_press || !keys.point || !keys.focused || keys.transit || state.keys.tool_open() ||
        !flight_console(state))
        return 255;
    const auto [x, y] = *keys.point;
    // A negative coordinate would wrap in the cast below: -1 would become 4294967295.
    if (x < 0 || y < 0) return 255;
    return console::systems_click(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
}

bool scripts_permit(RunState& state, const Context& ctx, std::uint32_t global, std::int32_t value) {
    // Without a navigator, a cache or scripts there is nothing to ask, and the answer is yes.
    if (!state.navigator || !state.cache || !ctx.scripts) return true;
    static const scripts::Commerce kNoCommerce{};
    const orv_content::CacheLookup lookup(*state.cache);
    scripts::World world{state.player, *state.navigator, lookup, ctx.commerce ? *ctx.commerce : kNoCommerce, std::cerr};
    return scripts::permits(world, &ctx.scripts->image, global, value);
}

// Counts 50 to the second, truncated: 0.39 s gives 19. A key that is not down gives 0.
std::uint32_t hold_count(const RunState& state, WindowKey key) {
    const auto it = state.keys.hold_since.find(key);
    if (it == state.keys.hold_since.end()) return 0;
    const double count = (state.session.elapsed() - it->second) * 50.0;
    // Written as a negation so that NaN also gives 0.
    if (!(count > 0)) return 0;
    return static_cast<std::uint32_t>(std::min(std::trunc(count), 4'294'967'295.0));
}

orv_core::Result<void> renew_original_flight(RunState& state, bool dev) {
    if (!state.cache) return orv_core::Error{"The content cache is not loaded."};
    // Without the model viewer the table passed on is empty.
    const auto* front = state.model_viewer ? &*state.model_viewer : nullptr;
    const std::span<const std::optional<orv_core::ships::ShipStats>> table =
        front ? std::span(front->ship_stats) : std::span<const std::optional<orv_core::ships::ShipStats>>{};
    auto made = source_flight_model(*state.cache, table, state.player, static_cast<std::uint32_t>(state.time_accel),
                                    dev ? StatsSource::Table : StatsSource::Cache);
    // A failure returns before the emplace, so an existing flight state stays as it was.
    if (!made) return std::move(made).error();
    // Straight from the result into its place: the flight state holds large tables, and
    // a move through a local is one copy of them more.
    state.original.emplace(std::move(*made));
    return {};
}

}  // namespace orvane::keys
