/*
 * Checks decode_indexed_bmp by building small BMP files in memory, damaging or varying single
 * fields, and comparing the outcome with an exact error text or an expected IndexedImage. The
 * helpers feed each other: pattern and palette fill a Picture, build turns it into bytes, and the
 * patch and cut helpers change a copy. The refusal table follows the decoder's order of checks, so
 * a case must stay valid for the checks that come before the one it names. The accepted table
 * pairs a file with the image it must give, and a last test reads 16-bit and 32-bit words at the
 * edges of a buffer.
 */
#include "orv_convert/media/bmp.hpp"

#include "support/media/bmp_builder.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace orv_convert {
namespace {

using orv_test::Bytes;
using namespace orv_test::bmp;

// A 16-colour palette whose entries are told apart by every channel.
Bytes palette(std::size_t entries) {
    // Three bytes an entry. The casts wrap modulo 256, so up to 256 entries each channel still has
    // a different value per entry: entry 200 gets 0x80 + 200 = 328, stored as 72.
    Bytes p;
    for (std::size_t i = 0; i < entries; ++i)
        p.insert(p.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 + i), static_cast<std::uint8_t>(0xFF - i)});
    return p;
}

// Every row different, every pixel below `colours`.
Bytes pattern(std::uint32_t width, std::uint32_t height, std::uint32_t colours) {
    // The width is widened first, so the product is not computed in 32 bits.
    Bytes px(std::size_t{width} * height);
    // i / width is the row number. In the 5x3 picture with 16 colours, row 0 is 0, 7, 14, 5, 12
    // and row 1 starts at (35 + 1) % 16 = 4. A colours value of 0 would divide by zero.
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>((i * 7 + i / width) % colours);
    return px;
}

// 5x3, 16 colours, bottom-up: a stride of 8 with three padding bytes a row.
Picture small() { return Picture{5, 3, pattern(5, 3, 16), palette(16), false, 16}; }

// Takes the pixels in the order the Picture holds them, which is the order the decoder must give
// back whichever way the rows are stored.
IndexedImage image_of(const Picture& p) { return IndexedImage{p.pixels, p.palette, p.width, p.height}; }

Bytes first(Bytes b, std::size_t n) {
    // An n beyond the length would append zero bytes instead of cutting, so callers pass at most
    // the full length.
    b.resize(n);
    return b;
}

// The first `n` bytes of the small picture, its file size field zero so only the length counts.
Bytes cut(std::size_t n) {
    // The field is patched while the file is still whole, since a short cut may no longer contain
    // it. With the built size left in place, each cut would stop at the file size check and never
    // reach the later one it is meant for. The whole file is 54 + 16 * 4 + 3 * 8 = 142 bytes.
    Bytes b = build(small());
    patch_u32(b, kFileSize, 0);
    return first(b, n);
}

// Takes the bytes by value, so the caller's file stays intact and calls can be nested to change
// two fields.
Bytes with_u32(Bytes b, std::size_t at, std::uint32_t v) {
    patch_u32(b, at, v);
    return b;
}
Bytes with_u16(Bytes b, std::size_t at, std::uint16_t v) {
    patch_u16(b, at, v);
    return b;
}

// One file the decoder must refuse, with the full error text. The file is made by a function, so
// it is built only when its case runs.
struct Refused {
    const char* label;
    std::function<Bytes()> file;
    const char* error;
};

// A file that breaks a later rule shows that the earlier ones passed. 4096 x 4096 is accepted by
// the limits check and fails only because the 142-byte file lacks the rows, while 4097 x 4097
// keeps both sides under 8192 and is refused for its pixel count. The cuts end just short of the
// field they name: the header size occupies bytes 14 to 17, so 17 bytes miss its last one.
TEST(DecodeIndexedBmp, EachCheckInItsOrder) {
    const Bytes ok = build(small());
    // Cases capturing by reference patch a copy of this file, which has to outlive the table. The
    // palette ends at 54 + 64 = 118, so a pixel offset of 117 overlaps it; with colours used set
    // to 0 it has 256 entries and ends at 1078. An image size of 15 is 5 * 3 without padding,
    // where the padded rows take 24.
    const Refused kCases[] = {
        // 1. signature
        {"empty input", [] { return Bytes{}; }, "expected BMP signature BM"},
        {"one byte", [] { return Bytes{'B'}; }, "expected BMP signature BM"},
        {"other signature", [&] { Bytes b = ok; b[1] = 'A'; return b; }, "expected BMP signature BM"},
        // 2. the file size field
        {"five bytes", [] { return Bytes{'B', 'M', 0, 0, 0}; }, "truncated BMP header"},
        // 3. declared file size
        {"file size one byte off", [&] { return with_u32(ok, kFileSize, static_cast<std::uint32_t>(ok.size() + 1)); },
         "BMP declared file size does not match input length"},
        {"file size of a cut file", [&] { return first(ok, ok.size() - 1); }, "BMP declared file size does not match input length"},
        // 4. the header size field
        {"seventeen bytes", [] { return cut(17); }, "truncated BMP header"},
        // 5. header size
        {"BITMAPV4 header", [&] { return with_u32(ok, kHeaderSize, 108); }, "only 40-byte BITMAPINFOHEADER is supported"},
        {"BITMAPV5 header", [&] { return with_u32(ok, kHeaderSize, 124); }, "only 40-byte BITMAPINFOHEADER is supported"},
        // 6. width and height
        {"cut inside the height", [] { return cut(24); }, "truncated BMP header"},
        {"width 0", [&] { return with_u32(ok, kWidth, 0); }, "BMP width/height must be positive in magnitude"},
        {"width -5", [&] { return with_u32(ok, kWidth, static_cast<std::uint32_t>(-5)); }, "BMP width/height must be positive in magnitude"},
        {"height 0", [&] { return with_u32(ok, kHeight, 0); }, "BMP width/height must be positive in magnitude"},
        {"height -2^31", [&] { return with_u32(ok, kHeight, 0x80000000u); }, "BMP width/height must be positive in magnitude"},
        // 7. limits
        {"width 8193", [&] { return with_u32(ok, kWidth, 8193); }, "BMP dimensions exceed decoding limits"},
        {"height -8193", [&] { return with_u32(ok, kHeight, static_cast<std::uint32_t>(-8193)); }, "BMP dimensions exceed decoding limits"},
        {"4097 x 4097 pixels", [&] { return with_u32(with_u32(ok, kWidth, 4097), kHeight, 4097); }, "BMP dimensions exceed decoding limits"},
        {"4096 x 4096 pixels pass the limits", [&] { return with_u32(with_u32(ok, kWidth, 4096), kHeight, 4096); }, "truncated BMP pixel rows"},
        // 8. planes, bits, compression
        {"cut inside the planes", [] { return cut(27); }, "truncated BMP header"},
        {"two planes", [&] { return with_u16(ok, kPlanes, 2); }, "expected one-plane, uncompressed 8-bit indexed BMP"},
        {"4 bits a pixel", [&] { return with_u16(ok, kBitsPerPixel, 4); }, "expected one-plane, uncompressed 8-bit indexed BMP"},
        {"RLE8 compression", [&] { return with_u32(ok, kCompression, 1); }, "expected one-plane, uncompressed 8-bit indexed BMP"},
        // 9. colours
        {"cut inside colours used", [] { return cut(48); }, "truncated BMP header"},
        {"257 colours", [&] { return with_u32(ok, kColoursUsed, 257); }, "indexed BMP cannot have more than 256 colors"},
        // 10. pixel offset
        {"pixels at 54 with 256 colours", [&] { return with_u32(with_u32(ok, kColoursUsed, 0), kPixelOffset, 54); },
         "BMP pixel offset overlaps header or palette"},
        {"pixels one byte inside the palette", [&] { return with_u32(ok, kPixelOffset, 54 + 16 * 4 - 1); },
         "BMP pixel offset overlaps header or palette"},
        // 11. palette
        {"cut inside the palette", [] { return cut(54 + 16 * 4 - 1); }, "truncated BMP palette"},
        // 12. rows
        {"last padding byte missing", [] { return cut(54 + 16 * 4 + 3 * 8 - 1); }, "truncated BMP pixel rows"},
        // 13. declared image size
        {"image size of unpadded rows", [&] { return with_u32(ok, kImageSize, 15); }, "BMP declared image size does not match padded rows"},
        // 15. pixels
        {"pixel 16 with 16 colours",
         [] {
             // Indices 0 to 15 exist, so 16 is the smallest absent one. Pixel 7 lies in the middle
             // row, which makes the decoder look past the first stored row.
             Picture p = small();
             p.pixels[7] = 16;
             return build(p);
         },
         "BMP pixel references an absent palette entry"},
    };
    // ASSERT ends the whole test at the first file wrongly accepted, before its error is read; a
    // wrong text only marks the case and the loop goes on.
    for (const Refused& c : kCases) {
        auto image = decode_indexed_bmp(c.file());
        ASSERT_FALSE(image.ok()) << c.label;
        EXPECT_EQ(image.error().text, c.error) << c.label;
    }
}

// One file the decoder must accept. The expected image comes from its own function, not from the
// decoded bytes.
struct Accepted {
    const char* label;
    std::function<Bytes()> file;
    std::function<IndexedImage()> image;
};

TEST(DecodeIndexedBmp, Pictures) {
    // Width 320 is a multiple of 4 and has no padding, while 321 is padded by three bytes to 324,
    // so a decoder that ignored the stride would shift the second row. The top-down and bottom-up
    // files expect one and the same image.
    const Accepted kCases[] = {
        {"bottom-up, padded rows", [] { return build(small()); }, [] { return image_of(small()); }},
        {"file size and image size fields 0",
         [] { return with_u32(with_u32(build(small()), kFileSize, 0), kImageSize, 0); }, [] { return image_of(small()); }},
        {"file size 0 with bytes after the rows",
         [] {
             // A size field of 0 switches off the length comparison, so the nine extra bytes must
             // be ignored and not refused.
             Bytes b = with_u32(build(small()), kFileSize, 0);
             b.insert(b.end(), 9, 0x55);
             return b;
         },
         [] { return image_of(small()); }},
        {"bottom-up 320x158", [] { return build(Picture{320, 158, pattern(320, 158, 200), palette(200), false, 200}); },
         [] { return IndexedImage{pattern(320, 158, 200), palette(200), 320, 158}; }},
        {"top-down 320x158: the same picture", [] { return build(Picture{320, 158, pattern(320, 158, 200), palette(200), true, 200}); },
         [] { return IndexedImage{pattern(320, 158, 200), palette(200), 320, 158}; }},
        {"width 321: stride 324, padding dropped", [] { return build(Picture{321, 2, pattern(321, 2, 16), palette(16), false, 16}); },
         [] { return IndexedImage{pattern(321, 2, 16), palette(16), 321, 2}; }},
        {"colours used 0 reads 256 entries", [] { return build(Picture{5, 3, pattern(5, 3, 256), palette(256), false, 0}); },
         [] { return IndexedImage{pattern(5, 3, 256), palette(256), 5, 3}; }},
        {"palette read at 54 even when the pixels start later",
         [] {
             // The gap moves the rows beyond byte 118 while the palette stays right behind the
             // header, so a palette located by counting back from the pixels would come out wrong.
             Picture p = small();
             p.gap = 37;
             return build(p);
         },
         [] { return image_of(small()); }},
        {"one colour, one pixel", [] { return build(Picture{1, 1, {0}, {9, 8, 7}, false, 1}); },
         [] { return IndexedImage{{0}, {9, 8, 7}, 1, 1}; }},
    };
    for (const Accepted& c : kCases) {
        auto image = decode_indexed_bmp(c.file());
        // The message is evaluated only on failure, so the error is not touched for a decoded
        // image. ASSERT also guards the dereference below.
        ASSERT_TRUE(image.ok()) << c.label << ": " << image.error().text;
        EXPECT_EQ(*image, c.image()) << c.label;
    }
}

// Words are little-endian, and a word ending exactly at the last byte is still readable; one byte
// further is an error.
TEST(DecodeIndexedBmp, WordReadersStopAtTheEnd) {
    const Bytes b = {0x01, 0x02, 0x03, 0x04};
    EXPECT_EQ(*u16_at(b, 2), 0x0403);
    EXPECT_EQ(*u32_at(b, 0), 0x04030201u);
    EXPECT_EQ(u16_at(b, 3).error().text, "truncated BMP header");
    EXPECT_EQ(u32_at(b, 1).error().text, "truncated BMP header");
    // Adding 4 to this offset wraps round to 2, which a plain "offset + 4 <= size" test would let
    // through.
    EXPECT_EQ(u32_at(b, std::numeric_limits<std::size_t>::max() - 1).error().text, "truncated BMP header");
}

}  // namespace
}  // namespace orv_convert
