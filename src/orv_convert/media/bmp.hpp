// The reader of the DOS game's cockpit pictures: one kind of BMP file only, uncompressed
// 8-bit indexed with a 40-byte info header, read strictly. Every field is checked against
// the input's length before it is read, and the sizes are bounded before anything is
// allocated.
#pragma once

#include "orv_convert/media/indexed_image.hpp"
#include "orv_core/base/result.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

namespace orv_convert {

// The picture of a BMP file, or the text of the first check it fails.
orv_core::Result<IndexedImage> decode_indexed_bmp(std::span<const std::uint8_t> bmp);

// The little-endian word at `offset`, or "truncated BMP header" when the input ends first.
orv_core::Result<std::uint16_t> u16_at(std::span<const std::uint8_t> bytes, std::size_t offset);
orv_core::Result<std::uint32_t> u32_at(std::span<const std::uint8_t> bytes, std::size_t offset);

}  // namespace orv_convert
