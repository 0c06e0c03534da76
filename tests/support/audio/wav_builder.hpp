// Builders of WAV images from their byte layout: a RIFF/WAVE header around chunks, the
// 16-byte fmt chunk, a data chunk of 16-bit samples, and any other chunk as given.
#pragma once

#include "support/bytes/byte_builder.hpp"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

namespace orv_test::wav {

// A chunk: its 4-character id, its length, its body and a pad byte when the length is odd.
Bytes chunk(std::string_view id, const Bytes& body);
// The fmt chunk: format tag, channels, rate, bytes per second, block size, bits.
Bytes fmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits);
// A data chunk of little-endian 16-bit samples.
Bytes data(std::span<const std::int16_t> samples);
// "RIFF", the size of what follows, "WAVE", then the chunks.
Bytes riff(std::initializer_list<Bytes> chunks);
// A valid mono 16-bit file.
Bytes mono16(std::span<const std::int16_t> samples, std::uint32_t rate = 22050);

}  // namespace orv_test::wav
