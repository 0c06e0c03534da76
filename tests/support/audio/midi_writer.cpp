/*
 * Writes a parsed song out as the bytes of a standard MIDI file: the header chunk, a track that
 * holds only the tempo, then each song track in turn. A track's events are collected in a builder
 * of their own, because a chunk states its length before its data. ByteBuilder's words are
 * little-endian while MIDI's are big-endian, hence the two helpers.
 */
#include "support/audio/midi_writer.hpp"

#include "support/audio/hmp_builder.hpp"

namespace orv_test::midi {

using orv_core::hmp::ChannelMessage;
using orv_core::hmp::HmpEvent;
using orv_core::hmp::HmpSong;
using orv_core::hmp::HmpTrack;
using orv_core::hmp::MetaEvent;

namespace {

ByteBuilder& be16(ByteBuilder& b, std::uint16_t v) { return b.u8(static_cast<std::uint8_t>(v >> 8)).u8(static_cast<std::uint8_t>(v)); }
ByteBuilder& be32(ByteBuilder& b, std::uint32_t v) {
    return be16(be16(b, static_cast<std::uint16_t>(v >> 16)), static_cast<std::uint16_t>(v));
}

Bytes track_chunk(const Bytes& events) {
    ByteBuilder b;
    b.text("MTrk");
    be32(b, static_cast<std::uint32_t>(events.size())).raw(events);
    return b.take();
}

}  // namespace

Bytes from_hmp(const HmpSong& song) {
    ByteBuilder file;
    file.text("MThd");
    be32(file, 6);
    be16(file, 1);
    // One more than the song's tracks, for the tempo track.
    be16(file, static_cast<std::uint16_t>(song.tracks.size() + 1));
    be16(file, song.division);

    ByteBuilder tempo;
    // The tempo goes out as three bytes, high first: 1,605,632 is 0x188000, so 18 80 00.
    tempo.u8(0).raw({0xFF, 0x51, 0x03}).u8(static_cast<std::uint8_t>(song.tempo >> 16)).u8(static_cast<std::uint8_t>(song.tempo >> 8))
        .u8(static_cast<std::uint8_t>(song.tempo));
    tempo.u8(0).raw({0xFF, 0x2F, 0x00});
    file.raw(track_chunk(tempo.bytes()));

    for (const HmpTrack& track : song.tracks) {
        ByteBuilder events;
        std::uint64_t tick = 0;
        bool ended = false;
        for (const HmpEvent& e : track.events) {
            // Events carry absolute ticks, the file wants the gap since the one before: 0, 96, 96
            // give 0, 96, 0. Ticks must not fall within a track, or the unsigned difference wraps.
            events.raw(orv_test::hmp::midi_length(static_cast<std::uint32_t>(e.tick - tick)));
            tick = e.tick;
            if (const auto* m = std::get_if<ChannelMessage>(&e.kind)) {
                events.u8(m->status).u8(m->data1);
                if (m->data2) events.u8(*m->data2);
            } else {
                const auto& meta = std::get<MetaEvent>(e.kind);
                events.u8(0xFF).u8(meta.type).raw(orv_test::hmp::midi_length(static_cast<std::uint32_t>(meta.data.size())));
                events.raw(meta.data);
                ended = meta.type == 0x2F;
            }
        }
        // A MIDI track must close with an end mark, so one is added unless the track's last meta
        // event was one.
        if (!ended) events.u8(0).raw({0xFF, 0x2F, 0x00});
        file.raw(track_chunk(events.bytes()));
    }
    return file.take();
}

}  // namespace orv_test::midi
