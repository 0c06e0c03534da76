/*
 * Assembles what a test program needs to run the game's loop on a recording without a real window
 * or sound device. Options are parsed first; their data root then gives the saves folder and their
 * replay path opens the session, while the content cache is built separately from the synthetic
 * installation and handed over as a shared pointer. Failures come back as error results, so a run
 * state is returned only when every step succeeded.
 */
#include "support/app/replayed_game.hpp"

#include "orv_tools/cache/assembly.hpp"
#include "orvane/platform/headless_window.hpp"

#include <iostream>

namespace orv_test::app {

orv_core::Result<orvane::Options> replay_options(const std::filesystem::path& root, const std::filesystem::path& recording,
                                                 const std::vector<std::string>& game_args) {
    // The caller's arguments are appended after these, so they reach the parser behind the root
    // and replay flags. Parse messages go to standard error.
    orvane::OptionSources sources{.args = {"--root", root.string(), "--replay", recording.string(), "--replay-exit"},
                                  .orv_dev = std::nullopt,
                                  .executable = [] { return orvane::executable_path(); }};
    sources.args.insert(sources.args.end(), game_args.begin(), game_args.end());
    return orvane::parse_options(sources, std::cerr);
}

orv_core::Result<std::shared_ptr<const orv_content::VerifiedCache>> game_cache(
    const install::SyntheticInstallation& installation) {
    ORV_TRY(const std::vector<std::uint8_t> image,
            orv_tools::cache::build_bytes(installation.folder.game(), installation.recognition.tables()));
    ORV_TRY(orv_content::VerifiedCache read, orv_content::read(image));
    return std::make_shared<const orv_content::VerifiedCache>(std::move(read));
}

orv_core::Result<std::unique_ptr<orvane::RunState>> replay_state(std::shared_ptr<const orv_content::VerifiedCache> cache,
                                                                 const orvane::Options& opts) {
    const std::filesystem::path saves = opts.root / "saves";
    std::filesystem::create_directories(saves);
    orvane::settings::Config config = orvane::settings::startup_config(saves, std::cerr);
    ORV_TRY(orvane::session::Session session,
            orvane::session::Session::open(std::nullopt, opts.replay, "", config.to_config(), opts.replay_exit));
    // A configuration stored in the recording replaces the start-up one, which the session needed
    // in order to open. This must come before the preferences, key bindings and window request are
    // derived below, or the replay would run under the local settings. If the stored one does not
    // convert, the start-up configuration stays.
    if (session.recorded_config())
        if (auto recorded = orvane::settings::Config::from_config(*session.recorded_config())) config = std::move(*recorded);
    const orvane::prefs::Prefs prefs = orvane::prefs::Prefs::from_config(config, true);
    orvane::session::RemapTable remap = orvane::session::bindings(config);
    const orvane::display::WindowRequest request = orvane::display::window_request(config.display, prefs.fullscreen);
    orvane::display::GameWindow window(std::make_unique<orvane::platform::HeadlessWindow>(request.width, request.height));
    ORV_TRY(orvane::screen::Screen screen, orvane::screen::Screen::create(*cache));
    // The cache pointer and configuration are moved from here, so everything that reads them, such
    // as the screen made from *cache, has to be built beforehand.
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

}  // namespace orv_test::app
