// The navigator's save record: writing and reading a record whose save document comes
// near the 1 MiB limit (256 ships, then effects up to the size), alone and through the
// save codec with its validation.
#include "orvane/saves/save_game.hpp"
#include "support/navigation/save_records.hpp"
#include "support/npc/ships.hpp"
#include "support/player/records.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

namespace nav = orvane::navigation;
namespace saves = orvane::saves;

constexpr std::size_t kTarget = 1'000'000;

saves::SaveGame save_near_limit() {
    nav::NavigatorSave record = orv_test::navigation::full_record();
    record.ships.resize(256, record.ships[0]);
    saves::SaveGame save =
        saves::SaveGame::create(saves::Commander::defaults(), orv_test::player::in_flight(), record);
    auto& effects = save.navigation->runtime->effects;
    while (effects.size() < 4'096 && saves::encode_game(save)->size() < kTarget) effects.resize(effects.size() + 64, effects[0]);
    if (!saves::encode_game(save)) std::abort();
    return save;
}

const saves::SaveGame& save() {
    static const saves::SaveGame s = save_near_limit();
    return s;
}

void BM_NavigatorRecordWrite(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        orv_core::json::Writer w;
        save().navigation->write_json(w);
        bytes = w.text()->size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_NavigatorRecordWrite)->Unit(benchmark::kMillisecond);

void BM_NavigatorRecordRead(benchmark::State& state) {
    orv_core::json::Writer w;
    save().navigation->write_json(w);
    const std::string text = *w.text();
    for (auto _ : state) {
        auto read = orv_core::json::read_document<nav::NavigatorSave>(
            text, [](orv_core::json::Reader& in) { return nav::NavigatorSave::read_json(in); });
        if (!read) std::abort();
        benchmark::DoNotOptimize(read->ships.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NavigatorRecordRead)->Unit(benchmark::kMillisecond);

void BM_SaveWithNavigatorRoundTrip(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto text = saves::encode_game(save());
        const auto back = saves::decode_game(*text);
        if (!back) std::abort();
        bytes = text->size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveWithNavigatorRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
