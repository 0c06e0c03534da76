// The game-file check, run on a worker thread: the installation inspection of the game
// folder and then, when nothing blocks the launch, the music-pack step that makes sure a
// valid music.bin is there (rendering it from the game's songs when there is none). Every
// problem becomes a line of the report; the check itself never fails.
#pragma once

#include "orv_audio/library/music_library.hpp"
#include "orv_core/base/result.hpp"
#include "orv_launcher/checks/report.hpp"
#include "orv_tools/installation/release_tables.hpp"
#include "orv_tools/installation/report.hpp"

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace orv_launcher::checks {

// Where a check says how far it is: one whole line at a time ("Generating music cache
// 13/17: {song}"), from the worker's thread.
using ProgressSink = std::function<void(const std::string& line)>;

// The newest progress line of a running check: written by its worker, read by the window.
class Progress {
public:
    void set(std::string line);
    std::string line() const;

private:
    mutable std::mutex mutex_;
    std::string line_;
};

// The check's two outside steps: the inspection of a game folder, and the making of the
// music pack (true: made, false: something was at the path already), which reports its
// progress to the sink (empty: standard error).
struct Steps {
    std::function<orv_core::Result<orv_tools::Inspection>(const std::filesystem::path& game)> inspect;
    std::function<orv_core::Result<bool>(const orv_audio::library::MusicLibrary& songs, const std::filesystem::path& pack,
                                         const ProgressSink& progress)>
        music;
    // Handed to the music step.
    ProgressSink progress;

    // The shipped release tables and the FluidSynth renderer.
    static Steps shipped();
    // The given release tables (which must outlive the steps) and the FluidSynth renderer.
    static Steps with_tables(const orv_tools::ReleaseTables& tables);
};

// The edition of a release profile id, and its display label: the label that the shipped
// release table gives that profile.
std::optional<Edition> edition_of(std::string_view profile);
std::string_view edition_label(Edition edition);

Report verify_game_and_prepare_music(const std::filesystem::path& game, const std::filesystem::path& pack,
                                     const Steps& steps);
Report verify_game_and_prepare_music(const std::filesystem::path& game, const std::filesystem::path& pack);

}  // namespace orv_launcher::checks
