// The navigator's save record: writing and reading a record whose save document comes
// near the 1 MiB limit (ships, up to 256, then effects up to the size), alone and through the
// save codec with its validation.
#include "orvane/saves/save_game.hpp"
#include "support/navigation/save_records.hpp"
#include "support/npc/ships.hpp"
#include "support/player/records.hpp"

#include "baseline.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace nav = orvane::navigation;
namespace saves = orvane::saves;

constexpr std::size_t kTarget = 1'040'000;

// The document's size, or none once it is over the limit.
std::optional<std::size_t> size_of(const saves::SaveGame& save) {
    const auto text = saves::encode_game(save);
    return text ? std::optional<std::size_t>(text->size()) : std::nullopt;
}

// Copies of the first element of `list` added, up to `most` in all, while the document
// stays under kTarget: each copy adds the same number of bytes.
template <class T>
void fill(saves::SaveGame& save, std::vector<T>& list, std::size_t most) {
    const std::size_t before = size_of(save).value();
    list.push_back(list[0]);
    const auto after = size_of(save);
    if (!after || *after > kTarget) {
        list.pop_back();
        return;
    }
    const std::size_t room = (kTarget - *after) / (*after - before);
    list.resize(std::min(most, list.size() + room), list[0]);
}

// Ships up to 256, then effects up to 4,096.
saves::SaveGame save_near_limit() {
    saves::SaveGame save = saves::SaveGame::create(saves::Commander::defaults(), orv_test::player::in_flight(),
                                                   orv_test::navigation::full_record());
    fill(save, save.navigation->ships, 256);
    fill(save, save.navigation->runtime->effects, 4'096);
    if (!size_of(save)) std::abort();
    return save;
}

const saves::SaveGame& save() {
    static const saves::SaveGame s = save_near_limit();
    return s;
}

void BM_NavigatorRecordWrite(benchmark::State& state) {
    (void)save();  // made before the timing
    std::size_t bytes = 0;
    for (auto _ : state) {
        orv_core::json::Writer w;
        save().navigation->write_json(w);
        bytes = w.text()->size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["ships"] = static_cast<double>(save().navigation->ships.size());
    state.counters["effects"] = static_cast<double>(save().navigation->runtime->effects.size());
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
