/*
 * Drives the audio engine from outside: requests and settings go in, and the calls that reach a
 * recording sample sink come out as lines of text. The fixture builds an engine from songs held in
 * memory and short rendered tracks, and shares one log with the sink. Tests empty that log after
 * their set-up, so that a comparison sees just the step under test. Random choices are made
 * repeatable by setting the state first, and songs advance when a test calls tick. Two tests near
 * the end build the engine on the system's audio output and compare what it writes to stderr.
 */
#include "orv_audio/audio/audio.hpp"

#include "orvane/temp_folder.hpp"
#include "support/audio/hmp_builder.hpp"
#include "support/audio/recording_sinks.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orv_audio::audio {
namespace {

using orv_test::audio::CallLog;
using orv_test::audio::RecordingSampleSink;
using Log = std::vector<std::string>;

// A song of one note that ends at `ticks`.
orv_test::Bytes song(std::uint32_t ticks) {
    orv_test::hmp::Events e;
    // The tick numbers are distances from the event before, so end_of_track(0) falls on the same
    // tick as the note-off.
    e.channel(0, 0x90, 60, 100).channel(ticks, 0x80, 60, 0).end_of_track(0);
    return orv_test::hmp::build({2, 0, {e.bytes()}});
}

// Every song but `missing` held in memory, ending at tick 1000; track i has 100 + i samples.
struct Fixture {
    // Must stay declared before the engine: members are initialised in this order, and the
    // engine's sink is built from the log.
    CallLog log = std::make_shared<Log>();
    AudioEngine engine;

    explicit Fixture(std::optional<std::uint32_t> missing = std::nullopt, bool tracks = true)
        : engine(AudioEngine::create(songs(missing), std::make_unique<RecordingSampleSink>(log), rendered(tracks))) {}

    static library::MusicLibrary songs(std::optional<std::uint32_t> missing) {
        library::MusicLibrary lib;
        for (std::uint32_t i = 0; i < library::kSongCount; ++i)
            if (i != missing) lib.insert_hmp(i, song(1000));
        return lib;
    }
    static std::optional<render::RenderedMusic> rendered(bool tracks) {
        if (!tracks) return std::nullopt;
        render::RenderedMusic m;
        // The lengths differ so that a log line tells which track was sent: song 5 shows up as 105
        // samples.
        for (std::uint32_t i = 0; i < library::kSongCount; ++i)
            m.tracks[i] = std::make_shared<const std::vector<std::int16_t>>(100 + i, std::int16_t{1});
        return m;
    }
    // Empties the shared log in place, so the sink goes on writing to the same one and the next
    // call returns only newer lines.
    Log take() { return std::exchange(*log, {}); }
};

TEST(AudioEngine, SongValues) {
    Fixture f;
    auto r = f.engine.play_song(17);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text, "song index 17 is out of range");
    EXPECT_TRUE(f.engine.song_done());

    ASSERT_TRUE(f.engine.play_song(5).ok());
    EXPECT_EQ(f.engine.current_song(), 5u);
    // The stream is stopped before the new one starts. 105 is the track's length and 63 the stream
    // volume for a music volume of 100.
    EXPECT_EQ(f.take(), (Log{"stop_music_stream", "play_music_stream 105 63"}));
    // The playing song asked for again goes on.
    ASSERT_TRUE(f.engine.play_song(5).ok());
    EXPECT_EQ(f.take(), Log{});

    // 0x8011 is a random request, not an error.
    f.engine.set_random_state(0x12345678);
    ASSERT_TRUE(f.engine.play_song(0x8011).ok());
    EXPECT_EQ(f.engine.current_song(), 7u);
}

TEST(AudioEngine, RandomChoice) {
    struct Case {
        std::optional<std::uint16_t> playing;
        std::optional<std::uint32_t> want;
    };
    // From state 0x12345678 the draws give 7, 12, 2, 4, 8, ...
    const Case cases[] = {{std::nullopt, 7u}, {7, 12u}, {12, 7u}};
    for (const Case& c : cases) {
        Fixture f;
        if (c.playing) { ASSERT_TRUE(f.engine.play_song(*c.playing).ok()); }
        f.engine.set_random_state(0x12345678);
        ASSERT_TRUE(f.engine.play_song(kRandomSong).ok());
        EXPECT_EQ(f.engine.current_song(), c.want);
    }

    // Song 16 is never drawn: with only its flag set, ten draws start nothing.
    Fixture f;
    SoundFlags flags;
    flags.songs.fill(0);
    flags.songs[16] = 1;
    f.engine.set_sound_flags(flags);
    f.engine.set_random_state(0x12345678);
    ASSERT_TRUE(f.engine.play_song(kRandomSong).ok());
    EXPECT_TRUE(f.engine.song_done());
    // Repeats the generator's step ten times in unsigned 32-bit arithmetic, which wraps. Equal
    // states show that the engine gave up after exactly ten draws instead of searching on.
    std::uint32_t state = 0x12345678;
    for (int i = 0; i < 10; ++i) state = state * 1664525u + 1013904223u;
    EXPECT_EQ(f.engine.random_state(), state);
    // A song whose flag is 0 does not start when asked for by index either.
    ASSERT_TRUE(f.engine.play_song(3).ok());
    EXPECT_TRUE(f.engine.song_done());
    ASSERT_TRUE(f.engine.play_song(16).ok());
    EXPECT_EQ(f.engine.current_song(), 16u);
}

TEST(AudioEngine, MusicOffDrawsNothing) {
    Fixture f;
    // The fields are music on, effects on, music volume and effects volume.
    f.engine.set_settings({0, 1, 100, 100});
    f.engine.set_random_state(99);
    // Even 17 succeeds here, although it is an error with music on: the music switch is looked at
    // before the value.
    for (std::uint16_t v : {std::uint16_t{3}, std::uint16_t{17}, kRandomSong}) ASSERT_TRUE(f.engine.play_song(v).ok());
    EXPECT_TRUE(f.engine.song_done());
    EXPECT_EQ(f.engine.random_state(), 99u);
}

TEST(AudioEngine, MusicStreamVolume) {
    struct Case {
        std::uint8_t music_volume;
        std::uint8_t stream;
    };
    // The stream volume is 63 x music volume / 100, rounded to nearest: 50 gives 31.5 and so 32,
    // and 1 gives 0.63 and so 1. A music volume above 100 counts as 100, so 250 gives 63.
    constexpr Case kCases[] = {{100, 63}, {50, 32}, {1, 1}, {0, 0}, {250, 63}};
    for (const Case& c : kCases) {
        Fixture f;
        f.engine.set_settings({1, 1, c.music_volume, 100});
        // Drops the volume message that set_settings has just logged.
        f.take();
        ASSERT_TRUE(f.engine.play_song(2).ok());
        // The stop comes first in the log, so the play is the last entry. A volume of 0 still
        // starts the stream, so a later volume change has something to act on.
        EXPECT_EQ(f.take().back(), "play_music_stream 102 " + std::to_string(c.stream)) << int{c.music_volume};
        // Equal settings are not skipped: the volume is sent again.
        f.engine.set_settings({1, 1, c.music_volume, 100});
        EXPECT_EQ(f.take(), Log{"set_music_stream_volume " + std::to_string(c.stream)});
    }
}

TEST(AudioEngine, EffectVolumes) {
    struct Case {
        std::uint8_t effects_volume, volume, sent;
    };
    // Effects are truncated where music is rounded: 63 x 50 / 100 = 31.5 is sent as 31. An effects
    // volume of 200 counts as 100, so 100 stays 100, and a request of 255 ends at 127.
    constexpr Case kCases[] = {{50, 63, 31}, {100, 255, 127}, {200, 100, 100}, {0, 63, 0}};
    for (const Case& c : kCases) {
        Fixture f;
        f.engine.set_settings({1, 1, 100, c.effects_volume});
        f.take();
        f.engine.play_sample(5, c.volume, -1);
        f.engine.play_stream(std::make_shared<const std::vector<std::int16_t>>(3, std::int16_t{1}), c.volume);
        EXPECT_EQ(f.take(), (Log{"play_sample 5 " + std::to_string(c.sent) + " -1", "play_stream 3 " + std::to_string(c.sent)}));
    }
}

TEST(AudioEngine, EffectsOffStopAllOnce) {
    Fixture f;
    auto clip = std::make_shared<const std::vector<std::int16_t>>(4, std::int16_t{1});
    f.engine.play_layer(1, clip, 63, 0.5, true);
    // Fades outside 0 to 1 are held at the nearer end: 7.0 becomes 1 and -1.0 becomes 0.
    f.engine.set_layer_fade(1, 63, 7.0);
    f.engine.set_layer_fade(1, 63, -1.0);
    EXPECT_EQ(f.take(), (Log{"play_layer 1 4 0.5 true", "set_layer_gain 1 1", "set_layer_gain 1 0"}));

    f.engine.set_settings({1, 0, 100, 100});
    f.engine.set_settings({1, 0, 100, 100});
    // Only the change from on to off sends stop_all. The second, equal call leaves just the music
    // volume.
    EXPECT_EQ(f.take(), (Log{"set_music_stream_volume 63", "stop_all", "set_music_stream_volume 63"}));
    f.engine.play_sample(5, 63, -1);
    f.engine.play_stream(clip, 63);
    f.engine.play_layer(1, clip, 63, 1.0, false);
    f.engine.set_layer_fade(1, 63, 1.0);
    f.engine.stop_stream();
    f.engine.stop_layer(2);
    // With effects off the three play requests are dropped, but a fade still goes out with gain 0
    // and the stops still reach the sink.
    EXPECT_EQ(f.take(), (Log{"set_layer_gain 1 0", "stop_stream", "stop_layer 2"}));
}

TEST(AudioEngine, SongsEndAtTheirLastTick) {
    Fixture f(/*missing=*/4);
    ASSERT_TRUE(f.engine.play_song(1).ok());
    // A failing song leaves the playing one alone.
    auto r = f.engine.play_song(4);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text, "song 4 is missing");
    EXPECT_EQ(f.engine.current_song(), 1u);
    f.take();
    // Tick 1000 is due after 1000 x 1,605,632 / 192 us.
    f.engine.tick(std::chrono::microseconds(8362666));
    EXPECT_FALSE(f.engine.song_done());
    EXPECT_EQ(f.take(), Log{});
    f.engine.tick(std::chrono::microseconds(1));
    EXPECT_TRUE(f.engine.song_done());
    EXPECT_EQ(f.take(), Log{"stop_music_stream"});

    // Without rendered tracks songs are timed but silent; stop_song stops the stream anyway.
    Fixture silent(std::nullopt, false);
    ASSERT_TRUE(silent.engine.play_song(3).ok());
    EXPECT_EQ(silent.take(), Log{"stop_music_stream"});
    silent.engine.stop_song();
    EXPECT_TRUE(silent.engine.song_done());
    EXPECT_EQ(silent.take(), Log{"stop_music_stream"});
}

TEST(AudioEngine, MusicOffStopsTheSong) {
    Fixture f;
    ASSERT_TRUE(f.engine.play_song(8).ok());
    f.take();
    f.engine.set_settings({0, 1, 100, 100});
    EXPECT_TRUE(f.engine.song_done());
    // Switching music off sends the stop alone, without the volume message that settings with
    // music on produce.
    EXPECT_EQ(f.take(), Log{"stop_music_stream"});
    EXPECT_EQ(f.engine.settings(), (AudioSettings{0, 1, 100, 100}));
}

TEST(AudioEngine, ASongOverAtOnceIsDoneAtOnce) {
    library::MusicLibrary lib;
    lib.insert_hmp(3, song(0));
    AudioEngine engine = AudioEngine::silent(std::move(lib));
    // Both the note and the end lie at tick 0, so they are handled inside play_song and no tick
    // call is needed.
    ASSERT_TRUE(engine.play_song(3).ok());
    EXPECT_TRUE(engine.song_done());
    EXPECT_EQ(engine.current_song(), std::nullopt);
}

TEST(AudioEngine, WithoutADeviceOrAPackTheGameGoesOnSilently) {
    orvane::testing_support::TempFolder tmp;
    const auto pack = tmp / "music.bin";
    // No ALSA configuration: no default device, whatever this machine has.
    const auto empty = tmp.write("alsa.conf", "");
    ASSERT_EQ(::setenv("ALSA_CONFIG_PATH", empty.c_str(), 1), 0);
    // Capture has to begin before the engine is built, because both messages are written during
    // construction.
    testing::internal::CaptureStderr();
    AudioEngine engine = AudioEngine::system_with_effects_from_music_bin(Fixture::songs(std::nullopt), nullptr, pack);
    const std::string said = testing::internal::GetCapturedStderr();
    ::unsetenv("ALSA_CONFIG_PATH");
    EXPECT_EQ(said, "could not load music bundle " + pack.string() + ": read " + pack.string() +
                        ": No such file or directory\nAudio output is unavailable: no default audio output device\n");
    // Songs are still accepted and timed without a device, so the game can go on asking for the
    // current song.
    ASSERT_TRUE(engine.play_song(6).ok());
    EXPECT_EQ(engine.current_song(), 6u);
    engine.play_sample(10, 63, -1);
}

// The device is the caller's: the null device opens, so only the missing pack is named.
TEST(AudioEngine, OpensTheNamedDevice) {
    orvane::testing_support::TempFolder tmp;
    const auto pack = tmp / "music.bin";
    testing::internal::CaptureStderr();
    AudioEngine engine = AudioEngine::system_with_effects_from_music_bin(Fixture::songs(std::nullopt), nullptr, pack, "null");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "could not load music bundle " + pack.string() + ": read " + pack.string() + ": No such file or directory\n");
    ASSERT_TRUE(engine.play_song(6).ok());
}

TEST(AudioEngine, ClockSeed) {
    using std::chrono::system_clock;
    // A time before the epoch cannot serve as a seed and gives this fixed value. Otherwise the low
    // 32 bits of the nanosecond count are used: 5,000,000,007 becomes 705,032,711. The epoch
    // itself gives 0, not the fixed value.
    EXPECT_EQ(clock_seed(system_clock::time_point(std::chrono::seconds(-1))), 0x12345678u);
    EXPECT_EQ(clock_seed(system_clock::time_point(std::chrono::nanoseconds(5000000007))), static_cast<std::uint32_t>(5000000007u));
    EXPECT_EQ(clock_seed(system_clock::time_point{}), 0u);
}

}  // namespace
}  // namespace orv_audio::audio
