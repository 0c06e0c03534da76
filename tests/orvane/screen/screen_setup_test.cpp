/*
 * Checks how a Screen is built from game content, along with the helpers that decode cabin
 * pictures and indexed bitmaps. Screen::create takes an asset table or a cache and returns either
 * an error with a fixed wording or a finished Screen. The console panel, cabin 0, the font and the
 * palette are required; another cabin that is missing or does not decode is replaced by cabin 0,
 * and other pictures may stay absent. The refusal cases damage a fresh table one at a time, while
 * the remaining tests read the fields of the result.
 */
#include "orvane/screen/screen.hpp"

#include "support/content/cache_fixture.hpp"
#include "support/install/installation_cache.hpp"
#include "support/screen/screen_assets.hpp"

#include "orv_convert/media/png.hpp"
#include "orvane/indexed/low_palette.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace orvane::screen {
namespace {

namespace fixture = orv_test::screen;
using orv_content::AssetKind;
using orv_test::Bytes;

constexpr const char* kPanel = "base:bitmap/primary/043";

// Expected message for a required asset whose record or payload is absent; both cases give the
// same text, with the asset's id in it.
std::string lacks(std::string_view id) {
    return "The game content lacks " + std::string(id) + "; check the game files in the launcher.";
}

// Single faults pin the wording of each refusal, and double faults pin which one is reported
// first. Among cabin 0, font and palette, the lookups run in that order and the decoding in the
// reverse order, so an absent asset and a malformed one rank differently.
TEST(ScreenSetUp, RefusalsAndTheirOrder) {
    Bytes bad_header = orv_test::bytes_of("\x89PNG\r\n\x1a\nnot a header at all");
    // The reader's own message is taken as the expected ending, so the case checks that Screen
    // passes it on behind its prefix without fixing the reader's wording.
    const std::string bad_header_text = "Cabin PNG: " + orv_convert::PngReader::open(bad_header).error().text;
    Bytes byte_128(320 * 43, fixture::kPanelPixel);
    // The palette has 128 entries, so 127 is the highest usable index. The size stays right at
    // 13,760 bytes; this one byte, at row 15 and column 200, is the sole fault.
    byte_128[5000] = 128;

    struct Case {
        const char* label;
        std::function<void(fixture::AssetTable&)> change;
        std::string want;
    };
    const Case cases[] = {
        {"no panel record", [](auto& t) { t.remove(kPanel); }, "Cache lacks the original console panel."},
        {"a 320x44 panel",
         [](auto& t) { t.record_of(kPanel).asset = AssetKind::IndexedBitmap{"primary", 43, 320, 44, 0, 0, false, 0}; },
         "Invalid original console panel descriptor."},
        {"a panel of another kind", [](auto& t) { t.record_of(kPanel).asset = AssetKind::LowPaletteRgb6{}; },
         "Invalid original console panel descriptor."},
        {"no panel payload", [](auto& t) { t.drop_payload(kPanel); }, lacks(kPanel)},
        {"13,759 panel bytes", [](auto& t) { t.set_payload(kPanel, Bytes(13'759, 3)); },
         "Expected a bounded bitmap using the fixed low palette."},
        {"a panel byte of 128", [&](auto& t) { t.set_payload(kPanel, byte_128); },
         "Expected a bounded bitmap using the fixed low palette."},
        {"no cabin 0", [](auto& t) { t.remove("base:cockpit/cabin0"); }, lacks("base:cockpit/cabin0")},
        {"no font", [](auto& t) { t.remove("base:font/main"); }, lacks("base:font/main")},
        {"no palette", [](auto& t) { t.remove("base:palette/low"); }, lacks("base:palette/low")},
        {"cabin 0 before the font",
         [](auto& t) {
             // Both are absent, so the message shows which was looked up first; the order of the
             // two removals has no effect.
             t.remove("base:font/main");
             t.remove("base:cockpit/cabin0");
         },
         lacks("base:cockpit/cabin0")},
        {"the font before the palette",
         [](auto& t) {
             t.remove("base:palette/low");
             t.remove("base:font/main");
         },
         lacks("base:font/main")},
        {"the palette decoded before the font",
         [](auto& t) {
             // Both payloads are present but one byte short: 128 entries of 3 bytes need 384, and
             // 116 records of 10 bytes need 1160. Lookup therefore succeeds and the decoding order
             // decides the message.
             t.set_payload("base:palette/low", Bytes(383, 0));
             t.set_payload("base:font/main", Bytes(1159, 1));
         },
         "Expected 128 six-bit RGB palette entries."},
        {"the font decoded before cabin 0",
         [](auto& t) {
             t.set_payload("base:font/main", Bytes(1159, 1));
             t.set_payload("base:cockpit/cabin0", fixture::grey_cabin_png());
         },
         "Expected 116 ten-byte font records."},
        {"a bad cabin header", [&](auto& t) { t.set_payload("base:cockpit/cabin0", bad_header); }, bad_header_text},
        {"a grey-scale cabin", [](auto& t) { t.set_payload("base:cockpit/cabin0", fixture::grey_cabin_png()); },
         "Cabin PNG did not expand to RGB/RGBA."},
        {"a 321-wide cabin", [](auto& t) { t.set_payload("base:cockpit/cabin0", fixture::rgb_png(321, 158)); },
         "Expected a bounded 320x158 cabin PNG."},
        {"a 320x157 cabin", [](auto& t) { t.set_payload("base:cockpit/cabin0", fixture::rgb_png(320, 157)); },
         "Expected a bounded 320x158 cabin PNG."},
    };
    for (const Case& c : cases) {
        // A new table for each case keeps one case's damage out of the next.
        fixture::AssetTable table(fixture::screen_assets());
        c.change(table);
        const auto screen = Screen::create(table);
        ASSERT_FALSE(screen.ok()) << c.label;
        EXPECT_EQ(screen.error().text, c.want) << c.label;
    }
    // Guards the expected text itself: if the reader's message were empty, the bad header case
    // would compare little more than the prefix.
    ASSERT_TRUE(bad_header_text.size() > std::string("Cabin PNG: ").size());
}

TEST(ScreenSetUp, FromAVerifiedCache) {
    // The assets are edited before the cache is built from them, so the verified cache already
    // contains the gaps and the odd pictures.
    std::vector<orv_content::Asset> assets = fixture::screen_assets();
    // Cabin 3 missing, cabin 4 grey, cabin 5 a palette picture.
    std::erase_if(assets, [](const orv_content::Asset& a) { return a.id == "base:cockpit/cabin3"; });
    for (orv_content::Asset& a : assets) {
        if (a.id == "base:cockpit/cabin4") a.bytes = fixture::grey_cabin_png();
        if (a.id == "base:cockpit/cabin5") a.bytes = fixture::palette_cabin_png();
    }
    const auto cache = fixture::verified_cache(std::move(assets));
    auto screen = Screen::create(cache);
    ASSERT_TRUE(screen.ok()) << screen.error().text;
    const Screen& s = *screen;

    // There are six entries whatever the content lacks, so a cabin number stays a valid index.
    // Cabins 3 and 4 hold copies of cabin 0, while cabin 5 shows that a palette picture is decoded
    // like an RGB one.
    ASSERT_EQ(s.cabins.size(), 6u);
    EXPECT_EQ(s.cabins[0], fixture::cabin_words(0));
    EXPECT_EQ(s.cabins[2], fixture::cabin_words(2));
    EXPECT_EQ(s.cabins[3], fixture::cabin_words(0));
    EXPECT_EQ(s.cabins[4], fixture::cabin_words(0));
    ASSERT_EQ(s.cabins[5].size(), kViewWords);
    // Samples the last row at both edges and on either side of column 256, where a column number
    // no longer fits in a byte.
    for (std::uint32_t x : {0u, 1u, 255u, 256u, 319u}) EXPECT_EQ(s.cabins[5][157 * 320 + x], fixture::palette_cabin_word(x));

    // Secondary numbers 96..346 are the assets 000..250.
    ASSERT_EQ(s.secondary.size(), 347u);
    for (std::size_t n = 0; n < 96; ++n) EXPECT_FALSE(s.secondary[n].has_value()) << n;
    ASSERT_TRUE(s.secondary[100].has_value());
    EXPECT_EQ(s.secondary[100]->pixels(), fixture::secondary_pixels(100));
    ASSERT_TRUE(s.secondary[346].has_value());
    EXPECT_EQ(s.secondary[346]->pixels(), fixture::secondary_pixels(346));
    ASSERT_TRUE(s.gauges[0].has_value());
    // Gauges run against the picture numbers: gauge 0 is picture 275 and gauge 2 is picture 273.
    EXPECT_EQ(s.gauges[0]->pixels(), fixture::secondary_pixels(275));
    EXPECT_EQ(s.gauges[2]->pixels(), fixture::secondary_pixels(273));

    // What this cache lacks stays absent; the icons come from the pictures the program carries.
    EXPECT_FALSE(s.primary[0].has_value());
    EXPECT_FALSE(s.intro_logo.has_value());
    EXPECT_FALSE(s.intro_text.has_value());
    EXPECT_FALSE(s.pads.has_value());
    EXPECT_TRUE(s.npc_icon.has_value());
    EXPECT_TRUE(s.npc_icon_pressed.has_value());
    // Comparing the two icons catches one picture being loaded for both states.
    EXPECT_NE(s.npc_icon, s.npc_icon_pressed);

    // Initial values.
    EXPECT_EQ(s.palette[1], fixture::colour(1));
    EXPECT_EQ(s.console_panel.width(), 320u);
    EXPECT_EQ(s.console_status.scanner_bits, 4);
    EXPECT_EQ(s.console_status.mounts, 1);
    EXPECT_EQ(s.console, console::Console{});
    EXPECT_EQ(s.background, 0x0c0c4cu);
    EXPECT_EQ(s.seed, 0x456789ab12345678u);
    EXPECT_EQ(s.sight_style, 2);
    EXPECT_EQ(s.message_lines, 1);
    EXPECT_EQ(s.messages.rest_line, -1);
    EXPECT_FALSE(s.ship_panel.present());
    EXPECT_TRUE(s.stamp.empty());
    EXPECT_EQ(s.rgb.size(), kFrameWords);
    EXPECT_EQ(s.output.size(), kOutputWords);
}

// Takes the longer path, from an installation's archive through the content reader to the Screen.
// Here the intro pictures and pads, absent in the test above, must be present. Each result is
// asserted before it is dereferenced by the next step.
TEST(ScreenSetUp, OnTheSyntheticInstallationsCache) {
    const auto& archive = orv_test::install::installation_cache(orv_test::exe::Release::Cd);
    ASSERT_TRUE(archive.ok()) << archive.error().text;
    const auto cache = orv_content::read(*archive);
    ASSERT_TRUE(cache.ok()) << cache.error().text;
    const auto screen = Screen::create(*cache);
    ASSERT_TRUE(screen.ok()) << screen.error().text;
    EXPECT_EQ(screen->cabins.size(), 6u);
    EXPECT_TRUE(screen->intro_text.has_value());
    EXPECT_TRUE(screen->pads.has_value());
    EXPECT_TRUE(screen->intro_logo.has_value());
    EXPECT_TRUE(screen->secondary[346].has_value());
}

// An unusable bitmap gives an empty optional instead of an error, which is how a Screen can do
// without it. The secondary assets made for numbers 100..103 have the ids 004..007; 004 is left
// intact as the control, and 008 is not in the table.
TEST(ScreenSetUp, BitmapRule) {
    fixture::AssetTable table({orv_test::screen::secondary_asset(100), orv_test::screen::secondary_asset(101),
                               orv_test::screen::secondary_asset(102), orv_test::screen::secondary_asset(103),
                               content_fixture::bitmap("primary", 7, 3, 2)});
    table.record_of("base:bitmap/secondary/005").asset = AssetKind::LowPaletteRgb6{};
    table.drop_payload("base:bitmap/secondary/006");
    table.set_payload("base:bitmap/secondary/007", Bytes{64, 7, 1});
    EXPECT_TRUE(indexed_bitmap(table, "base:bitmap/secondary/004").has_value());
    EXPECT_FALSE(indexed_bitmap(table, "base:bitmap/secondary/005").has_value());
    EXPECT_FALSE(indexed_bitmap(table, "base:bitmap/secondary/006").has_value());
    EXPECT_FALSE(indexed_bitmap(table, "base:bitmap/secondary/007").has_value());
    EXPECT_FALSE(indexed_bitmap(table, "base:bitmap/secondary/008").has_value());
    const auto primary = indexed_bitmap(table, "base:bitmap/primary/007");
    ASSERT_TRUE(primary.has_value());
    // The offsets are signed and must keep their sign on the way from the asset to the image.
    EXPECT_EQ(primary->x_offset(), -3);
    EXPECT_EQ(primary->y_offset(), 4);
    EXPECT_TRUE(primary->masked_zero());
}

TEST(ScreenSetUp, CabinChoice) {
    const auto cache = fixture::verified_cache(fixture::screen_assets());
    auto screen = Screen::create(cache);
    ASSERT_TRUE(screen.ok()) << screen.error().text;
    struct Case { std::uint32_t model; std::optional<std::int16_t> value; std::size_t want; };
    // Model 52 gets cabin 5 with or without a value. Model 20 goes by the value, with pairs on
    // both sides of the steps at 32, 75 and 1000; a negative or absent value gives cabin 0.
    constexpr Case kCases[] = {
        {52, 31, 5}, {52, std::nullopt, 5}, {20, 31, 0}, {20, 32, 1}, {20, 74, 1}, {20, 75, 2}, {20, 299, 2},
        {20, 999, 3}, {20, 1000, 4}, {20, -5, 0}, {20, std::nullopt, 0},
    };
    for (const Case& c : kCases) {
        // The same Screen serves all cases, so a choice must replace the previous one: the third
        // case has to bring it back from 5 to 0.
        screen->select_cabin(c.model, c.value);
        EXPECT_EQ(screen->cabin, c.want) << c.model << " " << c.value.value_or(-1);
    }

    // A Screen from the four essential assets holds one picture only.
    auto palette = indexed::palette_rgb6(fixture::palette_bytes());
    auto panel = indexed::IndexedImage::create(320, 43, 0, 0, false, Bytes(320 * 43, 3));
    auto bare = Screen::from_assets(fixture::cabin_png(0), fixture::font_bytes(4), *panel, *palette);
    ASSERT_TRUE(bare.ok()) << bare.error().text;
    bare->select_cabin(52, std::nullopt);
    // Model 52 would be cabin 5, but with one picture held the choice must fall back to 0 to
    // remain a valid index.
    EXPECT_EQ(bare->cabin, 0u);
    // The list can be indexed on this path too; its entry is there but empty.
    EXPECT_FALSE(bare->secondary[100].has_value());
}

TEST(ScreenSetUp, CabinDecoding) {
    EXPECT_EQ(*decode_cabin(fixture::cabin_png(1)), fixture::cabin_words(1));
    const auto palette = decode_cabin(fixture::palette_cabin_png());
    ASSERT_TRUE(palette.ok()) << palette.error().text;
    EXPECT_EQ((*palette)[300], fixture::palette_cabin_word(300));

    // An RGBA picture: alpha is ignored.
    Bytes rgba(320 * 158 * 4, 0);
    for (std::size_t p = 0; p < 320 * 158; ++p) {
        rgba[4 * p] = 1;
        rgba[4 * p + 1] = 2;
        rgba[4 * p + 2] = 3;
        // The cast keeps the low 8 bits, so alpha runs through 0..255 again and again. Pixel 1234
        // gets 1234 - 1024 = 210, and its word must still be 1 << 16 | 2 << 8 | 3.
        rgba[4 * p + 3] = static_cast<std::uint8_t>(p);
    }
    const auto png = orv_convert::encode_png_alpha(320, 158, orv_convert::kPngColourRgba, rgba, std::nullopt, std::nullopt);
    const auto decoded = decode_cabin(*png);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ((*decoded)[1234], 0x010203u);

    // Rows cut short: the header reads, the pixels do not.
    Bytes cut = fixture::cabin_png(0);
    cut.resize(cut.size() / 2);
    const auto truncated = decode_cabin(cut);
    ASSERT_FALSE(truncated.ok());
    // The prefix tells the stages apart: a header that cannot be read is reported as "Cabin PNG:
    // ", a failure in the rows as "Cabin pixels: ".
    EXPECT_TRUE(truncated.error().text.starts_with("Cabin pixels: ")) << truncated.error().text;
}

}  // namespace
}  // namespace orvane::screen
