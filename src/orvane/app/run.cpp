#include "orvane/app/run.hpp"

#include "orv_audio/library/music_library.hpp"
#include "orv_audio/render/rendered_music.hpp"
#include "orv_content/cache/archive.hpp"
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_tools/cache/assembly.hpp"
#include "orvane/app/options.hpp"
#include "orvane/app/run_state.hpp"
#include "orvane/capture/captures.hpp"
#include "orvane/sound/game_audio.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

namespace orvane {
namespace {

using orv_core::Error;
using orv_core::format;
using orv_core::Result;
using orv_core::files::path_text;
namespace fs = std::filesystem;

// The content cache of the run, made from the game files once and shared read-only by
// every later user. The archive image is read a second time, verified, and then freed.
Result<std::shared_ptr<const orv_content::VerifiedCache>> content_cache(const std::filesystem::path& game,
                                                                        const orv_tools::ReleaseTables& releases) {
    auto image = orv_tools::cache::build_bytes(game, releases);
    if (!image) return Error{format("The game files in {} could not be read: {}", path_text(game), image.error().text)};
    ORV_TRY(orv_content::VerifiedCache cache, orv_content::read(*image));
    return std::make_shared<const orv_content::VerifiedCache>(std::move(cache));
}

// --prepare-music: renders music.bin in the data root from the songs of the game folder's
// MUSIC folder, unless a pack is there already; an existing pack must be a valid one.
Result<void> prepare_music(const Options& opts) {
    namespace render = orv_audio::render;
    const std::filesystem::path pack = opts.root / "music.bin";
    const orv_audio::library::MusicLibrary songs(opts.game / "MUSIC");
    auto written = render::RenderedMusic::ensure_music_bin(songs, pack);
    if (!written) return Error{"Music pack generation failed: " + written.error().text};
    if (*written) {
        std::fputs(format("Rendered {} (all music tracks)\n", path_text(pack)).c_str(), stdout);
        return {};
    }
    if (auto existing = render::RenderedMusic::load_music_bin(pack); !existing)
        return Error{"Music pack generation failed: " + existing.error().text};
    std::fputs(format("Using the existing {}\n", path_text(pack)).c_str(), stdout);
    return {};
}

// The video library of the run; what was found, or why none is used, goes to standard
// error, and the game goes on either way.
std::optional<fmv::Library> video_library(const Options& opts, const orv_content::VerifiedCache& cache) {
    auto located = fmv::locate(opts.root, opts.game, opts.videos, cache.manifest().source_profile);
    if (!located) {
        std::cerr << format("CD videos not used: {}\n", located.error().text) << std::flush;
        return std::nullopt;
    }
    if (*located)
        std::cerr << format("CD videos: {} clips in {}.\n", (*located)->clips().size(), path_text((*located)->folder()))
                  << std::flush;
    return std::move(*located);
}

// The developer captures that end the run before the window opens, the first one given in
// this order; none given: nothing. A picture that cannot be written is named on standard
// error.
std::optional<Result<void>> run_capture(const Options& opts, const orv_content::VerifiedCache& cache,
                                        screen::Screen& screen) {
    if (opts.capture_prefs) return write_prefs_capture(*opts.capture_prefs, screen, cache, std::cerr);
    // The intro capture runs before the model front exists and makes none: its frames show
    // no model.
    if (opts.capture_intro) return write_intro_capture(screen, nullptr, *opts.capture_intro, std::cerr);
    if (opts.capture_display) return write_display_capture(*opts.capture_display, cache, std::cerr);
    if (opts.capture_save)
        return Result<void>{Error{"The save capture (--capture-save) is not built yet: it needs the navigator and "
                                  "the saved games."}};
    return std::nullopt;
}

// The saves folder of the data root: made (one level) when it is not there; it must be a
// real folder, not a link.
Result<fs::path> saves_folder(const fs::path& root) {
    constexpr const char* kNotALink = "saves must be a real directory, not a link.";
    const fs::path saves = root / "saves";
    std::error_code ec;
    if (!fs::exists(fs::status(saves, ec))) {
        // A link that leads nowhere is named as a link, not as a folder that cannot be made.
        if (fs::is_symlink(fs::symlink_status(saves, ec))) return Error{kNotALink};
        fs::create_directory(saves, ec);
        if (ec) return Error{format("Cannot create saves directory: {}", orv_core::files::system_text(ec.value()))};
    }
    const fs::file_status status = fs::symlink_status(saves, ec);
    if (ec) return Error{orv_core::files::system_text(ec.value())};
    if (status.type() != fs::file_type::directory) return Error{kNotALink};
    return saves;
}

// The game's audio: silent under the captures that keep the game running and under
// --smoke-frames, else over the sound device with the cache's songs and effects; then the
// Sound preference page copied into it.
sound::GameAudio game_audio(const Options& opts, const orv_content::VerifiedCache& cache, const prefs::Prefs& prefs) {
    const bool silent = opts.capture || opts.capture_planet || opts.capture_traffic || opts.capture_start ||
                        opts.capture_gameover || opts.smoke_frames;
    sound::GameAudio audio = silent ? sound::GameAudio::silent(opts.root)
                                    : sound::GameAudio::from_cache(opts.root, cache, orv_audio::sink::kDefaultDevice, std::cerr);
    audio.apply_prefs(prefs);
    return audio;
}

// The process arguments joined with single blanks, as a recording stores them.
std::string argument_line() {
    std::string line;
    for (const std::string& arg : process_arguments()) {
        if (!line.empty()) line += ' ';
        line += arg;
    }
    return line;
}

}  // namespace

Result<void> run() { return run(orv_tools::kShippedReleaseTables); }

Result<void> run(const orv_tools::ReleaseTables& releases) {
    ORV_TRY(const Options opts, options());

    if (opts.prepare_music) return prepare_music(opts);

    if (!game_executable_present(opts.game)) {
        return Error{format("The Varanthe: Vessamund game files were not found in {}.\nPut the game files in a `game` folder "
                            "beside the checkout (play.bat), or start the game with --game <folder containing VESSAMND.EXE>.",
                            path_text(opts.game))};
    }

    ORV_TRY(std::shared_ptr<const orv_content::VerifiedCache> cache, content_cache(opts.game, releases));
    std::optional<fmv::Library> videos = video_library(opts, *cache);
    ORV_TRY(screen::Screen screen, screen::Screen::create(*cache));
    if (auto captured = run_capture(opts, *cache, screen)) return std::move(*captured);

    ORV_TRY(fs::path saves, saves_folder(opts.root));
    settings::Config config = settings::startup_config(saves, std::cerr);

    ORV_TRY(session::Session session, session::Session::open(opts.record, opts.replay, argument_line(),
                                                             config.to_config(), opts.replay_exit));
    // A replay runs with the preferences it was recorded with, when they still read.
    if (session.is_replay() && session.recorded_config())
        if (auto recorded = settings::Config::from_config(*session.recorded_config())) config = std::move(*recorded);
    const prefs::Prefs prefs = prefs::Prefs::from_config(config, session.is_replay());
    session::RemapTable remap = session::bindings(config);

    const display::WindowRequest request = display::window_request(config.display, prefs.fullscreen);
    ORV_TRY(display::GameWindow window, display::open_window(std::string(display::kWindowTitle), request));
    const bool trace = std::getenv("ORV_TRACE") != nullptr;

    sound::GameAudio audio = game_audio(opts, *cache, prefs);
    RunState state{std::move(cache),  std::move(videos), std::move(screen),  std::move(saves),
                   std::move(config), prefs,              std::move(session), std::move(remap),
                   {},                std::move(window),  request,            {},
                   trace,             std::move(audio)};

    // The steps after the sounds are not built yet; they and the frame loop work on `state`.
    // The program says which one it stopped at instead of pretending to run.
    return Error{"The game cannot start yet: its window and sounds are ready, but reading the cached tables and "
                 "assets, the next start-up step, is not built."};
}

}  // namespace orvane
