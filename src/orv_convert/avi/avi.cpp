#include "orv_convert/avi/avi.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace orv_convert::avi {

using orv_core::Error;
using orv_core::format;
using orv_core::Result;

namespace {

namespace le = orv_core::le;
using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t kChunkHeader = 8;  // code and size
constexpr std::size_t kListHeader = 12;  // code, size and list type
const char* const kTruncatedHeader = "AVI header is truncated";

// One chunk: its code and its extent, the 8-byte header included, cut to what the
// enclosing region holds.
struct Chunk {
    Bytes extent;

    bool is(std::string_view code) const { return std::memcmp(extent.data(), code.data(), 4) == 0; }
    Bytes data() const { return extent.subspan(kChunkHeader); }
    // A list of this type with at least its type word.
    bool is_list(std::string_view type) const {
        return is("LIST") && extent.size() >= kListHeader && std::memcmp(extent.data() + 8, type.data(), 4) == 0;
    }
};

// Walks the chunks of `region` from `start` while a chunk header fits. A chunk's extent is
// its size plus 8, and the next chunk follows after the size rounded up to even plus 8;
// both are cut to the end of the region.
template <class OnChunk>
Result<void> walk(Bytes region, std::size_t start, OnChunk&& on_chunk) {
    std::size_t at = start;
    while (at <= region.size() && region.size() - at >= kChunkHeader) {
        const std::uint64_t size = le::u32(region, at + 4);
        const std::uint64_t left = region.size() - at;
        const std::size_t extent = static_cast<std::size_t>(std::min(size + kChunkHeader, left));
        ORV_TRY_VOID(on_chunk(Chunk{region.subspan(at, extent)}));
        at += static_cast<std::size_t>(std::min(((size + 1) & ~std::uint64_t{1}) + kChunkHeader, left));
    }
    return {};
}

struct Decoder {
    Video video;
    bool have_format = false;
    bool had_movi = false;
    std::size_t frame_size = 0;

    Result<void> top_level(const Chunk& c) {
        if (c.is_list("hdrl")) return header_list(c);
        if (c.is_list("movi")) return movie_list(c);
        return {};
    }

    Result<void> header_list(const Chunk& hdrl) {
        return walk(hdrl.extent, kListHeader, [&](const Chunk& c) -> Result<void> {
            if (c.is("avih")) {
                if (c.extent.size() < 12) return Error{kTruncatedHeader};
                video.frame_period = le::u32(c.data(), 0);
            } else if (c.is_list("strl")) {
                return stream_list(c);
            }
            return {};
        });
    }

    Result<void> stream_list(const Chunk& strl) {
        std::optional<std::array<std::uint8_t, 4>> type;
        return walk(strl.extent, kListHeader, [&](const Chunk& c) -> Result<void> {
            if (c.is("strh")) {
                // A header too short to name its stream leaves the stream type unknown.
                if (c.extent.size() >= 12)
                    type = std::array<std::uint8_t, 4>{c.data()[0], c.data()[1], c.data()[2], c.data()[3]};
                else
                    type.reset();
            } else if (c.is("strf") && type) {
                if (std::memcmp(type->data(), "vids", 4) == 0) return video_format(c);
                if (std::memcmp(type->data(), "auds", 4) == 0) return audio_format(c);
            }
            return {};
        });
    }

    // A bitmap info header and its palette. A later format replaces an earlier one, but not
    // once frames have been read: the frames of the first "movi" list were cut to the size
    // in force then, and a new size would break the promise that every frame holds width x
    // height indices.
    Result<void> video_format(const Chunk& c) {
        if (had_movi) return Error{"AVI has a video format after its data"};
        if (c.extent.size() < 28) return Error{kTruncatedHeader};
        const Bytes d = c.data();
        const std::uint32_t header_size = le::u32(d, 0);
        const std::int32_t width = le::i32(d, 4);
        const std::int32_t height = le::i32(d, 8);
        const std::uint16_t bits = le::u16(d, 14);
        const std::uint32_t compression = le::u32(d, 16);
        if (bits != 8 || compression != 0)
            return Error{format("AVI video is not uncompressed 8-bit DIB ({} bits, compression {:#x})", bits, compression)};
        if (height <= 0) return Error{"AVI video is not a bottom-up DIB"};
        if (width < 1 || width > static_cast<std::int32_t>(kMaxSide) || height > static_cast<std::int32_t>(kMaxSide))
            return Error{format("AVI video size {}x{} is out of range", width, height)};
        if (c.extent.size() < 44) return Error{kTruncatedHeader};
        const std::uint32_t used = le::u32(d, 32);
        const std::size_t colours = used == 0 ? 256 : std::min<std::uint32_t>(used, 256);
        if (std::uint64_t{header_size} + 4 * colours > d.size()) return Error{"AVI palette is truncated"};

        video.palette.fill(0);
        for (std::size_t i = 0; i < colours; ++i) {
            const std::size_t at = header_size + 4 * i;  // blue, green, red, reserved
            video.palette[3 * i] = d[at + 2];
            video.palette[3 * i + 1] = d[at + 1];
            video.palette[3 * i + 2] = d[at];
        }
        video.width = static_cast<std::uint32_t>(width);
        video.height = static_cast<std::uint32_t>(height);
        have_format = true;
        return {};
    }

    Result<void> audio_format(const Chunk& c) {
        if (c.extent.size() < 24) return Error{kTruncatedHeader};
        const Bytes d = c.data();
        const std::uint16_t tag = le::u16(d, 0);
        const std::uint16_t channels = le::u16(d, 2);
        const std::uint32_t rate = le::u32(d, 4);
        const std::uint16_t bits = le::u16(d, 14);
        if (tag != 1 || channels == 0 || (bits != 8 && bits != 16))
            return Error{format("AVI audio is not PCM (format {}, {} channels, {} bits)", tag, channels, bits)};
        video.audio = Audio{{}, rate, channels, bits};
        return {};
    }

    Result<void> movie_list(const Chunk& movi) {
        if (!have_format) return Error{"AVI has no video stream before its data"};
        frame_size = std::size_t{video.width} * video.height;
        had_movi = true;
        return walk(movi.extent, kListHeader, [&](const Chunk& c) -> Result<void> {
            if (c.is_list("rec ")) return walk(c.extent, kListHeader, [&](const Chunk& r) { return movie_chunk(r); });
            return movie_chunk(c);
        });
    }

    Result<void> movie_chunk(const Chunk& c) {
        if (c.is("00db") || c.is("00dc")) {
            const Bytes d = c.data();
            if (d.size() < frame_size) return Error{"AVI video frame is truncated"};
            // The stored rows are bottom-up and unpadded: the last row is the top of the frame.
            std::vector<std::uint8_t> frame(frame_size);
            for (std::size_t y = 0; y < video.height; ++y) {
                const std::size_t stored = video.height - 1 - y;
                std::copy_n(d.data() + stored * video.width, video.width, frame.data() + y * video.width);
            }
            video.frames.push_back(std::move(frame));
        } else if (c.extent[2] == 'w' && c.extent[3] == 'b') {
            if (video.audio) video.audio->bytes.insert(video.audio->bytes.end(), c.data().begin(), c.data().end());
        }
        return {};
    }
};

}  // namespace

Result<Video> decode_avi(std::span<const std::uint8_t> file) {
    if (file.size() > kMaxFileBytes) return Error{"AVI file is larger than the decoder accepts"};
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "AVI ", 4) != 0)
        return Error{"not a RIFF AVI file"};
    Decoder decoder;
    ORV_TRY_VOID(walk(file, 12, [&](const Chunk& c) { return decoder.top_level(c); }));
    if (!decoder.have_format) return Error{"AVI has no video stream"};
    if (!decoder.had_movi || decoder.video.frames.empty()) return Error{"AVI has no video frames"};
    if (decoder.video.frame_period == 0) return Error{"AVI has no frame rate"};
    return std::move(decoder.video);
}

}  // namespace orv_convert::avi
