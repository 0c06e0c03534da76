// The page builders' own text helpers, shared by base.cpp, system_pages.cpp and
// picture.cpp: the message tables as the pages load them and the expansion of one code.
#pragma once

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/result.hpp"
#include "orv_core/text/message_strings.hpp"
#include "orv_core/world/system_text.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane::model_viewer {
class ModelViewer;
}

namespace orvane::map_pages {

// The cache's message tables; none when the asset is missing or does not load.
std::optional<orv_core::message_strings::Messages> load_messages(const orv_content::AssetLookup& cache);

// The expanded text of a code with its nested codes (see `stored_text`); "The system
// strings lack {:#x}." when the code has no stored bytes.
orv_core::Result<std::string> expand_code(const model_viewer::ModelViewer& front,
                                          const orv_core::message_strings::Messages* messages, std::uint32_t code,
                                          const orv_core::system_text::Words& block);

}  // namespace orvane::map_pages
