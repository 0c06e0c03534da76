// The game's command line: the options record, the parser that reads the process arguments
// and ORV_DEV, and the search for the data root, the folder under which the game finds the
// DOS game's installation, its saves and its preferences.
#pragma once

#include "orv_core/base/result.hpp"
#include "orvane/cli/cli.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace orvane {

// Paths are kept as given; they need not be valid UTF-8.
struct Options {
    std::filesystem::path game;  // --game, else the root as found or given joined with "game"
    std::filesystem::path root;  // always absolute and resolved
    std::optional<std::filesystem::path> videos;
    std::uint8_t start = 0;  // 0..5; not consulted in the sandbox
    bool sandbox = false;
    bool skip_intro = false;
    bool dev = false;
    std::optional<std::filesystem::path> load;
    std::optional<std::size_t> smoke_frames;  // 1..300
    std::optional<std::filesystem::path> capture;
    std::optional<std::filesystem::path> capture_planet;
    std::optional<std::filesystem::path> capture_traffic;
    std::optional<std::filesystem::path> capture_start;
    std::optional<std::filesystem::path> capture_prefs;
    std::optional<std::filesystem::path> capture_intro;
    std::optional<std::filesystem::path> capture_display;
    std::optional<std::filesystem::path> capture_gameover;
    std::optional<std::filesystem::path> capture_save;
    std::optional<std::filesystem::path> record;
    std::optional<std::filesystem::path> replay;
    bool replay_exit = false;
    bool prepare_music = false;

    bool operator==(const Options&) const = default;
};

// What the parser reads from the process, given separately so that tests can build trees.
struct OptionSources {
    std::vector<std::string> args;        // after the program name
    std::optional<std::string> orv_dev;   // the value of ORV_DEV when it is set
    std::function<orv_core::Result<std::filesystem::path>()> executable;  // the running program's path
    std::string usage = cli::usage_text();  // ends the "Unknown argument" error: the running program's usage line
};

// Parses the command line and settles the data root; warnings (the unverified start types)
// go to `warnings` as the walk meets them.
orv_core::Result<Options> parse_options(const OptionSources& sources, std::ostream& warnings);

// The same on this process: its arguments, its environment and its executable, warnings on
// standard error; the usage line is that of the program `plays` names.
orv_core::Result<Options> options(const cli::Plays& plays = cli::kPlaysInstallations);

// The first of `folder` and its four nearest ancestors whose "game" folder holds a regular
// VESSAMND.EXE or VESSAMND.DAT, names in exactly that case; nothing when none does.
std::optional<std::filesystem::path> find_data_root(const std::filesystem::path& folder);

// Whether `game` holds a regular VESSAMND.EXE or VESSAMND.DAT (a link to one counts), names
// in exactly that case: the data-root search alone matches them so.
bool holds_game_executable(const std::filesystem::path& game);

// Whether `game` holds a file VESSAMND.EXE or else VESSAMND.DAT for the start-up: the names
// matched ignoring ASCII letter case, as the inspection matches them, and a link to a
// regular file counts. A name that two entries match passes; the inspection then names
// them. A folder that cannot be listed holds nothing.
bool game_executable_present(const std::filesystem::path& game);

// The process arguments after the program name, as the entry received them.
void set_process_arguments(int argc, char** argv);
const std::vector<std::string>& process_arguments();

// The path of the running executable as the system reports it.
orv_core::Result<std::filesystem::path> executable_path();

}  // namespace orvane
