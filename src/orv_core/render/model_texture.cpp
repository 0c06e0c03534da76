#include "orv_core/render/model_texture.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"

#include <algorithm>

namespace orv_core::model_texture {

namespace {

constexpr std::uint32_t kLastTextureIndex = 346;
constexpr std::uint32_t kMaxTextureWord = 0x7FFF;
constexpr std::uint32_t kMaxColours = 7;

}  // namespace

Result<Descriptors> Descriptors::from_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kBytes) return Error{"Texture descriptor table must hold 148 records of 30 bytes."};
    auto zero = [](const std::uint8_t* from, const std::uint8_t* to) {
        return std::all_of(from, to, [](std::uint8_t b) { return b == 0; });
    };
    Descriptors out;
    out.records.resize(kRecords);
    if (!zero(bytes.data(), bytes.data() + kRecordBytes)) return Error{"Texture descriptor 0 must be empty."};
    for (std::size_t r = 1; r < kRecords; ++r) {
        const std::uint8_t* rec = bytes.data() + r * kRecordBytes;
        const std::uint32_t word = le::u32(bytes, r * kRecordBytes);
        const std::uint32_t n = le::u32(bytes, r * kRecordBytes + 4);
        bool ok = (word & 0xFFF) <= kLastTextureIndex && word <= kMaxTextureWord && n >= 1 && n <= kMaxColours;
        Descriptor d{{}, word};
        for (std::uint32_t i = 0; ok && i < n; ++i) {
            const std::uint8_t* c = rec + 8 + 3 * i;
            ok = c[0] <= 15 && c[1] <= 15 && c[2] <= 15;
            d.colours.push_back({c[0], c[1], c[2]});
        }
        if (!ok || !zero(rec + 8 + 3 * n, rec + kRecordBytes))
            return Error{format("Invalid texture descriptor {}.", r)};
        out.records[r] = std::move(d);
    }
    return out;
}

Result<void> validate_colour_map(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kColourMapBytes ||
        std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b > 128; }))
        return Error{"Invalid 12-bit colour to low-palette map."};
    return {};
}

}  // namespace orv_core::model_texture
