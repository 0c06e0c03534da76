// The cache assembly's link to the asset catalogue: each payload it makes becomes an asset
// with the id and cache path of its catalogue row, found by the payload's kind, so the ids
// and paths are written in one place only.
#pragma once

#include "orv_content/cache/archive.hpp"
#include "orv_content/cache/asset_kind.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace orv_tools::cache {

using Payload = std::vector<std::uint8_t>;

// An asset of a single row (the sine table, the model records...).
orv_content::Asset single(orv_content::AssetKind kind, Payload bytes);
// A member of a numbered family (a model's tables, a glyph set) under its number.
orv_content::Asset numbered(orv_content::AssetKind kind, std::uint32_t number, Payload bytes);
// A member of a named family (a cockpit picture, an effect, a song) under its name, which
// the id and path hold in ASCII lower case.
orv_content::Asset named(orv_content::AssetKind kind, std::string_view name, Payload bytes);
// A bitmap of table "primary" or "secondary": an indexed bitmap or a texture block, both
// under the table's row.
orv_content::Asset bitmap(orv_content::AssetKind kind, std::string_view table, std::uint32_t index, Payload bytes);

}  // namespace orv_tools::cache
