// The DOS executable's fixed low palette (the first 128 colours), its 347 indexed bitmaps
// reached through the "primary" and "secondary" pointer tables (two primary entries are
// the texture blocks, 64 pixels wide and 512 rows high, stored without rows), and the two
// tables of its texture drawing: the texture descriptors and the colour map from 12-bit
// colours to the low palette.
#pragma once

#include "orv_convert/embedded/data_section.hpp"
#include "orv_convert/embedded/layouts.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace orv_convert::embedded {

inline constexpr std::uint32_t kPrimaryBitmaps = 96;
inline constexpr std::uint32_t kSecondaryBitmaps = 251;
inline constexpr std::uint64_t kLowPaletteBytes = 384;
inline constexpr std::uint64_t kBitmapHeaderBytes = 8;
inline constexpr std::uint32_t kTextureBlockWidth = 64;
inline constexpr std::uint64_t kTextureBlockPixels = 32768;
// The primary entries that may hold a texture block.
inline constexpr std::uint32_t kTextureBlockEntries[] = {94, 95};

struct EmbeddedBitmap {
    std::vector<std::uint8_t> pixels;
    std::string table;  // "primary" or "secondary"
    std::uint64_t source_offset = 0;  // the header's file offset
    std::uint32_t index = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;  // 0 for a texture block
    std::int16_t offset_x = 0;
    std::int16_t offset_y = 0;
    bool masked_zero = false;  // colour 0 is transparent
};

struct EmbeddedBitmaps {
    std::vector<std::uint8_t> palette;   // 128 colours of three 6-bit components
    std::vector<EmbeddedBitmap> bitmaps; // primary ones first, each table in index order
};

orv_core::Result<EmbeddedBitmaps> decode_bitmaps(Bytes exe, const BitmapLayout& layout);
orv_core::Result<EmbeddedTable> decode_texture_descriptors(Bytes exe, std::uint32_t descriptors);
orv_core::Result<EmbeddedTable> decode_colour_map(Bytes exe, std::uint32_t colour_map);

}  // namespace orv_convert::embedded
