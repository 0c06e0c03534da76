/*
 * Copies a palette, bitmaps and two lookup tables out of the executable's bytes into buffers that
 * the results own. Each of the three decoders stands alone: it parses the DATA section itself,
 * maps its layout address to a file offset and checks the content before returning a copy. The
 * bitmap decoder follows two levels of address, from a pointer table to a header with its pixels
 * right behind it. The first failure ends a call, so no partial result comes out.
 */
#include "orv_convert/embedded/bitmaps.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/render/model_texture.hpp"

#include <algorithm>
#include <string_view>

namespace orv_convert::embedded {

using orv_core::Error;
using orv_core::Result;
using orv_core::format;

namespace {

constexpr std::uint32_t kMaxBitmapWidth = 320;

struct BitmapTable {
    std::string_view name;
    std::uint32_t entries;
    bool texture_blocks;  // entries 94 and 95 may be texture blocks
};

// The pixel count a header announces, or none when it fits no supported form.
std::optional<std::uint64_t> pixel_count(Bytes header, const BitmapTable& table, std::uint32_t index) {
    // The height is a single byte, so an ordinary header can announce at most 255 rows. The 512
    // rows of a texture block do not fit, and its height is 0 instead.
    const std::uint8_t flags = header[0], height = header[1];
    const std::uint16_t width = orv_core::le::u16(header, 2);
    const auto* const blocks_end = std::end(kTextureBlockEntries);
    const bool block_entry =
        table.texture_blocks && std::find(std::begin(kTextureBlockEntries), blocks_end, index) != blocks_end;
    const bool block_header = flags == 0 && height == 0 && width == kTextureBlockWidth &&
                              std::all_of(header.begin() + 4, header.end(), [](std::uint8_t b) { return b == 0; });
    // Both the slot and the header must agree: the same header at primary index 93 gives none,
    // because the ordinary form needs a height of at least 1.
    if (block_entry && block_header) return kTextureBlockPixels;
    if (height >= 1 && flags <= 1 && width >= 1 && width <= kMaxBitmapWidth) return std::uint64_t{height} * width;
    return std::nullopt;
}

}  // namespace

Result<EmbeddedBitmaps> decode_bitmaps(Bytes exe, const BitmapLayout& layout) {
    ORV_TRY(const DataSection section, DataSection::parse(exe));
    ORV_TRY(const std::uint64_t palette_at, section.offset(layout.low_palette, kLowPaletteBytes));
    ORV_TRY(const Bytes palette, range(exe, palette_at, kLowPaletteBytes));
    if (std::any_of(palette.begin(), palette.end(), [](std::uint8_t b) { return b > 63; }))
        return Error{"fixed low palette contains a non-six-bit component"};

    EmbeddedBitmaps out;
    out.palette.assign(palette.begin(), palette.end());
    const std::pair<BitmapTable, std::uint32_t> tables[] = {
        {{"primary", kPrimaryBitmaps, true}, layout.primary},
        {{"secondary", kSecondaryBitmaps, false}, layout.secondary},
    };
    for (const auto& [table, rva] : tables) {
        ORV_TRY(const std::uint64_t pointers, section.offset(rva, 4ull * table.entries));
        for (std::uint32_t j = 0; j < table.entries; ++j) {
            // The whole pointer table was mapped above, so each pointer can be read straight from
            // `exe`. It is a full virtual address, and the image base has to come off before the
            // section can map it.
            const auto target = section.rva_of(orv_core::le::u32(exe, static_cast<std::size_t>(pointers + 4ull * j)));
            if (!target) return Error{"bitmap pointer precedes image base"};
            // Only the header is mapped at first, since the pixel count is unknown until it has
            // been read.
            ORV_TRY(const std::uint64_t header_at, section.offset(*target, kBitmapHeaderBytes));
            const Bytes header = exe.subspan(static_cast<std::size_t>(header_at), kBitmapHeaderBytes);
            const auto pixels = pixel_count(header, table, j);
            if (!pixels) return Error{format("{}/{}: unsupported bitmap header at {:#x}", table.name, j, header_at)};
            // Maps the same address again with the pixels included: a 16 by 10 bitmap needs 8 +
            // 160 = 168 bytes. The offset equals `header_at`; the call matters for its longer
            // length, without which the copy below could run past the section.
            ORV_TRY(const std::uint64_t at, section.offset(*target, kBitmapHeaderBytes + *pixels));
            const auto first = exe.begin() + static_cast<std::ptrdiff_t>(at + kBitmapHeaderBytes);

            EmbeddedBitmap bitmap;
            bitmap.pixels.assign(first, first + static_cast<std::ptrdiff_t>(*pixels));
            bitmap.table = std::string(table.name);
            bitmap.source_offset = header_at;
            bitmap.index = j;
            bitmap.width = orv_core::le::u16(header, 2);
            bitmap.height = header[1];
            // The offsets are signed, so a stored 0xFFFE becomes -2.
            bitmap.offset_x = static_cast<std::int16_t>(orv_core::le::u16(header, 4));
            bitmap.offset_y = static_cast<std::int16_t>(orv_core::le::u16(header, 6));
            // Bit 0 is the only flag that `pixel_count` lets through, and a texture block has it
            // clear.
            bitmap.masked_zero = (header[0] & 1) != 0;
            out.bitmaps.push_back(std::move(bitmap));
        }
    }
    return out;
}

Result<EmbeddedTable> decode_texture_descriptors(Bytes exe, std::uint32_t descriptors) {
    using orv_core::model_texture::Descriptors;
    ORV_TRY(const DataSection section, DataSection::parse(exe));
    ORV_TRY(const std::uint64_t at, section.offset(descriptors, Descriptors::kBytes));
    ORV_TRY(const Bytes table, range(exe, at, Descriptors::kBytes));
    // The call serves only as a check: its value is dropped and the raw bytes are returned.
    ORV_TRY_VOID(Descriptors::from_bytes(table));
    return EmbeddedTable{{table.begin(), table.end()}, at};
}

Result<EmbeddedTable> decode_colour_map(Bytes exe, std::uint32_t colour_map) {
    ORV_TRY(const DataSection section, DataSection::parse(exe));
    ORV_TRY(const std::uint64_t at, section.offset(colour_map, orv_core::model_texture::kColourMapBytes));
    ORV_TRY(const Bytes table, range(exe, at, orv_core::model_texture::kColourMapBytes));
    ORV_TRY_VOID(orv_core::model_texture::validate_colour_map(table));
    return EmbeddedTable{{table.begin(), table.end()}, at};
}

}  // namespace orv_convert::embedded
