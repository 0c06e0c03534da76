/*
 * Checks how a texture set finds its bitmaps and turns 12-bit colour words into RGB. A colour
 * comes from the runtime palette once that is built, otherwise from the fixed map, and otherwise
 * from the word's own nibbles. Loading from a cache is lenient: an unusable asset is left out and
 * the rest still loads.
 */
#include "orvane/textures/texture_set.hpp"

#include "support/model_viewer/front_assets.hpp"
#include "support/render/payloads.hpp"
#include "support/screen/screen_assets.hpp"

#include <gtest/gtest.h>

namespace orvane::textures {
namespace {

// Positions 0 to 95 are primary bitmaps and later ones are secondary, counted from 0 again: 346 -
// 96 = 250.
TEST(TextureSet, BitmapIdsArePaddedToThreeDigits) {
    struct Case { std::size_t position; const char* id; };
    constexpr Case kCases[] = {
        {0, "base:bitmap/primary/000"},
        {7, "base:bitmap/primary/007"},
        {95, "base:bitmap/primary/095"},
        {96, "base:bitmap/secondary/000"},
        {346, "base:bitmap/secondary/250"},
    };
    for (const Case& c : kCases) EXPECT_EQ(TextureSet::bitmap_id(c.position), c.id);
}

// Each of the low three nibbles is multiplied by 16, and the top one is ignored: 0xF123 gives 16,
// 32, 48.
TEST(TextureSet, ColoursWithoutPaletteTablesAreWidenedNibbles) {
    const TextureSet set({}, std::nullopt, std::nullopt);
    EXPECT_EQ(set.palette(), nullptr);
    EXPECT_EQ(set.rgb(0x0F00), (palette::Rgb{240, 0, 0}));
    EXPECT_EQ(set.rgb(0xF123), (palette::Rgb{16, 32, 48}));
    EXPECT_FALSE(set.bitmap(346).has_value());
}

TEST(TextureSet, ColoursThroughThePalettes) {
    std::vector<std::uint8_t> fixed(4096, 0), low(384, 0);
    // Fixed map entries are one above the low palette index, which leaves 0 to mean no entry.
    // Index 2 starts at byte 2 * 3 = 6, and its values 10, 20, 30 are multiplied by 4 to give 40,
    // 80, 120.
    fixed[0x0F0] = 3;  // low index 2
    low[6] = 10;
    low[7] = 20;
    low[8] = 30;
    std::vector<std::optional<Bitmap>> bitmaps(2);
    bitmaps[1] = Bitmap{{1, 2, 3, 4}, 2, true};
    const TextureSet set(bitmaps, fixed, low);
    ASSERT_NE(set.palette(), nullptr);
    EXPECT_EQ(set.bitmap(1)->width, 2u);
    EXPECT_EQ(set.rgb(0x0F0), (palette::Rgb{40, 80, 120}));
    EXPECT_EQ(set.rgb(0x123), (palette::Rgb{16, 32, 48}));  // not built yet

    {
        // The writer holds the palette until this block ends. Without the block it would still be
        // held below, and the new colour could not be read.
        auto writer = set.palette()->write();
        ASSERT_TRUE(writer.has_value());
        (*writer)->cells[0x123] = 1;
        (*writer)->build();
        // While it is being written nobody reads it: the fixed map still answers.
        EXPECT_FALSE(set.palette()->read().has_value());
        EXPECT_EQ(set.rgb(0x0F0), (palette::Rgb{40, 80, 120}));
        EXPECT_EQ(set.rgb(0x123), (palette::Rgb{16, 32, 48}));
    }
    // The box colour is multiplied by 4 like a low palette entry: 5, 9, 13 become 20, 36, 52.
    EXPECT_EQ(set.rgb(0x123), (palette::Rgb{20, 36, 52}));  // its box's colour (5, 9, 13)
    // This reader stays alive for the next checks: a second reader may join it, but a writer is
    // refused and gets an empty result.
    auto reader = set.palette()->read();
    ASSERT_TRUE(reader.has_value());
    EXPECT_TRUE(set.palette()->read().has_value());
    EXPECT_FALSE(set.palette()->write().has_value());
}

TEST(TextureSet, FixedMapBeyondItsTableFallsBackToNibbles) {
    // Words above 0xFFF index the raw fixed-map bytes directly, and miss a 4,096-byte table;
    // a wrong-sized table is kept raw but left out of the runtime palette.
    std::vector<std::uint8_t> fixed(5000, 0), low(384, 0);
    // Entry 1 means low index 0, whose three bytes of 63 give 63 * 4 = 252. Word 0x1FFF is 8191,
    // past the 5000 bytes, so its nibbles answer with 15 * 16 = 240.
    fixed[4500] = 1;
    low[0] = low[1] = low[2] = 63;
    const TextureSet set({}, fixed, low);
    EXPECT_EQ(set.rgb(4500), (palette::Rgb{252, 252, 252}));
    EXPECT_EQ(set.rgb(0x1FFF), (palette::Rgb{240, 240, 240}));
    EXPECT_TRUE((*set.palette()->read())->fixed_map.empty());
    EXPECT_EQ((*set.palette()->read())->low_palette.size(), 384u);
}

TEST(TextureSet, EitherPaletteTableMissingMeansNoRuntimePalette) {
    EXPECT_EQ(TextureSet({}, std::vector<std::uint8_t>(4096), std::nullopt).palette(), nullptr);
    EXPECT_EQ(TextureSet({}, std::nullopt, std::vector<std::uint8_t>(384)).palette(), nullptr);
}

// Position 100 is secondary bitmap 004, and 101 is 005, whose payload is dropped below. A texture
// block loads as a bitmap just like a plain texture, but a font under a bitmap id does not.
TEST(TextureSet, FromTheCache) {
    namespace fx = orv_test::model_viewer;
    orv_content::Asset block{"base:bitmap/primary/094", "bitmaps/primary/094.tex", std::vector<std::uint8_t>(32768, 4),
                             orv_content::AssetKind::TextureBlock{"primary", 94, 64, 0}};
    orv_content::Asset font = orv_test::screen::font_asset(4);
    font.id = "base:bitmap/primary/010";  // a bitmap id of another kind: absent
    std::vector<orv_content::Asset> assets = {
        fx::texture_asset(3, 2, {1, 2, 3, 4}, true), fx::texture_asset(100, 4, {5, 6, 7, 8}, false),
        fx::texture_asset(101, 4, {5, 6, 7, 8}, false), block, font,
        fx::texture_descriptors_asset(orv_test::render::descriptor_table_bytes()),
        fx::fixed_map_asset(std::vector<std::uint8_t>(4096, 0)), fx::low_palette_asset(std::vector<std::uint8_t>(384, 1))};
    orv_test::screen::AssetTable table(assets);
    table.drop_payload("base:bitmap/secondary/005");  // a record without its payload: absent
    const TextureSet set = TextureSet::from_cache(table);
    EXPECT_EQ(set.bitmap(3), (Bitmap{{1, 2, 3, 4}, 2, true}));
    EXPECT_EQ(set.bitmap(100), (Bitmap{{5, 6, 7, 8}, 4, false}));
    EXPECT_EQ(set.bitmap(94)->width, 64u);
    EXPECT_EQ(set.bitmap(94)->pixels.size(), 32768u);
    EXPECT_FALSE(set.bitmap(10).has_value());
    EXPECT_FALSE(set.bitmap(101).has_value());
    ASSERT_TRUE(set.descriptors().has_value());
    EXPECT_EQ(set.descriptors()->records.size(), 148u);
    EXPECT_NE(set.palette(), nullptr);

    // A descriptor table that does not decode is absent; without the low palette there is
    // no runtime palette; nothing fails.
    orv_test::screen::AssetTable broken(assets);
    broken.set_payload("base:texture/descriptors", std::vector<std::uint8_t>(4439));
    broken.remove("base:palette/low");
    const TextureSet partial = TextureSet::from_cache(broken);
    EXPECT_FALSE(partial.descriptors().has_value());
    EXPECT_EQ(partial.palette(), nullptr);
    // The fixed map is kept even though there is no runtime palette to use it.
    EXPECT_TRUE(partial.fixed_map().has_value());
}

}  // namespace
}  // namespace orvane::textures
