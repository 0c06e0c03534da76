/*
 * Tests the sink that passes sound calls on to a mixer, first without a device and then through
 * ALSA. Without a device the mixer's state is read directly after each call. With one, a thread
 * pulls frames from the mixer, and ALSA's null and file plugins stand in for hardware, so no sound
 * card is needed. Dropping the sink ends the output, and the file test relies on that before it
 * reads what was written.
 */
#include "orv_audio/sink/mixer_sample_sink.hpp"

#include "orv_audio/sink/alsa_output.hpp"
#include "orvane/temp_folder.hpp"
#include "support/audio/wav_builder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace orv_audio::sink {
namespace {

using orvane::testing_support::TempFolder;
namespace fs = std::filesystem;

mixer::Samples samples(std::vector<std::int16_t> s) { return std::make_shared<const std::vector<std::int16_t>>(std::move(s)); }

std::shared_ptr<const mixer::EffectLibrary> effects() {
    auto lib = std::make_shared<mixer::EffectLibrary>();
    const std::int16_t laser[] = {1000, 2000};
    // EXPECT is used because ASSERT returns without a value, which a function with a result does
    // not allow.
    EXPECT_TRUE(lib->insert_wav("laser1", orv_test::wav::mono16(laser)).ok());
    return lib;
}

TEST(MixerSampleSink, OperationsReachTheMixer) {
    auto sink = MixerSampleSink::create(effects());
    EXPECT_EQ(sink->output(), nullptr);
    const mixer::Mixer& m = sink->shared()->mixer;
    // The library holds only "laser1", so a voice in slot 0 means sample 10 was resolved to it.
    sink->play_sample(10, 63, -1);
    EXPECT_TRUE(m.voices()[0]);
    sink->play_stream(samples({1, 2}), 63);
    sink->play_music_stream(samples({3, 4, 5}), 63);
    sink->set_music_stream_volume(32);
    EXPECT_DOUBLE_EQ(m.music_stream()->gain, mixer::curve(32));
    sink->play_layer(1, samples({6}), 0.5, true);
    sink->set_layer_gain(1, 0.25);
    EXPECT_EQ(m.layers()[1]->target, 0.25);
    sink->stop_layer(1);
    EXPECT_FALSE(m.layers()[1]);
    sink->stop_stream();
    EXPECT_FALSE(m.effect_stream());
    sink->stop_all();
    EXPECT_FALSE(m.voices()[0]);
    sink->stop_music_stream();
    EXPECT_FALSE(m.music_stream());
    // stop_all has emptied slot 0, so a voice there after the next call could only be a new one;
    // without effects none starts.
    sink->set_effects(nullptr);
    sink->play_sample(10, 63, -1);
    EXPECT_FALSE(m.voices()[0]);
}

TEST(AlsaOutput, OpensTheNullDeviceAndStopsWhenDropped) {
    auto sink = MixerSampleSink::open(effects(), "null");
    ASSERT_TRUE(sink.ok()) << sink.error().text;
    ASSERT_NE((*sink)->output(), nullptr);
    EXPECT_EQ((*sink)->output()->rate(), kRequestedRate);
    EXPECT_EQ((*sink)->output()->channels(), kRequestedChannels);
    EXPECT_EQ((*sink)->output()->sample_format(), SampleFormat::Float32);
    (*sink)->play_sample(10, 63, -1);
}

// The file device writes what the thread sends: after the music stream starts, frames of
// the stream's value on both channels.
TEST(AlsaOutput, TheThreadWritesTheMixersFrames) {
    TempFolder tmp;
    const fs::path raw = tmp / "out.raw";
    {
        auto sink = MixerSampleSink::open(nullptr, "file:FILE=" + raw.string() + ",FORMAT=raw");
        ASSERT_TRUE(sink.ok()) << sink.error().text;
        // The check below reads the raw bytes as floats, so any other format has to end the test
        // here.
        ASSERT_EQ((*sink)->output()->sample_format(), SampleFormat::Float32);
        (*sink)->play_music_stream(samples(std::vector<std::int16_t>(1 << 20, 16384)), 63);
        // The device does not pace the thread: it is dropped once enough has been written.
        auto size = [&] {
            std::error_code ec;
            const auto s = fs::file_size(raw, ec);
            return ec ? 0 : s;
        };
        // Taken after the stream starts, so the wait covers 65,536 further bytes, or 8,192 stereo
        // frames. The deadline keeps a stalled thread from hanging the test.
        const auto start = size();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (size() < start + (1 << 16) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Read only after the scope above has dropped the sink, when nothing writes to the file any
    // more.
    const std::string bytes = orvane::testing_support::read_file(raw);
    ASSERT_EQ(bytes.size() % 8, 0u);
    std::size_t halves = 0;
    for (std::size_t at = 0; at < bytes.size(); at += 8) {
        float frame[2];
        std::memcpy(frame, bytes.data() + at, 8);
        ASSERT_EQ(frame[0], frame[1]) << at;
        // 16384 / 32768 is exactly 0.5, so comparing floats for equality is sound. Frames of
        // silence may come first, hence the count.
        if (frame[0] == 0.5f) ++halves;
    }
    EXPECT_GT(halves, 0u);
}

TEST(AlsaOutput, OpenFailuresAreOneLineOfOurOwn) {
    testing::internal::CaptureStderr();
    auto missing = MixerSampleSink::open(nullptr, "orvane-no-such-device");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text, "open audio output: No such file or directory");

    // Without any ALSA configuration there is no default device.
    TempFolder tmp;
    const fs::path empty = tmp.write("empty.conf", "");
    // The variable is cleared again before the result is checked, so a failed assertion cannot
    // leave later tests without an ALSA configuration.
    ASSERT_EQ(::setenv("ALSA_CONFIG_PATH", empty.c_str(), 1), 0);
    auto none = MixerSampleSink::open(nullptr, kDefaultDevice);
    ::unsetenv("ALSA_CONFIG_PATH");
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().text, "no default audio output device");
    // Covers both failed opens: ALSA prints its own diagnostics to standard error by default, and
    // none may appear.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace orv_audio::sink
