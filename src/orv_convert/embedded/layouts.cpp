/*
 * Holds the addresses of the game's table groups for three releases and hands them out by profile
 * id. A lookup turns the id into a Release with release_of, then takes that release's column from
 * the Rva constants it needs. An unknown id yields an empty optional or an error text, depending
 * on the function. The data is all constexpr, so lookups share no mutable state and can be called
 * in any order.
 */
#include "orv_convert/embedded/layouts.hpp"

#include <cstddef>

namespace orv_convert::embedded {

using orv_core::Error;
using orv_core::Result;

namespace {

// One address in the three releases, in the column order CD 1.01, floppy 1.02, shareware 1.06.
struct Rva {
    // The constants below are filled by position, so reordering these fields would silently swap
    // releases.
    std::uint32_t cd, floppy, shareware;

    // Anything other than Cd or Floppy falls through to the shareware column. For example,
    // kPads.in(Release::Floppy) gives 0xDE20C.
    constexpr std::uint32_t in(Release r) const {
        return r == Release::Cd ? cd : r == Release::Floppy ? floppy : shareware;
    }
};

// The shift between releases is not uniform: from CD to floppy kPads moves by 4 but kFont by
// 0xFE0. An address for one release therefore cannot be worked out from another's by one fixed
// distance.
constexpr Rva kPads{0xDE208, 0xDE20C, 0xDE348};
constexpr Rva kFont{0x1003D0, 0x1013B0, 0x101704};
constexpr Rva kCredits{0xD375D, 0xD3761, 0xD3891};
constexpr Rva kCharWidths{0xFEDA0, 0xFFD98, 0x1000EC};
constexpr Rva kModels{0xD0CF8, 0xD0CFC, 0xD0E68};
constexpr Rva kSineTable{0x105334, 0x106390, 0x1066E0};
constexpr Rva kModelNames{0xD1440, 0xD1444, 0xD15B0};
// The secondary table lies 0x180 above the primary one in all three releases.
constexpr Rva kPrimaryBitmaps{0x1AF640, 0x1B069C, 0x1B09EC};
constexpr Rva kSecondaryBitmaps{0x1AF7C0, 0x1B081C, 0x1B0B6C};
constexpr Rva kLowPalette{0x1009B0, 0x101990, 0x101CE4};
constexpr Rva kGalaxyHead{0xE0948, 0xE094C, 0xE0A88};
constexpr Rva kGalaxyMiddle{0xE1150, 0xE1154, 0xE1290};
constexpr Rva kGalaxyDrives{0xEE220, 0xEE224, 0xEE57C};
constexpr Rva kMarketGoods{0xDDE04, 0xDDE08, 0xDDF44};
constexpr Rva kMarketNames{0xDE96C, 0xDE970, 0xDEAAC};
constexpr Rva kSystems{0xE71D4, 0xE71D8, 0xE7314};
constexpr Rva kJournalOffsets{0x9C090, 0x9C0C4, 0x9C258};
constexpr Rva kQueryRecords{0x8E268, 0x8E29C, 0x8E430};
// Floppy and shareware share this start but not the table's address, so the region between the two
// is 0x194 bytes longer in shareware.
constexpr Rva kScriptStart{0x80190, 0x801C4, 0x801C4};
// With 105 entries of 4 bytes the table takes 0x1A4 bytes and ends exactly where kQueryRecords
// begins, in all three columns: 0x8E0C4 + 0x1A4 = 0x8E268 for CD. This is a useful cross-check
// when one of these values changes.
constexpr Rva kScriptTable{0x8E0C4, 0x8E0F8, 0x8E28C};
// Lies outside the script region, so pointers to these words are encoded differently from pointers
// into the region.
constexpr Rva kScriptStatics{0x20AD80, 0x20BDE0, 0x20C134};
constexpr Rva kStoryRecords{0x9B568, 0x9B59C, 0x9B730};
constexpr Rva kTerrainTables{0x103185, 0x104165, 0x1044B9};
constexpr Rva kHeightMaps{0xF6D74, 0xF7D6C, 0xF80C0};
constexpr Rva kTextureDescriptors{0x101DC8, 0x102DA8, 0x1030FC};
constexpr Rva kColourMap{0x100B30, 0x101B10, 0x101E64};
constexpr Rva kGameplay{0xEE988, 0xEE98C, 0xEECE4};
constexpr Rva kDefaultLighting{0xEEC60, 0xEEC60, 0xEEFB8};
constexpr Rva kStarShades{0x100878, 0x101858, 0x101BAC};
// object_dot_layout subtracts from this address too, so changing it moves three results, not one.
constexpr Rva kDotTables{0x10317C, 0x10415C, 0x1044B0};
constexpr Rva kNamePointers{0xDF170, 0xDF174, 0xDF2B0};
constexpr Rva kSystemText{0xEC3CC, 0xEC3D0, 0xEC728};
// The four star point tables keep the same spacing in each release: 0x38, 0x38 and then 0x64 bytes
// between their starts.
constexpr Rva kStarPoints1{0x103058, 0x104038, 0x10438C};
constexpr Rva kStarPoints2{0x103090, 0x104070, 0x1043C4};
constexpr Rva kStarPoints3{0x1030C8, 0x1040A8, 0x1043FC};
constexpr Rva kStarPoints4{0x10312C, 0x10410C, 0x104460};
constexpr Rva kSystemStrings{0xE0CF0, 0xE0CF4, 0xE0E30};

// The object dot tables lie at fixed distances below the dot tables.
constexpr std::uint32_t kObjectDotsFirstBelow = 0x15B2;
constexpr std::uint32_t kObjectDotsSecondBelow = 0x74;

// The counts hold for all three releases, so they are plain constants; only the addresses need a
// column per release.
constexpr std::uint64_t kJournalEntries = 672;
constexpr std::uint64_t kQueryCount = 68;
constexpr std::uint64_t kMissionCount = 105;
// Counted in 4-byte words, so the statics span 40 bytes from kScriptStatics.
constexpr std::uint32_t kStaticWords = 10;
constexpr std::uint64_t kStoryCount = 170;

// The message tables: id, string count and the pointer array's address per release.
struct MessageRow {
    std::uint8_t table;
    std::uint64_t count;
    Rva pointers;
};
// The ids have gaps, so a row's position is not its table id: id 10 is at index 3. The row order
// is also the order in which message_layout hands the tables out.
constexpr MessageRow kMessageRows[] = {
    {0, 44, {0xEB930, 0xEB934, 0xEBC8C}},
    {3, 59, {0xEEEF0, 0xEEEF0, 0xEF244}},
    {5, 2, {0xEECEC, 0xEECEC, 0xEF044}},
    {10, 46, {0xD2834, 0xD2838, 0xD2968}},
    {12, 486, {0xD8200, 0xD8204, 0xD8340}},
    {14, 129, {0xD5D48, 0xD5D4C, 0xD5E88}},
    {15, 13, {0xD40B4, 0xD40B8, 0xD41F4}},
    {17, 30, {0xD4308, 0xD430C, 0xD4448}},
    {19, 7, {0x9A9E4, 0x9AA18, 0x9ABAC}},
    {20, 468, {0x8E488, 0x8E4BC, 0x8E650}},
};
constexpr std::size_t kMessageTables = std::size(kMessageRows);

// Picks one release's column at compile time. The fields change order on the way, as MessageEntry
// starts with the address: the first row for Floppy becomes {0xEB934, 0, 44}.
constexpr std::array<MessageEntry, kMessageTables> message_entries(Release r) {
    std::array<MessageEntry, kMessageTables> out{};
    for (std::size_t i = 0; i < kMessageTables; ++i)
        out[i] = {kMessageRows[i].pointers.in(r), kMessageRows[i].table, kMessageRows[i].count};
    return out;
}
// message_layout indexes this array with the Release value itself, so the rows must stay in the
// enumerators' order: Cd 0, Floppy 1, Shareware 2.
constexpr std::array<MessageEntry, kMessageTables> kMessageEntries[] = {
    message_entries(Release::Cd), message_entries(Release::Floppy), message_entries(Release::Shareware)};

}  // namespace

// Every layout function gets its release here. Supporting another one takes an enumerator, a
// profile id, a column in Rva with a value in each constant, and a row in kMessageEntries.
std::optional<Release> release_of(std::string_view profile) {
    if (profile == kCdProfile) return Release::Cd;
    if (profile == kFloppyProfile) return Release::Floppy;
    if (profile == kSharewareProfile) return Release::Shareware;
    return std::nullopt;
}

std::string_view profile_of(Release release) {
    switch (release) {
        case Release::Cd: return kCdProfile;
        case Release::Floppy: return kFloppyProfile;
        case Release::Shareware: return kSharewareProfile;
    }
    // Reached only by a value that is none of the enumerators, which a cast could produce; it
    // gives that path a return value.
    return kCdProfile;
}

// The pattern the other lookups repeat: resolve the id, stop if it is unknown, then fill the
// record by position, so arguments must follow the field order in the header.
std::optional<PadLayout> pad_layout(std::string_view profile) {
    const auto r = release_of(profile);
    if (!r) return std::nullopt;
    return PadLayout{kPads.in(*r)};
}

// Gives an error text rather than an empty optional, so a caller can pass the failure straight on.
Result<FontLayout> font_layout(std::string_view profile) {
    const auto r = release_of(profile);
    if (!r) return Error{"no verified font layout for this source profile"};
    return FontLayout{kFont.in(*r)};
}

std::optional<IntroLayout> intro_layout(std::string_view profile) {
    const auto r = release_of(profile);
    if (!r) return std::nullopt;
    return IntroLayout{kCredits.in(*r), kCharWidths.in(*r)};
}

Result<ModelLayout> model_layout(std::string_view profile) {
    const auto r = release_of(profile);
    if (!r) return Error{"no verified model layout for this source profile"};
    return ModelLayout{kModels.in(*r), kSineTable.in(*r)};
}

std::optional<NamesLayout> names_layout(std::string_view profile) {
    const auto r = release_of(profile);
    if (!r) return std::nullopt;
    return NamesLayout{kModelNames.in(*r)};
}

Result<BitmapLayout> bitmap_layout(std::string_view profile) {
    const auto r = release_of(profile);
    if (!r) return Error{"no verified embedded bitmap layout for this source profile"};
    return BitmapLayout{kPrimaryBitmaps.in(*r), kSecondaryBitmaps.in(*r), kLowPalette.in(*r)};
}

std::optional<GalaxyLayout> galaxy_layout(std::string_view profile) {
    const auto r = release_of(profile);
    if (!r) return std::nullopt;
    return GalaxyLayout{kGalaxyHead.in(*r), kGalaxyMiddle.in(*r), kGalaxyDrives.in(*r)};
}

std::optional<MarketLayout> market_layout(std::string_view profile) {
    const auto r = release_of(profile);
    if (!r) return std::nullopt;
    return MarketLayout{kMarketGoods.in(*r), kMarketNames.in(*r)};
}

std::optional<SystemLayout> system_layout(std::string_view profile) {
    const auto r = release_of(profile);
    if (!r) return std::nullopt;
    return SystemLayout{kSystems.in(*r)};
}

std::optional<JournalLayout> journal_layout(std::string_view profile) {
    const auto r = release_of(profile);
    if (!r) return std::nullopt;
    return JournalLayout{kJournalOffsets.in(*r), kJournalEntries};
}

std::optional<std::span<const MessageEntry>> message_layout(std::string_view profile) {
    const auto r = release_of(profile);
    if (!r) return std::nullopt;
    // The span refers to a constexpr array with static storage, so it stays valid after the call
    // and the caller owns nothing.
    return std::span<const MessageEntry>(kMessageEntries[static_cast<std::size_t>(*r)]);
}

std::optional<QueriesLayout> queries_layout(std::string_view profile) {
    const auto r = release_of(profile);
    if (!r) return std::nullopt;
    return QueriesLayout{kQueryRecords.in(*r), kQueryCount};
}

std::optional<ScriptsLayout> scripts_layout(std::string_view profile) {
    const auto r = release_of(profile);
    if (!r) return std::nullopt;
    // Filled by position: start, table and mission count describe the region, and the last two
    // values describe the statics. start and static_start have the same type, so a swap would
    // still compile.
    return ScriptsLayout{kScriptStart.in(*r), kScriptTable.in(*r), kMissionCount, kScriptStatics.in(*r), kStaticWords};
}

std::optional<StoriesLayout> stories_layout(std::string_view profile) {
    const auto r = release_of(profile);
    if (!r) return std::nullopt;
    return StoriesLayout{kStoryRecords.in(*r), kStoryCount};
}

std::optional<TerrainLayout> terrain_layout(std::string_view profile) {
    const auto r = release_of(profile);
    if (!r) return std::nullopt;
    return TerrainLayout{kTerrainTables.in(*r), kHeightMaps.in(*r)};
}

std::optional<TextureLayout> texture_layout(std::string_view profile) {
    const auto r = release_of(profile);
    if (!r) return std::nullopt;
    return TextureLayout{kTextureDescriptors.in(*r), kColourMap.in(*r)};
}

std::optional<GameplayLayout> gameplay_layout(std::string_view profile) {
    const auto r = release_of(profile);
    if (!r) return std::nullopt;
    return GameplayLayout{kGameplay.in(*r)};
}

std::optional<LightingLayout> lighting_layout(std::string_view profile) {
    const auto r = release_of(profile);
    if (!r) return std::nullopt;
    return LightingLayout{kDefaultLighting.in(*r), kStarShades.in(*r)};
}

std::optional<DotTableLayout> dot_table_layout(std::string_view profile) {
    const auto r = release_of(profile);
    if (!r) return std::nullopt;
    return DotTableLayout{kDotTables.in(*r)};
}

std::optional<NameTextLayout> name_text_layout(std::string_view profile) {
    const auto r = release_of(profile);
    if (!r) return std::nullopt;
    return NameTextLayout{kNamePointers.in(*r), kSystemText.in(*r)};
}

std::optional<ObjectDotLayout> object_dot_layout(std::string_view profile) {
    const auto r = release_of(profile);
    if (!r) return std::nullopt;
    // For CD, 0x10317C - 0x15B2 = 0x101BCA and 0x10317C - 0x74 = 0x103108.
    const std::uint32_t dots = kDotTables.in(*r);
    return ObjectDotLayout{dots - kObjectDotsFirstBelow, dots - kObjectDotsSecondBelow};
}

std::optional<StarPointLayout> star_point_layout(std::string_view profile) {
    const auto r = release_of(profile);
    if (!r) return std::nullopt;
    // The outer braces fill the struct and the inner ones its array, in which index 0 holds
    // kStarPoints1.
    return StarPointLayout{{kStarPoints1.in(*r), kStarPoints2.in(*r), kStarPoints3.in(*r), kStarPoints4.in(*r)}};
}

std::optional<SystemStringsLayout> system_strings_layout(std::string_view profile) {
    const auto r = release_of(profile);
    if (!r) return std::nullopt;
    return SystemStringsLayout{kSystemStrings.in(*r)};
}

}  // namespace orv_convert::embedded
