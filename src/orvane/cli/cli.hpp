// The answers the program gives before anything else runs: the help text and the version
// line, and the one-line usage that also ends the "Unknown argument" message.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvane::cli {

// The version of both programs: the game's version line and the launcher, which compares
// releases with it, read it from here.
inline constexpr std::string_view kVersion = "0.9.27";

// The program's name, which its version line and usage line begin with, and what its help
// says of the game files it plays: the lines after the version line, and the `--game`
// option's line. The shipped game reads a player's installation (and refuses every real
// one, lacking their release tables); the test variant passes its own, which name it and
// say that it plays the synthetic installation.
struct Plays {
    std::string_view program;
    std::span<const std::string_view> about;
    std::string_view game_option;
};

inline constexpr std::string_view kInstallationAbout[] = {
    "Vessamund, reimplemented natively. It reads your installed copy of the original game; no game data is bundled.",
    "This build refuses every real installation: it lacks the sizes and digests that recognise the original's releases "
    "(see README.md).",
};
inline constexpr Plays kPlaysInstallations{
    "orvane",
    kInstallationAbout,
    "  --game DIR         the installed original game (default: the `game` folder in the root)",
};

// "{program} {version}" and "Usage: {program} [options...]".
std::string version_line(const Plays& plays = kPlaysInstallations);
std::string usage_text(const Plays& plays = kPlaysInstallations);
// The version line, `plays.about`, the usage text and the options, joined by line feeds,
// without a final one.
std::string help_text(const Plays& plays = kPlaysInstallations);

// The text to print for the arguments after the program name: the help text when any
// argument asks for help, else the version line when one asks for the version, else
// nothing. Every argument is looked at, also one that stands where an option's value would.
std::optional<std::string> early_answer(std::span<const std::string> args, const Plays& plays = kPlaysInstallations);

}  // namespace orvane::cli
