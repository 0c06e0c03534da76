#include "orv_core/audio/hmp.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace orv_core::hmp {
namespace {

constexpr std::size_t kHeaderSize = 64;
constexpr std::array<std::uint8_t, 8> kMagic = {'H', 'M', 'I', 'M', 'I', 'D', 'I', 'P'};
constexpr std::size_t kCountAt = 48;
constexpr std::size_t kHeaderValueAt = 60;
constexpr std::size_t kChunkHeader = 12;
constexpr std::uint8_t kMeta = 0xFF;
constexpr std::uint8_t kEndOfTrack = 0x2F;

Error truncated(std::uint32_t t) { return Error{format("HMP track {} is truncated", t)}; }

// Reads one track's event data. `t` numbers the track from 1 after the header track.
Result<HmpTrack> read_track(std::span<const std::uint8_t> data, std::uint32_t t) {
    HmpTrack track;
    std::uint64_t tick = 0;
    std::size_t pos = 0;
    while (pos < data.size()) {
        // Delta time: 7 bits a byte, least significant group first, ending on the byte
        // with bit 7 set; at most four bytes.
        const std::size_t delta_at = pos;
        std::uint64_t delta = 0;
        for (unsigned k = 0;; ++k) {
            if (k == 4 || pos >= data.size()) return Error{format("HMP track {} has a bad delta at {}", t, delta_at)};
            const std::uint8_t b = data[pos++];
            delta |= static_cast<std::uint64_t>(b & 0x7F) << (7 * k);
            if (b & 0x80) break;
        }
        if (delta > std::numeric_limits<std::uint64_t>::max() - tick)
            return Error{format("HMP track {} tick count overflows", t)};
        tick += delta;

        if (pos >= data.size()) return truncated(t);
        const std::uint8_t status = data[pos++];
        if (status == kMeta) {
            if (pos >= data.size()) return truncated(t);
            const std::uint8_t type = data[pos++];
            // The length in the standard MIDI form: most significant group first, bit 7
            // set on every byte but the last; at most four bytes.
            std::uint32_t length = 0;
            for (unsigned k = 0;; ++k) {
                if (k == 4 || pos >= data.size()) return Error{format("HMP track {} has a bad meta length", t)};
                const std::uint8_t b = data[pos++];
                length = (length << 7) | (b & 0x7Fu);
                if ((b & 0x80) == 0) break;
            }
            if (length > data.size() - pos) return truncated(t);
            MetaEvent meta{type, std::vector<std::uint8_t>(data.begin() + static_cast<std::ptrdiff_t>(pos),
                                                           data.begin() + static_cast<std::ptrdiff_t>(pos + length))};
            pos += length;
            track.events.push_back(HmpEvent{tick, std::move(meta)});
            if (type == kEndOfTrack) break;  // the rest of the chunk is not read
        } else if (status >= 0xF0 && status <= 0xF7) {
            return Error{format("HMP track {} contains a system-exclusive event", t)};
        } else if (status < 0x80 || status >= 0xF8) {
            // No running status: a data byte where an event byte belongs is refused.
            return Error{format("HMP track {} has status {:#04x}", t, status)};
        } else {
            const bool one_data_byte = status >= 0xC0 && status <= 0xDF;
            const std::size_t need = one_data_byte ? 1 : 2;
            if (need > data.size() - pos) return truncated(t);
            ChannelMessage msg{status, data[pos], std::nullopt};
            if (!one_data_byte) msg.data2 = data[pos + 1];
            pos += need;
            track.events.push_back(HmpEvent{tick, msg});
        }
    }
    if (!track.events.empty()) track.end_tick = track.events.back().tick;
    return track;
}

}  // namespace

Result<HmpSong> HmpSong::parse(std::span<const std::uint8_t> image) {
    if (image.size() < kHeaderSize) return Error{"HMP image is shorter than its header"};
    if (!std::equal(kMagic.begin(), kMagic.end(), image.begin())) return Error{"HMP image does not start with HMIMIDIP"};
    HmpSong song;
    song.declared_tracks = image[kCountAt];
    if (song.declared_tracks == 0) return Error{"HMP image declares no tracks"};
    if (song.declared_tracks > kMaxTracks) return Error{format("HMP image declares {} tracks", song.declared_tracks)};
    song.header_value = le::u32(image, kHeaderValueAt);

    // The header track ends with the first end-of-track mark at or after the count byte;
    // the first track chunk follows its zero length byte.
    std::size_t marker = kCountAt;
    while (marker + 1 < image.size() && !(image[marker] == kMeta && image[marker + 1] == kEndOfTrack)) ++marker;
    if (marker + 1 >= image.size()) return Error{"HMP first track marker is missing"};

    std::uint64_t chunk = marker + 3;
    for (std::uint32_t t = 1; t < song.declared_tracks; ++t) {
        if (chunk > image.size() || image.size() - chunk < kChunkHeader) return truncated(t);
        const std::uint32_t length = le::u32(image, chunk + 4);
        if (length < kChunkHeader) return Error{format("HMP track {} has chunk size {}", t, length)};
        if (length > image.size() - chunk) return truncated(t);
        ORV_TRY(HmpTrack track, read_track(image.subspan(chunk + kChunkHeader, length - kChunkHeader), t));
        song.tracks.push_back(std::move(track));
        chunk += length;
    }
    return song;
}

std::uint64_t HmpSong::duration_ticks() const {
    std::uint64_t longest = 0;
    for (const auto& t : tracks) longest = std::max(longest, t.end_tick);
    return longest;
}

}  // namespace orv_core::hmp
