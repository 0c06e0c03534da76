/*
 * Owns a temporary game folder: the constructor makes and fills it, the destructor deletes it.
 */
#include "support/install/game_folder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace orv_test::install {

GameFolder::GameFolder(const Bytes& executable, const Bytes& missions, const Options& options) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orv-game-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern then holds the real path. On failure
    // root_ stays empty, which tells the destructor to delete nothing.
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "no temporary folder";
        return;
    }
    root_ = pattern;
    const auto written = write_game(game(), executable, missions, options);
    EXPECT_TRUE(written.ok()) << (written.ok() ? "" : written.error().text);
}

GameFolder::~GameFolder() {
    if (root_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

}  // namespace orv_test::install
