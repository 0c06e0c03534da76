/*
 * Checks how ticks become frames, song events become synthesizer calls and rendered blocks become
 * 16-bit samples, all without a real synthesizer. The helpers build songs in memory and
 * render_song plays them into a fake, which records each event beside the number of blocks
 * rendered so far. Event times are therefore compared in blocks of 64 frames, not in single
 * frames. The refusal cases compare the whole error text.
 */
#include "orv_audio/render/render_song.hpp"

#include "support/audio/fake_synthesizer.hpp"

#include <gtest/gtest.h>

namespace orv_audio::render {
namespace {

namespace hmp = orv_core::hmp;
using orv_test::audio::FakeSynthesizer;
using orv_test::audio::SentEvent;
using K = MidiEventKind;

hmp::HmpEvent channel(std::uint64_t tick, std::uint8_t status, std::uint8_t d1, std::optional<std::uint8_t> d2) {
    return {tick, hmp::ChannelMessage{status, d1, d2}};
}
hmp::HmpEvent end(std::uint64_t tick) { return {tick, hmp::MetaEvent{0x2F, {}}}; }

// A track's second member takes the tick of its last event, not the largest: a track closing with
// end(100) gets 100 even after an event at tick 192.
hmp::HmpSong song(std::vector<std::vector<hmp::HmpEvent>> tracks) {
    hmp::HmpSong s;
    for (auto& events : tracks) s.tracks.push_back({events, events.empty() ? 0 : events.back().tick});
    return s;
}

TEST(RenderSong, FrameOfTick) {
    EXPECT_EQ(frame_of_tick(192, 1605632, 192), 35404u);  // 35,404.19
    EXPECT_EQ(frame_of_tick(1440, 1605632, 192), 265531u);
    EXPECT_EQ(frame_of_tick(0, 1605632, 192), 0u);
    EXPECT_EQ(frame_of_tick(1, 1000000, 0), 22050u);  // division 0 counts as 1
    // 128 bits: no overflow for the largest tick.
    const unsigned __int128 big = frame_of_tick(~std::uint64_t{0}, 0xFFFFFFFF, 1);
    // The upper half is about 2^32 x 22050 / 10^6 = 94,704,028, which is 0x5A5119C.
    EXPECT_EQ(static_cast<std::uint64_t>(big >> 64), 0x5A5119Cu);
}

TEST(RenderSong, EventsInOrderAtTheirFrames) {
    // Track 1's tick-0 events follow track 0's; the tick-192 events come after 35,404
    // frames, that is after 554 blocks of 64.
    const hmp::HmpSong s = song({
        {channel(0, 0x90, 60, 100), channel(192, 0x90, 62, 0), end(192)},
        {channel(0, 0xE1, 0x00, 0x40), channel(0, 0xC1, 5, std::nullopt), channel(0, 0xB1, 120, 0), channel(0, 0xB1, 123, 0),
         channel(0, 0xB1, 7, 90), channel(0, 0x92, 200, 200), channel(0, 0xA2, 61, 20), channel(0, 0xD2, 30, std::nullopt),
         channel(192, 0x82, 61, 64), end(100)},
    });
    FakeSynthesizer synth;
    auto track = render_song(synth, s);
    ASSERT_TRUE(track.ok()) << track.error().text;
    // A pitch bend joins two 7-bit halves, low one first: 0x40 x 128 + 0 = 8192.
    const std::vector<SentEvent> want = {
        {{K::SystemReset}, 0},
        {{K::NoteOn, 0, 60, 100}, 0},
        {{K::PitchBend, 1, 8192}, 0},
        {{K::ProgramChange, 1, 5}, 0},
        {{K::AllSoundOff, 1}, 0},
        {{K::AllNotesOff, 1}, 0},
        {{K::ControlChange, 1, 7, 90}, 0},
        {{K::NoteOn, 2, 127, 127}, 0},  // data bytes held at 127
        {{K::KeyPressure, 2, 61, 20}, 0},
        {{K::ChannelPressure, 2, 30}, 0},
        {{K::NoteOff, 0, 62}, 554},  // velocity 0
        {{K::NoteOff, 2, 61}, 554},
    };
    EXPECT_EQ(synth.sent, want);
    EXPECT_EQ(track->size(), 35404u + 22050u);  // the last tick's frame and one second of tail
}

TEST(RenderSong, SamplesFromTheBlocks) {
    struct Case {
        float left, right;
        std::int16_t sample;
    };
    // The channels are averaged, scaled by 32767, rounded and clamped: 0.25 and 0.75 give 16383.5,
    // so 16384, while -2 gives -65534, held at -32768.
    constexpr Case kCases[] = {
        {1.0f, 1.0f, 32767},    {-1.0f, -1.0f, -32767},   {2.0f, 2.0f, 32767},   {-2.0f, -2.0f, -32768},
        {0.25f, 0.75f, 16384},  {-0.25f, -0.75f, -16384}, {1.0f, -1.0f, 0},      {0.0f, 0.25f, 4096},
    };
    FakeSynthesizer synth;
    synth.left = [&](std::uint64_t f) { return kCases[f % std::size(kCases)].left; };
    synth.right = [&](std::uint64_t f) { return kCases[f % std::size(kCases)].right; };
    BlockReader block;
    std::vector<std::int16_t> track;
    render_frames(synth, block, 100, track);
    // The first call leaves 28 frames of its second block; this one uses them and then 32 of a
    // third.
    render_frames(synth, block, 60, track);  // the block in use carries over
    ASSERT_EQ(track.size(), 160u);
    EXPECT_EQ(synth.blocks, 3u);
    for (std::size_t f = 0; f < track.size(); ++f) EXPECT_EQ(track[f], kCases[f % std::size(kCases)].sample) << f;
}

TEST(RenderSong, Refusals) {
    struct Case {
        std::optional<K> refuse;
        std::string text;
    };
    const Case cases[] = {
        {K::SystemReset, "reset MIDI synthesizer: refused by the fake synthesizer"},
        {K::NoteOn, "send MIDI event 92 7f 7f while rendering: refused by the fake synthesizer"},
        {K::NoteOff, "send MIDI event 90 3c 00 while rendering: refused by the fake synthesizer"},
        {K::ProgramChange, "send MIDI event c1 05 00 while rendering: refused by the fake synthesizer"},
    };
    // The error shows data bytes as sent, held at 127, and a missing second byte as 00. The status
    // stays as written, so a note-on with velocity 0 is refused as NoteOff but reported as 90.
    const hmp::HmpSong s = song({{channel(0, 0xC1, 5, std::nullopt), channel(0, 0x92, 255, 128), channel(4, 0x90, 60, 0), end(4)}});
    for (const Case& c : cases) {
        FakeSynthesizer synth;
        synth.refuse_kind = c.refuse;
        auto r = render_song(synth, s);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().text, c.text);
    }

    // A song too long for a RIFF file is refused before anything is rendered.
    FakeSynthesizer synth;
    // At about 184 frames a tick, 2^40 ticks need far more bytes than a 32-bit RIFF size can hold.
    auto r = render_song(synth, song({{end(std::uint64_t{1} << 40)}}));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text, "rendered WAV exceeds the RIFF size limit");
    EXPECT_EQ(synth.blocks, 0u);
}

}  // namespace
}  // namespace orv_audio::render
