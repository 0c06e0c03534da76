/*
 * Turns a parsed song into PCM by alternating two steps: rendering samples up to an event's frame,
 * then sending that event to the synthesizer. render_song flattens the tracks into one sorted list
 * and walks it, using the length of the sample vector as its clock. frame_of_tick gives the target
 * frame, render_frames fills the gap from a block carried over between calls, and event_of
 * translates the raw status bytes. A refused reset, an oversized song or a refused event ends the
 * rendering with an error.
 */
#include "orv_audio/render/render_song.hpp"

#include "orv_core/base/format.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

namespace orv_audio::render {

using orv_core::Error;
using orv_core::Result;
namespace hmp = orv_core::hmp;

unsigned __int128 frame_of_tick(std::uint64_t tick, std::uint32_t tempo, std::uint16_t division) {
    using U = unsigned __int128;
    // Dividing once, after all the multiplications, keeps rounding from adding up over a song:
    // tick 120 at tempo 500000 and division 480 gives 2756.25, so frame 2756.
    return U{tick} * tempo * kRenderRate / (U{std::max<std::uint16_t>(division, 1)} * 1000000u);
}

void render_frames(Synthesizer& synth, BlockReader& block, std::uint64_t frames, std::vector<std::int16_t>& track) {
    for (std::uint64_t f = 0; f < frames; ++f) {
        // The block outlives the call, so a gap may end in the middle of it. An event sent then is
        // heard only from the next block on, as the rest of this one is already rendered.
        if (block.used == kBlockFrames) {
            synth.render_block(block.left, block.right);
            block.used = 0;
        }
        const float mono = (block.left[block.used] + block.right[block.used]) * 0.5f * 32767.0f;
        // The clamp must precede the cast, since converting an out-of-range float to a 16-bit
        // integer is undefined.
        track.push_back(static_cast<std::int16_t>(std::clamp(std::round(mono), -32768.0f, 32767.0f)));
        ++block.used;
    }
}

namespace {

// The synthesizer event of a channel message, with its data bytes clamped to 127; none for
// the statuses that are not sent.
std::optional<MidiEvent> event_of(const hmp::ChannelMessage& m) {
    const auto ch = static_cast<std::uint8_t>(m.status & 0x0F);
    const std::uint8_t d1 = std::min<std::uint8_t>(m.data1, 127);
    const std::uint8_t d2 = std::min<std::uint8_t>(m.data2.value_or(0), 127);
    switch (m.status >> 4) {
        case 0x8: return MidiEvent{MidiEventKind::NoteOff, ch, d1};
        case 0x9:
            // MIDI treats a note-on with velocity 0 as a note-off.
            if (d2 == 0) return MidiEvent{MidiEventKind::NoteOff, ch, d1};
            return MidiEvent{MidiEventKind::NoteOn, ch, d1, d2};
        case 0xA: return MidiEvent{MidiEventKind::KeyPressure, ch, d1, d2};
        case 0xB:
            if (d1 == 120) return MidiEvent{MidiEventKind::AllSoundOff, ch};
            if (d1 == 123) return MidiEvent{MidiEventKind::AllNotesOff, ch};
            return MidiEvent{MidiEventKind::ControlChange, ch, d1, d2};
        case 0xC: return MidiEvent{MidiEventKind::ProgramChange, ch, d1};
        case 0xD: return MidiEvent{MidiEventKind::ChannelPressure, ch, d1};
        // The first data byte holds the low seven bits: 0 and 64 give 8192, the centre of the bend
        // range.
        case 0xE: return MidiEvent{MidiEventKind::PitchBend, ch, static_cast<std::uint16_t>(d1 + 128 * d2)};
        default: return std::nullopt;
    }
}

}  // namespace

Result<std::vector<std::int16_t>> render_song(Synthesizer& synth, const hmp::HmpSong& song) {
    if (auto reset = synth.send(MidiEvent{MidiEventKind::SystemReset}); !reset)
        return Error{"reset MIDI synthesizer: " + reset.error().text};

    // The song's length is known before anything is rendered, so an oversized one is
    // refused before its samples are made.
    const unsigned __int128 last = frame_of_tick(song.duration_ticks(), song.tempo, song.division);
    if (last + kTailFrames > kMaxTrackSamples) return Error{"rendered WAV exceeds the RIFF size limit"};

    struct Timed {
        std::uint64_t tick;
        std::size_t track;
        std::size_t position;
        const hmp::HmpEvent* event;
    };
    std::vector<Timed> order;
    for (std::size_t t = 0; t < song.tracks.size(); ++t)
        for (std::size_t p = 0; p < song.tracks[t].events.size(); ++p)
            order.push_back({song.tracks[t].events[p].tick, t, p, &song.tracks[t].events[p]});
    // Position breaks the last tie, so no two entries compare equal and the unstable sort still
    // gives one fixed order.
    std::sort(order.begin(), order.end(), [](const Timed& a, const Timed& b) {
        return std::tie(a.tick, a.track, a.position) < std::tie(b.tick, b.track, b.position);
    });

    std::vector<std::int16_t> track;
    track.reserve(static_cast<std::size_t>(last + kTailFrames));
    BlockReader block;
    for (const Timed& t : order) {
        // Every tick lies at or before the last one, so its frame fits 64 bits.
        const auto frame = static_cast<std::uint64_t>(frame_of_tick(t.tick, song.tempo, song.division));
        // Events that share a frame render nothing between them. The test also keeps the unsigned
        // subtraction from wrapping.
        if (frame > track.size()) render_frames(synth, block, frame - track.size(), track);
        const auto* message = std::get_if<hmp::ChannelMessage>(&t.event->kind);
        if (!message) continue;
        const std::optional<MidiEvent> event = event_of(*message);
        if (!event) continue;
        if (auto sent = synth.send(*event); !sent)
            return Error{orv_core::format("send MIDI event {:02x} {:02x} {:02x} while rendering: {}", message->status,
                                          std::min<std::uint8_t>(message->data1, 127),
                                          std::min<std::uint8_t>(message->data2.value_or(0), 127), sent.error().text)};
    }
    render_frames(synth, block, static_cast<std::uint64_t>(last) + kTailFrames - track.size(), track);
    return track;
}

}  // namespace orv_audio::render

