/*
 * Decodes 16-bit mono WAV images and keeps the results under normalised names. insert_wav() runs
 * decode_wav(), which walks the chunks and has check_format() judge the "fmt " body, and stores a
 * sample only when all of that succeeds. insert_wav() and get() both pass names through
 * normalise_name(), so the two must keep using the same rule for lookups to match.
 */
#include "orv_audio/mixer/effect_library.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/base/text.hpp"

#include <optional>

namespace orv_audio::mixer {

using orv_core::Error;
using orv_core::format;
using orv_core::Result;
namespace le = orv_core::le;

std::string normalise_name(std::string_view name) {
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    std::string key = orv_core::text::ascii_lower(name);
    // Lower case comes first so that ".WAV" matches too. One suffix at most is cut: "a.wav.raw"
    // becomes "a.wav".
    if (key.ends_with(".wav") || key.ends_with(".raw")) key.resize(key.size() - 4);
    return key;
}

namespace {

// Does no bounds check of its own: the caller must make sure that pos plus the code's length lies
// within b.
bool has_code(std::span<const std::uint8_t> b, std::size_t pos, std::string_view code) {
    for (std::size_t i = 0; i < code.size(); ++i)
        if (b[pos + i] != static_cast<std::uint8_t>(code[i])) return false;
    return true;
}

// The fmt chunk's checks, in the order their messages are given; the result is its rate.
Result<std::uint32_t> check_format(std::span<const std::uint8_t> body) {
    // 16 bytes reach just past the last field read below, the two bytes at offset 14.
    if (body.size() < 16) return Error{"WAV fmt chunk is truncated"};
    const std::uint16_t tag = le::u16(body, 0);
    if (tag != 1) return Error{format("WAV format {} is not PCM", tag)};
    const std::uint16_t channels = le::u16(body, 2);
    if (channels != 1) return Error{format("WAV has {} channels; the mixer is mono", channels)};
    const std::uint16_t bits = le::u16(body, 14);
    if (bits != 16) return Error{format("WAV has {}-bit samples; the mixer needs 16-bit", bits)};
    const std::uint32_t rate = le::u32(body, 4);
    if (rate == 0) return Error{"WAV sample rate is zero"};
    return rate;
}

}  // namespace

Result<EffectSample> decode_wav(std::span<const std::uint8_t> image) {
    if (image.size() < 12) return Error{"WAV is shorter than a RIFF header"};
    if (!has_code(image, 0, "RIFF")) return Error{"WAV does not start with RIFF"};
    if (!has_code(image, 8, "WAVE")) return Error{"RIFF form is not WAVE"};

    std::optional<std::uint32_t> rate;
    std::optional<std::vector<std::int16_t>> samples;
    std::uint64_t pos = 12;
    // A chunk header takes 8 bytes, so a shorter tail ends the walk without an error.
    while (pos + 8 <= image.size()) {
        const std::uint32_t length = le::u32(image, static_cast<std::size_t>(pos + 4));
        const std::uint64_t start = pos + 8;
        const std::uint64_t end = start + length;  // cannot wrap: both are below 2^33
        if (end > image.size()) return Error{"WAV chunk is truncated"};
        const auto body = image.subspan(static_cast<std::size_t>(start), length);
        if (has_code(image, static_cast<std::size_t>(pos), "fmt ")) {
            ORV_TRY(rate, check_format(body));
        } else if (has_code(image, static_cast<std::size_t>(pos), "data")) {
            if (length % 2 != 0) return Error{"16-bit WAV data has an odd byte length"};
            std::vector<std::int16_t> values(length / 2);
            for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::int16_t>(le::u16(body, 2 * i));
            samples = std::move(values);
        }
        // A 5-byte body at 20 ends at 25 and the next header is read at 26. When the pad byte is
        // absent at the end of the image, pos lands past the end and the loop just stops.
        pos = end + (length % 2);  // odd bodies are followed by a pad byte
    }
    if (!rate) return Error{"WAV has no fmt chunk"};
    // A "data" chunk of length 0 passes this test and gives an empty sample, which Mixer::play
    // then declines to start.
    if (!samples) return Error{"WAV has no data chunk"};
    return EffectSample{std::move(*samples), *rate};
}

Result<void> EffectLibrary::insert_wav(std::string_view name, std::span<const std::uint8_t> wav) {
    ORV_TRY(EffectSample sample, decode_wav(wav));
    // A new object replaces the pointer in the map instead of changing the old sample, so a voice
    // still playing the old one keeps it alive and unaltered.
    samples_[normalise_name(name)] = std::make_shared<const EffectSample>(std::move(sample));
    return {};
}

std::shared_ptr<const EffectSample> EffectLibrary::get(std::string_view name) const {
    const auto it = samples_.find(normalise_name(name));
    return it == samples_.end() ? nullptr : it->second;
}

}  // namespace orv_audio::mixer
