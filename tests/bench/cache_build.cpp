// The content cache of a run, made from a whole synthetic installation (the CD layout with
// its DATA folder): the inspection alone, the assembly from the inspection to the proved
// archive, the game's second verified read, and the two together as the start-up runs them.
// For the peak memory of a start-up, run only the last one under /usr/bin/time -v:
//   bench_cache_build --benchmark_filter=StartUpCache
#include "support/exe/synthetic_exe.hpp"
#include "support/install/installation.hpp"

#include "orv_content/cache/archive.hpp"
#include "orv_tools/cache/assembly.hpp"
#include "orv_tools/installation/report.hpp"

#include "baseline.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace exe = orv_test::exe;
namespace install = orv_test::install;

// The installation, written once to a temporary folder that is removed at exit.
class Installation {
public:
    Installation()
        : x_(exe::build_synthetic_exe(exe::Release::Cd)),
          recognition_({{orv_convert::embedded::kCdProfile, x_.ok() ? &x_->exe : &empty_}},
                       x_.ok() ? x_->mission_dat : empty_) {
        if (!x_.ok()) {
            error_ = x_.error().text;
            return;
        }
        std::string pattern = (fs::temp_directory_path() / "orv-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            error_ = "no temporary folder";
            return;
        }
        root_ = pattern;
        if (auto written = install::write_game(game(), x_->exe, x_->mission_dat, {"VESSAMND.EXE", true}); !written)
            error_ = written.error().text;
    }
    ~Installation() {
        std::error_code ec;
        if (!root_.empty()) fs::remove_all(root_, ec);
    }
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    fs::path game() const { return root_ / "game"; }
    orv_tools::ReleaseTables tables() const { return recognition_.tables(); }
    const std::string& error() const { return error_; }

private:
    orv_test::Bytes empty_;
    orv_core::Result<exe::SyntheticExe> x_;
    install::Recognition recognition_;
    fs::path root_;
    std::string error_;
};

const Installation& installation() {
    static const Installation made;
    return made;
}

void BM_Inspection(benchmark::State& state) {
    const Installation& in = installation();
    if (!in.error().empty()) return state.SkipWithError(in.error().c_str());
    for (auto _ : state) {
        auto report = orv_tools::inspect_game(in.game(), in.tables());
        if (!report || !report->passed) return state.SkipWithError("the inspection did not pass");
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_Inspection)->Unit(benchmark::kMillisecond);

void BM_BuildBytes(benchmark::State& state) {
    const Installation& in = installation();
    if (!in.error().empty()) return state.SkipWithError(in.error().c_str());
    std::size_t size = 0;
    for (auto _ : state) {
        auto archive = orv_tools::cache::build_bytes(in.game(), in.tables());
        if (!archive) return state.SkipWithError(archive.error().text.c_str());
        size = archive->size();
    }
    state.counters["archive_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_BuildBytes)->Unit(benchmark::kMillisecond);

void BM_VerifiedRead(benchmark::State& state) {
    const Installation& in = installation();
    if (!in.error().empty()) return state.SkipWithError(in.error().c_str());
    auto archive = orv_tools::cache::build_bytes(in.game(), in.tables());
    if (!archive) return state.SkipWithError(archive.error().text.c_str());
    for (auto _ : state) {
        auto cache = orv_content::read(*archive);
        if (!cache) return state.SkipWithError(cache.error().text.c_str());
        benchmark::DoNotOptimize(cache);
    }
}
BENCHMARK(BM_VerifiedRead)->Unit(benchmark::kMillisecond);

// What the start-up does: build, read back once more, free the image, keep the cache.
void BM_StartUpCache(benchmark::State& state) {
    const Installation& in = installation();
    if (!in.error().empty()) return state.SkipWithError(in.error().c_str());
    for (auto _ : state) {
        std::shared_ptr<const orv_content::VerifiedCache> kept;
        {
            auto archive = orv_tools::cache::build_bytes(in.game(), in.tables());
            if (!archive) return state.SkipWithError(archive.error().text.c_str());
            auto cache = orv_content::read(*archive);
            if (!cache) return state.SkipWithError(cache.error().text.c_str());
            kept = std::make_shared<const orv_content::VerifiedCache>(std::move(*cache));
        }
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(BM_StartUpCache)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
