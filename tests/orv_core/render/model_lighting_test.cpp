/*
 * Checks the parsers that turn raw payload bytes into shade tables, a default light and star point
 * tables. Each parser demands an exact payload size and then checks value ranges, returning an
 * error text on refusal. The single-table check is shared: the six star tables and the default
 * lighting both report its error text when a colour component exceeds 15. The star point words are
 * split into four runs of 14, of which only the colour runs are range-checked.
 */
#include "orv_core/render/model_lighting.hpp"
#include "orv_core/render/star_points.hpp"
#include "support/render/payloads.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace orv_core {
namespace {

using orv_test::render::Bytes;
using orv_test::render::default_lighting_bytes;
using orv_test::render::shade_table_bytes;
using orv_test::render::words_le;

const std::string kShadeText = "A shade table holds 8 nibble RGB colours (24 bytes).";

TEST(ModelLighting, ShadeTable) {
    const auto all15 = model_lighting::shades(Bytes(24, 15));
    ASSERT_TRUE(all15.ok());
    EXPECT_EQ((*all15)[7], (model_lighting::Rgb{15, 15, 15}));
    const auto t = model_lighting::shades(shade_table_bytes());
    ASSERT_TRUE(t.ok());
    EXPECT_EQ((*t)[2], (model_lighting::Rgb{2, 3, 4}));  // red, green, blue in payload order

    // Byte 13 is the green of colour 4. One component just past 15 is enough to refuse a table of
    // the right size.
    Bytes sixteen(24, 15);
    sixteen[13] = 16;
    for (const Bytes& bad : {sixteen, Bytes(23, 0), Bytes(25, 0)})
        EXPECT_EQ(model_lighting::shades(bad).error().text, kShadeText) << bad.size();
}

TEST(ModelLighting, StarShades) {
    Bytes six;
    // Table t is filled with the value t, so reading 4 from table 4 proves the payload is cut
    // every 24 bytes.
    for (int t = 0; t < 6; ++t) six.insert(six.end(), 24, static_cast<std::uint8_t>(t));
    auto tables = model_lighting::star_shades(six);
    ASSERT_TRUE(tables.ok());
    EXPECT_EQ((*tables)[4][0], (model_lighting::Rgb{4, 4, 4}));

    Bytes fifth_bad = six;
    // Only the fifth table is bad, which shows that the check does not stop at the first one.
    fifth_bad[4 * 24 + 5] = 16;
    EXPECT_EQ(model_lighting::star_shades(fifth_bad).error().text, kShadeText);
    EXPECT_EQ(model_lighting::star_shades(Bytes(143, 0)).error().text, "Expected six 24-byte star shade tables.");
    // 168 bytes are seven whole tables: a multiple of 24 is not enough, the size must be exactly
    // 144.
    EXPECT_EQ(model_lighting::star_shades(Bytes(168, 0)).error().text, "Expected six 24-byte star shade tables.");
}

TEST(ModelLighting, DefaultLighting) {
    const std::string refused = "The default light is not a normalised direction.";
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    struct Case {
        std::int32_t x, y, z;
        bool accepted;
    };
    // The sum of squares must lie within 0x3F010000 to 0x41010000, both ends included, around
    // 32768 squared = 0x40000000. For example, 32512 squared is exactly the lower end, while 32511
    // squared falls below it. Three squares of -2^31 add up to 3 * 2^62, which no longer fits a
    // signed 64-bit sum.
    const Case cases[] = {
        {32768, 0, 0, true},
        {0, 0, -32768, true},
        {32511, 0, 0, false},
        {33025, 0, 0, false},
        {32512, 0, 0, true},   // 0x3F010000 exactly
        {33024, 0, 0, true},   // 0x41010000 exactly
        {18919, 18919, 18918, true},
        {0, 0, 0, false},
        {kMin, kMin, kMin, false},  // squares summed without overflow
    };
    for (const auto& c : cases) {
        auto l = model_lighting::default_lighting(default_lighting_bytes(c.x, c.y, c.z, shade_table_bytes()));
        EXPECT_EQ(l.ok(), c.accepted) << c.x << "," << c.y << "," << c.z;
        if (l.ok()) {
            EXPECT_EQ(l->light, (model_math::Vec3{c.x, c.y, c.z}));
            EXPECT_EQ(l->shades[1], (model_lighting::Rgb{1, 2, 3}));
        } else {
            EXPECT_EQ(l.error().text, refused);
        }
    }
    // The light is valid here, so the error can only come from the shade table.
    Bytes bad_shades = shade_table_bytes();
    bad_shades[0] = 200;
    EXPECT_EQ(model_lighting::default_lighting(default_lighting_bytes(32768, 0, 0, bad_shades)).error().text,
              kShadeText);
    EXPECT_EQ(model_lighting::default_lighting(Bytes(35, 0)).error().text,
              "Default lighting is 12 light bytes plus a 24-byte shade table.");
}

TEST(StarPoints, Tables) {
    std::vector<std::uint32_t> words(56);
    for (std::uint32_t i = 0; i < 56; ++i) words[i] = i;
    // 0xFFFF is the largest colour accepted, placed in the last word of the first run.
    words[13] = 0xFFFF;
    for (std::uint32_t i = 14; i < 42; ++i) words[i] = 0xFFFFFFF0u + (i & 7);  // not checked
    auto t = star_points::StarTables::from_bytes(words_le(words));
    ASSERT_TRUE(t.ok()) << t.error().text;
    EXPECT_EQ(t->dot_colours[13], 0xFFFFu);
    // Word 14 holds 0xFFFFFFF0 + (14 & 7) = 0xFFFFFFF6, so the sizes start right after the 14 dot
    // colours; word 41 ends the visibility run in the same way.
    EXPECT_EQ(t->dot_sizes[0], 0xFFFFFFF6u);
    EXPECT_EQ(t->visibility[13], 0xFFFFFFF1u);
    EXPECT_EQ(t->line_colours[0], 42u);
    EXPECT_EQ(t->line_colours[13], 55u);

    // These are the last dot colour and the first and last line colours, the edges of the checked
    // runs.
    for (std::size_t i : {std::size_t{13}, std::size_t{42}, std::size_t{55}}) {
        auto bad = words;
        bad[i] = 0x10000;
        EXPECT_EQ(star_points::StarTables::from_bytes(words_le(bad)).error().text,
                  "A star material is not a 16-bit word.")
            << i;
    }
    EXPECT_EQ(star_points::StarTables::from_bytes(Bytes(220, 0)).error().text,
              "The star point tables must be 224 bytes, not 220.");
}

}  // namespace
}  // namespace orv_core
