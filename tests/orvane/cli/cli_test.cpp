#include "orvane/cli/cli.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace orvane::cli {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The help text line by line, blank lines empty, the option lines' spacing exact (the
// "--start N|sol" line is one column short, as it always was); no line feed after the last.
TEST(Cli, HelpTextIsTwentyLines) {
    const std::string_view kLines[] = {
        "orvane 0.9.27",
        "",
        "Vessamund, reimplemented natively. Supply an installed original game folder (see README.md); no game data is "
        "bundled.",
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
    std::string want;
    for (std::string_view line : kLines) (want += line) += '\n';
    want.pop_back();
    EXPECT_EQ(help_text(), want);
    EXPECT_EQ(lines_of(help_text()).size(), 20u);
    EXPECT_EQ(usage_text(), kLines[4]);
    EXPECT_EQ(version_line(), kLines[0]);
}

struct EarlyCase {
    std::vector<std::string> args;
    std::optional<std::string> want;
};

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
        EXPECT_EQ(early_answer(c.args), c.want) << ::testing::PrintToString(c.args);
    }
}

}  // namespace
}  // namespace orvane::cli
