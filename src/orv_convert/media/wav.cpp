#include "orv_convert/media/wav.hpp"

#include "orv_core/base/little_endian.hpp"

#include <string_view>

namespace orv_convert {

using orv_core::Error;
using orv_core::Result;

namespace {

constexpr std::uint32_t kSampleRate = 22050;
constexpr std::uint16_t kChannels = 1;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;
constexpr std::uint64_t kRiffOverhead = kWavHeaderBytes - 8;  // the RIFF size counts from "WAVE"

void put_text(std::vector<std::uint8_t>& out, std::string_view code) { out.insert(out.end(), code.begin(), code.end()); }

}  // namespace

Result<std::vector<std::uint8_t>> pcm16_mono_22050_wav(std::span<const std::uint8_t> pcm) {
    const std::uint64_t n = pcm.size();
    if (n % 2 != 0) return Error{"16-bit PCM must have an even byte count"};
    if (n > 0xFFFFFFFFu) return Error{"PCM exceeds WAV size limit"};
    if (n + kRiffOverhead > 0xFFFFFFFFu) return Error{"PCM exceeds RIFF size limit"};

    namespace le = orv_core::le;
    std::vector<std::uint8_t> out;
    out.reserve(kWavHeaderBytes + pcm.size());
    put_text(out, "RIFF");
    le::put_u32(out, static_cast<std::uint32_t>(n + kRiffOverhead));
    put_text(out, "WAVE");
    put_text(out, "fmt ");
    le::put_u32(out, 16);  // format chunk size
    le::put_u16(out, 1);   // PCM
    le::put_u16(out, kChannels);
    le::put_u32(out, kSampleRate);
    le::put_u32(out, kSampleRate * kBlockAlign);
    le::put_u16(out, kBlockAlign);
    le::put_u16(out, kBitsPerSample);
    put_text(out, "data");
    le::put_u32(out, static_cast<std::uint32_t>(n));
    out.insert(out.end(), pcm.begin(), pcm.end());
    return out;
}

}  // namespace orv_convert
