/*
 * Builds the version, usage and help texts and picks which of them answers the command line. The
 * texts nest: help contains the version line and the usage text, so a change to either shows in
 * both places. What differs between programs comes in through the Plays value, while the option
 * list is shared. Nothing is printed here; the caller gets strings.
 */
#include "orvane/cli/cli.hpp"

#include "orv_core/base/text.hpp"

namespace orvane::cli {
namespace {

// The usage line after "Usage: {program} ".
constexpr std::string_view kUsage =
    "[--game <game files folder>] [--root <data folder>] [--videos <AVI folder>] "
    "[--start 0..5|sol] [--skip-intro] [--dev] [--load SAVE.json] [--smoke-frames 1..300] "
    "[--capture DIR] [--capture-planet DIR] [--capture-traffic DIR] [--capture-start DIR] "
    "[--capture-prefs DIR] [--capture-intro DIR] [--capture-display DIR] [--capture-gameover DIR] "
    "[--capture-save DIR] [--record FILE] [--replay FILE [--replay-exit]] [--prepare-music] "
    "| --help | --version";

// The option lines after the `--game` line; the one-column-short "--start N|sol" line is
// as the help has always shown it.
constexpr std::string_view kOptions[] = {
    "  --root DIR         where the saves, settings and music pack live",
    "  --videos DIR       the folder of the CD videos (default: the game folder's DATA folder)",
    "  --start N|sol     the start type 0..5 (1 stops with an error, 4 and 5 start as 0); `sol` is the developer "
    "sandbox and needs --dev",
    "  --skip-intro       no intro: the game of --start begins at once (type 3 on a station's services menu)",
    "  --prepare-music    render the music pack (music.bin) in the root and exit",
    "  --dev              developer inspection mode (also ORV_DEV=1)",
    "  --load FILE        resume a native save (JSON)",
    "  --smoke-frames N   play N frames (1..300) without the intro or sound, print PASS and exit",
    "  --record/--replay  write or play back each frame's input; a replay needs the recording's options",
    "  --replay-exit      end the run when the replay is used up",
    "  --capture-* DIR    write a developer capture into DIR and exit (see docs/DEVELOPING.md)",
    "  --help, --version  print this text or the version and exit",
    "",
    "Controls are in docs/CONTROLS.md.",
};

}  // namespace

std::string version_line(const Plays& plays) { return std::string(plays.program) + " " + std::string(kVersion); }
std::string usage_text(const Plays& plays) {
    return "Usage: " + std::string(plays.program) + " " + std::string(kUsage);
}

std::string help_text(const Plays& plays) {
    std::string out = version_line(plays);
    out += '\n';
    // The line feed goes before each line, so the text never ends with one and the next part
    // chooses its own spacing.
    for (std::string_view line : plays.about) (out += '\n') += line;
    (out += "\n\n") += usage_text(plays);
    out += "\n\nOptions:\n";
    // Needs no line feed of its own, as the heading above ends with one; the shared options then
    // follow it.
    out += plays.game_option;
    // The empty entry in kOptions comes out as the blank line before the note on controls.
    for (std::string_view line : kOptions) (out += '\n') += line;
    return out;
}

std::optional<std::string> early_answer(std::span<const std::string> args, const Plays& plays) {
    std::optional<std::string> answer;
    for (const std::string& arg : args) {
        // An argument that is not valid UTF-8 can't equal any of the ASCII spellings below, so
        // skipping it loses no answer.
        if (!orv_core::text::is_valid_utf8(arg)) continue;
        // Help returns at once because nothing later can outrank it, whereas a version answer is
        // only held until the walk ends.
        if (arg == "-h" || arg == "/?" || arg == "--help") return help_text(plays);
        // The walk goes on: a help argument after a version argument still wins.
        if (arg == "-V" || arg == "--version") answer = version_line(plays);
    }
    return answer;
}

}  // namespace orvane::cli
