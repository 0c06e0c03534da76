/*
 * Tests how the command line, ORV_DEV and the executable's place become an Options, and how the
 * game's data is found. Most tests go through the parse helper, which puts an executable path in a
 * temporary folder and collects the warnings. The refused command lines come from the shared error
 * table, and the tests here add accepted values, warnings and path rules. The last tests call
 * find_data_root and game_executable_present directly on small folder trees, because the two treat
 * upper and lower case differently.
 */
#include "orvane/app/options.hpp"

#include "orvane/cli/cli.hpp"
#include "option_errors.hpp"
#include "../temp_folder.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// Parses with the executable placed in `exe_folder`.
orv_core::Result<Options> parse(std::vector<std::string> args, const fs::path& exe_folder,
                                std::optional<std::string> orv_dev = std::nullopt, std::string* warnings = nullptr) {
    OptionSources sources;
    sources.args = std::move(args);
    sources.orv_dev = std::move(orv_dev);
    // The file itself is never created: only its parent counts, which makes exe_folder the first
    // folder searched.
    sources.executable = [exe_folder]() -> orv_core::Result<fs::path> { return exe_folder / "orvane"; };
    std::ostringstream out;
    auto result = parse_options(sources, out);
    // Copied out whether or not the parse succeeded, since a warning may come before an error.
    if (warnings) *warnings = out.str();
    return result;
}

// Success gets a text of its own, so a row that is wrongly accepted fails the comparison and shows
// why, and accepted rows can be checked the same way.
std::string error_of(const orv_core::Result<Options>& r) { return r.ok() ? "(accepted)" : r.error().text; }

class OptionsTest : public ::testing::Test {
protected:
    TempFolder tmp_;
    // Initialized from tmp_, so it must stay declared after it. GoogleTest makes a new fixture for
    // each test, which gives each one its own folder.
    fs::path exe_ = tmp_.path();
};

TEST_F(OptionsTest, NoArgumentsGiveTheSearchedRootAndDefaults) {
    auto r = parse({}, exe_);
    ASSERT_TRUE(r.ok()) << error_of(r);
    Options want;
    // The root is resolved through links, while the default game folder keeps the path as it was
    // given. The two can differ in spelling when the temporary folder is reached through a link.
    want.root = fs::canonical(exe_);
    want.game = exe_ / "game";
    // Compares the whole Options, so a field that loses its default fails here too.
    EXPECT_EQ(*r, want);
}

TEST_F(OptionsTest, WalkErrors) {
    for (const auto& row : testing_support::option_errors())
        EXPECT_EQ(error_of(parse(row.args, exe_, row.orv_dev)), row.text) << ::testing::PrintToString(row.args);
}

TEST_F(OptionsTest, RepeatsAndDeveloperModeThatAreAccepted) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> orv_dev;
    };
    // Unlike --skip-intro, --replay-exit may be repeated. With ORV_DEV at "true" developer mode is
    // still off, so --dev is its first use and passes; with "1" the sandbox opens without --dev.
    const Case kCases[] = {
        {{"--replay-exit", "--replay-exit"}, {}},
        {{"--dev"}, "true"},
        {{"--start", "sol"}, "1"},
    };
    for (const auto& c : kCases) EXPECT_EQ(error_of(parse(c.args, exe_, c.orv_dev)), "(accepted)") << ::testing::PrintToString(c.args);
}

TEST_F(OptionsTest, ValuesAndFlags) {
    std::string warnings;
    // Also covers the edges of the number forms: a leading plus sign is read, and 300 is the
    // highest frame count allowed.
    auto r = parse({"--game", "--dev", "--start", "+4", "--smoke-frames", "300", "--capture-save", "out",
                    "--replay", "r.orv-input", "--replay-exit", "--replay-exit", "--prepare-music", "--skip-intro",
                    "--load", "s.json", "--videos", "v", "--record", "w.orv-input"},
                   exe_, std::nullopt, &warnings);
    ASSERT_TRUE(r.ok()) << error_of(r);
    // An option's value is the next argument even when it looks like an option.
    EXPECT_EQ(r->game, fs::path("--dev"));
    // The word was used up as the value of --game, so it must not act as a flag as well.
    EXPECT_FALSE(r->dev);
    EXPECT_EQ(r->start, 4);
    EXPECT_EQ(r->smoke_frames, 300u);
    EXPECT_EQ(r->capture_save, fs::path("out"));
    EXPECT_EQ(r->replay, fs::path("r.orv-input"));
    EXPECT_EQ(r->record, fs::path("w.orv-input"));
    EXPECT_EQ(r->load, fs::path("s.json"));
    EXPECT_EQ(r->videos, fs::path("v"));
    EXPECT_TRUE(r->replay_exit && r->prepare_music && r->skip_intro);
    // --capture-save was given, and its longer name must not set the plain --capture.
    EXPECT_FALSE(r->capture.has_value());
    EXPECT_EQ(warnings, "");
}

TEST_F(OptionsTest, UnverifiedStartTypesWarnAndGoOn) {
    for (std::string value : {"2", "3"}) {
        std::string warnings;
        auto r = parse({"--start", value}, exe_, std::nullopt, &warnings);
        ASSERT_TRUE(r.ok()) << error_of(r);
        EXPECT_EQ(r->start, std::stoi(value));
        // An exact match, so the warning must come once, with its line end and nothing else.
        EXPECT_EQ(warnings, "Start type " + value +
                                " is the Kelvrin mapping (F998) and is not verified against the executed original.\n");
    }
    // The warning is written as the walk meets the value, before a later error.
    std::string warnings;
    auto r = parse({"--start", "3", "--bogus"}, exe_, std::nullopt, &warnings);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(warnings.empty());
}

TEST_F(OptionsTest, DevFromEnvironmentOnlyForExactlyOne) {
    EXPECT_TRUE(parse({}, exe_, "1")->dev);
    EXPECT_FALSE(parse({}, exe_, "true")->dev);
    // The variable is compared as text and not as a number, so "01" is not 1.
    EXPECT_FALSE(parse({}, exe_, "01")->dev);
    EXPECT_FALSE(parse({}, exe_, "")->dev);
}

TEST_F(OptionsTest, RootAndGameFolder) {
    // --root wins over the search; the default game folder is the root as typed.
    tmp_.write("data/game/VESSAMND.EXE", "x");
    // This folder has to exist, because the path below goes through it and back out by "..".
    fs::create_directories(tmp_ / "elsewhere");
    auto r = parse({"--root", (tmp_ / "elsewhere" / ".." / "data").string()}, exe_);
    ASSERT_TRUE(r.ok()) << error_of(r);
    EXPECT_EQ(r->root, fs::canonical(tmp_ / "data"));
    // The same argument gives two forms: the root loses "elsewhere/..", and the game folder keeps
    // it.
    EXPECT_EQ(r->game, tmp_ / "elsewhere" / ".." / "data" / "game");

    // A relative root is made absolute; the default game folder stays relative.
    const fs::path relative = fs::relative(tmp_ / "elsewhere", fs::current_path());
    ASSERT_TRUE(relative.is_relative());
    r = parse({"--root", relative.string()}, exe_);
    ASSERT_TRUE(r.ok()) << error_of(r);
    EXPECT_TRUE(r->root.is_absolute());
    EXPECT_EQ(r->root, fs::canonical(tmp_ / "elsewhere"));
    EXPECT_EQ(r->game, relative / "game");

    // --game is kept as given and never searched.
    r = parse({"--game", "some/where"}, exe_);
    ASSERT_TRUE(r.ok()) << error_of(r);
    EXPECT_EQ(r->game, fs::path("some/where"));
    // Only data/game holds the executable, and the search climbs but never goes down into "data",
    // so the root falls back to the executable's own folder.
    EXPECT_EQ(r->root, fs::canonical(exe_));
}

TEST_F(OptionsTest, ExecutablePathFailures) {
    OptionSources sources;
    std::ostringstream out;
    sources.executable = []() -> orv_core::Result<fs::path> { return orv_core::Error{"Permission denied"}; };
    EXPECT_EQ(parse_options(sources, out).error().text, "Permission denied");
    // In std::filesystem the parent of "/" is "/" itself and not an empty path, so checking for an
    // empty parent would not catch this case.
    sources.executable = []() -> orv_core::Result<fs::path> { return fs::path("/"); };
    EXPECT_EQ(parse_options(sources, out).error().text, "executable has no parent");
    // With --root the executable is not asked.
    sources.args = {"--root", tmp_.path().string()};
    // The lambda that gives "/" is still in place and would end in an error, so success shows that
    // it played no part.
    EXPECT_TRUE(parse_options(sources, out).ok());
}

TEST(DataRoot, SearchesTheExecutableFolderAndFourAncestors) {
    TempFolder tmp;
    tmp.write("game/VESSAMND.EXE", "x");
    fs::create_directories(tmp / "a/b/c/d/e");
    // From d the search looks at d, c, b, a and then tmp, which holds the game folder. From e the
    // fifth and last folder is a, one short of it.
    EXPECT_EQ(find_data_root(tmp / "a/b/c/d"), tmp.path());  // four levels up: found
    EXPECT_EQ(find_data_root(tmp / "a/b/c/d/e"), std::nullopt);  // five levels up: not found
    EXPECT_EQ(find_data_root(tmp.path()), tmp.path());

    // Not found: the root is the executable's own folder, without an error.
    auto r = parse_options({{}, {}, [&]() -> orv_core::Result<fs::path> { return tmp / "a/b/c/d/e/orvane"; }},
                           std::cerr);
    ASSERT_TRUE(r.ok()) << r.error().text;
    EXPECT_EQ(r->root, fs::canonical(tmp / "a/b/c/d/e"));
    EXPECT_EQ(r->game, tmp / "a/b/c/d/e/game");
    r = parse_options({{}, {}, [&]() -> orv_core::Result<fs::path> { return tmp / "a/b/c/d/orvane"; }}, std::cerr);
    ASSERT_TRUE(r.ok()) << r.error().text;
    EXPECT_EQ(r->root, fs::canonical(tmp.path()));
    EXPECT_EQ(r->game, tmp / "game");
}

TEST(DataRoot, EitherFileQualifiesInExactCaseOnly) {
    // No "game" folder may lie directly in tmp: the search climbs from each case below, and would
    // find it there where nothing is expected.
    TempFolder tmp;
    tmp.write("dat/game/VESSAMND.DAT", "x");
    tmp.write("lower/game/vessamnd.exe", "x");
    tmp.write("upper/GAME/VESSAMND.EXE", "x");
    tmp.write("folder/game/VESSAMND.EXE/inside", "x");  // a folder of that name is no file
    fs::create_directories(tmp / "link/game");
    fs::create_symlink(tmp / "dat/game/VESSAMND.DAT", tmp / "link/game/VESSAMND.DAT");
    EXPECT_EQ(find_data_root(tmp / "dat"), tmp / "dat");
    EXPECT_EQ(find_data_root(tmp / "lower"), std::nullopt);
    EXPECT_EQ(find_data_root(tmp / "upper"), std::nullopt);
    EXPECT_EQ(find_data_root(tmp / "folder"), std::nullopt);
    EXPECT_EQ(find_data_root(tmp / "link"), tmp / "link");  // a link to a regular file counts
}

// The start-up's own test of the game folder matches the names ignoring case, as the
// inspection does; the data-root search above keeps the exact names.
TEST(GameFolder, TheExecutableInAnyCase) {
    TempFolder tmp;
    // Each folder is itself the game folder, with no "game" level below it. A file name with
    // "/inside" turns the part before it into a folder.
    struct Case { const char* folder; std::vector<const char*> files; bool want; };
    // A folder with a matching name does not count, but it does not end the look either: the data
    // file beside it still passes.
    const Case cases[] = {
        {"exact", {"VESSAMND.EXE"}, true},
        {"lower", {"vessamnd.exe"}, true},
        {"dat", {"Vessamnd.Dat"}, true},
        {"two matches pass", {"VESSAMND.EXE", "vessamnd.exe"}, true},
        {"a folder of that name", {"vessamnd.exe/inside"}, false},
        {"a folder, then the data file", {"VESSAMND.EXE/inside", "vessamnd.dat"}, true},
        {"neither", {"VESSAMND.TXT"}, false},
    };
    for (const Case& c : cases) {
        fs::create_directories(tmp / c.folder);
        for (const char* f : c.files) tmp.write(fs::path(c.folder) / f, "x");
        EXPECT_EQ(game_executable_present(tmp / c.folder), c.want) << c.folder;
    }
    fs::create_directories(tmp / "link");
    // Points to a file that the "lower" row wrote, so it must come after the loop. The link's own
    // name mixes cases, and that name is the one matched.
    fs::create_symlink(tmp / "lower/vessamnd.exe", tmp / "link/vessamnd.EXE");
    EXPECT_TRUE(game_executable_present(tmp / "link"));
    // A folder that does not exist gives a plain false and no exception.
    EXPECT_FALSE(game_executable_present(tmp / "nowhere"));
}

}  // namespace
}  // namespace orvane
