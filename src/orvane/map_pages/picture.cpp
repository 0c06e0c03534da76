#include "orvane/map_pages/builders.hpp"

#include "orvane/model_viewer/model_viewer.hpp"

namespace orvane::map_pages {

orv_core::Result<Page> picture(const orv_content::AssetLookup&, const model_viewer::ModelViewer&, std::int32_t,
                               std::int32_t, std::uint32_t) {
    return orv_core::Error{"The planet pages are not built yet."};
}

Page picture_with(const StarCount&, const model_viewer::ModelViewer&, const orv_core::message_strings::Messages*,
                  std::int32_t, std::int32_t, std::uint32_t) {
    return {};
}

}  // namespace orvane::map_pages
