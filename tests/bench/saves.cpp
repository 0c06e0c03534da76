// The save codec and the quick save: encoding and decoding a document just under the
// 1 MiB limit, and a quick save of an ordinary record into a folder of the system's
// temporary folder (its file and folder flushes included).
#include "orvane/saves/folder.hpp"
#include "support/saves/builders.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

void BM_EncodeNearLimit(benchmark::State& state) {
    const orvane::saves::SaveGame save = orv_test::saves::save_of_size(1'048'000);
    for (auto _ : state) benchmark::DoNotOptimize(orvane::saves::encode_game(save).ok());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1'048'000);
}
BENCHMARK(BM_EncodeNearLimit)->Unit(benchmark::kMillisecond);

void BM_DecodeNearLimit(benchmark::State& state) {
    const std::string text = *orvane::saves::encode_game(orv_test::saves::save_of_size(1'048'000));
    for (auto _ : state) benchmark::DoNotOptimize(orvane::saves::decode_game(text).ok());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1'048'000);
}
BENCHMARK(BM_DecodeNearLimit)->Unit(benchmark::kMillisecond);

void BM_SaveQuick(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
    const std::filesystem::path folder = ::mkdtemp(pattern.data());
    const orvane::saves::SaveGame save = orv_test::saves::sample_save();
    for (auto _ : state)
        if (!orvane::saves::save_quick(folder, save)) std::abort();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveQuick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
