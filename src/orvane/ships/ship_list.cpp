#include "orvane/ships/ship_list.hpp"

namespace orvane::ships {

std::optional<std::string> name_at(std::span<const std::uint8_t>, std::uint32_t) { return std::nullopt; }
std::optional<std::string> model_name(const orv_content::AssetLookup&, std::uint32_t) { return std::nullopt; }
ShipList ShipList::from_cache(const orv_content::AssetLookup&, const model_viewer::ModelViewer&) { return {}; }
std::optional<std::string> ShipList::name(std::uint32_t) const { return std::nullopt; }
std::optional<std::uint32_t> ShipList::step(std::uint32_t, std::int32_t) const { return std::nullopt; }
std::optional<orv_core::ships::ShipSpec> npc_spec(const orv_content::AssetLookup&, std::uint32_t) {
    return std::nullopt;
}
std::optional<orv_core::ships::ShipSpec> object_spec(const orv_content::AssetLookup&, std::uint32_t, std::uint16_t) {
    return std::nullopt;
}

}  // namespace orvane::ships
