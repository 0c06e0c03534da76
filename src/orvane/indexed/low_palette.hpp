// The fixed low palette: the DOS game's 128 VGA entries of 6-bit red, green and blue for the
// indices 0..127, as pixel words.
#pragma once

#include "orv_core/base/result.hpp"

#include <array>
#include <cstdint>
#include <span>

namespace orvane::indexed {

// 384 bytes, each below 64 ("Expected 128 six-bit RGB palette entries."); entry i becomes
// (4·red) << 16 | (4·green) << 8 | 4·blue, so 63 gives 252.
orv_core::Result<std::array<std::uint32_t, 128>> palette_rgb6(std::span<const std::uint8_t> bytes);

}  // namespace orvane::indexed
