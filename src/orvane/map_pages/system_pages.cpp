#include "orvane/map_pages/builders.hpp"

#include "orvane/model_viewer/model_viewer.hpp"

namespace orvane::map_pages {

namespace {
const orv_core::Error kNotBuilt{"The planet pages are not built yet."};
}

orv_core::Result<Page> description(const orv_content::AssetLookup&, const model_viewer::ModelViewer&,
                                   const std::optional<SystemRef>&) {
    return kNotBuilt;
}

orv_core::Result<std::optional<Page>> people(const orv_content::AssetLookup&, const model_viewer::ModelViewer&,
                                             const SystemRef&) {
    return kNotBuilt;
}

orv_core::Result<std::optional<Page>> economy(const orv_content::AssetLookup&, const model_viewer::ModelViewer&,
                                              const SystemRef&, const CommodityName&) {
    return kNotBuilt;
}

orv_core::Result<std::optional<Page>> body_info(const orv_content::AssetLookup&, const model_viewer::ModelViewer&,
                                                const SystemRef&, std::size_t) {
    return kNotBuilt;
}

orv_core::Result<Page> unexplored(const model_viewer::ModelViewer&, const orv_core::message_strings::Messages*) {
    return kNotBuilt;
}

}  // namespace orvane::map_pages
