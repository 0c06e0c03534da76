/*
 * Pins the command line's fixed texts and the answers given before a normal start. The help text
 * is the source for the rest: its first line must equal the version line and its sixth the usage
 * line, both for the default program and for one described by a Plays value. early_answer is then
 * given argument lists and must return the help, the version or nothing. An edit to an option's
 * wording therefore has to be made in the table here too.
 */
#include "orvane/cli/cli.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <vector>

namespace orvane::cli {
namespace {

// A line feed at the very end adds no extra line, so "a" and "a\n" both give one entry. Blank
// lines inside the text are kept as empty strings.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The help text line by line, blank lines empty, the option lines' spacing exact (the
// "--start N|sol" line is one column short, as it always was); no line feed after the last.
TEST(Cli, HelpTextLineByLine) {
    // Neighbouring literals without a comma join into one line, which is how the long lines are
    // split here. Positions matter as well: entry 0 is the version line and entry 5 the usage
    // line, and both are used by index below.
    const std::string_view kLines[] = {
        "orvane 0.9.27",
        "",
        "Vessamund, reimplemented natively. It reads your installed copy of the original game; no game data is bundled.",
        "This build refuses every real installation: it lacks the sizes and digests that recognise the original's "
        "releases (see README.md).",
        "",
        "Usage: orvane [--game <game files folder>] [--root <data folder>] [--videos <AVI folder>] [--start 0..5|sol] "
        "[--skip-intro] [--dev] [--load SAVE.json] [--smoke-frames 1..300] [--capture DIR] [--capture-planet DIR] "
        "[--capture-traffic DIR] [--capture-start DIR] [--capture-prefs DIR] [--capture-intro DIR] [--capture-display "
        "DIR] [--capture-gameover DIR] [--capture-save DIR] [--record FILE] [--replay FILE [--replay-exit]] "
        "[--prepare-music] | --help | --version",
        "",
        "Options:",
        "  --game DIR         the installed original game (default: the `game` folder in the root)",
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
    std::string want;
    // Appends the line and then its line feed to the same string; the one left over after the last
    // line is removed next.
    for (std::string_view line : kLines) (want += line) += '\n';
    want.pop_back();
    EXPECT_EQ(help_text(), want);
    EXPECT_EQ(lines_of(help_text()).size(), std::size(kLines));
    EXPECT_EQ(usage_text(), kLines[5]);
    EXPECT_EQ(version_line(), kLines[0]);
}

// Another program's name begins its version and usage lines, its lines about its game
// files stand where the game's do, and nothing else of the help changes: the test
// variant's help differs from the game's in those lines only.
TEST(Cli, HelpTextTakesTheProgramAndTheLinesAboutTheGameFiles) {
    constexpr std::string_view kAbout[] = {"Plays the Quillmere sample folder.", "Nothing else."};
    const Plays plays{"quillmere-check", kAbout, "  --game DIR         the Quillmere folder"};
    const std::vector<std::string> game = lines_of(help_text());
    const std::vector<std::string> other = lines_of(help_text(plays));
    // Stops the test on a mismatch, since the loop indexes the other program's lines by the game's
    // count.
    ASSERT_EQ(other.size(), game.size());
    const std::string_view game_usage = "Usage: orvane ";
    // Must hold before the loop cuts this prefix off by its length and expects the remainder
    // unchanged behind the other program's name.
    ASSERT_TRUE(game[5].starts_with(game_usage)) << game[5];
    for (std::size_t k = 0; k < game.size(); ++k) {
        if (k == 0) {
            EXPECT_EQ(other[k], "quillmere-check 0.9.27");
        } else if (k == 2 || k == 3) {
            EXPECT_EQ(other[k], kAbout[k - 2]);
        } else if (k == 5) {
            // Only the name differs: "Usage: orvane [--game ..." becomes "Usage: quillmere-check
            // [--game ...".
            EXPECT_EQ(other[k], "Usage: quillmere-check " + game[k].substr(game_usage.size()));
        } else if (game[k].starts_with("  --game ")) {
            // The replacement is a whole line, indent and spacing included, and is expected
            // exactly as it was passed in.
            EXPECT_EQ(other[k], plays.game_option);
        } else {
            EXPECT_EQ(other[k], game[k]) << k;
        }
    }
    EXPECT_EQ(version_line(plays), other[0]);
    EXPECT_EQ(usage_text(plays), other[5]);
    for (const std::string_view arg : {"--help", "-V"}) {
        const std::vector<std::string> args = {std::string(arg)};
        // The early answers must carry the other program's texts too, not fall back to the default
        // ones.
        EXPECT_EQ(early_answer(args, plays), arg == "-V" ? other[0] : help_text(plays)) << arg;
    }
}

struct EarlyCase {
    std::vector<std::string> args;
    // Empty means that no early answer is due, as opposed to an answer with empty text.
    std::optional<std::string> want;
};

// Help wins over version whatever their order, so the search cannot stop at the first version
// flag: "-V" followed by "/?" gives the help. Arguments are matched one by one without regard to
// the option before them, which is why "--load -V" prints the version instead of taking "-V" as a
// file name.
TEST(Cli, EarlyAnswers) {
    const std::string help = help_text();
    const std::string version = "orvane 0.9.27";
    const EarlyCase cases[] = {
        {{}, std::nullopt},
        {{"-V"}, version},
        {{"--version"}, version},
        {{"--version", "--help"}, help},
        {{"--help", "--version"}, help},
        {{"-V", "/?"}, help},
        {{"-h"}, help},
        {{"--load", "-V"}, version},  // a value position is looked at too
        {{"--game", "-h"}, help},
        {{"--game", "x", "--start", "3"}, std::nullopt},
        {{"--HELP", "-v", "help"}, std::nullopt},  // exact spellings only
        {{"\xFF", "-V"}, version},                 // invalid UTF-8 is passed over
    };
    for (const auto& c : cases) {
        // The argument list is printed with a failure because these cases have no label.
        EXPECT_EQ(early_answer(c.args), c.want) << ::testing::PrintToString(c.args);
    }
}

}  // namespace
}  // namespace orvane::cli
