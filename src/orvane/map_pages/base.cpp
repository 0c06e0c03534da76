#include "orvane/map_pages/builders.hpp"

#include "orvane/model_viewer/model_viewer.hpp"

namespace orvane::map_pages {

std::optional<std::string> stored_text(const model_viewer::ModelViewer&, const orv_core::message_strings::Messages*,
                                       std::uint32_t) {
    return std::nullopt;
}

orv_core::Result<Base> Base::create(const orv_content::AssetLookup&, const model_viewer::ModelViewer&,
                                    const SystemRef&) {
    return orv_core::Error{"The planet pages are not built yet."};
}

std::optional<std::string> Base::string(std::uint32_t) const { return std::nullopt; }

orv_core::Result<std::string> Base::expand(std::uint32_t, const orv_core::system_text::Words&) const {
    return orv_core::Error{"The planet pages are not built yet."};
}

}  // namespace orvane::map_pages
