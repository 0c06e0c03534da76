// The launcher: the game-file check on the whole synthetic installation (the CD layout with
// its DATA folder, as bench_cache_build uses) with a rendered pack present, which the check
// reads back; and one frame of the launcher's window after start-up, with the check's
// report in: its CPU side (the per-frame update's drawing and the toolkit's render into
// draw lists) and the whole frame drawn by the OpenGL driver and swapped, for each page:
// Play (0), the Settings page's Display, Game options, Controls (Classic) and Enhancements
// tabs (1 to 4), and the Custom binding editor with the filter "view" (5). The window
// benchmarks need a display (DISPLAY); without one they are skipped.
//   taskset -c 2 bench_launcher
#include "orv_audio/render/rendered_music.hpp"
#include "orv_launcher/app/app.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/install/game_folder.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

namespace fs = std::filesystem;
namespace exe = orv_test::exe;
namespace install = orv_test::install;

// The installation with its pack rendered once (FluidSynth), removed at exit.
class Installation {
public:
    Installation()
        : x_(exe::build_synthetic_exe(exe::Release::Cd)),
          recognition_({{orv_convert::embedded::kCdProfile, x_.ok() ? &x_->exe : &empty_}}, x_.ok() ? x_->mission_dat : empty_) {
        if (!x_.ok()) {
            error_ = x_.error().text;
            return;
        }
        folder_ = std::make_unique<install::GameFolder>(x_->exe, x_->mission_dat, install::Options{"VESSAMND.EXE", true});
        const orv_audio::library::MusicLibrary songs(folder_->game() / "MUSIC");
        orv_audio::render::RenderOptions quiet;
        quiet.progress = [](const std::string&) {};
        if (auto made = orv_audio::render::RenderedMusic::ensure_music_bin(songs, pack(), quiet); !made)
            error_ = made.error().text;
    }

    fs::path root() const { return folder_->root(); }
    fs::path game() const { return folder_->game(); }
    fs::path pack() const { return folder_->root() / "music.bin"; }
    orv_tools::ReleaseTables tables() const { return recognition_.tables(); }
    const std::string& error() const { return error_; }

private:
    orv_test::Bytes empty_;
    orv_core::Result<exe::SyntheticExe> x_;
    install::Recognition recognition_;
    std::unique_ptr<install::GameFolder> folder_;
    std::string error_;
};

const Installation& installation() {
    static const Installation made;
    return made;
}

void BM_GameFileCheck(benchmark::State& state) {
    const Installation& in = installation();
    if (!in.error().empty()) return state.SkipWithError(in.error().c_str());
    const auto steps = orv_launcher::checks::Steps::with_tables(in.tables());
    for (auto _ : state) {
        auto report = orv_launcher::checks::verify_game_and_prepare_music(in.game(), in.pack(), steps);
        if (report.status != orv_launcher::checks::Tone::Ok) return state.SkipWithError(report.title.c_str());
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_GameFileCheck)->Unit(benchmark::kMillisecond);

// The launcher's window after start-up on the installation's data root, its first report in.
struct Window {
    std::unique_ptr<orv_launcher::shell::Shell> shell;
    std::unique_ptr<orv_launcher::App> app;
    std::string error;

    Window() {
        const Installation& in = installation();
        if (!in.error().empty()) {
            error = in.error();
            return;
        }
        orv_launcher::shell::WindowOptions options{"launcher bench", "orvane Launcher", 1152, 768, 768, 512, std::nullopt};
        auto opened = orv_launcher::shell::Shell::open(options);
        if (!opened) {
            error = opened.error().text;
            return;
        }
        shell = std::move(*opened);
        orv_launcher::Sources sources = orv_launcher::Sources::with_tables(in.tables());
        // As if the launcher lay in the data root: the root is found by its game folder.
        sources.executable = [root = in.root()]() -> orv_core::Result<fs::path> { return root / "orv-launcher"; };
        app = orv_launcher::App::create(shell->context(), sources);
        for (int i = 0; i < 3000 && (!app->report || shell->context().zoom() != 0.75f); ++i) {
            shell->frame(*app, false);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!app->report) error = "no report arrived";
    }
};

Window& window() {
    static Window made;
    return made;
}

// Shows one of the benchmarked pages.
void show_page(orv_launcher::App& app, std::int64_t page) {
    app.current_page = page == 0 ? orv_launcher::Page::Play : orv_launcher::Page::Settings;
    app.settings_tab = static_cast<std::uint8_t>(page == 0 ? 0 : page == 5 ? 2 : page - 1);
    app.config.modern = page == 5;
    app.config.custom = page == 5;
    app.binding_filter = page == 5 ? "view" : "";
}

void BM_PageFrameCpu(benchmark::State& state) {
    Window& w = window();
    if (!w.error.empty()) return state.SkipWithError(w.error.c_str());
    show_page(*w.app, state.range(0));
    ImGuiIO& io = ImGui::GetIO();
    orv_launcher::shell::FrameScope scope(w.shell->context());
    for (auto _ : state) {
        io.DisplaySize = ImVec2(1536, 1024);
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        w.app->update(w.shell->context());
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
    state.counters["vertices"] = static_cast<double>(ImGui::GetDrawData()->TotalVtxCount);
}
BENCHMARK(BM_PageFrameCpu)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_PageFrameDrawn(benchmark::State& state) {
    Window& w = window();
    if (!w.error.empty()) return state.SkipWithError(w.error.c_str());
    show_page(*w.app, state.range(0));
    for (auto _ : state) w.shell->frame(*w.app, false);
}
BENCHMARK(BM_PageFrameDrawn)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The floor under the pages' figures: a frame in which nothing is drawn, cleared and
// presented by the same driver.
class Nothing final : public orv_launcher::shell::Application {
public:
    void update(orv_launcher::shell::Context&) override {}
};

void BM_EmptyFrameDrawn(benchmark::State& state) {
    Window& w = window();
    if (!w.error.empty()) return state.SkipWithError(w.error.c_str());
    Nothing nothing;
    for (auto _ : state) w.shell->frame(nothing, false);
}
BENCHMARK(BM_EmptyFrameDrawn)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
