/*
 * Checks the catalogue table, whose rows each describe one asset or a family with a placeholder in
 * its id and path. The tests add up the fixed part of the table, fill placeholders with numbers or
 * names, and look up songs by name.
 */
#include "orv_content/cache/catalogue.hpp"
#include "orv_content/cache/manifest.hpp"

#include <gtest/gtest.h>

#include <set>

namespace orv_content::catalogue {
namespace {

// Tells how many assets one row stands for, so that the sum over the table can be compared with a
// fixed total. A row of varying size counts as 0.
std::uint32_t fixed_count(Count c) {
    switch (c) {
        case Count::One: return 1;
        case Count::GlyphSets: return 3;
        case Count::PrimaryBitmaps: return kPrimaryBitmaps;
        case Count::SecondaryBitmaps: return kSecondaryBitmaps;
        case Count::Cockpits: return kCockpits;
        case Count::Effects: return std::size(kEffectNames);
        case Count::Songs: return std::size(kSongNames);
        default: return 0;  // the far-object dots and the per-model families vary
    }
}

// Every recognised release yields 426 assets besides the far-object dots and the per-model
// families: 30 single tables, 3 glyph sets, 347 bitmaps, 6 cockpits, 23 effects, 17 songs.
TEST(Catalogue, FixedPartAddsUpTo426) {
    std::uint32_t total = 0;
    for (const Entry& e : kEntries) total += fixed_count(e.count);
    EXPECT_EQ(total, 426u);
    EXPECT_EQ(std::size(kEffectNames), 23u);
    EXPECT_EQ(std::size(kSongNames), 17u);
}

TEST(Catalogue, IdsAndPathsOfFamilies) {
    auto row = [](std::string_view id) -> const Entry& {
        for (const Entry& e : kEntries)
            if (e.id == id) return e;
        // ADD_FAILURE records the failure and goes on, so a reference still has to be returned;
        // the first row serves for that.
        ADD_FAILURE() << "no row " << id;
        return kEntries[0];
    };
    // Glyph set 0 and model 0 share the stem of their paths.
    EXPECT_EQ(asset_path(row("base:model-glyphs/{:03}"), 0u), "models/000.glp");
    // Only the extension keeps these two families apart.
    EXPECT_EQ(asset_path(row("base:model-vertices/{:03}"), 0u), "models/000.vtx");
    EXPECT_EQ(asset_id(row("base:model-commands/{:03}"), 465u), "base:model-commands/465");
    EXPECT_EQ(asset_id(row("base:bitmap/primary/{:03}"), 43u), "base:bitmap/primary/043");
    EXPECT_EQ(asset_path(row("base:bitmap/secondary/{:03}"), 250u), "bitmaps/secondary/250.idx");
    // Names are given in capitals and come out in lower case.
    EXPECT_EQ(asset_id(row("base:cockpit/{}"), "CABIN3"), "base:cockpit/cabin3");
    EXPECT_EQ(asset_path(row("base:effect/{}"), "NOWT"), "audio/fx/nowt.wav");
    EXPECT_EQ(asset_id(row("base:music/{}"), "QQVOLKEN2"), "base:music/qqvolken2");
    EXPECT_EQ(asset_path(row("base:music/{}"), "VALKRIES"), "music/valkries.hmp");

    // Filled with a sample member, every id and path is acceptable and none repeats.
    std::set<std::string> ids, paths;
    // Three families are filled by name, the other rows get the number 7. substr(5) drops the five
    // characters of base: before the path check.
    for (const Entry& e : kEntries) {
        const bool named = e.count == Count::Cockpits || e.count == Count::Effects || e.count == Count::Songs;
        const std::string id = named ? asset_id(e, "NAME") : asset_id(e, 7u);
        const std::string path = named ? asset_path(e, "NAME") : asset_path(e, 7u);
        EXPECT_TRUE(id.starts_with("base:") && safe_path(id.substr(5))) << id;
        EXPECT_TRUE(safe_path(path)) << path;
        EXPECT_TRUE(ids.insert(id).second) << id;
        EXPECT_TRUE(paths.insert(path).second) << path;
    }
}

// The index is the song's place in the table, 0 to 16. Matching is exact: lower case and a similar
// name find nothing.
TEST(Catalogue, SongIndexTable) {
    EXPECT_EQ(song_index("BABAYAGA"), 0u);
    EXPECT_EQ(song_index("INTRO"), 5u);
    EXPECT_EQ(song_index("QQVOLKEN2"), 11u);
    EXPECT_EQ(song_index("QQPARADI"), 12u);
    EXPECT_EQ(song_index("VALKRIES"), 16u);
    EXPECT_FALSE(song_index("intro").has_value());
    EXPECT_FALSE(song_index("QQVOLKEN3").has_value());
}

}  // namespace
}  // namespace orv_content::catalogue
