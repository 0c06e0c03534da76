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

TEST(Cli, HelpTextIsTwentyLines) {
    const std::string help = help_text();
    EXPECT_NE(help.back(), '\n');
    const auto lines = lines_of(help);
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[0], "orvane 0.9.27");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "Vessamund, reimplemented natively. Supply an installed original game folder (see README.md); "
                        "no game data is bundled.");
    EXPECT_EQ(lines[4], usage_text());
    EXPECT_EQ(lines[6], "Options:");
    // The start line is one column short of the others, as it always was.
    EXPECT_EQ(lines[10], "  --start N|sol     the start type (0..5); `sol` is the developer sandbox and needs --dev");
    EXPECT_EQ(lines[7], "  --game DIR         the installed original game (default: the `game` folder in the root)");
    EXPECT_EQ(lines[17], "  --help, --version  print this text or the version and exit");
    EXPECT_EQ(lines[18], "");
    EXPECT_EQ(lines[19], "Controls are in docs/CONTROLS.md.");
    EXPECT_TRUE(usage_text().starts_with("Usage: orvane [--game <game files folder>] [--root <data folder>]"));
    EXPECT_TRUE(usage_text().ends_with("[--replay FILE [--replay-exit]] [--prepare-music] | --help | --version"));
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
