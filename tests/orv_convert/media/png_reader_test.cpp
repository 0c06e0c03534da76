/*
 * Checks PngReader on small images built in memory, both ones that must decode to 8-bit channels
 * and damaged ones that must be refused. Most inputs are packed by encode_png_alpha through a
 * local helper, while the 16-bit and 1-bit files are assembled from raw rows by the png builder.
 * Reading takes two steps, open for the header and then pixels for the rows, and the tests pin
 * down which of the two reports a fault.
 */
#include "orv_convert/media/png.hpp"

#include "support/media/png_builder.hpp"

#include <gtest/gtest.h>

namespace orv_convert {
namespace {

using orv_test::Bytes;

// The encoder's result is dereferenced without a check, so callers must pass sizes and pixels that
// it accepts. The spans p and t view the two optional parameters, which live until the call
// returns.
Bytes encoded(std::uint32_t w, std::uint32_t h, std::uint8_t type, const Bytes& pixels,
              std::optional<Bytes> palette = std::nullopt, std::optional<Bytes> transparency = std::nullopt) {
    std::optional<std::span<const std::uint8_t>> p, t;
    if (palette) p = *palette;
    if (transparency) t = *transparency;
    return *encode_png_alpha(w, h, type, pixels, p, t);
}

TEST(PngReader, ExpandsToEightBitChannels) {
    struct Case {
        const char* label;
        Bytes file;
        std::uint32_t width, height;
        std::uint8_t colour_type;
        Bytes pixels;
    };
    // Rows handed to png::file begin with a filter byte, 0 here, so 16-bit RGB takes 1 + 6 bytes
    // for one pixel. Each 16-bit sample keeps its high byte (0x1234 gives 0x12), and a 1-bit
    // sample becomes 0 or 255. A transparency list shorter than the palette leaves the later
    // entries opaque: index 1 gets alpha 255.
    const Case cases[] = {
        {"RGB", encoded(2, 1, kPngColourRgb, {1, 2, 3, 4, 5, 6}), 2, 1, kPngColourRgb, {1, 2, 3, 4, 5, 6}},
        {"RGBA", encoded(1, 2, kPngColourRgba, {1, 2, 3, 4, 5, 6, 7, 8}), 1, 2, kPngColourRgba, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"palette", encoded(3, 1, kPngColourIndexed, {1, 0, 1}, Bytes{10, 11, 12, 20, 21, 22}), 3, 1, kPngColourRgb,
         {20, 21, 22, 10, 11, 12, 20, 21, 22}},
        {"palette with transparency", encoded(2, 1, kPngColourIndexed, {0, 1}, Bytes{10, 11, 12, 20, 21, 22}, Bytes{0}),
         2, 1, kPngColourRgba, {10, 11, 12, 0, 20, 21, 22, 255}},
        {"grey stays grey", encoded(2, 1, kPngColourGrey, {7, 200}), 2, 1, kPngColourGrey, {7, 200}},
        {"grey with a transparent value", encoded(2, 1, kPngColourGrey, {7, 200}, std::nullopt, Bytes{0, 7}), 2, 1,
         kPngColourGreyAlpha, {7, 0, 200, 255}},
        {"16-bit RGB cut to 8 bits", orv_test::png::file(1, 1, 16, kPngColourRgb, {0, 0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00}),
         1, 1, kPngColourRgb, {0x12, 0xAB, 0xFF}},
        {"1-bit grey to 8 bits", orv_test::png::file(8, 1, 1, kPngColourGrey, {0, 0b10110001}), 8, 1, kPngColourGrey,
         {255, 0, 255, 255, 0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        auto reader = PngReader::open(c.file);
        ASSERT_TRUE(reader.ok()) << c.label << ": " << reader.error().text;
        EXPECT_EQ(reader->width(), c.width) << c.label;
        EXPECT_EQ(reader->height(), c.height) << c.label;
        EXPECT_EQ(reader->colour_type(), c.colour_type) << c.label;
        // Rows are packed without padding or filter byte: the 3 by 1 palette image has 9 bytes a
        // line, counted after expansion to RGB.
        EXPECT_EQ(reader->line_bytes() * c.height, c.pixels.size()) << c.label;
        auto pixels = reader->pixels();
        ASSERT_TRUE(pixels.ok()) << c.label << ": " << pixels.error().text;
        EXPECT_EQ(*pixels, c.pixels) << c.label;
        EXPECT_FALSE(reader->pixels().ok()) << c.label;  // read once
    }
}

TEST(PngReader, FaultsOfTheHeaderAndOfTheRows) {
    EXPECT_FALSE(PngReader::open(Bytes{}).ok());
    EXPECT_FALSE(PngReader::open(Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}).ok());
    Bytes cut = encoded(4, 4, kPngColourRgb, Bytes(48, 1));
    // IEND takes 12 bytes and the checksum before it 4, so a cut of 20 reaches the compressed
    // data. The header stays whole, which is why open succeeds and the fault appears in pixels.
    cut.resize(cut.size() - 20);  // inside the image data
    auto reader = PngReader::open(cut);
    ASSERT_TRUE(reader.ok()) << reader.error().text;
    const auto rows = reader->pixels();
    ASSERT_FALSE(rows.ok());
    EXPECT_FALSE(rows.error().text.empty());

    Bytes bad_crc = encoded(4, 4, kPngColourRgb, Bytes(48, 1));
    // The offset is 8 bytes of signature, 4 of length, 4 of chunk type and 13 of IHDR data: 29.
    bad_crc[29] ^= 1;  // IHDR's checksum
    const auto refused = PngReader::open(bad_crc);
    ASSERT_FALSE(refused.ok());
    EXPECT_FALSE(refused.error().text.empty());
}

}  // namespace
}  // namespace orv_convert
