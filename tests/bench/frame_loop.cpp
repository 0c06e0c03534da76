// A whole frame of play without a navigator, on the synthetic floppy installation's content
// cache and a headless window of the default size (640x480): the loop head, the world tick,
// the view lists, the message stage, the composed 320x200 frame and the presentation. Then
// the view-list builders of a crowded system: 256 ships (the ship, beam, label, contact and
// picking lists) and a full effect table (114 effects in the 115 slots, slot 0 never used) with 8 decoys. Run the release build
// on one core, against the 4 ms budget of a frame's main-loop work:
//   taskset -c 2 build/release/tests/bench/bench_frame_loop
#include "orv_content/cache/archive.hpp"
#include "orvane/app/play.hpp"
#include "orvane/frame/view_lists.hpp"
#include "orvane/platform/headless_window.hpp"
#include "support/install/installation_cache.hpp"

#include "baseline.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using orvane::RunState;

std::unique_ptr<RunState> run_state(const std::filesystem::path& root) {
    const auto& image = orv_test::install::installation_cache(orv_test::exe::Release::Floppy);
    if (!image) return nullptr;
    auto cache = orv_content::read(*image);
    if (!cache) return nullptr;
    auto shared = std::make_shared<const orv_content::VerifiedCache>(std::move(*cache));
    auto screen = orvane::screen::Screen::create(*shared);
    const orvane::settings::Config config = orvane::settings::Config::defaults();
    auto session = orvane::session::Session::open(std::nullopt, std::nullopt, "", config.to_config(), false);
    if (!screen || !session) return nullptr;
    const orvane::prefs::Prefs prefs = orvane::prefs::Prefs::from_config(config, false);
    const orvane::display::WindowRequest request = orvane::display::window_request(config.display, false);
    orvane::display::GameWindow window(std::make_unique<orvane::platform::HeadlessWindow>(request.width, request.height));
    auto state = std::make_unique<RunState>(RunState{shared,
                                                     std::nullopt,
                                                     std::move(*screen),
                                                     root,
                                                     config,
                                                     prefs,
                                                     std::move(*session),
                                                     {},
                                                     {},
                                                     std::move(window),
                                                     request,
                                                     {},
                                                     false,
                                                     orvane::sound::GameAudio::silent(root)});
    auto viewer = orvane::model_viewer::ModelViewer::create(*shared);
    if (viewer) state->model_viewer.emplace(std::move(*viewer));
    return state;
}

void BM_FrameWithoutNavigator(benchmark::State& bench) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "orv-bench-frame-loop";
    std::filesystem::create_directories(root / "saves");
    std::unique_ptr<RunState> state = run_state(root);
    if (!state) {
        bench.SkipWithError("the synthetic installation's cache could not be made");
        return;
    }
    const orvane::Options opts;
    for (auto _ : bench) {
        auto goes_on = orvane::play_frame(opts, *state, orvane::platform::steady_clock());
        if (!goes_on) {
            bench.SkipWithError(goes_on.error().text.c_str());
            break;
        }
        benchmark::DoNotOptimize(state->screen.output.data());
    }
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_FrameWithoutNavigator)->Unit(benchmark::kMillisecond);

std::vector<orv_core::npc::NpcShip> crowd() {
    std::vector<orv_core::npc::NpcShip> ships(256);
    for (std::size_t i = 0; i < ships.size(); ++i) {
        auto& s = ships[i];
        s.id = static_cast<std::uint32_t>(i);
        s.model = 14 + static_cast<std::uint32_t>(i % 58);
        s.name = "Tallow Skiff";
        s.position = {static_cast<std::int64_t>(i) * 97'000, -static_cast<std::int64_t>(i) * 13'000, 5'000'000};
        s.forward = {0, 0, 1};
        s.up = {0, 1, 0};
        s.radius = 4'000;
        s.state = static_cast<orv_core::npc::State>(i % 15);
        s.role = static_cast<orv_core::npc::Role>(i % 6);
        if (i % 3 == 0) s.shot = orv_core::npc::ShotMark{.code = 1, .length = 300, .seconds = 0.1};
    }
    return ships;
}

void BM_ShipLists(benchmark::State& bench) {
    const std::vector<orv_core::npc::NpcShip> ships = crowd();
    for (auto _ : bench) {
        auto drawn = orvane::frame::system_ships(ships);
        auto beams = orvane::frame::ship_beams(ships);
        auto labels = orvane::frame::ship_labels(ships);
        auto contacts = orvane::frame::ship_contacts(ships, {0, 0, 0}, 3);
        auto picks = orvane::frame::ship_picks(ships, 20);
        benchmark::DoNotOptimize(drawn.data());
        benchmark::DoNotOptimize(beams.data());
        benchmark::DoNotOptimize(labels.data());
        benchmark::DoNotOptimize(contacts.data());
        benchmark::DoNotOptimize(picks.data());
    }
}
BENCHMARK(BM_ShipLists)->Unit(benchmark::kMicrosecond);

void BM_EffectList(benchmark::State& bench) {
    orv_core::effects::Effects table;
    orv_core::effects::Effect effect;
    effect.model = 157;
    effect.forward = {0, 0, 1};
    effect.up = {0, 1, 0};
    // Explosions: a full table takes no more of them (it would replace a hit).
    effect.kind = orv_core::effects::Kind::Explosion;
    while (table.push(effect)) effect.position[0] += 9'700;
    std::vector<orv_core::missile::Decoy> decoys(8);
    for (auto _ : bench) {
        auto effects = orvane::frame::system_effects(&table, decoys, nullptr);
        benchmark::DoNotOptimize(effects.data());
    }
}
BENCHMARK(BM_EffectList)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
