// The DOS game's sound effects are bare 16-bit samples; the content cache holds them as WAV
// files: a 44-byte header for mono 16-bit PCM at 22,050 samples a second, then the samples.
#pragma once

#include "orv_core/base/result.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace orv_convert {

inline constexpr std::size_t kWavHeaderBytes = 44;

// The WAV file of mono PCM samples of `bits` bits at `rate` samples a second, copied
// unchanged (an odd number of bytes is followed by the chunk's zero pad byte).
orv_core::Result<std::vector<std::uint8_t>> pcm_mono_wav(std::span<const std::uint8_t> pcm, std::uint32_t rate,
                                                         std::uint16_t bits);

// The WAV file of the given 16-bit little-endian mono samples, which are copied unchanged.
orv_core::Result<std::vector<std::uint8_t>> pcm16_mono_22050_wav(std::span<const std::uint8_t> pcm);

}  // namespace orv_convert
