// A recorded game replayed headless through the game's own start-up and frame loop, for
// the benchmark programs that replay one (bench_frame_replay) or play one to its end to
// measure what it left (bench_saves): the game's options for a replay on a synthetic
// installation, the content cache as the game makes it, and the loop state as the
// start-up leaves it before the cached tables, with a headless window of the window
// request's size that never waits for a display and silent audio.
#pragma once

#include "orv_content/cache/archive.hpp"
#include "orv_tools/cache/assembly.hpp"
#include "orvane/app/options.hpp"
#include "orvane/app/play.hpp"
#include "orvane/platform/headless_window.hpp"
#include "support/install/installation_cache.hpp"

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace orv_bench {

// The game's options: the installation's data root, the recording replayed to its end
// (--replay-exit), then `game_args`.
inline orv_core::Result<orvane::Options> replay_options(const std::filesystem::path& root,
                                                        const std::filesystem::path& recording,
                                                        const std::vector<std::string>& game_args) {
    orvane::OptionSources sources{.args = {"--root", root.string(), "--replay", recording.string(), "--replay-exit"},
                                  .orv_dev = std::nullopt,
                                  .executable = [] { return orvane::executable_path(); }};
    sources.args.insert(sources.args.end(), game_args.begin(), game_args.end());
    return orvane::parse_options(sources, std::cerr);
}

// The content cache as the game makes it: the archive built from the game folder, read
// back verified, the image freed.
inline orv_core::Result<std::shared_ptr<const orv_content::VerifiedCache>> game_cache(
    const orv_test::install::SyntheticInstallation& installation) {
    ORV_TRY(const std::vector<std::uint8_t> image,
            orv_tools::cache::build_bytes(installation.folder.game(), installation.recognition.tables()));
    ORV_TRY(orv_content::VerifiedCache read, orv_content::read(image));
    return std::make_shared<const orv_content::VerifiedCache>(std::move(read));
}

// The game's loop state as the start-up leaves it before the cached tables: the window a
// headless one of the request's size, the audio silent, the preferences those of the
// recording.
inline orv_core::Result<std::unique_ptr<orvane::RunState>> loop_state(std::shared_ptr<const orv_content::VerifiedCache> cache,
                                                                      const orvane::Options& opts) {
    const std::filesystem::path saves = opts.root / "saves";
    std::filesystem::create_directories(saves);
    orvane::settings::Config config = orvane::settings::startup_config(saves, std::cerr);
    ORV_TRY(orvane::session::Session session,
            orvane::session::Session::open(std::nullopt, opts.replay, "", config.to_config(), opts.replay_exit));
    if (session.recorded_config())
        if (auto recorded = orvane::settings::Config::from_config(*session.recorded_config())) config = std::move(*recorded);
    const orvane::prefs::Prefs prefs = orvane::prefs::Prefs::from_config(config, true);
    orvane::session::RemapTable remap = orvane::session::bindings(config);
    const orvane::display::WindowRequest request = orvane::display::window_request(config.display, prefs.fullscreen);
    orvane::display::GameWindow window(std::make_unique<orvane::platform::HeadlessWindow>(request.width, request.height));
    ORV_TRY(orvane::screen::Screen screen, orvane::screen::Screen::create(*cache));
    return std::make_unique<orvane::RunState>(orvane::RunState{std::move(cache),
                                                               std::nullopt,
                                                               std::move(screen),
                                                               saves,
                                                               std::move(config),
                                                               prefs,
                                                               std::move(session),
                                                               std::move(remap),
                                                               {},
                                                               std::move(window),
                                                               request,
                                                               {},
                                                               false,
                                                               orvane::sound::GameAudio::silent(opts.root)});
}

}  // namespace orv_bench
