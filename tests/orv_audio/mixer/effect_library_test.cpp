/*
 * Tests the way from a WAV image to a named sound effect. The decoder walks the chunks, checks the
 * format and yields mono 16-bit samples with their rate, or an error text. The library stores that
 * result under a normalised name, so different spellings of a file name lead to one entry. Small
 * images are put together in memory, each refusal from a file that is wrong in a chosen way.
 */
#include "orv_audio/mixer/effect_library.hpp"

#include "support/audio/wav_builder.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orv_audio::mixer {
namespace {

namespace wav = orv_test::wav;
using orv_test::ByteBuilder;
using orv_test::Bytes;

TEST(EffectNames, Normalised) {
    struct Case {
        std::string_view name, key;
    };
    // The key is what follows the last slash or backslash, in lower case, less one .wav or .raw
    // ending. Only one ending goes, so "boom.wav.wav" keeps a ".wav", other endings stay, and a
    // name with nothing left gives an empty key.
    constexpr Case kCases[] = {
        {"SFX/ECM.WAV", "ecm"},   {"ecm", "ecm"},           {"fx\\Laser1.raw", "laser1"}, {"a/b\\C.Wav", "c"},
        {"boom.wav.wav", "boom.wav"}, {"song.mp3", "song.mp3"}, {"dir/", ""},              {".RAW", ""},
    };
    for (const Case& c : kCases) EXPECT_EQ(normalise_name(c.name), c.key) << c.name;
}

std::string error_of(const Bytes& image) {
    auto r = decode_wav(image);
    return r ? "ok" : r.error().text;
}

TEST(DecodeWav, Refusals) {
    const std::int16_t two[] = {1, 2};
    // 12 bytes of header and 7 more: one short of a chunk header, so the walk ends without having
    // seen a chunk.
    const Bytes riff_wave = ByteBuilder().text("RIFF").u32(11).text("WAVE").zeros(7).take();  // 19 bytes
    struct Case {
        const char* what;
        Bytes image;
        std::string text;
    };
    // Where an image has several faults, the text shows the order of the tests: format 3 has 32
    // bits as well, yet the format is what is reported. In the chunk that runs past the end, the
    // size says 100 bytes and 2 follow.
    const Case cases[] = {
        {"11 bytes", Bytes(11, 0), "WAV is shorter than a RIFF header"},
        {"not RIFF", ByteBuilder().text("RIFX").u32(4).text("WAVE").take(), "WAV does not start with RIFF"},
        {"not WAVE", ByteBuilder().text("RIFF").u32(4).text("AVI ").take(), "RIFF form is not WAVE"},
        {"19 bytes", riff_wave, "WAV has no fmt chunk"},
        {"no data", wav::riff({wav::fmt(1, 1, 22050, 16)}), "WAV has no data chunk"},
        {"no fmt", wav::riff({wav::data(two)}), "WAV has no fmt chunk"},
        {"format 3", wav::riff({wav::fmt(3, 1, 22050, 32), wav::data(two)}), "WAV format 3 is not PCM"},
        {"stereo", wav::riff({wav::fmt(1, 2, 22050, 16), wav::data(two)}), "WAV has 2 channels; the mixer is mono"},
        {"8 bits", wav::riff({wav::fmt(1, 1, 22050, 8), wav::data(two)}), "WAV has 8-bit samples; the mixer needs 16-bit"},
        {"rate 0", wav::riff({wav::fmt(1, 1, 0, 16), wav::data(two)}), "WAV sample rate is zero"},
        {"3 data bytes", wav::riff({wav::fmt(1, 1, 22050, 16), wav::chunk("data", {1, 2, 3})}),
         "16-bit WAV data has an odd byte length"},
        {"short fmt", wav::riff({wav::chunk("fmt ", Bytes(14, 1)), wav::data(two)}), "WAV fmt chunk is truncated"},
        {"chunk past the end", ByteBuilder().raw(wav::riff({wav::fmt(1, 1, 22050, 16)})).text("data").u32(100).u16(7).take(),
         "WAV chunk is truncated"},
        // The channel test comes before the bit depth, whatever the file says first.
        {"stereo 8 bits", wav::riff({wav::fmt(1, 2, 22050, 8), wav::data(two)}), "WAV has 2 channels; the mixer is mono"},
        // A later fmt chunk goes through the same tests.
        {"bad second fmt", wav::riff({wav::fmt(1, 1, 22050, 16), wav::data(two), wav::fmt(2, 1, 22050, 16)}),
         "WAV format 2 is not PCM"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_of(c.image), c.text) << c.what;
}

TEST(DecodeWav, ChunksInAnyOrderAndLaterOnesReplace) {
    const std::int16_t first[] = {1, 2, 3};
    const std::int16_t second[] = {-32768, 32767};
    // Data before fmt, an odd chunk with its pad byte, a second data and a second fmt.
    const Bytes image = wav::riff({wav::data(first), wav::chunk("LIST", {'a', 'b', 'c'}), wav::fmt(1, 1, 11025, 16),
                                   wav::data(second), wav::fmt(1, 1, 44100, 16)});
    auto s = decode_wav(image);
    ASSERT_TRUE(s.ok()) << s.error().text;
    // The last chunk of each kind counts: two samples from the second data chunk, and 44100 rather
    // than 11025.
    EXPECT_EQ(s->samples, std::vector<std::int16_t>(std::begin(second), std::end(second)));
    EXPECT_EQ(s->rate, 44100u);

    // Fewer than 8 bytes after the last chunk end the walk quietly.
    Bytes tail = wav::mono16(first);
    tail.insert(tail.end(), {'x', 'y', 'z'});
    EXPECT_EQ(error_of(tail), "ok");
}

TEST(EffectLibrary, NamesFindTheSameEffect) {
    const std::int16_t a[] = {5, 6};
    const std::int16_t b[] = {7};
    EffectLibrary lib;
    ASSERT_TRUE(lib.insert_wav("SFX/ECM.WAV", wav::mono16(a)).ok());
    ASSERT_NE(lib.get("ecm"), nullptr);
    // Equal pointers, not just equal samples: both spellings reach the same stored entry.
    EXPECT_EQ(lib.get("ecm"), lib.get("SFX/ECM.WAV"));
    EXPECT_EQ(lib.get("ecm")->samples, std::vector<std::int16_t>({5, 6}));
    // A later insert under another spelling replaces it; a bad file changes nothing.
    ASSERT_TRUE(lib.insert_wav("Ecm.raw", wav::mono16(b, 11025)).ok());
    // Fetched anew after the insert instead of using a pointer from before the replacement.
    EXPECT_EQ(lib.get("ecm")->samples, std::vector<std::int16_t>({7}));
    EXPECT_EQ(lib.get("ecm")->rate, 11025u);
    // Decoding fails before the entry is touched, so the samples from the last good insert remain.
    auto bad = lib.insert_wav("ecm", Bytes(3, 0));
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().text, "WAV is shorter than a RIFF header");
    EXPECT_EQ(lib.get("ecm")->samples, std::vector<std::int16_t>({7}));
    // The whole key has to match; ending in "ecm" is not enough.
    EXPECT_EQ(lib.get("necm"), nullptr);
}

}  // namespace
}  // namespace orv_audio::mixer
