#include "orv_audio/sink/alsa_output.hpp"
#include "orv_audio/sink/resampler.hpp"

#include <gtest/gtest.h>

namespace orv_audio::sink {
namespace {

mixer::Samples samples(std::vector<std::int16_t> s) { return std::make_shared<const std::vector<std::int16_t>>(std::move(s)); }

// A mixer whose music stream plays `values` at full gain.
std::shared_ptr<SharedMixer> playing(std::vector<std::int16_t> values) {
    auto shared = std::make_shared<SharedMixer>(nullptr);
    shared->mixer.play_music_stream(samples(std::move(values)), 63);
    return shared;
}

TEST(Resampler, StereoAtTwiceTheRate) {
    auto shared = playing({0, 16384, -16384, 8192, 0, 0});
    Resampler r(44100);
    EXPECT_EQ(r.step(), 0.5);
    std::vector<float> out(8 * 2);
    r.fill(out, 2, *shared);
    // Each mixer sample twice in time, halfway values between, the same on both channels.
    const float want[] = {0.0f, 0.25f, 0.5f, 0.0f, -0.5f, -0.125f, 0.25f, 0.125f};
    for (std::size_t f = 0; f < 8; ++f) {
        EXPECT_FLOAT_EQ(out[2 * f], want[f]) << f;
        EXPECT_EQ(out[2 * f], out[2 * f + 1]) << f;
    }
}

TEST(Resampler, AsksTheMixerForWhatTheFramesNeed) {
    auto shared = playing(std::vector<std::int16_t>(10000, 100));
    Resampler r(48000);
    EXPECT_DOUBLE_EQ(r.step(), 0.459375);
    std::vector<float> out(480 * 2);
    r.fill(out, 2, *shared);
    EXPECT_EQ(shared->mixer.music_stream()->position, 222u);  // floor(480 x 0.459375) + 2 to prime
    r.fill(out, 2, *shared);
    // No priming now: floor(480 x 0.459375 + the phase left over, 0.5).
    EXPECT_EQ(shared->mixer.music_stream()->position, 222u + 221u);
}

TEST(Resampler, ValuesAfterTheLastWholeFrameAreZero) {
    auto shared = playing(std::vector<std::int16_t>(100, 16384));
    Resampler r(22050);
    std::vector<float> out(11, 9.0f);
    r.fill(out, 3, *shared);  // three frames and two values left over
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(out[i], 0.5f) << i;
    EXPECT_EQ(out[9], 0.0f);
    EXPECT_EQ(out[10], 0.0f);
    std::vector<float> mono(2);
    r.fill(mono, 0, *shared);  // 0 channels count as 1
    EXPECT_EQ(mono, (std::vector<float>{0.5f, 0.5f}));
}

TEST(OutputCallback, ThreeWriters) {
    struct Case {
        std::int16_t mixer;
        float f32;
        std::int16_t s16;
        std::uint16_t u16;
    };
    constexpr Case kCases[] = {
        {-32768, -1.0f, -32767, 0},
        {32767, 32767.0f / 32768, 32766, 65534},
        {0, 0.0f, 0, 32768},  // 32767.5 rounds away from zero
        {-1, -1.0f / 32768, -1, 32767},
    };
    for (const Case& c : kCases) {
        // At the device rate 22050 each frame is one mixer sample, after the two primers.
        const std::vector<std::int16_t> values = {c.mixer, c.mixer, c.mixer};
        std::vector<float> f(1);
        OutputCallback(22050, 1, playing(values)).fill(std::span<float>(f));
        EXPECT_EQ(f[0], c.f32) << c.mixer;
        std::vector<std::int16_t> s(1);
        OutputCallback(22050, 1, playing(values)).fill(std::span<std::int16_t>(s));
        EXPECT_EQ(s[0], c.s16) << c.mixer;
        std::vector<std::uint16_t> u(1);
        OutputCallback(22050, 1, playing(values)).fill(std::span<std::uint16_t>(u));
        EXPECT_EQ(u[0], c.u16) << c.mixer;
    }
}

// GCC 12 (-O2 and above) takes the members of the case table it destroys for unset: a false positive.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
TEST(OutputFormat, FloatFirstThenSixteenBit) {
    struct Case {
        FormatOffer offer;
        std::string want;
    };
    const Case cases[] = {
        {{true, true, true, "S16_LE"}, "float"},
        {{false, true, true, "U8"}, "s16"},
        {{false, false, true, "U16_LE"}, "u16"},
        {{false, false, false, "S24_LE"}, "unsupported audio sample format: S24_LE"},
    };
    for (const Case& c : cases) {
        auto r = choose_sample_format(c.offer);
        const std::string got = !r ? r.error().text
                                : *r == SampleFormat::Float32 ? "float"
                                : *r == SampleFormat::Signed16 ? "s16"
                                                                 : "u16";
        EXPECT_EQ(got, c.want);
    }
}
#pragma GCC diagnostic pop

}  // namespace
}  // namespace orv_audio::sink
