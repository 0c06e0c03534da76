// The reader of the DOS game's HMP songs: a MIDI-like event stream in the DOS sound
// library's own container. It is the only reader of them: the content pipeline proves the
// songs with it, and the music library and the music-pack renderer play from its tracks.
// Failures carry the display texts the music code and the payload check show.
#pragma once

#include "orv_core/base/result.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace orv_core::hmp {

// A channel message: status 0x80..0xEF and its data bytes as stored (no range check).
struct ChannelMessage {
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::optional<std::uint8_t> data2;  // absent for 0xC0..0xDF
    bool operator==(const ChannelMessage&) const = default;
};

struct MetaEvent {
    std::uint8_t type = 0;
    std::vector<std::uint8_t> data;
    bool operator==(const MetaEvent&) const = default;
};

using HmpEventKind = std::variant<ChannelMessage, MetaEvent>;

struct HmpEvent {
    std::uint64_t tick = 0;  // absolute: the sum of the deltas so far in its track
    HmpEventKind kind;
    bool operator==(const HmpEvent&) const = default;
};

struct HmpTrack {
    std::vector<HmpEvent> events;  // in file order, the end-of-track meta event last
    std::uint64_t end_tick = 0;    // the tick of the last event; 0 without events
};

struct HmpSong {
    // The songs never change the tempo: a quarter note of 1,605,632 µs in 192 ticks.
    static constexpr std::uint32_t kTempo = 0x188000;
    static constexpr std::uint16_t kDivision = 192;
    static constexpr std::uint8_t kMaxTracks = 64;

    std::vector<HmpTrack> tracks;  // the declared count minus the header track
    std::uint32_t header_value = 0;  // the word at offset 60, unchanged
    std::uint32_t tempo = kTempo;
    std::uint16_t division = kDivision;
    std::uint8_t declared_tracks = 0;

    // Parses a whole file image. The error text is the one shown to the player and put
    // into the payload check's "invalid HMP song {}: {}".
    static Result<HmpSong> parse(std::span<const std::uint8_t> image);

    // The largest end tick of all tracks (0 without tracks).
    std::uint64_t duration_ticks() const;
};

}  // namespace orv_core::hmp
