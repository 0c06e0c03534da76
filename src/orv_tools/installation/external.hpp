// Re-reading a file that the inspection recorded: its bytes are handed out only when they are
// still exactly those that were inspected (same size, same SHA-256).
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_tools/installation/game_files.hpp"
#include "orv_tools/installation/report.hpp"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace orv_tools::external {

orv_core::Result<std::vector<std::uint8_t>> recorded_bytes(const std::filesystem::path& game, const FileRecord& record);

// The same for many records of one game folder in a row: each folder on the way is listed
// once, when the first record in it is read again.
class Rereader {
public:
    explicit Rereader(std::filesystem::path game) : game_(std::move(game)) {}
    orv_core::Result<std::vector<std::uint8_t>> recorded_bytes(const FileRecord& record);

private:
    std::filesystem::path game_;
    FolderListings listings_;
};

}  // namespace orv_tools::external
