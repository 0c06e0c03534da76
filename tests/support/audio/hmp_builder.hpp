// Builders of synthetic HMP songs: the 64-byte header with its track count, the header
// track's end mark, and track chunks of events with HMP delta times.
#pragma once

#include "support/bytes/byte_builder.hpp"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace orv_test::hmp {

// A delta time in HMP order: 7 bits a byte, least significant first, bit 7 on the last.
Bytes delta(std::uint32_t ticks);
// A length in the standard MIDI form: most significant group first, bit 7 on all but the last.
Bytes midi_length(std::uint32_t n);

// Event data of one track.
class Events {
public:
    Events& raw(std::initializer_list<std::uint8_t> b);
    Events& raw(const Bytes& b);
    Events& channel(std::uint32_t dt, std::uint8_t status, std::uint8_t a, std::uint8_t b);  // two data bytes
    Events& program(std::uint32_t dt, std::uint8_t status, std::uint8_t a);                  // one data byte
    Events& meta(std::uint32_t dt, std::uint8_t type, const Bytes& data);
    Events& end_of_track(std::uint32_t dt);
    const Bytes& bytes() const { return out_; }

private:
    Bytes out_;
};

// A whole song: header (magic, `declared` at offset 48, `header_value` at 60), the header
// track's end mark right after the 64-byte header (FF 2F 00), then one chunk per track:
// track number, length (12 + the events), 4 more bytes, the events.
struct Song {
    std::uint8_t declared = 1;
    std::uint32_t header_value = 0;
    std::vector<Bytes> tracks;
};
Bytes build(const Song& song);
// A 12-byte chunk header: the track number, the chunk length (header included), 4 zero bytes.
Bytes chunk_header(std::uint32_t number, std::uint32_t chunk_length);

}  // namespace orv_test::hmp
