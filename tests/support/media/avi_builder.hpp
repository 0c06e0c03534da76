// Builder of RIFF AVI files from their chunks: plain chunks (with the padding byte of an odd
// size), lists, the headers of an 8-bit video stream and a PCM sound stream, and frames
// stored bottom-up. `clip` puts together a whole well-formed file; `clip_folder` writes a
// video folder of small clips under the names a test needs.
#pragma once

#include "support/bytes/byte_builder.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace orv_test::avi {

// A chunk: the code, the size of `data`, the data and a zero byte when the size is odd.
// `declared` replaces the size field when given.
Bytes chunk(std::string_view code, const Bytes& data, std::optional<std::uint32_t> declared = std::nullopt);
// A LIST chunk of the given type holding the chunks one after the other.
Bytes list(std::string_view type, const std::vector<Bytes>& chunks);
// "RIFF", a size, "AVI " and the chunks.
Bytes riff(const std::vector<Bytes>& chunks);

// The main header "avih" of 56 bytes, the frame period first.
Bytes main_header(std::uint32_t frame_period);
// A stream header "strh" of 56 bytes beginning with the stream type.
Bytes stream_header(std::string_view type);

// The "strf" of an 8-bit video stream: a 40-byte bitmap info header, then one palette entry
// (blue, green, red, 0) per three bytes of `palette` (red, green, blue).
struct VideoFormat {
    std::int32_t width = 0;
    std::int32_t height = 0;
    Bytes palette;
    std::uint32_t colours_used = 0;
    std::uint16_t bits = 8;
    std::uint32_t compression = 0;
};
Bytes video_format(const VideoFormat& format);

// The "strf" of a sound stream: an 18-byte wave format.
struct AudioFormat {
    std::uint16_t tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 22050;
    std::uint16_t bits = 8;
};
Bytes audio_format(const AudioFormat& format);

// A video chunk of the frame given top row first, stored bottom row first, rows unpadded.
Bytes frame(std::string_view code, std::uint32_t width, const Bytes& top_first);

// A whole clip: hdrl (avih, a video strl, a sound strl when there is sound), then movi with
// one frame chunk per frame and, after each, a sound chunk when there is sound, then idx1.
struct Clip {
    VideoFormat video;
    std::uint32_t frame_period = 66667;
    std::vector<Bytes> frames;  // top row first
    std::optional<AudioFormat> audio;
    std::vector<Bytes> sound;   // one chunk's samples per frame
};
Bytes clip(const Clip& clip);

// A video folder (made when missing) holding "<name>.avi" for each name: the same clip of
// 3 frames of 4 x 4 pixels, 66,667 us each, with mono 16-bit 22,050 Hz sound. Returns the
// folder.
std::filesystem::path clip_folder(const std::filesystem::path& folder, std::span<const std::string_view> names);

}  // namespace orv_test::avi
