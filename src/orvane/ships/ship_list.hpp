// The DOS game's ship hulls by model number: a model's display name, the list of hulls the
// main loop names and steps through, and the spawn descriptions of ship models and
// scripted objects that the non-player ships and the mission scripts ask for. Reads
// "base:model/records", "base:ship/stats" and "base:text/model-names" of the cache.
#pragma once

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/ships/hull_description.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace orvane::model_viewer {
class ModelViewer;
}

namespace orvane::ships {

// The name that the low 14 bits of `number` select among the zero-separated names,
// trimmed; none when the names run out or it is empty.
std::optional<std::string> name_at(std::span<const std::uint8_t> names, std::uint32_t number);

// The display name of a model with statistics.
std::optional<std::string> model_name(const orv_content::AssetLookup& cache, std::uint32_t model);

// The hulls 14..71 with a proper name and a model the front prepared without error.
class ShipList {
public:
    static ShipList from_cache(const orv_content::AssetLookup& cache, const model_viewer::ModelViewer& front);

    std::optional<std::string> name(std::uint32_t model) const;
    // The model `offset` places from `model`, wrapping; the first model when `model` is
    // not listed; none for an empty list.
    std::optional<std::uint32_t> step(std::uint32_t model, std::int32_t offset) const;

    const std::vector<std::pair<std::uint32_t, std::string>>& entries() const { return entries_; }

private:
    std::vector<std::pair<std::uint32_t, std::string>> entries_;  // ascending model order
};

// The spawn description of a ship model with statistics; none without.
std::optional<orv_core::ships::ShipSpec> npc_spec(const orv_content::AssetLookup& cache, std::uint32_t model);
// `npc_spec`, else a plain object "Object {}" of mass `mass`; none without a model record.
std::optional<orv_core::ships::ShipSpec> object_spec(const orv_content::AssetLookup& cache, std::uint32_t model,
                                                     std::uint16_t mass);

}  // namespace orvane::ships
