/*
 * Builds the callback that turns a contract number into its text: the scripts supply a row, the
 * row becomes a menu entry, and expansion yields the string.
 */
#include "orvane/frame/contract_rows.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orvane/app/run_state.hpp"
#include "orvane/scripts/assets.hpp"
#include "orvane/scripts/entry_points.hpp"
#include "orvane/scripts/queries.hpp"
#include "orvane/scripts/texts.hpp"
#include "orvane/ships/ship_list.hpp"

#include <iostream>
#include <span>

namespace orvane::frame {

ContractText contract_text(RunState& state, const scripts::Assets* assets, const scripts::Commerce& commerce) {
    if (!assets) return {};
    return [&state, assets, &commerce](std::int32_t contract) -> std::optional<std::string> {
        // Checked on each call, not when the callback is made, because it holds `state` by
        // reference and sees its current navigator and cache.
        if (!state.navigator || !state.cache) return std::nullopt;
        // The world and the model-name callback both refer to this local, so it must outlive the
        // expansion below.
        const orv_content::CacheLookup cache(*state.cache);
        scripts::World world{state.player, *state.navigator, cache, commerce, std::cerr};
        const auto row = scripts::contract_row(world, &assets->image, contract);
        if (!row) return std::nullopt;
        const orv_core::script::menu::Entry entry = scripts::contract_entry(*row);
        const scripts::TextSources sources{
            .commander = state.commander.name,
            .deadline_note = state.config.enhancements.mission_fixes,
            .model_name = [&cache](std::uint32_t model) { return ships::model_name(cache, model); },
        };
        const auto* messages = state.message_table ? &*state.message_table : nullptr;
        // A span over the single entry goes in, so the first text returned is this contract's; a
        // failure is reported and costs just this row.
        auto texts = scripts::expand_all(world, sources, *assets, messages, std::span(&entry, 1));
        if (!texts) {
            scripts::report(std::cerr, texts.error().text);
            return std::nullopt;
        }
        if (texts->empty()) return std::nullopt;
        return std::move(texts->front());
    };
}

}  // namespace orvane::frame
