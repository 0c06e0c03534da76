#include "orv_launcher/config/detect_game.hpp"

#include "orvane/temp_folder.hpp"

#include <gtest/gtest.h>

namespace orv_launcher::config {
namespace {

namespace fs = std::filesystem;
using orvane::testing_support::TempFolder;

TEST(DetectGame, FindsEitherFileInAnyCaseShallowFirst) {
    TempFolder tmp;
    tmp.write("top/vessamnd.exe", "x");
    EXPECT_EQ(detect_game(tmp / "top"), tmp / "top");
    // Three levels down is found, four is not.
    tmp.write("three/a/b/c/VesSamnd.Dat", "x");
    EXPECT_EQ(detect_game(tmp / "three"), tmp / "three/a/b/c");
    tmp.write("four/a/b/c/d/VESSAMND.EXE", "x");
    EXPECT_EQ(detect_game(tmp / "four"), std::nullopt);
    // Siblings in byte order: the data file in "a" beats the executable in "b".
    tmp.write("order/b/VESSAMND.EXE", "x");
    tmp.write("order/a/VESSAMND.DAT", "x");
    EXPECT_EQ(detect_game(tmp / "order"), tmp / "order/a");
    // A shallow hit wins over a deeper one in an earlier sibling.
    tmp.write("shallow/a/x/VESSAMND.EXE", "x");
    tmp.write("shallow/b/VESSAMND.EXE", "x");
    EXPECT_EQ(detect_game(tmp / "shallow"), tmp / "shallow/b");
    EXPECT_EQ(detect_game(tmp / "missing"), std::nullopt);
}

TEST(DetectGame, LinksAreNeitherFollowedNorMatched) {
    TempFolder tmp;
    tmp.write("elsewhere/VESSAMND.EXE", "x");
    fs::create_directories(tmp / "linked");
    fs::create_directory_symlink(tmp / "elsewhere", tmp / "linked/game");
    EXPECT_EQ(detect_game(tmp / "linked"), std::nullopt);
    fs::create_directories(tmp / "named");
    fs::create_symlink(tmp / "elsewhere/VESSAMND.EXE", tmp / "named/VESSAMND.EXE");
    EXPECT_EQ(detect_game(tmp / "named"), std::nullopt);
    // A folder that bears the name is no file.
    fs::create_directories(tmp / "folder/VESSAMND.EXE");
    EXPECT_EQ(detect_game(tmp / "folder"), std::nullopt);
}

}  // namespace
}  // namespace orv_launcher::config
