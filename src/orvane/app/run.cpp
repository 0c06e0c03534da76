#include "orvane/app/run.hpp"

#include "orv_audio/library/music_library.hpp"
#include "orv_audio/render/rendered_music.hpp"
#include "orv_content/cache/archive.hpp"
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_tools/cache/assembly.hpp"
#include "orvane/app/options.hpp"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace orvane {
namespace {

using orv_core::Error;
using orv_core::format;
using orv_core::Result;
using orv_core::files::path_text;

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

}  // namespace

Result<void> run() { return run(orv_tools::kShippedReleaseTables); }

Result<void> run(const orv_tools::ReleaseTables& releases) {
    ORV_TRY(const Options opts, options());

    if (opts.prepare_music) return prepare_music(opts);

    if (!holds_game_executable(opts.game)) {
        return Error{format("The Varanthe: Vessamund game files were not found in {}.\nPut the game files in a `game` folder "
                            "beside the checkout (play.bat), or start the game with --game <folder containing VESSAMND.EXE>.",
                            path_text(opts.game))};
    }

    ORV_TRY(const std::shared_ptr<const orv_content::VerifiedCache> cache, content_cache(opts.game, releases));

    // The steps after the content cache are not built yet. The program says which one it
    // stopped at instead of pretending to run.
    return Error{format("The game cannot start yet: the game files in {} were read into the content cache, but locating "
                        "the CD videos, the next start-up step, is not built.",
                        path_text(opts.game))};
}

}  // namespace orvane
