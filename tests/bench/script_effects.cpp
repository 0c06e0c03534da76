// The world tick's application of mission-script actions and the expansion of script menu
// texts: `apply` with 20 actions of mixed kinds while 16 script objects stand on orbit
// sites (each refreshed once per application), and `expand_all` of 45 menu entries whose
// texts hold macros. The live world is copied back between applications, outside the
// timing.
#include "orv_core/text/message_strings.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/scripts/apply.hpp"
#include "orvane/scripts/assets.hpp"
#include "orvane/scripts/entry_points.hpp"
#include "orvane/scripts/texts.hpp"
#include "support/navigation/world_cache.hpp"
#include "support/npc/ships.hpp"
#include "support/script/script_builder.hpp"
#include "support/scripts/world.hpp"
#include "support/text/text_tables.hpp"

#include "baseline.hpp"

#include <benchmark/benchmark.h>

namespace {

using orvane::scripts::Action;

// Every model number gets the same base ship spec with only its model field replaced, and the
// result is never empty, so no lookup through it can fail for an unknown model.
std::optional<orv_core::ships::ShipSpec> spec_of(std::uint32_t model) {
    auto spec = orv_test::npc::ship_spec();
    spec.model = model;
    return spec;
}

// Gives the script world the tables of one built world cache. The class word of system record 0
// has to be set before payloads() is taken, since the payloads are what the world receives.
void with_tables(orv_test::scripts::ScriptWorld& w) {
    orv_test::navigation::WorldCache tables;
    tables.systems.record(0).class_word = orv_test::scripts::kSystemClass;
    w.cache = tables.payloads();
    w.nav.market_bytes = tables.market.bytes();
}

void BM_ApplyTwentyActionsSixteenOrbitSites(benchmark::State& state) {
    orv_test::scripts::ScriptWorld w;
    with_tables(w);
    const orvane::scripts::Specs specs{.ship = spec_of, .object = spec_of};
    const orvane::scripts::Position reference = {5'000, 0, 0};
    // The phases step by 0x1000, from 0 for the first object to 0xF000 for the sixteenth, which
    // spreads them evenly over the 16-bit range without overflowing it.
    for (std::uint32_t k = 0; k < 16; ++k)
        w.player.script_actions.push_back(Action::Object{
            .serial = 100 + k, .model = 120, .place = 4096 + 1, .seed = 3, .orbit = true, .spin = 0,
            .phase = static_cast<std::uint16_t>(k * 0x1000), .tilt = 0, .radius = 0x00205000, .longitude = 0,
            .rate = 1'000, .site = {}});
    // This untimed application turns the queued objects into orbit sites, so the timed ones start
    // with all 16 in place.
    orvane::scripts::apply(w.player, w.nav, w.cache, reference, specs);
    // SkipWithError does not leave the function: the setup below still runs, but the timed loop is
    // then not entered.
    if (w.nav.script_sites.size() != 16) state.SkipWithError("the orbit sites were not made");
    std::vector<Action> actions;
    // Four rounds of five kinds make the 20 actions. The ids 116 to 119 lie 16 above the serials
    // 100 to 103 of the first four objects, and the new ships' serials, 200 to 203, are clear of
    // the objects' 100 to 115.
    for (std::uint32_t k = 0; k < 4; ++k) {
        actions.push_back(Action::NewShip{.serial = 200 + k, .model = 30, .type = 3});
        actions.push_back(Action::Orbit{.id = static_cast<std::int32_t>(16 + 100 + k), .source = 4097, .orbit = 0x00315000});
        actions.push_back(Action::Canister{.cargo = 5, .tag = 8192 + k, .source = 16 + 3});
        actions.push_back(Action::SetTarget{.ship = 16 + 7, .target = 1});
        actions.push_back(Action::SetSeed{.id = static_cast<std::int32_t>(16 + 100 + k), .seed = 9});
    }
    // Both copies are taken after the sites exist and before the loop changes anything.
    const orvane::navigation::Navigator navigator = w.nav;
    const orvane::flight::Flight record = w.player;
    for (auto _ : state) {
        state.PauseTiming();
        // Without this reset each application would start from what the one before it left, and
        // the iterations would not measure equal work.
        w.nav = navigator;
        w.player = record;
        // The actions go in after the record is restored, because that assignment replaces the
        // whole queue.
        w.player.script_actions = actions;
        state.ResumeTiming();
        auto attackers = orvane::scripts::apply(w.player, w.nav, w.cache, reference, specs);
        benchmark::DoNotOptimize(attackers);
    }
}
BENCHMARK(BM_ApplyTwentyActionsSixteenOrbitSites)->Unit(benchmark::kMicrosecond);

void BM_ExpandAllFortyFiveEntries(benchmark::State& state) {
    orv_test::scripts::ScriptWorld w;
    with_tables(w);
    orv_test::script::Mission m;
    m.states = {orv_test::script::State{orv_test::script::Code().end(), {}}};
    auto loaded = orv_test::script::load_script({m});
    const orvane::scripts::Assets assets{.image = std::move(loaded.image), .stories = {}, .journal = {}, .queries = {}};
    orvane::scripts::Pass pass;
    // One pass before the timing starts the script runtime that the expansion reads; the check
    // below confirms it.
    orvane::scripts::with_all(w.world, assets, pass);
    const auto bytes = orv_test::text::message_tables(
        {{3, {"Deliver to [SyL0(\"a\") for [Pn, [Ca, by [DrL0,3,9]", "Ship [Sh: [Fm0 flies a [SrR"}}});
    const auto messages = orv_core::message_strings::Messages::from_bytes(bytes);
    // A failed table load also ends here: the loop body, the one place that dereferences messages,
    // is then not run.
    if (!w.player.scripts || !messages.ok()) state.SkipWithError("the runtime did not start");
    std::vector<orv_core::script::menu::Entry> entries;
    // The codes alternate between 0x8600 (23 entries) and 0x8601 (22), and the first word differs
    // in every entry.
    for (std::int32_t k = 0; k < 45; ++k)
        entries.push_back({.code = 0x8600 + (k % 2), .words = {k, 0, 0}, .flags = 0, .ship = 0, .extra = {}});
    const orvane::scripts::TextSources sources{
        .commander = "Ilse Varga", .deadline_note = false,
        .model_name = [](std::uint32_t m) -> std::optional<std::string> { return "Hull " + std::to_string(m); }};
    for (auto _ : state) {
        auto texts = orvane::scripts::expand_all(w.world, sources, assets, &*messages, entries);
        benchmark::DoNotOptimize(texts);
    }
}
BENCHMARK(BM_ExpandAllFortyFiveEntries)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
