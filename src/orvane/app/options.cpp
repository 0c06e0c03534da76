/*
 * Turns the process arguments, the ORV_DEV variable and the executable's path into one options
 * record, or into the first error met. The arguments must be stored before options() is called,
 * which otherwise sees an empty command line; it gathers the sources and hands them to the parser.
 * The parser walks the arguments once against a table, then checks the sandbox rule, and last
 * settles the data root, searching upward from the executable when no root was typed.
 */
#include "orvane/app/options.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"
#include "orv_tools/installation/game_files.hpp"
#include "orvane/cli/cli.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string_view>
#include <system_error>

namespace orvane {
namespace {

namespace decimal = orv_core::decimal;

namespace fs = std::filesystem;
using orv_core::Error;
using orv_core::Result;
using orv_core::text::lossy_utf8;

enum class Takes : std::uint8_t { Path, Start, SmokeFrames, Nothing };

// One option of the command line. The walk follows `path` or `flag` without a null check, so a row
// may leave its target null only where the parser handles it by hand: --game, --root, --start and
// --smoke-frames.
struct OptionRow {
    std::string_view name;
    Takes takes;
    std::optional<fs::path> Options::*path = nullptr;  // for Takes::Path
    bool Options::*flag = nullptr;                      // for Takes::Nothing
    std::string_view missing;                           // the text when the value is missing
};

// The array size must equal the number of rows. A spare row would have an empty name, match an
// empty argument and be taken for a path option with no target.
constexpr std::array<OptionRow, 21> kOptionRows = {{
    {"--game", Takes::Path, nullptr, nullptr, "--game requires a directory"},
    {"--root", Takes::Path, nullptr, nullptr, "--root requires a directory"},
    {"--videos", Takes::Path, &Options::videos, nullptr, "--videos requires a directory"},
    {"--start", Takes::Start, nullptr, nullptr, "--start requires 0..5 or sol"},
    {"--skip-intro", Takes::Nothing, nullptr, &Options::skip_intro, ""},
    {"--dev", Takes::Nothing, nullptr, &Options::dev, ""},
    {"--load", Takes::Path, &Options::load, nullptr, "--load requires a save file"},
    {"--smoke-frames", Takes::SmokeFrames, nullptr, nullptr, "--smoke-frames requires 1..300"},
    {"--capture", Takes::Path, &Options::capture, nullptr, "--capture requires a directory"},
    {"--capture-planet", Takes::Path, &Options::capture_planet, nullptr, "--capture-planet requires a directory"},
    {"--capture-traffic", Takes::Path, &Options::capture_traffic, nullptr, "--capture-traffic requires a directory"},
    {"--capture-start", Takes::Path, &Options::capture_start, nullptr, "--capture-start requires a directory"},
    {"--capture-prefs", Takes::Path, &Options::capture_prefs, nullptr, "--capture-prefs requires a directory"},
    {"--capture-intro", Takes::Path, &Options::capture_intro, nullptr, "--capture-intro requires a directory"},
    {"--capture-display", Takes::Path, &Options::capture_display, nullptr, "--capture-display requires a directory"},
    {"--capture-gameover", Takes::Path, &Options::capture_gameover, nullptr, "--capture-gameover requires a directory"},
    {"--capture-save", Takes::Path, &Options::capture_save, nullptr, "--capture-save requires a directory"},
    {"--record", Takes::Path, &Options::record, nullptr, "--record requires a file"},
    {"--replay", Takes::Path, &Options::replay, nullptr, "--replay requires a recorded file"},
    {"--replay-exit", Takes::Nothing, nullptr, &Options::replay_exit, ""},
    {"--prepare-music", Takes::Nothing, nullptr, &Options::prepare_music, ""},
}};

constexpr std::size_t kSearchedFolders = 5;  // the executable's folder and four ancestors
constexpr std::size_t kMaxSmokeFrames = 300;
constexpr std::uint8_t kMaxStart = 5;

// The argument may hold bytes that are not UTF-8, so it is made printable before it enters the
// message.
Error unknown_argument(const std::string& arg, const std::string& usage) {
    return Error{orv_core::format("Unknown argument {}. {}", lossy_utf8(arg), usage)};
}

// The start type: "sol" in any letter case for the sandbox, else a number 0..5.
Result<void> read_start(const std::string& value, Options& out, std::ostream& warnings) {
    const std::string text = orv_core::text::ascii_lower(lossy_utf8(value));
    if (text == "sol") {
        // `start` keeps its default here. Whether the sandbox is allowed is settled after the
        // walk, since --dev may still follow.
        out.sandbox = true;
        return {};
    }
    auto n = decimal::parse_unsigned<std::uint8_t>(text);
    if (!n || *n > kMaxStart) return Error{"start type must be 0..5 or sol"};
    // These types are accepted. The warning is written at once, so it appears even when a later
    // argument fails the parse.
    if (*n == 2 || *n == 3) {
        warnings << orv_core::format(
                        "Start type {} is the Kelvrin mapping (F998) and is not verified against the executed original.",
                        *n)
                 << '\n';
    }
    out.start = *n;
    return {};
}

Result<void> read_smoke_frames(const std::string& value, Options& out) {
    auto n = decimal::parse_unsigned<std::size_t>(lossy_utf8(value));
    if (!n) return Error{"invalid smoke frame count"};
    // 0 and 301 get the range message, while text that is no number gets the one above.
    if (*n < 1 || *n > kMaxSmokeFrames) return Error{"smoke frames must be in 1..300"};
    out.smoke_frames = *n;
    return {};
}

// Whether `folder`/`name` is an entry of exactly that name (not one that only matches it
// ignoring case), and, for a file, a regular one (a link to one counts).
bool has_entry(const fs::path& folder, std::string_view name, bool want_folder) {
    // The folder is listed instead of asking for the path directly, because a file system that
    // ignores case would then accept a name in other letters. An empty folder, as the parent of a
    // bare relative name gives, means the current directory.
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
    if (ec) return false;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return false;
        if (it->path().filename().native() != name) continue;
        std::error_code sec;
        // The status follows links, so a link counts as what it points to, and a broken one counts
        // as nothing.
        const auto status = fs::status(it->path(), sec);
        if (sec) return false;
        return want_folder ? fs::is_directory(status) : fs::is_regular_file(status);
    }
    return false;
}

}  // namespace

bool holds_game_executable(const fs::path& game) {
    return has_entry(game, "VESSAMND.EXE", false) || has_entry(game, "VESSAMND.DAT", false);
}

bool game_executable_present(const fs::path& game) {
    // VESSAMND.DAT is reached only when VESSAMND.EXE has no match, or has a single one that is not
    // a regular file, such as a folder of that name.
    for (std::string_view name : {"VESSAMND.EXE", "VESSAMND.DAT"}) {
        const auto found = orv_tools::matching_children(game, name);
        if (!found) return false;
        // Two entries that match the name pass: the inspection reports the ambiguity.
        if (found->size() > 1) return true;
        std::error_code ec;
        if (found->size() == 1 && fs::is_regular_file(fs::status(found->front(), ec))) return true;
    }
    return false;
}

// From /a/b/c/d/e the folders tested are that one, /a/b/c/d, /a/b/c, /a/b and /a; the fifth test
// ends the search before the file system's root.
std::optional<fs::path> find_data_root(const fs::path& folder) {
    fs::path candidate = folder;
    for (std::size_t i = 0; i < kSearchedFolders; ++i) {
        if (has_entry(candidate, "game", true) && holds_game_executable(candidate / "game")) return candidate;
        // A relative path runs out into the empty path, which has just been tested as the current
        // directory and has no parent.
        if (candidate.empty()) break;
        fs::path parent = candidate.parent_path();
        if (parent == candidate) break;  // the file system's root has no parent
        candidate = std::move(parent);
    }
    return std::nullopt;
}

Result<Options> parse_options(const OptionSources& sources, std::ostream& warnings) {
    Options out;
    // Just the exact value "1" turns it on; "true" or an empty value does not.
    const bool dev_from_environment = sources.orv_dev && *sources.orv_dev == "1";
    out.dev = dev_from_environment;

    // Held aside until the walk is over, because the default game folder depends on the root and
    // the two options may come in either order.
    std::optional<fs::path> game, root;
    // The views point at the table's names, which outlive the walk.
    std::set<std::string_view> seen;
    const std::vector<std::string>& args = sources.args;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The whole argument must equal the name, so "--load=x" is unknown.
        auto row = std::find_if(kOptionRows.begin(), kOptionRows.end(), [&](const OptionRow& r) { return r.name == arg; });
        if (row == kOptionRows.end()) return unknown_argument(arg, sources.usage);
        // Each option once; --replay-exit may repeat. With ORV_DEV=1, --dev is already on.
        const bool repeats = row->name == "--replay-exit";
        if ((!repeats && !seen.insert(row->name).second) || (row->name == "--dev" && dev_from_environment))
            return unknown_argument(arg, sources.usage);

        if (row->takes == Takes::Nothing) {
            out.*(row->flag) = true;
            continue;
        }
        // A value is the next argument, whatever it is, even one that begins with "--".
        if (i + 1 >= args.size()) return Error{std::string(row->missing)};
        // Stepping `i` keeps the value from being read as an option: "--load --dev" loads a file
        // named "--dev" and leaves dev mode as it was.
        const std::string& value = args[++i];
        switch (row->takes) {
        case Takes::Path:
            if (row->name == "--game") game = fs::path(value);
            else if (row->name == "--root") root = fs::path(value);
            else out.*(row->path) = fs::path(value);
            break;
        case Takes::Start:
            ORV_TRY_VOID(read_start(value, out, warnings));
            break;
        case Takes::SmokeFrames:
            ORV_TRY_VOID(read_smoke_frames(value, out));
            break;
        // Handled before the switch; listed so that it covers each kind.
        case Takes::Nothing:
            break;
        }
    }

    // Checked after the walk so that "--start sol --dev" and "--dev --start sol" both pass.
    if (out.sandbox && !out.dev)
        return Error{"The Sol sandbox requires --dev; normal play starts a source commander."};

    fs::path found_root;
    if (root) {
        // A typed root is taken without a search, and the executable's path is then not asked for,
        // so a failure to read it cannot stop the run.
        found_root = *root;
    } else {
        ORV_TRY(const fs::path executable, sources.executable());
        if (executable.empty() || !executable.has_relative_path()) return Error{"executable has no parent"};
        const fs::path folder = executable.parent_path();
        // When no folder in reach holds the game, the executable's own folder serves, and the
        // missing game is not an error here.
        found_root = find_data_root(folder).value_or(folder);
    }
    // The default game folder is the root as found or typed, before it is resolved.
    out.game = game ? *game : found_root / "game";

    std::error_code ec;
    // Resolving needs the root to exist, so a mistyped --root fails here, while the game folder is
    // not checked.
    out.root = fs::canonical(found_root, ec);
    if (ec) return Error{orv_core::format("Cannot resolve root: {}", orv_core::files::system_text(ec.value()))};
    return out;
}

namespace {
std::vector<std::string>& stored_arguments() {
    // Built on first use, so it exists whenever either accessor below is called.
    static std::vector<std::string> args;
    return args;
}
}  // namespace

void set_process_arguments(int argc, char** argv) {
    std::vector<std::string>& args = stored_arguments();
    // A second call replaces the arguments instead of adding to them.
    args.clear();
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
}

const std::vector<std::string>& process_arguments() { return stored_arguments(); }

Result<fs::path> executable_path() {
    std::error_code ec;
    // The link's target is read as Linux gives it, without a check that the file is still there.
    fs::path path = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return Error{orv_core::files::system_text(ec.value())};
    return path;
}

Result<Options> options(const cli::Plays& plays) {
    OptionSources sources;
    sources.args = process_arguments();
    if (const char* dev = std::getenv("ORV_DEV")) sources.orv_dev = std::string(dev);
    // Passed as a function, not as a result, so that it runs only when the parser needs it.
    sources.executable = executable_path;
    sources.usage = cli::usage_text(plays);
    return parse_options(sources, std::cerr);
}

}  // namespace orvane
