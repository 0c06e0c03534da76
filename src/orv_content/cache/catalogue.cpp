#include "orv_content/cache/catalogue.hpp"

#include "orv_core/base/format.hpp"

namespace orv_content::catalogue {
namespace {

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

std::optional<std::uint32_t> song_index(std::string_view stem) {
    for (std::uint32_t i = 0; i < std::size(kSongNames); ++i)
        if (kSongNames[i] == stem) return i;
    return std::nullopt;
}

std::string asset_id(const Entry& entry, std::uint32_t number) { return orv_core::format(entry.id, number); }
std::string asset_path(const Entry& entry, std::uint32_t number) { return orv_core::format(entry.path, number); }
std::string asset_id(const Entry& entry, std::string_view name) { return orv_core::format(entry.id, ascii_lower(name)); }
std::string asset_path(const Entry& entry, std::string_view name) {
    return orv_core::format(entry.path, ascii_lower(name));
}

}  // namespace orv_content::catalogue
