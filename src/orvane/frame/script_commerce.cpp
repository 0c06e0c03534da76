/*
 * Wraps the loop state in the callables through which scripts ask for cargo room and change
 * equipment. Each call builds its own cache lookup and dockside view, so neither outlives the
 * call.
 */
#include "orvane/frame/script_commerce.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orvane/actions/station_commerce.hpp"
#include "orvane/app/run_state.hpp"
#include "orvane/station/dockside.hpp"
#include "orvane/trade/trade.hpp"

namespace orvane::frame {

namespace {

const model_viewer::ModelViewer* model_front(const RunState& state) {
    return state.model_viewer ? &*state.model_viewer : nullptr;
}

// One body serves both fitting and removal: the flag is copied into the callable, while the state
// is held by reference. The loadout, combat record, purse and free space are the script's own
// arguments, passed on beside the player's record.
scripts::Commerce::Outfit outfit(RunState& state, bool fitting) {
    return [&state, fitting](std::uint32_t item, orv_core::equipment::Loadout& loadout, combat::Combat& combat,
                             std::int32_t purse, std::int32_t free_space) {
        if (!state.navigator || !state.cache) return false;
        const orv_content::CacheLookup cache(*state.cache);
        const station::NavigatorDockside dockside(*state.navigator);
        return outfit_for_scripts(dockside, cache, state.player, model_front(state), item, fitting, loadout, combat,
                                  purse, free_space);
    };
}

}  // namespace

scripts::Commerce script_commerce(RunState& state) {
    return {.capacity = [&state](const flight::Flight& record) -> std::int32_t {
                if (!state.navigator || !state.cache) return 0;
                const orv_content::CacheLookup cache(*state.cache);
                return trade::capacity(station::NavigatorDockside(*state.navigator), cache, record);
            },
            .fit = outfit(state, true),
            .remove = outfit(state, false)};
}

}  // namespace orvane::frame
