#include "orv_launcher/config/launcher_file.hpp"

#include "orv_core/base/text.hpp"
#include "orvane/temp_folder.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace orv_launcher::config {
namespace {

namespace fs = std::filesystem;
using orvane::testing_support::read_file;
using orvane::testing_support::TempFolder;

const Launcher kBase = Launcher::defaults("/root");

struct Case {
    const char* text;
    Launcher want;
};

Launcher with(auto&& change) {
    Launcher l = kBase;
    change(l);
    return l;
}

TEST(LauncherFile, ReadsEachKeyLeniently) {
    const Case cases[] = {
        {"start=+2\n", with([](Launcher& l) { l.start = 2; })},
        {"start=03\n", with([](Launcher& l) { l.start = 3; })},
        {"start=4\n", kBase},
        {"start=-1\n", kBase},
        {"start=a\n", kBase},
        {"start=\n", kBase},
        {"start=99999999999999999999999\n", kBase},
        {"  start  =  1  \n", with([](Launcher& l) { l.start = 1; })},
        {"skip_intro=on\nrecord=on\n", with([](Launcher& l) { l.skip_intro = l.record = true; })},
        {"skip_intro=ON\nrecord=yes\n", kBase},
        {"check_updates=off\n", with([](Launcher& l) { l.check_updates = false; })},
        {"check_updates=OFF\n", kBase},
        {"check_updates=off\ncheck_updates=\n", kBase},
        {"game=\n", kBase},
        {"game=/a\ngame=/b\n", with([](Launcher& l) { l.game = "/b"; })},
        {"# game=/a\n#start=1\n", kBase},
        {"videos=/v\n", with([](Launcher& l) { l.videos = fs::path("/v"); })},
        {"videos=/v\nvideos=\n", kBase},
        {"skipped_update=v1.2.3\n", with([](Launcher& l) { l.skipped_update = "v1.2.3"; })},
        {"skipped_update=v1\nskipped_update=\n", kBase},
        {"version=7\nGame=/x\nstart\nunknown=1\n", kBase},
        {"start=1\r\nrecord=on\r\n", with([](Launcher& l) { l.start = 1, l.record = true; })},
        {"game=/with = sign\n", with([](Launcher& l) { l.game = "/with = sign"; })},
        // A value this file never writes: one that holds a control character.
        {"game=/a\x1B[2J\n", kBase},
        {"videos=/v\x07\n", kBase},
        {"skipped_update=v1.2.3-rc\xC2\x85\n", kBase},
        {"game=/a\ngame=/b\x1B\n", with([](Launcher& l) { l.game = "/a"; })},
        // Byte escapes stand for their bytes in a folder, in either letter case, and a
        // control character through one is refused as well.
        {"game=/\\xC3\\xa9\n", with([](Launcher& l) { l.game = "/\xC3\xA9"; })},
        {"videos=/v\\x0a\n", kBase},
        {"game=/a\\x1\n", with([](Launcher& l) { l.game = "/a\\x1"; })},
        {"skipped_update=v\\xff\n", with([](Launcher& l) { l.skipped_update = "v\\xff"; })},
    };
    for (const Case& c : cases) EXPECT_EQ(Launcher::parse(c.text, kBase), c.want) << c.text;
}

TEST(LauncherFile, WrittenInOrderWithOptionalLinesOnlyWhenSet) {
    Launcher l = Launcher::defaults("/data");
    EXPECT_EQ(l.to_text(),
              "# orvane launcher\nversion=1\ngame=/data/game\nstart=0\nskip_intro=off\nrecord=off\ncheck_updates=on\n");
    EXPECT_EQ(std::string_view(l.to_text()).substr(0, 28), "# orvane launcher\nversion=1\n");
    l.start = 3;
    l.skip_intro = true;
    l.check_updates = false;
    l.skipped_update = "v0.9.30";
    l.videos = fs::path("/cd/DATA");
    EXPECT_EQ(l.to_text(),
              "# orvane launcher\nversion=1\ngame=/data/game\nstart=3\nskip_intro=on\nrecord=off\ncheck_updates=off\n"
              "skipped_update=v0.9.30\nvideos=/cd/DATA\n");
}

// A folder's name may be any bytes: those that are not UTF-8 are written as byte escapes,
// and a backslash only where it would read as one, so the file stays UTF-8 text and every
// folder reads back byte for byte.
TEST(LauncherFile, FoldersReadBackAsTheirBytes) {
    struct FolderCase {
        const char* folder;
        const char* written;
    };
    const FolderCase cases[] = {
        {"/cd/\xff", "/cd/\\xff"},
        {"/g\xFF\xFEme \xC3\xA9t\xC3", "/g\\xff\\xfeme \xC3\xA9t\\xc3"},
        {"/a\\x41", "/a\\x5cx41"},
        {"/a\\\xff", "/a\\\\xff"},
        {"/a\\b\\x4", "/a\\b\\x4"},
        {"/\xE2\x82", "/\\xe2\\x82"},
    };
    for (const FolderCase& c : cases) {
        Launcher l = kBase;
        l.game = fs::path(c.folder);
        l.videos = fs::path(c.folder);
        const std::string text = l.to_text();
        EXPECT_TRUE(orv_core::text::is_valid_utf8(text)) << c.written;
        EXPECT_NE(text.find("\ngame=" + std::string(c.written) + "\n"), std::string::npos) << c.written;
        const Launcher read = Launcher::parse(text, kBase);
        EXPECT_EQ(read.game.native(), l.game.native()) << c.written;
        EXPECT_EQ(read.videos, l.videos) << c.written;
    }
}

TEST(LauncherFile, SavedFileReadsBackTheSame) {
    TempFolder tmp;
    fs::create_directories(tmp / "game/sub");
    std::ofstream(tmp / "game/sub/vessamnd.exe") << "x";
    Launcher l = Launcher::defaults(tmp.path());
    l.start = 2;
    l.record = true;
    l.skipped_update = "v1.0.0";
    l.videos = tmp / "videos";
    // Another launcher's half-written file is neither used nor moved into place.
    tmp.write("saves/launcher.cfg.tmp", "start=1\n");
    ASSERT_TRUE(l.save(tmp / "saves").ok());
    EXPECT_EQ(Launcher::load(tmp / "saves", tmp.path()), l);
    EXPECT_EQ(read_file(tmp / "saves/launcher.cfg.tmp"), "start=1\n");
    // Only that file and ours are in the folder: no temporary file of this save is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp / "saves"), fs::directory_iterator()), 2);
}

TEST(LauncherFile, FilesThatCannotBeReadGiveTheDefaults) {
    TempFolder tmp;
    const Launcher defaults = Launcher::defaults(tmp.path());
    const std::string valid = "start=2\n";
    // Exactly at the limit: read.
    tmp.write("a/saves/launcher.cfg", valid + std::string(kLauncherFileLimit - valid.size(), '\n'));
    EXPECT_EQ(Launcher::load(tmp / "a/saves", tmp.path()).start, 2);
    // One byte over, a link to a valid file, not UTF-8, a folder: the defaults.
    tmp.write("b/saves/launcher.cfg", valid + std::string(kLauncherFileLimit + 1 - valid.size(), '\n'));
    tmp.write("real.cfg", valid);
    fs::create_directories(tmp / "c/saves");
    fs::create_symlink(tmp / "real.cfg", tmp / "c/saves/launcher.cfg");
    tmp.write("d/saves/launcher.cfg", "start=2\ngame=/\xff\n");
    fs::create_directories(tmp / "e/saves/launcher.cfg");
    for (const char* root : {"b", "c", "d", "e", "missing"})
        EXPECT_EQ(Launcher::load(tmp / root / "saves", tmp.path()), defaults) << root;
}

TEST(LauncherFile, GameFolderIsCheckedAgainstTheRoot) {
    TempFolder tmp;
    // A game folder that holds the DOS game in a subfolder stays as read.
    tmp.write("chosen/deeper/VESSAMND.DAT", "x");
    tmp.write("root/game/VESSAMND.EXE", "x");
    tmp.write("saves1/launcher.cfg", "game=" + (tmp / "chosen").string() + "\n");
    EXPECT_EQ(Launcher::load(tmp / "saves1", tmp / "root").game, tmp / "chosen");
    // One below which nothing is found is replaced by what the search of the root finds.
    fs::create_directories(tmp / "empty");
    tmp.write("saves2/launcher.cfg", "game=" + (tmp / "empty").string() + "\n");
    EXPECT_EQ(Launcher::load(tmp / "saves2", tmp / "root").game, tmp / "root/game");
    // And kept when the root holds nothing either.
    EXPECT_EQ(Launcher::load(tmp / "saves2", tmp / "empty").game, tmp / "empty");
    // Nor is a folder found below the root taken when the file could not keep its name.
    tmp.write("odd/ga\nme/VESSAMND.EXE", "x");
    EXPECT_EQ(Launcher::load(tmp / "saves2", tmp / "odd").game, tmp / "empty");
}

// A folder whose name holds a line feed would write a second setting: it is refused with
// a text that shows the name escaped, and the file on disk keeps one setting a line.
TEST(LauncherFile, AFolderWithAControlCharacterIsNeverWritten) {
    TempFolder tmp;
    const Launcher good = Launcher::defaults(tmp.path());
    ASSERT_TRUE(good.save(tmp / "saves").ok());
    const std::string kept = read_file(tmp / "saves/launcher.cfg");
    struct Row {
        const char* label;
        std::function<void(Launcher&)> change;
    };
    const fs::path bad = tmp / "cd\nstart=3";
    const Row rows[] = {
        {"game", [&](Launcher& l) { l.game = bad; }},
        {"videos", [&](Launcher& l) { l.videos = bad; }},
    };
    for (const Row& row : rows) {
        Launcher l = good;
        row.change(l);
        auto saved = l.save(tmp / "saves");
        ASSERT_FALSE(saved.ok()) << row.label;
        EXPECT_EQ(saved.error().text,
                  "The folder " + tmp.path().string() + "/cd\\nstart=3 cannot be used: its name holds a control character.")
            << row.label;
        EXPECT_EQ(read_file(tmp / "saves/launcher.cfg"), kept) << row.label;
    }
    EXPECT_FALSE(folder_refusal(tmp / "caf\xC3\xA9 \xFF"));
    EXPECT_TRUE(folder_refusal(tmp / "bell\x07"));
    EXPECT_TRUE(folder_refusal(tmp / "c1\xC2\x9B"));
}

TEST(LauncherFile, FailedSaveNamesTheFileAndLeavesNoTemporaryFile) {
    TempFolder tmp;
    // The target is a folder: the rename fails.
    fs::create_directories(tmp / "saves/launcher.cfg");
    auto saved = Launcher::defaults(tmp.path()).save(tmp / "saves");
    ASSERT_FALSE(saved.ok());
    EXPECT_NE(saved.error().text.find((tmp / "saves/launcher.cfg").string()), std::string::npos) << saved.error().text;
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp / "saves"), fs::directory_iterator()), 1);
    // The folder cannot be made: the system's text.
    tmp.write("plain", "x");
    auto blocked = Launcher::defaults(tmp.path()).save(tmp / "plain/saves");
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error().text, "Not a directory");
}

}  // namespace
}  // namespace orv_launcher::config
