/*
 * Tests the player that sends a song's events to a MIDI sink as they fall due. play stops the old
 * song, sets up the 16 channels and sends what is due at tick 0; tick adds elapsed time and sends
 * the rest. The recording sink keeps each message as bytes, with an empty one standing for a
 * reset. Settings are passed in with the calls, so a change of volume or a switch to music off
 * takes effect through them.
 */
#include "orv_audio/player/music_player.hpp"

#include "support/audio/recording_sinks.hpp"

#include <gtest/gtest.h>

namespace orv_audio::player {
namespace {

namespace hmp = orv_core::hmp;
using Message = std::vector<std::uint8_t>;
using orv_test::audio::RecordingMidiSink;
using std::chrono::microseconds;
using std::chrono::nanoseconds;

hmp::HmpEvent channel(std::uint64_t tick, std::uint8_t status, std::uint8_t d1, std::optional<std::uint8_t> d2) {
    return {tick, hmp::ChannelMessage{status, d1, d2}};
}
// Meta type 0x2F is the end of track in MIDI files.
hmp::HmpEvent end(std::uint64_t tick) { return {tick, hmp::MetaEvent{0x2F, {}}}; }

hmp::HmpSong song(std::vector<std::vector<hmp::HmpEvent>> tracks) {
    hmp::HmpSong s;
    // A track's length is the tick of its last event. An empty track gets 0, since back() must not
    // be called on it.
    for (auto& events : tracks) s.tracks.push_back({events, events.empty() ? 0 : events.back().tick});
    s.declared_tracks = static_cast<std::uint8_t>(tracks.size() + 1);
    return s;
}

audio::AudioSettings volume(std::uint8_t v) { return {1, 1, v, 100}; }

// The messages after the 32 of the set-up.
std::vector<Message> after_setup(const RecordingMidiSink& sink) {
    // The set-up is two messages for each of 16 channels. The minimum keeps the start within the
    // list when fewer were sent, and the result is then empty.
    return {sink.messages.begin() + std::min<std::size_t>(32, sink.messages.size()), sink.messages.end()};
}

TEST(MusicPlayer, SetupAndAllNotesOff) {
    RecordingMidiSink sink;
    setup_channels(sink, volume(150));
    ASSERT_EQ(sink.messages.size(), 32u);
    // Each channel gets controller 0x7B, all notes off, and then 0x07, its volume. Channel n
    // therefore has messages 2n and 2n + 1.
    EXPECT_EQ(sink.messages[0], (Message{0xB0, 0x7B, 0}));
    EXPECT_EQ(sink.messages[1], (Message{0xB0, 0x07, 100}));  // at most 100
    EXPECT_EQ(sink.messages[31], (Message{0xBF, 0x07, 100}));
    sink.messages.clear();
    all_notes_off(sink);
    ASSERT_EQ(sink.messages.size(), 32u);
    EXPECT_EQ(sink.messages[2], (Message{0xB1, 0x7B, 0}));
    // Controller 0x40 is the sustain pedal. Releasing it matters because a held pedal can keep
    // notes sounding after all notes off.
    EXPECT_EQ(sink.messages[3], (Message{0xB1, 0x40, 0}));
}

TEST(MusicPlayer, EventsFallDueByTheSongsClock) {
    RecordingMidiSink sink;
    MusicPlayer p;
    p.play(song({{channel(0, 0x90, 60, 100), channel(192, 0x80, 60, 0), end(192)}}), 4, sink, volume(100));
    ASSERT_TRUE(p.playing());
    EXPECT_EQ(p.playing()->index, 4u);
    // The note at tick 0 is sent by play itself, before any tick call.
    EXPECT_EQ(after_setup(sink), (std::vector<Message>{{0x90, 60, 100}}));
    // With 192 ticks a quarter note of 1,605,632 us, tick 192 is due after 1,605,632 us.
    EXPECT_FALSE(p.tick(nanoseconds(1605631999), sink, volume(100)));  // 1,605,631 whole us
    EXPECT_EQ(after_setup(sink).size(), 1u);
    EXPECT_TRUE(p.tick(microseconds(1), sink, volume(100)));
    const std::vector<Message> out = after_setup(sink);
    // The 2 covers the note-on from play and the note-off that has just fallen due.
    ASSERT_EQ(out.size(), 2u + 32u + 1u);  // the note-off, all notes off, the reset
    EXPECT_EQ(out[1], (Message{0x80, 60, 0}));
    EXPECT_EQ(out.back(), Message{});
    EXPECT_FALSE(p.playing());
    EXPECT_TRUE(p.tick(microseconds(1), sink, volume(100)));  // nothing plays
}

TEST(MusicPlayer, MessagesByStatusAndTrackOrder) {
    RecordingMidiSink sink;
    MusicPlayer p;
    p.play(song({{channel(0, 0xC3, 5, std::nullopt), {0, hmp::MetaEvent{0x01, {'x'}}}, channel(0, 0x93, 60, std::nullopt),
                  channel(0, 0xF0 - 0x10, 0x00, 0x40), end(100)},
                 {channel(0, 0xD1, 70, std::nullopt), channel(0, 0xA1, 60, 30), end(50)}}),
           0, sink, volume(100));
    // At equal ticks the first track's events go out before the second's. Program change (0xC3)
    // and channel pressure (0xD1) have one data byte; a note-on without its second byte is sent
    // with 0. The text event sends nothing.
    EXPECT_EQ(after_setup(sink), (std::vector<Message>{{0xC3, 5}, {0x93, 60, 0}, {0xE0, 0x00, 0x40}, {0xD1, 70}, {0xA1, 60, 30}}));
}

TEST(MusicPlayer, ChannelVolumeIsScaledAndStored) {
    RecordingMidiSink sink;
    MusicPlayer p;
    p.play(song({{channel(0, 0xB2, 7, 120), channel(0, 0xB2, 10, 64), end(1000)}}), 0, sink, volume(50));
    // Only controller 7 is scaled: 120 x 50 / 100 = 60. Controller 10 passes unchanged.
    EXPECT_EQ(after_setup(sink), (std::vector<Message>{{0xB2, 7, 60}, {0xB2, 10, 64}}));
    // The song's own value is stored, not the scaled 60. Otherwise a later return to full volume
    // could not bring back 120.
    EXPECT_EQ(p.playing()->channel_volumes[2], 120);
    // A new music volume resends every channel's stored volume, scaled.
    sink.messages.clear();
    p.set_settings(volume(50), sink);
    ASSERT_EQ(sink.messages.size(), 16u);
    // The song set no volume on channel 0, so its starting value of 100 is scaled to 50.
    EXPECT_EQ(sink.messages[0], (Message{0xB0, 7, 50}));
    EXPECT_EQ(sink.messages[2], (Message{0xB2, 7, 60}));
    sink.messages.clear();
    p.set_settings(volume(100), sink);
    EXPECT_EQ(sink.messages[2], (Message{0xB2, 7, 120}));
    EXPECT_EQ(sink.messages[3], (Message{0xB3, 7, 100}));

    // Above 127 the stored value is held at 127.
    MusicPlayer q;
    q.play(song({{channel(0, 0xB0, 7, 200), end(1000)}}), 0, sink, volume(100));
    EXPECT_EQ(q.playing()->channel_volumes[0], 127);
    EXPECT_EQ(sink.messages.back(), (Message{0xB0, 7, 127}));
}

TEST(MusicPlayer, ASongAllAtTickZeroIsOverWithinPlay) {
    RecordingMidiSink sink;
    MusicPlayer p;
    p.play(song({{channel(0, 0x90, 60, 100), end(0)}, {}}), 2, sink, volume(100));
    EXPECT_FALSE(p.playing());
    const std::vector<Message> out = after_setup(sink);
    // A song that ends inside play sends no reset, unlike one that ends in tick, so the count here
    // is one lower.
    ASSERT_EQ(out.size(), 1u + 32u);  // the note and all notes off; no reset
    EXPECT_EQ(out.back(), (Message{0xBF, 0x40, 0}));
    // A song without tracks is over at once too.
    p.play(song({}), 2, sink, volume(100));
    EXPECT_FALSE(p.playing());
}

TEST(MusicPlayer, MusicOffStopsAndDrops) {
    RecordingMidiSink sink;
    MusicPlayer p;
    const auto off = audio::AudioSettings{0, 1, 100, 100};
    p.play(song({{end(500)}}), 1, sink, off);
    EXPECT_FALSE(p.playing());
    // With music off, play returns before the channel set-up, so the sink hears nothing.
    EXPECT_TRUE(sink.messages.empty());

    p.play(song({{end(500)}}), 1, sink, volume(100));
    ASSERT_TRUE(p.playing());
    sink.messages.clear();
    EXPECT_TRUE(p.tick(microseconds(1), sink, off));
    EXPECT_FALSE(p.playing());
    ASSERT_EQ(sink.messages.size(), 33u);
    EXPECT_EQ(sink.messages.back(), Message{});  // all notes off, then the reset

    // Playing a new song stops the old one first.
    p.play(song({{end(500)}}), 1, sink, volume(100));
    sink.messages.clear();
    p.play(song({{end(700)}}), 6, sink, volume(100));
    // The old song's all notes off fills places 0 to 31, so its reset stands at 32, ahead of the
    // new song's set-up.
    EXPECT_EQ(sink.messages[32], Message{});
    EXPECT_EQ(p.playing()->index, 6u);
}

}  // namespace
}  // namespace orv_audio::player
