/*
 * Searches a folder tree level by level through a queue of folders paired with their depth, and
 * returns the first folder that directly holds one of the two game files. Limits on folders,
 * entries and depth bound the work in a large tree.
 */
#include "orv_launcher/config/detect_game.hpp"

#include "orv_core/base/text.hpp"

#include <algorithm>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace orv_launcher::config {

namespace fs = std::filesystem;

std::optional<fs::path> detect_game(const fs::path& folder) {
    std::deque<std::pair<fs::path, std::uint32_t>> queue{{folder, 0}};
    std::uint32_t taken = 0;
    while (!queue.empty()) {
        auto [dir, depth] = std::move(queue.front());
        queue.pop_front();
        // Folders that cannot be listed count too. Once 512 have been taken, the next one ends the
        // search with no result.
        if (taken == kDetectFolderLimit) return std::nullopt;
        ++taken;

        std::error_code ec;
        fs::directory_iterator it(dir, ec);
        if (ec) continue;  // a folder that cannot be listed still counts
        std::vector<fs::path> subfolders;
        std::uint32_t looked = 0;
        // A listing error ends the folder's listing: the rest of it cannot be had.
        for (; it != fs::directory_iterator() && looked < kDetectEntryLimit; it.increment(ec)) {
            ++looked;
            // Reads the entry itself and not a link's target, so a link is neither a match nor a
            // way into a loop.
            const fs::file_status st = it->symlink_status(ec);
            if (ec) {
                ec.clear();
                continue;
            }
            if (fs::is_regular_file(st)) {
                const std::string name = orv_core::text::lossy_utf8(it->path().filename().native());
                if (orv_core::text::equals_ignoring_ascii_case(name, "VESSAMND.EXE") ||
                    orv_core::text::equals_ignoring_ascii_case(name, "VESSAMND.DAT"))
                    return dir;
            } else if (fs::is_directory(st) && depth < kDetectDepth) {
                subfolders.push_back(it->path());
            }
        }
        // Directory order is unspecified; sorting makes the choice between siblings repeatable.
        std::sort(subfolders.begin(), subfolders.end());
        for (fs::path& sub : subfolders) queue.emplace_back(std::move(sub), depth + 1);
    }
    return std::nullopt;
}

}  // namespace orv_launcher::config
