// The decoder of the CD release's cutscene videos: RIFF AVI files with uncompressed 8-bit
// bottom-up frames and, in some, PCM sound. One call decodes a whole clip from its bytes:
// every frame as palette indices, the palette, the frame size and period, and the sound
// track's samples as stored. It reads no file and never reads outside the input.
#pragma once

#include "orv_core/base/result.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orv_convert::avi {

inline constexpr std::size_t kMaxFileBytes = 33554432;  // 32 MiB
inline constexpr std::uint32_t kMaxSide = 640;

struct Audio {
    std::vector<std::uint8_t> bytes;  // the sample bytes as stored, interleaved when stereo
    std::uint32_t sample_rate = 0;
    std::uint16_t channels = 0;         // at least 1
    std::uint16_t bits_per_sample = 0;  // 8 or 16
    bool operator==(const Audio&) const = default;
};

struct Video {
    std::array<std::uint8_t, 256 * 3> palette{};  // red, green, blue; entries the file lacks are black
    std::vector<std::vector<std::uint8_t>> frames;  // each width·height indices, top row first
    std::optional<Audio> audio;
    std::uint32_t width = 0;   // 1..640
    std::uint32_t height = 0;  // 1..640
    std::uint32_t frame_period = 0;  // microseconds a frame, not 0
    bool operator==(const Video&) const = default;
};

// Every frame of the result holds width x height indices. A video format after the first
// "movi" list is refused ("AVI has a video format after its data"); before it, a later
// format replaces an earlier one.
orv_core::Result<Video> decode_avi(std::span<const std::uint8_t> file);

}  // namespace orv_convert::avi
