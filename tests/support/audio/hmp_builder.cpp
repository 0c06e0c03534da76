/*
 * Writes songs as HMP bytes for tests: events are appended to a track's bytes, and build puts a
 * chunk header before each track.
 */
#include "support/audio/hmp_builder.hpp"

namespace orv_test::hmp {

// Low seven bits come first and the high bit marks the last byte: 200 gives 48 81 in hex, and 0
// gives the single byte 80.
Bytes delta(std::uint32_t ticks) {
    Bytes out;
    do {
        out.push_back(static_cast<std::uint8_t>(ticks & 0x7F));
        ticks >>= 7;
    } while (ticks != 0);
    out.back() |= 0x80;
    return out;
}

// Here the high bits come first and the high bit means more bytes follow, so 200 gives 81 48, the
// reverse of delta.
Bytes midi_length(std::uint32_t n) {
    Bytes out{static_cast<std::uint8_t>(n & 0x7F)};
    while ((n >>= 7) != 0) out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | (n & 0x7F)));
    return out;
}

Events& Events::raw(std::initializer_list<std::uint8_t> b) {
    out_.insert(out_.end(), b.begin(), b.end());
    return *this;
}
Events& Events::raw(const Bytes& b) {
    out_.insert(out_.end(), b.begin(), b.end());
    return *this;
}
Events& Events::channel(std::uint32_t dt, std::uint8_t status, std::uint8_t a, std::uint8_t b) {
    return raw(delta(dt)).raw({status, a, b});
}
Events& Events::program(std::uint32_t dt, std::uint8_t status, std::uint8_t a) { return raw(delta(dt)).raw({status, a}); }
Events& Events::meta(std::uint32_t dt, std::uint8_t type, const Bytes& data) {
    return raw(delta(dt)).raw({0xFF, type}).raw(midi_length(static_cast<std::uint32_t>(data.size()))).raw(data);
}
Events& Events::end_of_track(std::uint32_t dt) { return meta(dt, 0x2F, {}); }

Bytes chunk_header(std::uint32_t number, std::uint32_t chunk_length) {
    return ByteBuilder().u32(number).u32(chunk_length).u32(0).take();
}

Bytes build(const Song& song) {
    ByteBuilder b;
    b.text("HMIMIDIP").zeros(40).u8(song.declared).zeros(11).u32(song.header_value);
    b.raw({0xFF, 0x2F, 0x00});
    std::uint32_t number = 1;
    // Chunks are numbered from 1, and the length includes the 12 bytes of the header's three
    // 32-bit fields. The declared count written above is independent of how many tracks follow.
    for (const Bytes& t : song.tracks) b.raw(chunk_header(number++, static_cast<std::uint32_t>(12 + t.size()))).raw(t);
    return b.take();
}

}  // namespace orv_test::hmp
