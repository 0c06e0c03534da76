// Release layouts: where each group of tables lies in the DATA section of the executable
// of each recognised release of the DOS game, as RVAs. Each layout function takes a
// release profile id (compared byte for byte) and gives that release's record, or none
// for any other id; the font, model and bitmap layouts, which every cache build needs,
// give an error text instead.
#pragma once

#include "orv_core/base/result.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace orv_convert::embedded {

enum class Release : std::uint8_t { Cd, Floppy, Shareware };

inline constexpr std::string_view kCdProfile = "orv-cd-1.01-en";
inline constexpr std::string_view kFloppyProfile = "orv-floppy-1.02-en";
inline constexpr std::string_view kSharewareProfile = "orv-shareware-1.06-en";

// The release of a profile id, or none; exact comparison.
std::optional<Release> release_of(std::string_view profile);
std::string_view profile_of(Release release);

struct PadLayout { std::uint32_t pads = 0; };
struct FontLayout { std::uint32_t font = 0; };
struct IntroLayout { std::uint32_t credits = 0, char_widths = 0; };
struct ModelLayout { std::uint32_t models = 0, sine_table = 0; };
struct NamesLayout { std::uint32_t model_names = 0; };
struct BitmapLayout { std::uint32_t primary = 0, secondary = 0, low_palette = 0; };
struct GalaxyLayout { std::uint32_t head = 0, middle = 0, drives = 0; };
struct MarketLayout { std::uint32_t goods = 0, names = 0; };
struct SystemLayout { std::uint32_t systems = 0; };
struct JournalLayout { std::uint32_t offsets = 0; std::uint64_t count = 0; };
struct MessageEntry { std::uint32_t pointers = 0; std::uint8_t table = 0; std::uint64_t count = 0; };
struct QueriesLayout { std::uint32_t records = 0; std::uint64_t count = 0; };
struct ScriptsLayout {
    std::uint32_t start = 0, table = 0;
    std::uint64_t count = 0;
    std::uint32_t static_start = 0, static_count = 0;
};
struct StoriesLayout { std::uint32_t records = 0; std::uint64_t count = 0; };
struct TerrainLayout { std::uint32_t tables = 0, height_maps = 0; };
struct TextureLayout { std::uint32_t descriptors = 0, colour_map = 0; };
struct GameplayLayout { std::uint32_t gameplay = 0; };
struct LightingLayout { std::uint32_t default_lighting = 0, star_shades = 0; };
struct DotTableLayout { std::uint32_t dot_tables = 0; };
struct NameTextLayout { std::uint32_t name_pointers = 0, system_text = 0; };
struct ObjectDotLayout { std::uint32_t first = 0, second = 0; };
struct StarPointLayout { std::array<std::uint32_t, 4> tables{}; };
struct SystemStringsLayout { std::uint32_t strings = 0; };

std::optional<PadLayout> pad_layout(std::string_view profile);
orv_core::Result<FontLayout> font_layout(std::string_view profile);
std::optional<IntroLayout> intro_layout(std::string_view profile);
orv_core::Result<ModelLayout> model_layout(std::string_view profile);
std::optional<NamesLayout> names_layout(std::string_view profile);
orv_core::Result<BitmapLayout> bitmap_layout(std::string_view profile);
std::optional<GalaxyLayout> galaxy_layout(std::string_view profile);
std::optional<MarketLayout> market_layout(std::string_view profile);
std::optional<SystemLayout> system_layout(std::string_view profile);
std::optional<JournalLayout> journal_layout(std::string_view profile);
// The ten message tables, in their fixed order.
std::optional<std::span<const MessageEntry>> message_layout(std::string_view profile);
std::optional<QueriesLayout> queries_layout(std::string_view profile);
std::optional<ScriptsLayout> scripts_layout(std::string_view profile);
std::optional<StoriesLayout> stories_layout(std::string_view profile);
std::optional<TerrainLayout> terrain_layout(std::string_view profile);
std::optional<TextureLayout> texture_layout(std::string_view profile);
std::optional<GameplayLayout> gameplay_layout(std::string_view profile);
std::optional<LightingLayout> lighting_layout(std::string_view profile);
std::optional<DotTableLayout> dot_table_layout(std::string_view profile);
std::optional<NameTextLayout> name_text_layout(std::string_view profile);
// Derived from the dot tables' address, not stored.
std::optional<ObjectDotLayout> object_dot_layout(std::string_view profile);
std::optional<StarPointLayout> star_point_layout(std::string_view profile);
std::optional<SystemStringsLayout> system_strings_layout(std::string_view profile);

}  // namespace orv_convert::embedded
