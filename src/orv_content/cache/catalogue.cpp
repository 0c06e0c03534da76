/*
 * Finds a song's index by its exact stem, and fills a catalogue row's id or path pattern with a
 * member's number or lower-cased name.
 */
#include "orv_content/cache/catalogue.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"

namespace orv_content::catalogue {
std::optional<std::uint32_t> song_index(std::string_view stem) {
    for (std::uint32_t i = 0; i < std::size(kSongNames); ++i)
        if (kSongNames[i] == stem) return i;
    return std::nullopt;
}

// Number 7 turns "base:model-normals/{:03}" into "base:model-normals/007".
std::string asset_id(const Entry& entry, std::uint32_t number) { return orv_core::format(entry.id, number); }
std::string asset_path(const Entry& entry, std::uint32_t number) { return orv_core::format(entry.path, number); }
// "BIP" turns "base:effect/{}" into "base:effect/bip".
std::string asset_id(const Entry& entry, std::string_view name) { return orv_core::format(entry.id, orv_core::text::ascii_lower(name)); }
std::string asset_path(const Entry& entry, std::string_view name) {
    return orv_core::format(entry.path, orv_core::text::ascii_lower(name));
}

}  // namespace orv_content::catalogue
