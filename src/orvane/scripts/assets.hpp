// The four script assets that every mission-script run needs, read from the content cache
// once at start-up: the mission scripts, the news stories, the journal's article texts
// (kept as bytes and decoded where they are read) and the script query table. Without
// them the game runs without scripts.
#pragma once

#include "orv_core/script/image.hpp"
#include "orv_core/script/queries.hpp"
#include "orv_core/text/journal.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace orv_content {
class AssetLookup;
}

namespace orvane::scripts {

struct Assets {
    orv_core::script::Image image;                  // base:script/missions
    std::vector<orv_core::journal::Story> stories;  // base:text/journal-stories
    std::vector<std::uint8_t> journal;              // base:text/journal, undecoded
    std::vector<orv_core::script::Query> queries;   // base:script/queries

    // None when an asset is missing or does not decode (the decoder's text is dropped:
    // the caller runs no scripts either way).
    static std::optional<Assets> load(const orv_content::AssetLookup& cache);
};

}  // namespace orvane::scripts
