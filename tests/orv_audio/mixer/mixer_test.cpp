#include "orv_audio/mixer/mixer.hpp"

#include "support/audio/wav_builder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace orv_audio::mixer {
namespace {

namespace wav = orv_test::wav;

// A library with one sample under each of the given names.
std::shared_ptr<const EffectLibrary> library(std::initializer_list<std::pair<std::string, std::vector<std::int16_t>>> samples,
                                             std::uint32_t rate = 22050) {
    auto lib = std::make_shared<EffectLibrary>();
    for (const auto& [name, s] : samples) EXPECT_TRUE(lib->insert_wav(name, wav::mono16(s, rate)).ok());
    return lib;
}

std::vector<std::int16_t> mix(Mixer& m, std::size_t n) {
    std::vector<std::int16_t> out(n, 7);
    m.mix_into(out);
    return out;
}

Samples samples(std::vector<std::int16_t> s) { return std::make_shared<const std::vector<std::int16_t>>(std::move(s)); }

std::size_t busy_voices(const Mixer& m) {
    return static_cast<std::size_t>(std::count_if(m.voices().begin(), m.voices().end(), [](const auto& v) { return v.has_value(); }));
}

TEST(MixerCurve, Millibels) {
    struct Case {
        std::uint8_t volume;
        double want;
    };
    const Case cases[] = {
        {0, 0.0}, {1, std::pow(10.0, -3984 / 2000.0)}, {8, std::pow(10.0, -1984 / 2000.0)}, {32, std::pow(10.0, -656 / 2000.0)},
        {62, std::pow(10.0, -16 / 2000.0)}, {63, 1.0}, {127, 1.0}, {255, 1.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(curve(c.volume), c.want) << int{c.volume};
}

TEST(Mixer, PlaybackRate) {
    struct Case {
        std::uint8_t id;
        std::int32_t rate;
        std::uint32_t sample_rate;
        double step;
    };
    const Case cases[] = {
        {10, -1, 22050, 1.0},                  // the sample's own speed
        {14, -1, 22050, 5666.0 / 22050},       // wind: 22050 - 16384
        {10, 1000000, 22050, 200000.0 / 22050},  // held at the top
        {10, 0, 22050, 100.0 / 22050},         // and at the bottom
        {16, 8000, 22050, 12096.0 / 22050},    // the engine hum's offset
        {10, -5, 11025, 2.0},
    };
    for (const Case& c : cases) {
        Mixer m(library({{"laser1", {1, 2}}, {"wind", {1, 2}}, {"station", {1, 2}}}, c.sample_rate));
        m.play(c.id, 63, c.rate);
        ASSERT_TRUE(m.voices()[0]) << int{c.id};
        EXPECT_DOUBLE_EQ(m.voices()[0]->step, c.step) << int{c.id} << " at " << c.rate;
    }
}

TEST(Mixer, RequestsThatPlayNothing) {
    Mixer m(library({{"laser1", {1, 2}}, {"nowt", {}}}));
    m.play(40, 63, -1);   // beyond the table
    m.play(255, 63, -1);
    m.play(10, 0, -1);    // volume 0
    m.play(0, 63, -1);    // "nowt" is empty here
    m.play(33, 63, -1);   // "hype" is not in the library
    EXPECT_EQ(busy_voices(m), 0u);
    Mixer without(nullptr);
    without.play(10, 63, -1);
    EXPECT_EQ(busy_voices(without), 0u);

    // Id 0 plays "nowt" when the library holds a sample of that name.
    Mixer with_nowt(library({{"nowt", {3}}}));
    with_nowt.play(0, 63, -1);
    EXPECT_EQ(busy_voices(with_nowt), 1u);
}

TEST(Mixer, SingleVoiceEffects) {
    Mixer m(library({{"station", {1, 2, 3, 4}}, {"siren", {1, 2, 3, 4}}, {"laser1", {1, 2}}}));
    m.play(16, 63, -1);
    mix(m, 3);
    // The engine hum is retuned in place: same slot and position, new gain and step.
    m.play(16, 32, 30000);
    EXPECT_EQ(busy_voices(m), 1u);
    EXPECT_DOUBLE_EQ(m.voices()[0]->position, 3.0 * 26146 / 22050);
    EXPECT_DOUBLE_EQ(m.voices()[0]->gain, curve(32));
    EXPECT_DOUBLE_EQ(m.voices()[0]->step, 34096.0 / 22050);

    // The siren ignores a second request while it plays.
    m.play(30, 63, -1);
    m.play(30, 10, 9000);
    EXPECT_EQ(busy_voices(m), 2u);
    EXPECT_DOUBLE_EQ(m.voices()[1]->gain, 1.0);
    EXPECT_DOUBLE_EQ(m.voices()[1]->step, 1.0);

    // Other effects sound again on a voice of their own.
    m.play(10, 63, -1);
    m.play(10, 63, -1);
    EXPECT_EQ(busy_voices(m), 4u);
}

TEST(Mixer, EffectsPlayTheirCount) {
    struct Case {
        std::uint8_t id;
        std::string sample;
        std::size_t plays;
    };
    const Case cases[] = {{30, "siren", 3}, {25, "ecm", 2}, {15, "station", 50}, {10, "laser1", 1}};
    const std::vector<std::int16_t> sample = {1000, 2000, 3000, 4000};
    for (const Case& c : cases) {
        Mixer m(library({{c.sample, sample}}));
        m.play(c.id, 63, -1);
        const std::vector<std::int16_t> out = mix(m, sample.size() * c.plays + 2);
        for (std::size_t i = 0; i < sample.size() * c.plays; ++i) ASSERT_EQ(out[i], sample[i % 4]) << c.sample << " " << i;
        EXPECT_EQ(out[sample.size() * c.plays], 0) << c.sample;
        EXPECT_EQ(busy_voices(m), 0u) << c.sample;
    }
}

TEST(Mixer, InterpolationAndTheRepeatSeam) {
    // At half speed the values between two samples are interpolated; at the end of the
    // last play the last sample is held, before a repeat it leads into the first one.
    Mixer once(library({{"laser1", {0, 1000}}}));
    once.play(10, 63, 11025);
    EXPECT_EQ(mix(once, 5), (std::vector<std::int16_t>{0, 500, 1000, 1000, 0}));

    Mixer twice(library({{"ecm", {0, 1000}}}));
    twice.play(25, 63, 11025);
    EXPECT_EQ(mix(twice, 9), (std::vector<std::int16_t>{0, 500, 1000, 500, 0, 500, 1000, 1000, 0}));
}

TEST(Mixer, ASeventeenthEffectTakesTheLowestLaserTwoVoice) {
    Mixer m(library({{"laser1", {1, 2}}, {"laser2", {1, 2}}, {"bip", {1, 2}}, {"bong", {1, 2}}}));
    for (int i = 0; i < 3; ++i) m.play(10, 63, -1);
    m.play(11, 63, -1);  // slot 3
    m.play(11, 63, -1);  // slot 4
    for (int i = 0; i < 11; ++i) m.play(10, 63, -1);
    ASSERT_EQ(busy_voices(m), 16u);
    m.play(20, 63, -1);
    EXPECT_EQ(m.voices()[3]->id, 20);
    m.play(22, 63, -1);
    EXPECT_EQ(m.voices()[4]->id, 22);
    m.play(21, 63, -1);  // no voice plays id 11 now: dropped
    for (const auto& v : m.voices()) EXPECT_NE(v->id, 21);
}

TEST(Mixer, SumsClipAndTruncate) {
    Mixer loud(library({{"laser1", {30000, -30000}}}));
    loud.play(10, 63, -1);
    loud.play(10, 63, -1);
    EXPECT_EQ(mix(loud, 2), (std::vector<std::int16_t>{32767, -32768}));

    // 1000 x curve(32) = 469.2...: truncated toward zero on both sides.
    Mixer quiet(nullptr);
    quiet.play_music_stream(samples({1000, -1000}), 32);
    EXPECT_EQ(mix(quiet, 3), (std::vector<std::int16_t>{469, -469, 0}));
}

TEST(Mixer, Layers) {
    Mixer m(nullptr);
    m.play_layer(0, samples({100, 200, 300}), 1.0, true);
    m.play_layer(1, samples({10, 20}), 1.0, false);
    m.play_layer(3, samples({5}), 1.0, true);  // no such layer
    EXPECT_EQ(mix(m, 7), (std::vector<std::int16_t>{110, 220, 300, 100, 200, 300, 100}));
    EXPECT_TRUE(m.layers()[0]);
    EXPECT_FALSE(m.layers()[1]);  // freed at its end

    // A new target gain is approached by 0.002 of the difference per sample.
    m.set_layer_target(0, -3.0);  // raised to 0
    EXPECT_EQ(m.layers()[0]->target, 0.0);
    mix(m, 1);
    EXPECT_DOUBLE_EQ(m.layers()[0]->gain, 0.998);
    m.play_layer(0, samples({}), 1.0, true);  // an empty clip empties the layer
    EXPECT_FALSE(m.layers()[0]);
    m.play_layer(2, samples({1}), -0.5, true);
    EXPECT_EQ(m.layers()[2]->gain, 0.0);
    m.stop_layer(2);
    EXPECT_FALSE(m.layers()[2]);
}

TEST(Mixer, StreamsAndStopAll) {
    Mixer m(library({{"laser1", {1, 2, 3}}}));
    m.play_music_stream(samples({1000, 1000, 1000, 1000}), 63);
    m.play_stream(samples({1, 1, 1, 1}), 63);
    m.play_layer(0, samples({1}), 1.0, true);
    m.play(10, 63, -1);
    m.stop_all();
    EXPECT_EQ(busy_voices(m), 0u);
    EXPECT_FALSE(m.effect_stream());
    EXPECT_FALSE(m.layers()[0]);
    EXPECT_EQ(mix(m, 2), (std::vector<std::int16_t>{1000, 1000}));  // the music goes on

    m.set_music_stream_volume(32);
    EXPECT_DOUBLE_EQ(m.music_stream()->gain, curve(32));
    EXPECT_EQ(m.music_stream()->position, 2u);
    // A new list restarts the stream; an empty one, or volume 0, stops it.
    m.play_music_stream(samples({5, 5, 5}), 63);
    EXPECT_EQ(m.music_stream()->position, 0u);
    m.play_music_stream(samples({5}), 0);
    EXPECT_FALSE(m.music_stream());
    m.set_music_stream_volume(63);  // nothing plays: nothing happens
    EXPECT_FALSE(m.music_stream());
    m.play_stream(samples({}), 63);
    EXPECT_FALSE(m.effect_stream());
}

}  // namespace
}  // namespace orv_audio::mixer
