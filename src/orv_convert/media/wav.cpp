/*
 * Builds a WAV file in memory: a 44-byte header, the samples unchanged, then a pad byte if their
 * count is odd. Both size checks come before the narrowing to 32-bit fields.
 */
#include "orv_convert/media/wav.hpp"

#include "orv_core/base/little_endian.hpp"

#include <string_view>

namespace orv_convert {

using orv_core::Error;
using orv_core::Result;

namespace {

constexpr std::uint64_t kRiffOverhead = kWavHeaderBytes - 8;  // the RIFF size counts from "WAVE"

void put_text(std::vector<std::uint8_t>& out, std::string_view code) { out.insert(out.end(), code.begin(), code.end()); }

}  // namespace

Result<std::vector<std::uint8_t>> pcm_mono_wav(std::span<const std::uint8_t> pcm, std::uint32_t rate,
                                               std::uint16_t bits) {
    const std::uint64_t n = pcm.size();
    const std::uint64_t pad = n & 1u;  // a chunk of odd length is followed by one zero byte
    if (n > 0xFFFFFFFFu) return Error{"PCM exceeds WAV size limit"};
    // The sum is 64-bit and cannot wrap here. With 36 bytes of overhead, the largest payload
    // accepted is 4,294,967,258 bytes.
    if (n + pad + kRiffOverhead > 0xFFFFFFFFu) return Error{"PCM exceeds RIFF size limit"};

    namespace le = orv_core::le;
    // Bytes per sample, rounded up: 8 bits give 1, 12 or 16 give 2.
    const auto block = static_cast<std::uint16_t>((bits + 7) / 8);
    std::vector<std::uint8_t> out;
    out.reserve(kWavHeaderBytes + pcm.size() + pad);
    put_text(out, "RIFF");
    le::put_u32(out, static_cast<std::uint32_t>(n + pad + kRiffOverhead));
    put_text(out, "WAVE");
    put_text(out, "fmt ");
    le::put_u32(out, 16);  // format chunk size
    le::put_u16(out, 1);   // PCM
    le::put_u16(out, 1);   // one channel
    le::put_u32(out, rate);
    le::put_u32(out, rate * block);
    le::put_u16(out, block);
    le::put_u16(out, bits);
    put_text(out, "data");
    // Leaves out the pad that the RIFF size includes: 3 sample bytes give 3 here, 40 there.
    le::put_u32(out, static_cast<std::uint32_t>(n));
    out.insert(out.end(), pcm.begin(), pcm.end());
    if (pad != 0) out.push_back(0);
    return out;
}

Result<std::vector<std::uint8_t>> pcm16_mono_22050_wav(std::span<const std::uint8_t> pcm) {
    // pcm_mono_wav would pad half a sample instead of refusing it.
    if (pcm.size() % 2 != 0) return Error{"16-bit PCM must have an even byte count"};
    return pcm_mono_wav(pcm, 22050, 16);
}

}  // namespace orv_convert
