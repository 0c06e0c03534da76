/*
 * Checks when a change of game folder deletes the two files derived from it, music.bin and
 * assets.bin. Nothing goes if both paths lead to the same folder; otherwise music.bin goes first,
 * and a failure there ends the call.
 */
#include "orv_launcher/config/derived_files.hpp"

#include "orvane/temp_folder.hpp"

#include <gtest/gtest.h>

namespace orv_launcher::config {
namespace {

namespace fs = std::filesystem;
using orvane::testing_support::TempFolder;

TEST(InvalidateAssets, SameFolderThroughALinkRemovesNothing) {
    TempFolder tmp;
    fs::create_directories(tmp / "game");
    fs::create_directory_symlink(tmp / "game", tmp / "alias");
    tmp.write("music.bin", "m");
    tmp.write("assets.bin", "a");
    // The two paths differ as text but resolve to one folder.
    ASSERT_TRUE(invalidate_assets(tmp.path(), tmp / "game", tmp / "alias").ok());
    EXPECT_TRUE(fs::exists(tmp / "music.bin"));
    EXPECT_TRUE(fs::exists(tmp / "assets.bin"));
}

TEST(InvalidateAssets, ChangedFolderRemovesBothEvenWithoutMusic) {
    TempFolder tmp;
    tmp.write("assets.bin", "a");
    // An absent music.bin is no error, so assets.bin is still reached.
    ASSERT_TRUE(invalidate_assets(tmp.path(), tmp / "old", tmp / "new").ok());
    EXPECT_FALSE(fs::exists(tmp / "assets.bin"));
}

TEST(InvalidateAssets, StopsAtTheFirstFileThatCannotGo) {
    TempFolder tmp;
    // A folder with content cannot be deleted like a file, which forces the failure.
    tmp.write("music.bin/track", "a folder that is not empty");
    tmp.write("assets.bin", "a");
    auto removed = invalidate_assets(tmp.path(), tmp / "old", tmp / "new");
    ASSERT_FALSE(removed.ok());
    EXPECT_EQ(removed.error().text, "Could not remove " + (tmp / "music.bin").string() +
                                        ": Directory not empty. Game folder was not changed.");
    EXPECT_TRUE(fs::exists(tmp / "assets.bin"));
}

}  // namespace
}  // namespace orv_launcher::config
