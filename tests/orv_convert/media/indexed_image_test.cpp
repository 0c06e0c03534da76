/*
 * Tests the path from palette indices to PNG bytes: the rules IndexedImage::validate enforces, the
 * files indexed_png writes, and the lower-level encode_png_alpha with other colour types,
 * transparency and faulty input. Output is read back with the test support's PNG reader and
 * compared with the source, including the order of the chunks. Refusals are matched by error text,
 * so a changed message in the library breaks these tests.
 */
#include "orv_convert/media/indexed_image.hpp"
#include "orv_convert/media/png.hpp"

#include "support/media/png_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv_convert {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Entry k is the grey (k, k, k). At 257 entries the last one wraps to 0, which does no harm
// because that case is about the count.
Bytes grey_palette(std::size_t entries) {
    Bytes p(entries * 3);
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i / 3);
    return p;
}

// 13 shares no factor with 256 or 3, the entry counts used here, so each run of that many pixels
// uses every index once. With 3 entries the indices go 0, 1, 2, 0.
Bytes indices(std::size_t n, std::size_t entries) {
    Bytes px(n);
    for (std::size_t i = 0; i < n; ++i) px[i] = static_cast<std::uint8_t>((i * 13) % entries);
    return px;
}

// One image and the verdict expected from validate.
struct Validation {
    const char* label;
    IndexedImage image;
    const char* error;  // nullptr: valid
};

// Both sides of each limit are tried. 8192 x 2 and 4096 x 4096 pass; a height of 8193 fails on the
// side alone, and 4097 x 4097 fails on the pixel count though each side is allowed. An image with
// five pixels for 3 x 2 and no palette has two faults and must report the dimensions. With two
// entries, index 2 is the first invalid one.
TEST(IndexedImage, Validate) {
    const char* const kDims = "invalid image dimensions or index count";
    const char* const kPalette = "invalid image palette or index";
    const Validation kCases[] = {
        {"1x1, one entry", {{0}, {1, 2, 3}, 1, 1}, nullptr},
        {"8192x2, 256 entries", {indices(16384, 256), grey_palette(256), 8192, 2}, nullptr},
        {"4096x4096 is the most pixels", {Bytes(4096 * 4096, 0), grey_palette(1), 4096, 4096}, nullptr},
        {"width 0", {{}, grey_palette(1), 0, 1}, kDims},
        {"height 8193", {Bytes(8193, 0), grey_palette(1), 1, 8193}, kDims},
        {"4097x4097 pixels", {Bytes(4097 * 4097, 0), grey_palette(1), 4097, 4097}, kDims},
        {"one pixel too few", {Bytes(5, 0), grey_palette(1), 3, 2}, kDims},
        {"dimensions before palette", {Bytes(5, 0), {}, 3, 2}, kDims},
        {"empty palette", {{0}, {}, 1, 1}, kPalette},
        {"257 entries", {{0}, grey_palette(257), 1, 1}, kPalette},
        {"palette of 4 bytes", {{0}, {1, 2, 3, 4}, 1, 1}, kPalette},
        {"index equal to the entry count", {{0, 2}, grey_palette(2), 2, 1}, kPalette},
    };
    for (const Validation& c : kCases) {
        auto r = c.image.validate();
        // A valid case has no error to compare, so it skips the checks below.
        if (!c.error) {
            EXPECT_TRUE(r.ok()) << c.label << ": " << r.error().text;
            continue;
        }
        ASSERT_FALSE(r.ok()) << c.label;
        EXPECT_EQ(r.error().text, c.error) << c.label;
    }
}

// An indexed PNG decodes to the same indices and the palette unchanged, has only the chunks
// of its content, and comes out byte for byte the same each time.
TEST(IndexedImage, IndexedPngRoundTrip) {
    // The smallest image, one using all 256 indices, and one with three entries. The small
    // palettes would fit in fewer bits a pixel, yet a depth of 8 is expected for all three.
    const IndexedImage kImages[] = {
        {{0}, {10, 20, 30}, 1, 1},
        {indices(320 * 158, 256), grey_palette(256), 320, 158},
        {indices(7 * 5, 3), {255, 0, 0, 0, 255, 0, 0, 0, 255}, 7, 5},
    };
    for (const IndexedImage& image : kImages) {
        // The widths 1, 320 and 7 differ, so the width in a failure message tells which image it
        // was.
        SCOPED_TRACE(image.width);
        auto png = image.indexed_png();
        ASSERT_TRUE(png.ok()) << png.error().text;
        auto decoded = orv_test::png::read(*png);
        // The reader returns an empty optional when it fails, so the test must stop here before
        // using the result.
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->width, image.width);
        EXPECT_EQ(decoded->height, image.height);
        // Colour type 3 is PNG's indexed colour, where a pixel is a palette index.
        EXPECT_EQ(decoded->colour_type, 3);
        EXPECT_EQ(decoded->bit_depth, 8);
        EXPECT_EQ(decoded->palette, image.palette);
        EXPECT_TRUE(decoded->transparency.empty());
        EXPECT_EQ(decoded->pixels, image.pixels);

        auto chunks = orv_test::png::chunk_types(*png);
        ASSERT_TRUE(chunks.has_value());
        // IHDR, PLTE, at least one IDAT and IEND. The minimum protects the element accesses below
        // and rules out a file without IDAT, which the loop would accept because it would have
        // nothing to check.
        ASSERT_GE(chunks->size(), 4u);
        EXPECT_EQ(chunks->front(), "IHDR");
        EXPECT_EQ((*chunks)[1], "PLTE");
        EXPECT_EQ(chunks->back(), "IEND");
        // The compressed data may be split over several IDAT chunks, so their number is left open,
        // but no other type may stand between PLTE and IEND.
        for (std::size_t i = 2; i + 1 < chunks->size(); ++i) EXPECT_EQ((*chunks)[i], "IDAT");

        EXPECT_EQ(*image.indexed_png(), *png);
    }
}

TEST(IndexedImage, IndexedPngOfAnInvalidImageIsRefused) {
    // Three entries allow indices 0 to 2, so 3 is one too many. The text expected is the one
    // validate gives, reported through indexed_png.
    const IndexedImage bad{{0, 3}, grey_palette(3), 2, 1};
    auto png = bad.indexed_png();
    ASSERT_FALSE(png.ok());
    EXPECT_EQ(png.error().text, "invalid image palette or index");
}

TEST(EncodePngAlpha, OtherColourTypesAndTransparency) {
    // Three pixels of four bytes each, with no palette and no transparency passed.
    const Bytes rgba = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    auto png = encode_png_alpha(3, 1, kPngColourRgba, rgba, std::nullopt, std::nullopt);
    ASSERT_TRUE(png.ok()) << png.error().text;
    auto decoded = orv_test::png::read(*png);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->colour_type, 6);
    EXPECT_EQ(decoded->pixels, rgba);
    EXPECT_TRUE(decoded->palette.empty());

    // Two values for three palette entries: PNG allows a shorter list and treats the remaining
    // entries as opaque. The reader must return just these two.
    const Bytes alpha = {0, 128};
    png = encode_png_alpha(2, 2, kPngColourIndexed, Bytes{0, 1, 2, 1}, grey_palette(3), alpha);
    ASSERT_TRUE(png.ok()) << png.error().text;
    decoded = orv_test::png::read(*png);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->transparency, alpha);
    // PNG requires tRNS after PLTE and before the first IDAT, which makes it the third chunk here.
    EXPECT_EQ((*orv_test::png::chunk_types(*png))[2], "tRNS");
}

// Arguments for one refused call. The optionals own their bytes, so an absent palette stays
// distinct from an empty one.
struct EncoderFault {
    const char* label;
    std::uint32_t width, height;
    std::uint8_t colour_type;
    Bytes pixels;
    std::optional<Bytes> palette;
    std::optional<Bytes> transparency;
    std::string error;  // the text, or its beginning when it ends in "..."
};

// The prefix of the text separates faults found while setting up the header from those in the
// pixel data. Two 2-pixel RGB rows need 12 bytes, so 11 passes the header and fails at the pixels.
TEST(EncodePngAlpha, Faults) {
    const EncoderFault kCases[] = {
        {"width 0", 0, 1, kPngColourGrey, {}, std::nullopt, std::nullopt, "PNG header: Invalid IHDR data (Image width is zero..."},
        {"colour type 5", 1, 1, 5, {0}, std::nullopt, std::nullopt, "PNG header: Invalid IHDR data (Invalid color type..."},
        {"indexed without a palette", 1, 1, kPngColourIndexed, {0}, std::nullopt, std::nullopt,
         "PNG header: Valid palette required..."},
        {"palette of 257 entries", 1, 1, kPngColourIndexed, {0}, grey_palette(257), std::nullopt, "PNG header: Invalid palette..."},
        {"palette of 4 bytes", 1, 1, kPngColourIndexed, {0}, Bytes{1, 2, 3, 4}, std::nullopt,
         "PNG header: palette length is not a multiple of 3"},
        {"transparency with an alpha channel", 1, 1, kPngColourRgba, {1, 2, 3, 4}, std::nullopt, Bytes{0, 0},
         "PNG header: transparency values are not allowed with an alpha channel"},
        {"grey transparency of one byte", 1, 1, kPngColourGrey, {0}, std::nullopt, Bytes{0},
         "PNG header: transparency of a grey image is one 16-bit sample"},
        {"one row byte short", 2, 2, kPngColourRgb, Bytes(11, 0), std::nullopt, std::nullopt,
         "PNG pixels: pixel data does not match the image size"},
    };
    for (const EncoderFault& c : kCases) {
        // The encoder takes optional spans, so each optional is converted by hand. The spans point
        // into the table entry, which outlives the call.
        auto png = encode_png_alpha(c.width, c.height, c.colour_type, c.pixels,
                                    c.palette ? std::optional<std::span<const std::uint8_t>>(*c.palette) : std::nullopt,
                                    c.transparency ? std::optional<std::span<const std::uint8_t>>(*c.transparency) : std::nullopt);
        ASSERT_FALSE(png.ok()) << c.label;
        // The encoder's own texts are matched by their beginning: they belong to libpng.
        if (c.error.ends_with("..."))
            EXPECT_TRUE(png.error().text.starts_with(c.error.substr(0, c.error.size() - 3))) << c.label << ": " << png.error().text;
        else
            EXPECT_EQ(png.error().text, c.error) << c.label;
    }
}

}  // namespace
}  // namespace orv_convert
