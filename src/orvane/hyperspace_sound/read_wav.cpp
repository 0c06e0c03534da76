// hyperspace_sound::read_wav: the clips' WAV reader, separate from the effect decoder
// because it takes 8-bit and stereo images at any rate and resamples them.
#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orvane/hyperspace_sound/hyperspace_sound.hpp"

#include <algorithm>
#include <cstring>

namespace orvane::hyperspace_sound {

using orv_core::Error;
using orv_core::format;
using orv_core::Result;
namespace le = orv_core::le;

namespace {

struct Format {
    std::uint16_t channels = 0;
    std::uint16_t bits = 0;
    std::uint32_t rate = 0;
};

// Compares four bytes without a bounds check; callers make sure that pos + 4 lies within the
// image.
bool is_id(std::span<const std::uint8_t> bytes, std::uint64_t pos, const char* id) {
    return std::memcmp(bytes.data() + pos, id, 4) == 0;
}

}  // namespace

// Walks the chunks once, keeping the last usable format and data, and decodes only after the walk,
// so a data chunk may come before its format. The samples are then averaged to mono, brought to
// 22050 Hz and narrowed to 16 bits.
Result<std::vector<std::int16_t>> read_wav(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12 || !is_id(bytes, 0, "RIFF") || !is_id(bytes, 8, "WAVE")) return Error{"not a RIFF WAVE file"};
    if (bytes.size() < 20) return Error{"no fmt chunk"};

    std::optional<Format> fmt;
    std::optional<std::span<const std::uint8_t>> data;
    const std::uint64_t n = bytes.size();
    for (std::uint64_t pos = 12; pos + 8 <= n;) {
        const std::uint32_t size = le::u32(bytes, pos + 4);
        const std::uint64_t body = pos + 8;
        // The sum is made in 64 bits, so a size near 2^32 cannot wrap round before it is cut.
        const std::uint64_t end = std::min<std::uint64_t>(body + size, n);  // cut at the end of the file
        const std::span<const std::uint8_t> b = bytes.subspan(body, end - body);
        if (is_id(bytes, pos, "fmt ") && b.size() >= 16) {
            const std::uint16_t tag = le::u16(b, 0);
            const Format f{le::u16(b, 2), le::u16(b, 14), le::u32(b, 4)};
            if (tag != 1) return Error{format("format {} is not PCM", tag)};
            // These limits also keep the later divisions by frame size, channels and rate from
            // dividing by zero. A bad format ends the read even if a good one follows.
            if ((f.channels != 1 && f.channels != 2) || (f.bits != 8 && f.bits != 16) || f.rate == 0)
                return Error{format("{} channel(s), {}-bit, {} Hz", f.channels, f.bits, f.rate)};
            fmt = f;
        } else if (is_id(bytes, pos, "data")) {
            data = b;
        }
        // An odd size is followed by a pad byte: a chunk at 12 with size 5 ends at 25 and the next
        // starts at 26. After a cut chunk `end` is n, so the loop stops.
        pos = end + (size & 1u);
    }
    if (!fmt) return Error{"no fmt chunk"};
    if (!data) return Error{"no data chunk"};

    // Each whole frame becomes the mean of its channels; 8-bit samples are unsigned.
    const std::uint64_t frame_bytes = std::uint64_t{fmt->channels} * fmt->bits / 8;
    // 16-bit stereo has 4-byte frames, so 10 bytes of data give 2 frames and the last 2 bytes are
    // left out.
    const std::uint64_t frames = data->size() / frame_bytes;
    std::vector<double> v(frames);
    for (std::uint64_t i = 0; i < frames; ++i) {
        double sum = 0.0;
        for (std::uint64_t c = 0; c < fmt->channels; ++c) {
            // Bytes 0, 128 and 255 become -32768, 0 and 32512.
            if (fmt->bits == 8)
                sum += (static_cast<double>((*data)[i * frame_bytes + c]) - 128.0) * 256.0;
            else
                sum += le::i16(*data, i * frame_bytes + c * 2);
        }
        v[i] = sum / fmt->channels;
    }

    std::vector<double> out;
    if (fmt->rate == 22050) {
        out = std::move(v);
    } else {
        // Linear interpolation at positions rate / 22050 apart.
        const std::uint64_t count = frames * 22050 / fmt->rate;
        const double step = static_cast<double>(fmt->rate) / kRate;
        out.resize(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            const double p = static_cast<double>(i) * step;
            // Without frames `count` is 0, so `frames - 1` is never worked out here. At the end j
            // and k both stay on the last frame, and its value is repeated.
            const std::uint64_t j = std::min(static_cast<std::uint64_t>(p), frames - 1);
            const std::uint64_t k = std::min(j + 1, frames - 1);
            out[i] = v[j] + (p - static_cast<double>(j)) * (v[k] - v[j]);
        }
    }
    std::vector<std::int16_t> samples(out.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        samples[i] = static_cast<std::int16_t>(std::clamp(out[i], -32768.0, 32767.0));  // truncated toward zero
    return samples;
}

}  // namespace orvane::hyperspace_sound
