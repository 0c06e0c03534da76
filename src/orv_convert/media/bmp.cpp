/*
 * Turns a BMP held in memory into palette indices and an RGB palette, refusing whatever falls
 * outside one narrow format. Header fields go through bounds-checked word readers, and the checks
 * run from signature to sizes, format, palette and pixel extent. Only after them is memory
 * reserved and are palette and rows copied with plain indexing, so that copying relies on the
 * earlier checks and must stay behind them.
 */
#include "orv_convert/media/bmp.hpp"

#include "orv_core/base/little_endian.hpp"

#include <cstdint>

namespace orv_convert {

using orv_core::Error;
using orv_core::Result;

namespace {

constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kInfoHeader = 40;
constexpr std::size_t kPaletteAt = kFileHeader + kInfoHeader;  // 54
constexpr std::uint32_t kMaxColours = 256;

// Offsets of the fields that are read.
constexpr std::size_t kFileSize = 2, kPixelOffset = 10, kHeaderSize = 14, kWidth = 18, kHeight = 22, kPlanes = 26,
                      kBitsPerPixel = 28, kCompression = 30, kImageSize = 34, kColoursUsed = 46;

const char* const kTruncatedHeader = "truncated BMP header";

// Subtracts instead of adding offset and n, which could wrap. With 54 bytes, a 4-byte read at 52
// finds 54 - 52 = 2 left and is refused.
bool holds(std::span<const std::uint8_t> b, std::size_t offset, std::size_t n) {
    return offset <= b.size() && b.size() - offset >= n;
}

}  // namespace

Result<std::uint16_t> u16_at(std::span<const std::uint8_t> bytes, std::size_t offset) {
    if (!holds(bytes, offset, 2)) return Error{kTruncatedHeader};
    return orv_core::le::u16(bytes, offset);
}

Result<std::uint32_t> u32_at(std::span<const std::uint8_t> bytes, std::size_t offset) {
    if (!holds(bytes, offset, 4)) return Error{kTruncatedHeader};
    return orv_core::le::u32(bytes, offset);
}

Result<IndexedImage> decode_indexed_bmp(std::span<const std::uint8_t> bmp) {
    if (bmp.size() < 2 || bmp[0] != 'B' || bmp[1] != 'M') return Error{"expected BMP signature BM"};
    ORV_TRY(const std::uint32_t file_size, u32_at(bmp, kFileSize));
    // Zero is accepted as "not stated"; any other value must equal the input's length, so trailing
    // bytes are refused too.
    if (file_size != 0 && file_size != bmp.size()) return Error{"BMP declared file size does not match input length"};
    ORV_TRY(const std::uint32_t header_size, u32_at(bmp, kHeaderSize));
    if (header_size != kInfoHeader) return Error{"only 40-byte BITMAPINFOHEADER is supported"};

    ORV_TRY(const std::uint32_t width_word, u32_at(bmp, kWidth));
    ORV_TRY(const std::uint32_t height_word, u32_at(bmp, kHeight));
    const auto width = static_cast<std::int32_t>(width_word);
    const auto height = static_cast<std::int32_t>(height_word);
    // INT32_MIN is excluded because its negation on the next line would overflow. Other negative
    // heights are valid and mean that the top row is stored first.
    if (width <= 0 || height == 0 || height == INT32_MIN) return Error{"BMP width/height must be positive in magnitude"};
    const std::uint32_t rows = static_cast<std::uint32_t>(height < 0 ? -height : height);
    const std::uint32_t columns = static_cast<std::uint32_t>(width);
    // The product is taken in 64 bits. The pixel limit is tighter than the side limits: 4,096 by
    // 4,096 just fits, while 8,192 by 8,192 doesn't.
    if (columns > kMaxImageSide || rows > kMaxImageSide || std::uint64_t{columns} * rows > kMaxImagePixels)
        return Error{"BMP dimensions exceed decoding limits"};

    const char* const kNotIndexed8 = "expected one-plane, uncompressed 8-bit indexed BMP";
    ORV_TRY(const std::uint16_t planes, u16_at(bmp, kPlanes));
    if (planes != 1) return Error{kNotIndexed8};
    ORV_TRY(const std::uint16_t bits, u16_at(bmp, kBitsPerPixel));
    if (bits != 8) return Error{kNotIndexed8};
    ORV_TRY(const std::uint32_t compression, u32_at(bmp, kCompression));
    if (compression != 0) return Error{kNotIndexed8};

    ORV_TRY(const std::uint32_t colours_used, u32_at(bmp, kColoursUsed));
    // In a BMP, zero means the full palette for the bit depth, here 256 entries.
    const std::uint32_t colours = colours_used == 0 ? kMaxColours : colours_used;
    if (colours > kMaxColours) return Error{"indexed BMP cannot have more than 256 colors"};
    // Entries take 4 bytes in the file, so 16 colours end at 54 + 64 = 118. A gap between this
    // point and the pixels is allowed.
    const std::size_t palette_end = kPaletteAt + 4 * std::size_t{colours};
    ORV_TRY(const std::uint32_t pixel_offset, u32_at(bmp, kPixelOffset));
    if (pixel_offset < palette_end) return Error{"BMP pixel offset overlaps header or palette"};
    if (bmp.size() < palette_end) return Error{"truncated BMP palette"};

    // Rows are padded to a multiple of 4 bytes: 5 columns take 8 bytes, 8 columns also take 8.
    const std::uint64_t stride = (std::uint64_t{columns} + 3) & ~std::uint64_t{3};
    const std::uint64_t data_size = stride * rows;
    // Padding counts for the last row as well, so a file that leaves it out is refused.
    if (bmp.size() < std::uint64_t{pixel_offset} + data_size) return Error{"truncated BMP pixel rows"};
    ORV_TRY(const std::uint32_t image_size, u32_at(bmp, kImageSize));
    if (image_size != 0 && image_size != data_size) return Error{"BMP declared image size does not match padded rows"};

    IndexedImage image;
    image.width = columns;
    image.height = rows;
    // The palette is read from right after the info header, wherever the pixels begin.
    image.palette.reserve(3 * std::size_t{colours});
    for (std::size_t i = 0; i < colours; ++i) {
        const std::size_t at = kPaletteAt + 4 * i;  // blue, green, red, reserved
        image.palette.insert(image.palette.end(), {bmp[at + 2], bmp[at + 1], bmp[at]});
    }
    image.pixels.resize(std::size_t{columns} * rows);
    for (std::uint32_t r = 0; r < rows; ++r) {
        // With 3 rows and a positive height, output row 0 comes from stored row 2.
        const std::uint32_t stored = height > 0 ? rows - 1 - r : r;  // positive height: bottom row first
        const std::uint8_t* row = bmp.data() + pixel_offset + stored * stride;
        std::uint8_t* out = image.pixels.data() + std::size_t{r} * columns;
        for (std::uint32_t x = 0; x < columns; ++x) {
            // Tests only the visible columns; padding bytes may hold any value and are not copied.
            if (row[x] >= colours) return Error{"BMP pixel references an absent palette entry"};
            out[x] = row[x];
        }
    }
    return image;
}

}  // namespace orv_convert
