#include "orv_launcher/config/root.hpp"

#include "orvane/temp_folder.hpp"

#include <gtest/gtest.h>

namespace orv_launcher::config {
namespace {

namespace fs = std::filesystem;
using orvane::testing_support::TempFolder;

RootSources running(const fs::path& exe) {
    RootSources s;
    s.executable = [exe]() -> orv_core::Result<fs::path> { return exe; };
    return s;
}

TEST(FindRoot, UpwardPassesInTheirOrder) {
    TempFolder tmp;
    const fs::path exe = tmp / "a/b/c/d/bin/orv-launcher";
    fs::create_directories(exe.parent_path());
    // No marker anywhere within five folders: the executable's folder.
    EXPECT_EQ(find_root(running(exe)), exe.parent_path());
    // A game folder whose executable's name is in lower case marks nothing.
    tmp.write("a/b/c/d/game/vessamnd.exe", "x");
    EXPECT_EQ(find_root(running(exe)), exe.parent_path());
    // The game one level up...
    tmp.write("a/b/c/d/game/VESSAMND.EXE", "x");
    EXPECT_EQ(find_root(running(exe)), tmp / "a/b/c/d");
    // ...loses to launcher settings four levels up (the first pass runs over all five).
    tmp.write("a/saves/launcher.cfg", "");
    EXPECT_EQ(find_root(running(exe)), tmp / "a");
    // Five levels up is beyond the passes.
    fs::remove_all(tmp / "a/b/c/d/game");
    fs::remove_all(tmp / "a/saves");
    tmp.write("saves/launcher.cfg", "");
    EXPECT_EQ(find_root(running(exe)), exe.parent_path());
    // The source tree: CMakeLists.txt beside src.
    tmp.write("a/b/CMakeLists.txt", "");
    fs::create_directories(tmp / "a/b/src");
    EXPECT_EQ(find_root(running(exe)), tmp / "a/b");
}

TEST(FindRoot, StartFolderFromAppImageExecutableOrWorkingFolder) {
    TempFolder tmp;
    tmp.write("apps/game/VESSAMND.EXE", "x");
    RootSources s = running(tmp / "mounted/usr/bin/orv-launcher");
    s.appimage = (tmp / "apps/orvane.AppImage").string();
    EXPECT_EQ(find_root(s), tmp / "apps");
    // APPIMAGE naming a file whose folder does not exist: the executable's folder.
    s.appimage = (tmp / "gone/orvane.AppImage").string();
    EXPECT_EQ(find_root(s), tmp / "mounted/usr/bin");
    // No executable path: the working folder, as ".".
    RootSources none;
    none.executable = []() -> orv_core::Result<fs::path> { return orv_core::Error{"no"}; };
    EXPECT_EQ(find_root(none), fs::path("."));
}

TEST(FindRoot, ApplicationBundle) {
    TempFolder tmp;
    const fs::path exe = tmp / "Apps/Orvane.app/Contents/MacOS/orv-launcher";
    fs::create_directories(exe.parent_path());
    RootSources s = running(exe);
    s.home = (tmp / "home").string();
    // Nothing beside the bundle: the user's Application Support folder, made.
    EXPECT_EQ(find_root(s), tmp / "home/Library/Application Support/orvane");
    EXPECT_TRUE(fs::is_directory(tmp / "home/Library/Application Support/orvane"));
    // The game beside the bundle.
    tmp.write("Apps/game/VESSAMND.EXE", "x");
    EXPECT_EQ(find_root(s), tmp / "Apps");
    // Not a bundle (wrong case): the upward passes from the executable's folder.
    fs::remove_all(tmp / "Apps/game");
    const fs::path other = tmp / "Apps/Orvane.App/Contents/MacOS/orv-launcher";
    fs::create_directories(other.parent_path());
    RootSources t = running(other);
    t.home = s.home;
    EXPECT_EQ(find_root(t), other.parent_path());
    // Without HOME and nothing beside it the bundle rule gives nothing.
    s.home.reset();
    EXPECT_EQ(find_root(s), exe.parent_path());
}

TEST(FindRoot, GameProgramBesideTheLauncher) {
    TempFolder tmp;
    const fs::path exe = tmp / "bin/orv-launcher";
    EXPECT_EQ(game_executable(running(exe)), std::nullopt);
    tmp.write("bin/orvane", "x");
    EXPECT_EQ(game_executable(running(exe)), tmp / "bin/orvane");
}

}  // namespace
}  // namespace orv_launcher::config
