/*
 * Tests paletted images, a bitmap font and a palette converter, all built by functions that return
 * either a value or an error with a fixed text. The image tests draw into frames of 64000 cells,
 * 320 by 200, that are filled beforehand with a value the drawing cannot produce, so the cells
 * that lost it are the pixels drawn. An image lands at the given position plus its own offset, is
 * cut at the frame's edges, and skips its zeros only when it is masked.
 */
#include "orvane/indexed/font.hpp"
#include "orvane/indexed/image.hpp"
#include "orvane/indexed/low_palette.hpp"

#include <gtest/gtest.h>

#include <numeric>

namespace orvane::indexed {
namespace {

constexpr const char* kBadImage = "Expected a bounded bitmap using the fixed low palette.";

TEST(IndexedImage, AcceptsOnlyBoundedLowPalettePictures) {
    struct Case { std::uint32_t w, h; std::size_t pixels; std::uint8_t value; bool ok; };
    // The limits are 320 columns, 255 rows and pixel values up to 127, with exactly width times
    // height pixels. An image may thus be taller than the 200 rows of a frame.
    constexpr Case kCases[] = {
        {320, 255, 320 * 255, 127, true},
        {1, 1, 1, 0, true},
        {321, 1, 321, 0, false},
        {10, 0, 0, 0, false},
        {0, 10, 0, 0, false},
        {1, 256, 256, 0, false},
        {4, 4, 15, 0, false},
        {4, 4, 17, 0, false},
        {4, 4, 16, 128, false},
    };
    for (const Case& c : kCases) {
        std::vector<std::uint8_t> pixels(c.pixels, 0);
        // Only the last pixel gets the value under test, so the check has to read to the end of
        // the data. The guard is needed because back() must not be called on an empty vector.
        if (!pixels.empty()) pixels.back() = c.value;
        auto image = IndexedImage::create(c.w, c.h, 0, 0, false, pixels);
        EXPECT_EQ(image.ok(), c.ok) << c.w << "x" << c.h;
        if (!image.ok()) {
            EXPECT_EQ(image.error().text, kBadImage);
        }
    }
}

// A 10x10 image of pixels 1..100 (with 0 at its centre), 20 pixels of offset to the right.
IndexedImage ramp(bool masked) {
    // Pixel i holds i + 1, so a value found in a frame tells where it came from: 57 is pixel 56,
    // row 5, column 6. Pixel 55 would have held 56.
    std::vector<std::uint8_t> pixels(100);
    std::iota(pixels.begin(), pixels.end(), std::uint8_t{1});
    pixels[55] = 0;
    return *IndexedImage::create(10, 10, 20, -3, masked, pixels);
}

TEST(IndexedImage, BlitsClipAgainstTheFrame) {
    const IndexedImage image = ramp(false);
    struct Case { std::int32_t x, y; std::size_t drawn; };
    // The offset of (20, -3) moves position (0, 10) to a top-left corner of (20, 7). At x = 300
    // the left edge is 320, just outside, and at x = -30 the image covers columns -10 to -1, so
    // nothing is drawn in either case.
    constexpr Case kCases[] = {
        {0, 10, 100},
        {-25, 10, 50},   // left edge at x = -5: columns 5..9 only
        {0, 198, 50},    // top at 195: five rows
        {300, 3, 0},     // right of the frame
        {-30, 10, 0},
        {295, 3, 50},    // columns 315..319 of rows 0..9
    };
    for (const Case& c : kCases) {
        std::vector<std::uint8_t> frame(64000, 200);
        image.blit(frame, c.x, c.y);
        // 200 is above the largest pixel value of 127, so a cell that still holds it was not
        // written. The image is unmasked here, so its zero pixel counts as drawn.
        const auto drawn = static_cast<std::size_t>(64000 - std::count(frame.begin(), frame.end(), 200));
        EXPECT_EQ(drawn, c.drawn) << c.x << "," << c.y;
    }
    std::vector<std::uint8_t> frame(64000, 200);
    image.blit(frame, -25, 10);  // image (5, 0) lands on frame (0, 7)
    EXPECT_EQ(frame[7 * 320 + 0], 6);
    // Frame row 16, column 4 is image row 9, column 9, the last pixel.
    EXPECT_EQ(frame[16 * 320 + 4], 100);
}

TEST(IndexedImage, MaskedZeroAndFirstRow) {
    std::vector<std::uint8_t> frame(64000, 200);
    ramp(true).blit(frame, 0, 10);  // top-left at (20, 7); pixel 55 is (5, 5)
    EXPECT_EQ(frame[12 * 320 + 25], 200);
    EXPECT_EQ(frame[12 * 320 + 26], 57);
    std::fill(frame.begin(), frame.end(), 200);
    ramp(false).blit(frame, 0, 10);
    EXPECT_EQ(frame[12 * 320 + 25], 0);

    std::fill(frame.begin(), frame.end(), 200);
    ramp(false).blit_clipped(frame, 0, 10, 12);  // rows 7..11 left alone
    EXPECT_EQ(frame[11 * 320 + 20], 200);
    // Frame row 12 is image row 12 - 7 = 5, whose first pixel is 51. Clipping drops the upper rows
    // and does not push the image down.
    EXPECT_EQ(frame[12 * 320 + 20], 51);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 200), 64000 - 50);
}

TEST(IndexedImage, RgbBlitGoesThroughTheTable) {
    std::array<std::uint32_t, 256> table{};
    // The added bit 24 makes each entry differ from the fill value 7 and shows that whole table
    // words are copied, top byte included.
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = 0x010101u * static_cast<std::uint32_t>(i) + 0x1000000;
    std::vector<std::uint32_t> frame(64000, 7);
    ramp(true).blit_rgb(frame, table, -25, 198);  // columns 5..9 of rows 0..4 at (0..4, 195..199)
    EXPECT_EQ(frame[195 * 320 + 0], table[6]);
    EXPECT_EQ(frame[199 * 320 + 4], table[50]);
    // Five columns by five rows are drawn. The masked zero sits in row 5, which is cut off, so it
    // leaves no gap in the 25.
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 7u), 64000 - 25);
}

TEST(BitmapFont, SizeAndAdvancesAreChecked) {
    std::vector<std::uint8_t> bytes(1160);
    // Each record has ten bytes, with the first row in byte 0 and the advance in byte 9. Record 0
    // belongs to code 32 and record 115 to code 147, whose advance is 1 + 115 % 9 = 8.
    for (std::size_t g = 0; g < 116; ++g) {
        bytes[g * 10] = static_cast<std::uint8_t>(g);
        bytes[g * 10 + 9] = static_cast<std::uint8_t>(1 + g % 9);
    }
    auto font = BitmapFont::create(bytes);
    ASSERT_TRUE(font.ok());
    EXPECT_EQ(font->glyph(32)->row(0), 0);
    EXPECT_EQ(font->glyph(147)->row(0), 115);
    EXPECT_EQ(font->glyph(147)->advance(), 1 + 115 % 9);
    EXPECT_EQ(font->glyph(31), std::nullopt);
    EXPECT_EQ(font->glyph(148), std::nullopt);

    for (std::size_t size : {1159u, 1161u, 0u}) {
        // The fill value 1 is a valid advance, so only the size can be the reason for the refusal.
        auto bad = BitmapFont::create(std::vector<std::uint8_t>(size, 1));
        ASSERT_FALSE(bad.ok());
        EXPECT_EQ(bad.error().text, "Expected 116 ten-byte font records.");
    }
    // Bytes 9 and 1159 are the advances of the first and last records, and 0 and 10 are the
    // nearest values outside the range.
    for (std::size_t at : {9u, 1159u})
        for (std::uint8_t advance : {0, 10}) {
            auto changed = bytes;
            changed[at] = advance;
            auto bad = BitmapFont::create(changed);
            ASSERT_FALSE(bad.ok());
            EXPECT_EQ(bad.error().text, "Font advance must be in 1..9.");
        }
}

TEST(LowPalette, SixBitEntriesWidened) {
    std::vector<std::uint8_t> bytes(384, 0);
    bytes[0] = 63;
    bytes[1] = 1;
    bytes[383] = 32;
    auto words = palette_rgb6(bytes);
    ASSERT_TRUE(words.ok());
    // Each six-bit value is multiplied by 4: 63 becomes 0xFC, not 0xFF, and 1 becomes 0x04. Byte
    // 383 is the blue of entry 127, where 32 becomes 0x80.
    EXPECT_EQ((*words)[0], 0xFC0400u);
    EXPECT_EQ((*words)[127], 0x000080u);
    EXPECT_EQ((*words)[1], 0u);

    // 64 is the first value that no longer fits in six bits. It is set only now because the same
    // bytes had to be accepted above.
    bytes[200] = 64;
    for (const auto& bad : {std::vector<std::uint8_t>(383), std::vector<std::uint8_t>(385), bytes}) {
        auto refused = palette_rgb6(bad);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().text, "Expected 128 six-bit RGB palette entries.");
    }
}

}  // namespace
}  // namespace orvane::indexed
