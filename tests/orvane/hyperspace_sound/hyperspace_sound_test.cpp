/*
 * Covers the hyperspace sound from WAV bytes to the calls made on the audio layers. read_wav turns
 * a file into mono 16-bit samples at 22,050 Hz, Clips holds the three decoded sounds, and
 * HyperspaceSound::update starts, fades and stops them by the time into the transit. Layer 0
 * carries the ramp-up, 1 the drone and 2 the ramp-down. Jump keeps one sound object over many
 * frames and returns the calls of each frame, so a whole jump can be followed step by step.
 */
#include "orvane/hyperspace_sound/hyperspace_sound.hpp"

#include "support/audio/recording_audio.hpp"
#include "support/audio/wav_builder.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace {

namespace hs = orvane::hyperspace_sound;
namespace wav = orv_test::wav;
using orv_test::Bytes;
using orv_test::audio::RecordingAudio;
using Lines = std::vector<std::string>;
using Samples = std::vector<std::int16_t>;

Bytes data8(std::initializer_list<std::uint8_t> bytes) { return wav::chunk("data", Bytes(bytes)); }
Bytes data_bytes(std::initializer_list<std::uint8_t> bytes) { return wav::chunk("data", Bytes(bytes)); }

TEST(ReadWav, ConvertsAndResamples) {
    struct Case {
        const char* label;
        Bytes file;
        Samples want;
    };
    const std::int16_t stereo[] = {-3, 2, -32768, -32767};
    const std::int16_t four_frames[] = {100, 300, 1000, 1000, 2000, 2000, 3000, 3000};
    const std::int16_t one[] = {1234};
    // An 8-bit sample becomes (value - 128) x 256, so 192 gives 16,384. Doubling 11,025 Hz puts a
    // mean between neighbours and repeats the last sample, which has none after it. The stereo
    // means -0.5 and -32,767.5 become 0 and -32,767, where rounding down would give -1 and
    // -32,768. 16-bit samples are low byte first: D2 04 is 1,234.
    const Case kCases[] = {
        {"8-bit at 11,025 Hz, interpolated", wav::riff({wav::fmt(1, 1, 11025, 8), data8({128, 192, 64, 128})}),
         {0, 8192, 16384, 0, -16384, -8192, 0, 0}},
        {"stereo means, truncated toward zero", wav::riff({wav::fmt(1, 2, 22050, 16), wav::data(stereo)}), {0, -32767}},
        {"stereo at 44,100 Hz: positions 0 and 2", wav::riff({wav::fmt(1, 2, 44100, 16), wav::data(four_frames)}),
         {200, 2000}},
        {"an odd byte of a 16-bit file is dropped",
         wav::riff({wav::fmt(1, 1, 22050, 16), data_bytes({0xD2, 0x04, 0x77})}), {1234}},
        {"a later data chunk replaces an earlier one",
         wav::riff({wav::fmt(1, 1, 22050, 16), data_bytes({1, 0, 2, 0}), wav::data(one)}), {1234}},
        {"a short fmt chunk is passed over",
         wav::riff({wav::fmt(1, 1, 22050, 16), wav::chunk("fmt ", Bytes(14, 0xFF)), wav::data(one)}), {1234}},
    };
    for (const Case& c : kCases) {
        auto got = hs::read_wav(c.file);
        ASSERT_TRUE(got.ok()) << c.label << ": " << got.error().text;
        EXPECT_EQ(*got, c.want) << c.label;
    }
}

TEST(ReadWav, ADataChunkPastTheEndIsCut) {
    Bytes file = wav::riff({wav::fmt(1, 1, 22050, 16), data_bytes({1, 0, 2, 0, 3, 0})});
    // The file ends with a four-byte size and six bytes of samples, so the size's low byte is ten
    // from the end. It has to be changed before the resize, which shifts what is counted from the
    // end.
    file[file.size() - 10] = 0xFF;  // the data chunk's size now claims 255 more bytes
    file.resize(file.size() - 2);   // and the last sample is gone
    auto got = hs::read_wav(file);
    ASSERT_TRUE(got.ok()) << got.error().text;
    EXPECT_EQ(*got, (Samples{1, 2}));
}

TEST(ReadWav, Refusals) {
    struct Case {
        const char* label;
        Bytes file;
        const char* text;
    };
    Bytes riff_wave = wav::riff({});
    Bytes riff19 = riff_wave;
    // Twelve header bytes and seven more, one short of the eight that a chunk's id and size take.
    riff19.resize(19);
    const Case kCases[] = {
        {"11 bytes", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'}, "not a RIFF WAVE file"},
        {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0, 0, 0, 0, 0, 0, 0, 0}, "not a RIFF WAVE file"},
        {"12 bytes", riff_wave, "no fmt chunk"},
        {"19 bytes", riff19, "no fmt chunk"},
        {"only a short fmt", wav::riff({wav::chunk("fmt ", Bytes(15, 1)), data8({1})}), "no fmt chunk"},
        {"float", wav::riff({wav::fmt(3, 1, 22050, 32), data8({1})}), "format 3 is not PCM"},
        {"24-bit", wav::riff({wav::fmt(1, 2, 48000, 24), data8({1})}), "2 channel(s), 24-bit, 48000 Hz"},
        {"rate 0", wav::riff({wav::fmt(1, 1, 0, 8), data8({1})}), "1 channel(s), 8-bit, 0 Hz"},
        {"no data", wav::riff({wav::fmt(1, 1, 22050, 8)}), "no data chunk"},
    };
    for (const Case& c : kCases) {
        auto got = hs::read_wav(c.file);
        ASSERT_FALSE(got.ok()) << c.label;
        EXPECT_EQ(got.error().text, c.text) << c.label;
    }
}

const hs::Clips& clips() {
    // Decoded at the first call and then shared; the three clips together hold over a million
    // samples.
    static const hs::Clips c = [] {
        auto made = hs::Clips::embedded();
        EXPECT_TRUE(made.ok()) << made.error().text;
        return *made;
    }();
    return c;
}

TEST(HyperspaceClips, TheProgramsOwnClips) {
    EXPECT_EQ(clips().ramp_up->size(), 214744u);
    EXPECT_EQ(clips().drone->size(), 842268u);
    EXPECT_EQ(clips().ramp_down->size(), 119133u);
    const Bytes good = hs::ramp_up_wav();
    // A header without samples, put in the second place: the error has to carry that clip's name
    // in front of read_wav's own text.
    const Bytes bad = wav::riff({wav::fmt(1, 1, 16000, 8)});
    auto failed = hs::Clips::from_wavs(good, bad, good);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().text, "drone: no data chunk");

    std::ostringstream err;
    EXPECT_TRUE(hs::startup_sound(true, err).has_clips());
    EXPECT_FALSE(hs::startup_sound(false, err).has_clips());
    EXPECT_EQ(err.str(), "");
}

// 20 ms frames; e = k x 0.02 into the transit.
struct Jump {
    std::shared_ptr<Lines> log = std::make_shared<Lines>();
    RecordingAudio audio{log};
    hs::HyperspaceSound sound = hs::HyperspaceSound::create(clips());

    Lines frame(bool charging, std::optional<hs::Transit> transit) {
        // Both records are emptied first, so the returned lines and audio.fades belong to this
        // frame alone.
        log->clear();
        audio.fades.clear();
        sound.update(audio, charging, transit);
        return *log;
    }
    Lines transit(int k, double total) { return frame(false, hs::Transit{k * 0.02, total}); }
};

TEST(HyperspaceSound, AChargedJumpOf15Seconds) {
    Jump j;
    EXPECT_EQ(j.frame(true, std::nullopt), (Lines{"stop_layer 2", "play_layer 0 214744 63 1"}));
    for (int k = 1; k < 250; ++k) EXPECT_TRUE(j.frame(true, std::nullopt).empty()) << k;
    // The ramp-up's 214,744 samples last 9.739 s, 5 of them in the charge, so it ends 4.739 s into
    // the transit. The drone fades in over the second before that, from 3.739 s: frame 187 is at
    // 3.74 s, hence the fade of 0.00104, and frame 237 at 4.74 s has it full.
    for (int k = 0; k <= 750; ++k) {
        const Lines got = j.transit(k, 15.0);
        if (k < 187) {
            EXPECT_TRUE(got.empty()) << k;
        } else if (k == 187) {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_TRUE(got[0].starts_with("play_layer 1 842268 63 0.00104")) << got[0];
            EXPECT_NEAR(j.audio.fades[0], 0.0010430839, 1e-9);
        } else if (k == 237) {
            EXPECT_EQ(got, Lines{"set_layer_fade 1 63 1"});
        } else if (k == 480) {
            // The ramp-down's 119,133 samples last 5.403 s and end with the transit, so they start
            // at 15 - 5.403 = 9.597 s, first reached by frame 480 at 9.6 s. The drone fades out
            // over the second from there and is silent at frame 530.
            ASSERT_EQ(got.size(), 2u);
            EXPECT_NEAR(j.audio.fades[0], 0.9971428571, 1e-9);
            EXPECT_EQ(got[1], "play_layer 2 119133 63 1");
        } else if (k == 530) {
            EXPECT_EQ(got, Lines{"set_layer_fade 1 63 0"});
        } else {
            ASSERT_EQ(got.size(), 1u) << k;  // the drone's fade, changed every frame
            EXPECT_TRUE(got[0].starts_with("set_layer_fade 1 63 ")) << k;
        }
    }
    // Faded to 0 is not stopped: the layer still counts as playing until the arrival stops it.
    EXPECT_TRUE(j.sound.drone_playing());
    // Arrival: the ramp-up and drone layers stop; the ramp-down plays on.
    EXPECT_EQ(j.frame(false, std::nullopt), (Lines{"stop_layer 0", "stop_layer 1"}));
    EXPECT_TRUE(j.frame(false, std::nullopt).empty());
}

TEST(HyperspaceSound, ShortAndLateTransits) {
    {
        Jump j;  // 8.14 s: the drone has no room
        j.frame(true, std::nullopt);
        bool drone = false;
        // The drone would fade in from 3.739 s but would already have to be silent at 8.14 - 5.403
        // + 1 = 3.737 s.
        for (int k = 0; k * 0.02 <= 8.14; ++k)
            for (const std::string& line : j.transit(k, 8.14)) drone = drone || line.starts_with("play_layer 1");
        EXPECT_FALSE(drone);
    }
    {
        Jump j;  // 5 s: the ramp-down starts in the first frame
        j.frame(true, std::nullopt);
        // 5 - 5.403 is below 0, so the start time has already passed, and the clip is played
        // whole.
        EXPECT_EQ(j.transit(0, 5.0), Lines{"play_layer 2 119133 63 1"});
    }
    {
        Jump j;  // begun without the charge: the ramp-up from its 5-second mark
        // 5 s x 22,050 = 110,250 samples are skipped: 214,744 - 110,250 = 104,494.
        EXPECT_EQ(j.transit(0, 15.0), (Lines{"stop_layer 2", "play_layer 0 104494 63 1"}));
    }
    {
        Jump j;  // first seen at 0.52 s (a game loaded in transit): no ramp-up
        EXPECT_TRUE(j.transit(26, 15.0).empty());
    }
}

TEST(HyperspaceSound, CancelledChargesAndNoClips) {
    Jump j;
    j.frame(true, std::nullopt);
    EXPECT_EQ(j.frame(false, std::nullopt), (Lines{"stop_layer 0", "stop_layer 1"}));
    // A new charge stops a ramp-down still playing and starts the ramp-up from its start.
    EXPECT_EQ(j.frame(true, std::nullopt), (Lines{"stop_layer 2", "play_layer 0 214744 63 1"}));

    auto log = std::make_shared<Lines>();
    RecordingAudio audio(log);
    // Without clips no call at all is made, not even the stops seen above.
    hs::HyperspaceSound none = hs::HyperspaceSound::create(std::nullopt);
    none.update(audio, true, std::nullopt);
    none.update(audio, false, hs::Transit{0.0, 15.0});
    none.update(audio, false, std::nullopt);
    EXPECT_TRUE(log->empty());
}

}  // namespace
