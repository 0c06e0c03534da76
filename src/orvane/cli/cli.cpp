#include "orvane/cli/cli.hpp"

#include "orv_core/base/text.hpp"

#include <array>

namespace orvane::cli {
namespace {


constexpr std::string_view kUsage =
    "Usage: orvane [--game <game files folder>] [--root <data folder>] [--videos <AVI folder>] "
    "[--start 0..5|sol] [--skip-intro] [--dev] [--load SAVE.json] [--smoke-frames 1..300] "
    "[--capture DIR] [--capture-planet DIR] [--capture-traffic DIR] [--capture-start DIR] "
    "[--capture-prefs DIR] [--capture-intro DIR] [--capture-display DIR] [--capture-gameover DIR] "
    "[--capture-save DIR] [--record FILE] [--replay FILE [--replay-exit]] [--prepare-music] "
    "| --help | --version";

// The lines after the version line and the usage text; the one-column-short "--start N|sol"
// line is as the help has always shown it.
constexpr std::array<std::string_view, 2> kIntro = {
    "",
    "Vessamund, reimplemented natively. Supply an installed original game folder (see README.md); "
    "no game data is bundled.",
};
constexpr std::array<std::string_view, 15> kOptions = {
    "",
    "Options:",
    "  --game DIR         the installed original game (default: the `game` folder in the root)",
    "  --root DIR         where the saves, settings and music pack live",
    "  --videos DIR       the folder of the CD videos (default: the game folder's DATA folder)",
    "  --start N|sol     the start type (0..5); `sol` is the developer sandbox and needs --dev",
    "  --skip-intro       go straight to the cockpit",
    "  --prepare-music    render the music pack (music.bin) in the root and exit",
    "  --dev              developer inspection mode (also ORV_DEV=1)",
    "  --load FILE        resume a native save (JSON)",
    "  --record/--replay  write or play back a per-frame input recording",
    "  --capture-*        write evidence images for the named screen and exit",
    "  --help, --version  print this text or the version and exit",
    "",
    "Controls are in docs/CONTROLS.md.",
};

}  // namespace

std::string_view version_line() {
    static const std::string line = "orvane " + std::string(kVersion);
    return line;
}
std::string_view usage_text() { return kUsage; }

std::string help_text() {
    std::string out(version_line());
    for (std::string_view line : kIntro) (out += '\n') += line;
    (out += "\n\n") += kUsage;
    for (std::string_view line : kOptions) (out += '\n') += line;
    return out;
}

std::optional<std::string> early_answer(std::span<const std::string> args) {
    std::optional<std::string> answer;
    for (const std::string& arg : args) {
        if (!orv_core::text::is_valid_utf8(arg)) continue;
        if (arg == "-h" || arg == "/?" || arg == "--help") return help_text();
        // The walk goes on: a help argument after a version argument still wins.
        if (arg == "-V" || arg == "--version") answer = std::string(version_line());
    }
    return answer;
}

}  // namespace orvane::cli
