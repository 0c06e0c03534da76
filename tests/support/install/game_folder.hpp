// A synthetic installation written to a fresh temporary folder: the data root holds it as
// its `game` folder. The folder and everything in it are removed with the object.
#pragma once

#include "support/install/installation.hpp"

#include <filesystem>

namespace orv_test::install {

class GameFolder {
public:
    // Writes the installation; a failure fails the calling test.
    GameFolder(const Bytes& executable, const Bytes& missions, const Options& options = {});
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path game() const { return root_ / "game"; }

private:
    std::filesystem::path root_;
};

}  // namespace orv_test::install
