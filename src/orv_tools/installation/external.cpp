/*
 * Walks a recorded path such as FX/NOWT.RAW down from the game folder, one component at a time,
 * and returns the file's bytes when size and digest still equal the record. The free function
 * builds a Rereader for the one call, so its folder listings are not kept for the next.
 */
#include "orv_tools/installation/external.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/sha256.hpp"
#include "orv_tools/installation/game_files.hpp"

namespace orv_tools::external {

using orv_core::Error;
using orv_core::format;
using orv_core::Result;

Result<std::vector<std::uint8_t>> recorded_bytes(const std::filesystem::path& game, const FileRecord& record) {
    return Rereader(game).recorded_bytes(record);
}

Result<std::vector<std::uint8_t>> Rereader::recorded_bytes(const FileRecord& record) {
    std::filesystem::path at = game_;
    const std::string_view path = record.path;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        // With FX/NOWT.RAW the first round takes FX (slash at 2) and the second starts at 3 and
        // takes NOWT.RAW.
        const std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        ORV_TRY(auto found, listings_.find_child(at, part));
        if (!found) return Error{format("{}: source disappeared after inspection", record.path)};
        at = std::move(*found);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    ORV_TRY(auto bytes, read_bounded(at, kFileLimit));
    // A different size already settles it, so the digest is then not computed.
    if (bytes.size() != record.size || orv_core::sha256::hex(bytes) != record.sha256)
        return Error{format("{}: source changed after inspection; retry with a stable installation", record.path)};
    return bytes;
}

}  // namespace orv_tools::external
