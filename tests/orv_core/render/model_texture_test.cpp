/*
 * Tests the texture half of model drawing, from descriptor bytes to texels on a page. A byte table
 * is parsed into 148 descriptors, the low 12 bits of a material word pick one of them, and the
 * result is either a flat colour or a list of packed 12-bit colours. The raster tests then send
 * corners and packed texture coordinates through the quad and triangle code into a logging writer,
 * so drawn pixels can be looked up by row and column. Table tests start from fresh bytes and
 * change one thing, which ties each refusal to a single cause.
 */
#include "orv_core/render/model_texture.hpp"
#include "orv_core/render/model_pixels.hpp"
#include "support/render/payloads.hpp"
#include "support/render/pixels.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv_core::model_texture {
namespace {

using orv_test::render::Bytes;
using orv_test::render::descriptor_table_bytes;
using orv_test::render::put32_at;

TEST(ModelTexture, Descriptors) {
    // Record 9 is overwritten to sit on the upper limits: 0x715A is 0x7000 plus index 0x15A (346),
    // and 7 is the largest colour count. A record is a 4-byte word, a 4-byte count, up to 21
    // colour bytes and one last byte. The fill i % 16 keeps each byte within 0..15, and bytes 18,
    // 19 and 20 wrap to 2, 3 and 4, which is the seventh colour expected below.
    Bytes table = descriptor_table_bytes();
    const std::size_t r9 = 9 * Descriptors::kRecordBytes;
    put32_at(table, r9, 0x715A);  // index 346 with the top bits: the largest accepted
    put32_at(table, r9 + 4, 7);
    for (std::size_t i = 0; i < 21; ++i) table[r9 + 8 + i] = static_cast<std::uint8_t>(i % 16);
    auto d = Descriptors::from_bytes(table);
    ASSERT_TRUE(d.ok()) << d.error().text;
    ASSERT_EQ(d->records.size(), 148u);
    EXPECT_EQ(d->records[0], Descriptor{});
    EXPECT_EQ(d->records[1], (Descriptor{{{1, 2, 3}}, 1}));
    EXPECT_EQ(d->records[9].word, 0x715Au);
    ASSERT_EQ(d->records[9].colours.size(), 7u);
    EXPECT_EQ(d->records[9].colours[6], (model_lighting::Rgb{2, 3, 4}));
}

TEST(ModelTexture, DescriptorRefusals) {
    const std::size_t r5 = 5 * Descriptors::kRecordBytes;
    struct Case {
        const char* name;
        // Offset from the start of the whole table, not from the start of the record.
        std::size_t at;  // byte to change
        std::uint32_t value;
        bool word;       // write a 32-bit word instead of a byte
        std::string want;
    };
    // The record 5 cases rely on the helper giving that record exactly one colour, in bytes 8 to
    // 10. Byte 10 is therefore still a colour, while byte 11 is padding that has to be zero. The
    // word 0x8001 carries the valid index 1, so only its top bit can cause the refusal.
    const Case cases[] = {
        {"record 0 not empty", 29, 1, false, "Texture descriptor 0 must be empty."},
        {"colour count 0", r5 + 4, 0, true, "Invalid texture descriptor 5."},
        {"colour count 8", r5 + 4, 8, true, "Invalid texture descriptor 5."},
        {"colour byte 16", r5 + 10, 16, false, "Invalid texture descriptor 5."},
        {"texture index 347", r5, 347, true, "Invalid texture descriptor 5."},
        {"texture word above 0x7FFF", r5, 0x8001, true, "Invalid texture descriptor 5."},
        {"byte after the colours", r5 + 11, 1, false, "Invalid texture descriptor 5."},
        {"last byte of the last record", Descriptors::kBytes - 1, 1, false, "Invalid texture descriptor 147."},
    };
    for (const auto& c : cases) {
        Bytes table = descriptor_table_bytes();
        if (c.word) {
            put32_at(table, c.at, c.value);
        } else {
            table[c.at] = static_cast<std::uint8_t>(c.value);
        }
        auto d = Descriptors::from_bytes(table);
        ASSERT_FALSE(d.ok()) << c.name;
        EXPECT_EQ(d.error().text, c.want) << c.name;
    }
    // The full table is 148 * 30 = 4440 bytes, so this one is a single byte short.
    EXPECT_EQ(Descriptors::from_bytes(Bytes(4439, 0)).error().text,
              "Texture descriptor table must hold 148 records of 30 bytes.");
}

TEST(ModelTexture, ColourMap) {
    // One entry for each 12-bit colour, all at 128, the highest value accepted.
    Bytes map(4096, 128);
    EXPECT_TRUE(validate_colour_map(map).ok());
    // The bad value goes in the last entry, so a check that stopped early would miss it.
    map[4095] = 129;
    const std::string refused = "Invalid 12-bit colour to low-palette map.";
    EXPECT_EQ(validate_colour_map(map).error().text, refused);
    EXPECT_EQ(validate_colour_map(Bytes(4095, 0)).error().text, refused);
    EXPECT_EQ(validate_colour_map(Bytes(4097, 0)).error().text, refused);
}

using model_lighting::Rgb;
using model_polygon::pack;
using orv_test::render::PixelLog;

// Builds a table whose given record holds these colours and a word with bit 12 set and the
// record's own number as index. The result is dereferenced unchecked, so callers must pass one to
// seven colours with components of at most 15.
Descriptors descriptors_with(std::size_t record, std::vector<std::array<std::uint8_t, 3>> colours) {
    Bytes table = descriptor_table_bytes();
    orv_test::render::set_descriptor(table, record, 0x1000 | static_cast<std::uint32_t>(record), colours);
    return *Descriptors::from_bytes(table);
}

TEST(ModelTextureColours, FlatColour) {
    // The second colour is there to show that a flat colour takes only the first one. For 0x4005
    // the sums are 4 + 10, 5 + 20 and 6 + 250, and the last wraps from 256 to 0. For 0x7005, bit
    // 12 adds the tint and bit 13 drops the base, leaving 4 + 1, 5 + 1 and 6 + 1.
    const Descriptors d = descriptors_with(5, {{4, 5, 6}, {15, 15, 15}});
    const Rgb tint{1, 1, 1}, base{10, 20, 250};
    struct Case {
        std::uint16_t word;
        Rgb want;
    };
    const Case cases[] = {
        {0x0123, {11, 22, 253}},  // nibbles + base
        {0x1123, {12, 23, 254}},  // + tint
        {0x2123, {1, 2, 3}},      // bit 13: no base
        {0x4000, {10, 20, 250}},  // texture word with index 0: the base only
        {0x4005, {14, 25, 0}},    // + the descriptor's first colour, 8-bit wrapping
        {0x7005, {5, 6, 7}},      // tint, no base, first colour
    };
    for (const auto& c : cases) EXPECT_EQ(*flat_colour(c.word, tint, base, d), c.want) << std::hex << c.word;
    EXPECT_EQ(flat_colour(0x4FFF, tint, base, d).error().text, "Texture 4095 is beyond the descriptor table.");
}

TEST(ModelTextureColours, TexturedColours) {
    // Here the sums are clamped to 15 instead of wrapping: with tint {3, 0, 1} the first colour
    // gives 17, 3 and 16, packed as 0xF3F. The black second colour becomes the tint itself, 0x301.
    const Descriptors d = descriptors_with(5, {{14, 3, 15}, {0, 0, 0}});
    auto c = textured_colours(0x5005, {3, 0, 1}, {0, 0, 0}, d);
    ASSERT_TRUE(c.ok()) << c.error().text;
    EXPECT_EQ(c->colours, (std::vector<std::uint16_t>{0xF3F, 0x301}));
    EXPECT_EQ(c->word, 0x1005u);
    // A word counts as textured only with bit 14 set and a nonzero index; 0x0123 lacks the first
    // and 0x4000 the second. An index past the table, such as 0x200, is a separate error.
    EXPECT_EQ(textured_colours(0x0123, {}, {}, d).error().text, "Material is not textured.");
    EXPECT_EQ(textured_colours(0x4000, {}, {}, d).error().text, "Material is not textured.");
    EXPECT_EQ(textured_colours(0x4200, {}, {}, d).error().text, "Texture 512 is beyond the descriptor table.");
}

TEST(ModelTextureColours, TexturedPath) {
    using C = std::vector<Corner>;
    struct Case {
        const char* name;
        bool enabled;
        std::uint16_t word;
        C corners;
        bool want;
    };
    // The perimeter includes the closing edge: the first case runs 3 out, 3 back and 0 to close,
    // giving 6, while the unit square gives 4 and is too small. The guard band reaches 2000 beyond
    // a 320 by 158 view on each side, so x may be -2000..2320 and y -2000..2158, limits included.
    const Case cases[] = {
        {"inside, perimeter 6", true, 0x4001, {{10, 10}, {13, 10}, {10, 10}}, true},
        {"perimeter 4", true, 0x4001, {{10, 10}, {11, 10}, {11, 11}, {10, 11}}, false},
        {"not enabled", false, 0x4001, {{0, 0}, {100, 0}, {0, 100}}, false},
        {"plain colour", true, 0x0123, {{0, 0}, {100, 0}, {0, 100}}, false},
        {"index 0", true, 0x4000, {{0, 0}, {100, 0}, {0, 100}}, false},
        {"no corners", true, 0x4001, {}, false},
        {"guard band edge", true, 0x4001, {{-2000, -2000}, {2320, 2158}, {0, 0}}, true},
        {"past the guard band", true, 0x4001, {{-2001, 0}, {100, 0}, {0, 100}}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(textured_path(c.enabled, c.word, c.corners), c.want) << c.name;
}

TEST(ModelTextureRaster, QuadUvAndStep) {
    // Coordinates end at size - 1, so a 64-texel image runs from 0 to 63. Code 1 gives the same
    // corner cycle as code 0, started one corner later.
    EXPECT_EQ(quad_uv(64, 1), (std::array<std::uint32_t, 4>{pack_uv(63, 0), pack_uv(63, 63), pack_uv(0, 63),
                                                             pack_uv(0, 0)}));
    EXPECT_EQ(quad_uv(128, 0), (std::array<std::uint32_t, 4>{pack_uv(0, 0), pack_uv(127, 0), pack_uv(127, 127),
                                                              pack_uv(0, 127)}));
    EXPECT_EQ(quad_uv(100, 12), quad_uv(128, 4));  // other sizes count as 128; bits above 2 dropped
    // A step is the quotient in 16.16 fixed point, so 3 / 2 is 0x18000. A zero divisor yields the
    // largest magnitude with the sign of the dividend.
    EXPECT_EQ(step(5, 0), 0x7FFFFFFF);
    EXPECT_EQ(step(-5, 0), -0x7FFFFFFF);
    EXPECT_EQ(step(3, 2), 0x18000);
    // The dividend scales to -2^31 and the true quotient, 2^31, does not fit, so the result wraps.
    // A plain 32-bit division of these values would be undefined behaviour.
    EXPECT_EQ(step(-32768, -1), INT32_MIN);
}

// A 64-texel image whose texel at (u, v) is (u + v) % 250 + 1, so none is 0.
std::vector<std::uint8_t> ramp_texels() {
    std::vector<std::uint8_t> t(64 * 64);
    for (int v = 0; v < 64; ++v) {
        // Stored row by row, v * 64 + u. The sum u + v peaks at 126, so the remainder leaves it
        // unchanged and values run from 1 to 127.
        for (int u = 0; u < 64; ++u) t[static_cast<std::size_t>(v * 64 + u)] = static_cast<std::uint8_t>((u + v) % 250 + 1);
    }
    return t;
}

TEST(ModelTextureRaster, SpanStartsStepsIntoTheLeftEdge) {
    std::vector<std::uint8_t> texels(64 * 64, 0);
    for (std::uint8_t i = 0; i < 64; ++i) texels[i] = i;
    const Texture texture{texels, 64, false};
    PixelLog log;
    auto writer = log.texel_writer();
    Raster<decltype(writer)> raster(texture, writer, 0);
    // The edges are set by hand, with x and then u in 16.16 fixed point. From x = -5 to 10 the
    // texture coordinate goes from 0 to 15, one texel per pixel. The five hidden pixels must still
    // advance u, so column 0 shows texel 5, and the right edge is exclusive, so column 9 is the
    // last.
    raster.a = {-5 << 16, 0, 0, 0, 0, 0};
    raster.b = {10 << 16, 15 << 16, 0, 0, 0, 0};
    raster.spans(1);
    EXPECT_EQ(log.span(0), std::pair(0, 9));
    EXPECT_EQ(log.texels.at({0, 0}), 5);  // u five steps into the span
    EXPECT_EQ(log.texels.at({0, 9}), 14);
    EXPECT_EQ(raster.row, 1);
}

TEST(ModelTextureRaster, TriangleMapsTheImage) {
    const auto texels = ramp_texels();
    PixelLog log;
    // Screen and texture corners coincide, so the pixel at row r and column c must show texel r *
    // 64 + c. The right and bottom edges are not drawn, which leaves 63 pixels in row 0 and one in
    // row 62.
    const auto outside = draw_triangle({pack(0, 0), pack(63, 0), pack(0, 63)},
                                       {pack_uv(0, 0), pack_uv(63, 0), pack_uv(0, 63)}, Texture{texels, 64, false},
                                       log.texel_writer());
    EXPECT_EQ(outside, 0u);
    EXPECT_EQ(log.rows(), std::pair(0, 62));
    EXPECT_EQ(log.count(), 2016u);  // 63 + 62 + ... + 1
    bool mapped = true;
    for (const auto& [at, t] : log.texels) mapped = mapped && t == texels[static_cast<std::size_t>(at.first * 64 + at.second)];
    EXPECT_TRUE(mapped);
    // The same triangle listed from another corner.
    PixelLog rotated;
    // Each corner keeps its texture coordinate; only the starting corner changes, and that must
    // not affect the texels drawn.
    draw_triangle({pack(63, 0), pack(0, 63), pack(0, 0)}, {pack_uv(63, 0), pack_uv(0, 63), pack_uv(0, 0)},
                  Texture{texels, 64, false}, rotated.texel_writer());
    EXPECT_EQ(rotated.texels, log.texels);
}

TEST(ModelTextureRaster, TransparencyOutsideReadsAndHeight) {
    std::vector<std::uint8_t> texels(64 * 64, 0);
    texels[0] = 9;  // the corner texel, sampled at the quad's top-left pixel
    PixelLog clear;
    // Ten pixels span 63 texels, about 6.3 per pixel, so only the top-left pixel samples texel 0.
    // With the transparent flag set, the zero texels are skipped; without it, the same quad below
    // fills all 10 * 10 pixels.
    draw_quad({pack(10, 10), pack(20, 10), pack(20, 20), pack(10, 20)}, quad_uv(64, 0), Texture{texels, 64, true},
              clear.texel_writer());
    EXPECT_EQ(clear.count(), 1u);  // only the texel that is not 0
    PixelLog opaque;
    draw_quad({pack(10, 10), pack(20, 10), pack(20, 20), pack(10, 20)}, quad_uv(64, 0), Texture{texels, 64, false},
              opaque.texel_writer());
    EXPECT_EQ(opaque.count(), 100u);
    EXPECT_EQ(opaque.rows(), std::pair(10, 19));

    // Coordinates past a 64 x 64 image are counted, not drawn.
    PixelLog past;
    // Going down ten rows, v runs from 60 to 69. The first four rows stay within 63 and draw 40
    // pixels; the other six account for the 60 counted as outside.
    const auto outside = draw_quad({pack(0, 0), pack(10, 0), pack(10, 10), pack(0, 10)},
                                   {pack_uv(0, 60), pack_uv(10, 60), pack_uv(10, 70), pack_uv(0, 70)},
                                   Texture{texels, 64, false}, past.texel_writer());
    EXPECT_EQ(outside, 60u);
    EXPECT_EQ(past.count(), 40u);

    // Rows stop at the current height; the quad below it draws nothing.
    PixelLog low;
    draw_quad({pack(0, 150), pack(10, 150), pack(10, 190), pack(0, 190)}, quad_uv(64, 0), Texture{texels, 64, false},
              low.texel_writer());
    EXPECT_EQ(low.rows(), std::pair(150, 157));
}

// A frame writer's whole-row stores give the same frame as a store per pixel: a writer
// without row words takes the per-pixel path. Textures of both sizes, texels beyond the
// palette (stored as 0), turned and mirrored corners, rows that start left of the view,
// and coordinates that leave the image (which the row path must hand to the checked loop).
TEST(ModelTextureRaster, RowStoresMatchPixelStores) {
    const std::vector<std::uint32_t> colours = {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112, 0x131415};
    struct Case {
        const char* name;
        std::int32_t size;
        std::array<std::uint32_t, 4> corners;
        std::array<std::uint32_t, 4> uv;
    };
    // The two "past" cases leave the image in different ways. In the first, u runs from -20 to 90,
    // so a row crosses both side edges. In the second, u stays within 0..127 and only v goes too
    // far, so whole rows are either inside or outside.
    const std::vector<Case> cases = {
        {"full view, 128", 128, {pack(0, 0), pack(320, 0), pack(320, 158), pack(0, 158)}, quad_uv(128, 0)},
        {"full view, 64, turned", 64, {pack(0, 0), pack(320, 0), pack(320, 158), pack(0, 158)}, quad_uv(64, 1)},
        {"mirrored, 128", 128, {pack(30, 5), pack(200, 20), pack(180, 150), pack(10, 120)}, quad_uv(128, 6)},
        {"left of the view, 64", 64, {pack(-90, 10), pack(100, 0), pack(120, 140), pack(-60, 150)}, quad_uv(64, 3)},
        {"past the image, 64", 64, {pack(0, 0), pack(100, 0), pack(100, 100), pack(0, 100)},
         {pack_uv(-20, 40), pack_uv(90, 40), pack_uv(90, 90), pack_uv(-20, 90)}},
        {"past the image, 128", 128, {pack(10, 10), pack(300, 10), pack(300, 150), pack(10, 150)},
         {pack_uv(0, 100), pack_uv(127, 100), pack_uv(127, 140), pack_uv(0, 140)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> texels(static_cast<std::size_t>(c.size * c.size));
        // Moving one texel right changes the value by 7 modulo 10, and moving one down changes it
        // by 1 or 9 depending on the size, so a sample one texel off in either direction shows a
        // different value.
        for (std::size_t i = 0; i < texels.size(); ++i)
            texels[i] = static_cast<std::uint8_t>((i * 7 + i / static_cast<std::size_t>(c.size) * 3) % 10);
        const Texture texture{texels, c.size, false};
        // Both frames start with a marker that differs from 0 and from the 24-bit colours, so
        // untouched pixels can be recognised.
        std::vector<std::uint32_t> rows(model_pixels::kPixels, 0xFFFFFFFF), pixels(rows);
        const model_pixels::TexelWriter row_writer{rows, colours}, pixel_writer{pixels, colours};
        const std::uint32_t outside_rows = draw_quad(c.corners, c.uv, texture, row_writer);
        const auto each_pixel = [&](std::int32_t r, std::int32_t col, std::uint8_t t) { pixel_writer(r, col, t); };
        const std::uint32_t outside_pixels = draw_quad(c.corners, c.uv, texture, each_pixel);
        EXPECT_EQ(outside_rows, outside_pixels);
        // The expectation is read from the case name: a new case that leaves the image must have a
        // name starting with "past", and no other case may.
        EXPECT_EQ(outside_rows > 0, std::string_view(c.name).starts_with("past"));
        EXPECT_EQ(rows, pixels);
        // Two untouched frames would also compare equal, so this requires that something was
        // drawn.
        EXPECT_NE(std::count(rows.begin(), rows.end(), 0xFFFFFFFFu), static_cast<std::ptrdiff_t>(rows.size()));
    }
}

}  // namespace
}  // namespace orv_core::model_texture
