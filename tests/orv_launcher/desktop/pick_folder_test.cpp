// The folder dialog with fake zenity and kdialog programs on PATH: each records its
// arguments, one per line, and answers as the test tells it.
#include "orv_launcher/desktop/desktop.hpp"

#include "orvane/temp_folder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace orv_launcher {
namespace {

namespace fs = std::filesystem;
using orvane::testing_support::read_file;
using orvane::testing_support::TempFolder;

// PATH set to one folder of fake programs for the length of a test.
class FakeDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* path = std::getenv("PATH")) saved_ = path;
        fs::create_directories(tmp_ / "bin");
        ::setenv("PATH", (tmp_ / "bin").c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", saved_.c_str(), 1); }

    // A program that writes its arguments to <name>.args, prints `answer` and exits with `status`.
    void fake(const std::string& name, const std::string& answer, int status) {
        const fs::path script = tmp_ / "bin" / name;
        tmp_.write(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + (tmp_ / name).string() +
                               ".args'\nprintf '%s' '" + answer + "'\nexit " + std::to_string(status) + "\n");
        ::chmod(script.c_str(), 0755);
    }
    std::string args_of(const std::string& name) { return read_file(tmp_ / (name + ".args")); }
    bool ran(const std::string& name) { return fs::exists(tmp_ / (name + ".args")); }

    TempFolder tmp_;
    std::string saved_;
};

TEST_F(FakeDesktop, ZenityFirstWithItsArguments) {
    fake("zenity", "  /chosen/folder \n", 0);
    fake("kdialog", "/not/this", 0);
    fs::create_directories(tmp_ / "start");
    EXPECT_EQ(pick_folder("Choose the game folder", tmp_ / "start").value(), fs::path("/chosen/folder"));
    EXPECT_EQ(args_of("zenity"), "--file-selection\n--directory\n--title=Choose the game folder\n--filename=" +
                                     (tmp_ / "start").string() + "/\n");
    EXPECT_FALSE(ran("kdialog"));
}

TEST_F(FakeDesktop, KdialogWhenZenityIsMissing) {
    fake("kdialog", "/chosen\n", 0);
    // A start folder that does not exist starts at ".".
    EXPECT_EQ(pick_folder("Videos", tmp_ / "missing").value(), fs::path("/chosen"));
    EXPECT_EQ(args_of("kdialog"), "--getexistingdirectory\n.\n--title\nVideos\n");
}

TEST_F(FakeDesktop, CancelOrAnEmptyAnswerIsNothing) {
    fake("zenity", "/chosen", 1);
    fake("kdialog", "/not/this", 0);
    EXPECT_EQ(pick_folder("t", tmp_.path()).value(), std::nullopt);
    EXPECT_FALSE(ran("kdialog"));  // the dialog ran: the other is not tried
    fake("zenity", " \n", 0);
    EXPECT_EQ(pick_folder("t", tmp_.path()).value(), std::nullopt);
}

// With neither program the answer says which were looked for and where to type the folder.
TEST_F(FakeDesktop, NeitherDialogProgram) {
    const auto answer = pick_folder("t", tmp_.path());
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().text, "No folder dialog: neither zenity nor kdialog was found. Install one, or type the "
                                   "folder into saves/launcher.cfg (game=<folder>, videos=<folder>).");
}

}  // namespace
}  // namespace orv_launcher
