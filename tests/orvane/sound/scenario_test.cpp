// The game's sounds end to end, without a device: the game audio over the recording audio,
// which forwards to an engine over a mixer with no stream, with the synthetic installation's
// songs, effects and music pack; 20 ms frames. Besides its checks it writes what it heard to
// build/test/listen/ (WAV files and pictures) to listen to and look at.
#include "orvane/capture/png_writer.hpp"
#include "orvane/fmv/docked_clips.hpp"
#include "orvane/hyperspace_sound/hyperspace_sound.hpp"
#include "orvane/sound/game_audio.hpp"

#include "orv_audio/render/rendered_music.hpp"
#include "orv_audio/sink/mixer_sample_sink.hpp"
#include "orv_convert/media/wav.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/sha256.hpp"
#include "support/audio/fake_synthesizer.hpp"
#include "support/audio/recording_audio.hpp"
#include "support/build/build_files.hpp"
#include "support/install/installation_cache.hpp"
#include "support/media/avi_builder.hpp"
#include "../temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

namespace {

namespace oa = orv_audio::audio;
namespace hs = orvane::hyperspace_sound;
namespace fmv = orvane::fmv;
using orv_test::audio::RecordingAudio;
using orvane::sound::GameAudio;
using orvane::testing_support::TempFolder;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

constexpr std::size_t kFrameSamples = 441;  // 20 ms at 22,050 Hz
constexpr auto kFrame = std::chrono::milliseconds(20);

const orv_content::VerifiedCache& cache() {
    static const orv_content::VerifiedCache c = [] {
        const auto& archive = orv_test::install::installation_cache(orv_test::exe::Release::Cd);
        EXPECT_TRUE(archive.ok());
        auto read = orv_content::read(*archive);
        EXPECT_TRUE(read.ok());
        return std::move(*read);
    }();
    return c;
}

const hs::Clips& clips() {
    static const hs::Clips c = *hs::Clips::embedded();
    return c;
}

fs::path listen_dir() {
    const fs::path dir = ORV_LISTEN_DIR;
    fs::create_directories(dir);
    return dir;
}

void write_wav(const std::string& name, const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> pcm(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        pcm[i * 2] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(samples[i]));
        pcm[i * 2 + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(samples[i]) >> 8);
    }
    auto image = orv_convert::pcm16_mono_22050_wav(pcm);
    ASSERT_TRUE(image.ok()) << image.error().text;
    std::ofstream(listen_dir() / name, std::ios::binary).write(reinterpret_cast<const char*>(image->data()),
                                                               static_cast<std::streamsize>(image->size()));
}

// The game audio over a mixer with no stream; every 20 ms frame ticks the audio, runs the
// frame's calls and mixes the frame's samples.
struct Scene {
    std::shared_ptr<Lines> log = std::make_shared<Lines>();
    std::shared_ptr<orv_audio::sink::SharedMixer> mixer;
    oa::AudioEngine* engine = nullptr;
    std::optional<GameAudio> audio;
    std::vector<std::int16_t> heard;
    std::vector<std::string> songs;  // current_song after each frame

    explicit Scene(std::optional<orv_audio::render::RenderedMusic> pack, bool recorded = true) {
        std::ostringstream err;
        auto effects = std::make_shared<const orv_audio::mixer::EffectLibrary>(orvane::sound::cached_effects(cache(), err));
        EXPECT_EQ(err.str(), "");
        auto sink = orv_audio::sink::MixerSampleSink::create(effects);
        mixer = sink->shared();
        auto e = std::make_unique<oa::AudioEngine>(
            oa::AudioEngine::create(orvane::sound::cached_songs("/nonexistent", cache()), std::move(sink), std::move(pack)));
        e->set_random_state(0x12345678);
        engine = e.get();
        if (recorded)
            audio.emplace(std::make_unique<RecordingAudio>(log, std::move(e)));
        else
            audio.emplace(std::move(e));
    }

    template <class F>
    void frame(F&& calls) {
        audio->tick(kFrame);
        calls();
        const auto song = audio->engine().current_song();
        songs.push_back(song ? std::to_string(*song) : "-");
        std::vector<std::int16_t> out(kFrameSamples);
        {
            std::lock_guard lock(mixer->mutex);
            mixer->mixer.mix_into(out);
        }
        heard.insert(heard.end(), out.begin(), out.end());
    }
    void frames(int n) {
        for (int k = 0; k < n; ++k) frame([] {});
    }
    // The calls without the per-frame ticks and drone fades.
    Lines calls() const {
        Lines l;
        for (const std::string& line : *log)
            if (!line.starts_with("tick ") && !line.starts_with("set_layer_fade ")) l.push_back(line);
        return l;
    }
};

// Runs of equal entries: "0x620 -x3 7x40".
std::string runs(const std::vector<std::string>& v) {
    std::string s;
    for (std::size_t i = 0; i < v.size();) {
        std::size_t j = i;
        while (j < v.size() && v[j] == v[i]) ++j;
        s += (s.empty() ? "" : " ") + v[i] + "x" + std::to_string(j - i);
        i = j;
    }
    return s;
}

std::string digest(const std::vector<std::int16_t>& samples) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(samples.data());
    const auto d = orv_core::sha256::digest({bytes, samples.size() * 2});
    return orv_core::sha256::hex(d).substr(0, 16);
}

// The synthetic installation's music pack, rendered through the test synthesizer.
orv_audio::render::RenderedMusic pack() {
    TempFolder t;
    orv_audio::render::RenderOptions options;
    options.workers = 1;
    options.progress = [](const std::string&) {};
    options.make_synthesizer = [](const orv_audio::render::SoundFont&)
        -> orv_core::Result<std::unique_ptr<orv_audio::render::Synthesizer>> {
        return std::unique_ptr<orv_audio::render::Synthesizer>(std::make_unique<orv_test::audio::FakeSynthesizer>());
    };
    const auto songs = orvane::sound::cached_songs("/nonexistent", cache());
    auto written = orv_audio::render::RenderedMusic::ensure_music_bin(songs, t / "music.bin", options);
    EXPECT_TRUE(written.ok()) << written.error().text;
    auto loaded = orv_audio::render::RenderedMusic::load_music_bin(t / "music.bin");
    EXPECT_TRUE(loaded.ok()) << loaded.error().text;
    return std::move(*loaded);
}

// ISY25: 30 frames of 66,667 us (2 s), a checkerboard of two colours over a transparent
// border, with 2 s of a 440 Hz tone as mono 16-bit 22,050 Hz sound.
orv_test::Bytes ship_clip() {
    orv_test::avi::Clip c;
    c.video = {64, 40, {0, 0, 0, 250, 180, 40, 40, 120, 250}, 3};
    for (int f = 0; f < 30; ++f) {
        orv_test::Bytes pixels(64 * 40, 0);
        for (int y = 4; y < 36; ++y)
            for (int x = 4; x < 60; ++x) pixels[static_cast<std::size_t>(y * 64 + x)] = static_cast<std::uint8_t>(1 + ((x + f) / 8 + y / 8) % 2);
        c.frames.push_back(pixels);
        orv_test::Bytes sound;
        for (int i = 0; i < 1470; ++i) {
            const double t = (f * 1470 + i) / 22050.0;
            const auto s = static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 * t));
            sound.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s)));
            sound.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
        }
        c.sound.push_back(sound);
    }
    c.audio = orv_test::avi::AudioFormat{1, 1, 22050, 16};
    return orv_test::avi::clip(c);
}

TEST(SoundScenario, FrontEndPrefsEventsBattleHyperspaceAndADockedClip) {
    Scene s(pack());

    // The front end across song 0's end (12.04 s): restarted at the same tick.
    s.audio->front_end_music();
    s.frames(620);
    s.frame([&] { s.audio->leave_front_end(); });
    EXPECT_EQ(s.calls(), (Lines{"play_song 0", "play_song 0", "stop_song"}));
    s.log->clear();

    // Every row of the Sound page on: "Continuous music" switched on picks a random song.
    orvane::prefs::Prefs prefs;
    prefs.sound.fill(true);
    s.frame([&] { s.audio->apply_prefs(prefs); });
    EXPECT_EQ(s.calls(),
              (Lines{"set_sound_flags 11111111 11111111111111111", "set_settings 1 1 100 100", "play_song 65535"}));
    EXPECT_EQ(s.songs.back(), "7");
    s.log->clear();

    // The 23 events, 0.1 s apart; two alerts and the battle's end.
    for (std::uint8_t e = 0; e < 23; ++e) {
        s.frame([&] { EXPECT_TRUE(s.audio->play(e, e)); });
        s.frames(4);
    }
    s.frame([&] { s.audio->attack_alert(); });
    s.frames(10);
    s.frame([&] { s.audio->attack_alert(); });
    s.frames(10);
    s.frame([&] { s.audio->end_battle(); });
    const Lines events = s.calls();
    ASSERT_EQ(events.size(), 23u + 4u);
    EXPECT_EQ(events[4], "play_sample 11 63 -1");  // event 4 with argument 4: laser2
    EXPECT_EQ(Lines(events.end() - 4, events.end()),
              (Lines{"play_sample 30 63 -1", "play_song 14", "play_sample 30 63 -1", "stop_song"}));
    s.log->clear();

    // A 5 s charge, a 15 s transit, the arrival.
    hs::HyperspaceSound jump = hs::HyperspaceSound::create(clips());
    for (int k = 0; k < 250; ++k) s.frame([&] { jump.update(s.audio->engine(), true, std::nullopt); });
    for (int k = 0; k * 0.02 <= 15.0; ++k) s.frame([&] { jump.update(s.audio->engine(), false, hs::Transit{k * 0.02, 15.0}); });
    s.frame([&] { jump.update(s.audio->engine(), false, std::nullopt); });
    s.frames(100);
    // "Continuous music" starts a song after the battle's end and another when it ends in
    // the transit.
    EXPECT_EQ(s.calls(), (Lines{"play_song 65535", "stop_layer 2", "play_layer 0 214744 63 1",
                                "play_layer 1 842268 63 0.0010430839002264491 loop", "play_song 65535",
                                "play_layer 2 119133 63 1", "stop_layer 0", "stop_layer 1"}));
    s.log->clear();

    // Docked: the pair picks the ship clip, whose sound streams until a key cuts it.
    TempFolder videos;
    const orv_test::Bytes clip = ship_clip();
    videos.write("ISY25.AVI", std::string(clip.begin(), clip.end()));
    const std::optional<fmv::Library> library = *fmv::Library::from_dir(videos.path());
    std::optional<fmv::Player> player;
    orvane::fmv_select::RandomPair pair{0x12345678, 0x456789ab};
    std::ostringstream err;
    fmv::DockedFrame docked{.seconds = 0.02,
                            .docked_screens = true,
                            .screen_changed = false,
                            .screen = fmv::StationScreen::Other,
                            .just_docked = false,
                            .ship_changed = true,
                            .new_input = false,
                            .facts = {}};
    s.frame([&] { fmv::drive_clip(player, library, s.audio->engine(), docked, pair, err); });
    ASSERT_TRUE(player);
    EXPECT_EQ(player->name(), "isy25");
    docked.ship_changed = false;
    for (int k = 0; k < 25; ++k) s.frame([&] { fmv::drive_clip(player, library, s.audio->engine(), docked, pair, err); });
    docked.new_input = true;
    s.frame([&] { fmv::drive_clip(player, library, s.audio->engine(), docked, pair, err); });
    EXPECT_FALSE(player);
    s.frames(10);
    EXPECT_EQ(s.calls(), (Lines{"play_stream 44100 63", "stop_stream"}));
    EXPECT_EQ(err.str(), "");

    // current_song after each frame: the front-end song and its restart, none for a frame
    // after leaving it, song 7 from the preferences, the battle song, then random songs.
    EXPECT_EQ(runs(s.songs), "0x620 -x1 7x116 14x22 -x1 12x603 2x536");
    EXPECT_EQ(digest(s.heard), "48487c2867175ea8");
    write_wav("scenario.wav", s.heard);
}

// The largest magnitude in each 20 ms frame.
std::vector<int> frame_peaks(const std::vector<std::int16_t>& heard) {
    std::vector<int> peaks;
    for (std::size_t i = 0; i + kFrameSamples <= heard.size(); i += kFrameSamples) {
        int peak = 0;
        for (std::size_t k = i; k < i + kFrameSamples; ++k) peak = std::max(peak, std::abs(int{heard[k]}));
        peaks.push_back(peak);
    }
    return peaks;
}

// The recordings and pictures of build/test/listen/, each with what must be heard in it.
TEST(SoundListen, EventsEngineHyperspaceAndCutscene) {
    {
        Scene s(std::nullopt, false);  // events.wav: the 23 events 0.5 s apart
        for (std::uint8_t e = 0; e < 23; ++e) {
            s.frame([&] { s.audio->play(e, 0); });
            s.frames(24);
        }
        const std::vector<int> peaks = frame_peaks(s.heard);
        for (std::size_t e = 0; e < 23; ++e) EXPECT_GT(peaks[e * 25], 0) << e;
        write_wav("events.wav", s.heard);
    }
    {
        Scene s(std::nullopt, false);  // engine.wav: the hum from level 0 to 40,000 and back over 8 s
        for (int k = 0; k <= 400; ++k) {
            const int level = (k <= 200 ? k : 400 - k) * 200;
            s.frame([&] { s.audio->engine_noise(level); });
        }
        const std::vector<int> peaks = frame_peaks(s.heard);
        EXPECT_GT(peaks[200], peaks[40]);
        write_wav("engine.wav", s.heard);
    }
    {
        Scene s(std::nullopt, false);  // hyperspace.wav: a 5 s charge, a 15 s transit, 5 s after
        hs::HyperspaceSound jump = hs::HyperspaceSound::create(clips());
        for (int k = 0; k < 250; ++k) s.frame([&] { jump.update(s.audio->engine(), true, std::nullopt); });
        for (int k = 0; k * 0.02 <= 15.0; ++k)
            s.frame([&] { jump.update(s.audio->engine(), false, hs::Transit{k * 0.02, 15.0}); });
        for (int k = 0; k < 250; ++k) s.frame([&] { jump.update(s.audio->engine(), false, std::nullopt); });
        const std::vector<int> peaks = frame_peaks(s.heard);
        EXPECT_GT(peaks[100], 0);        // the ramp-up
        EXPECT_GT(peaks[250 + 400], 0);  // the drone
        EXPECT_EQ(peaks.back(), 0);      // the ramp-down has ended
        write_wav("hyperspace.wav", s.heard);
        // hyperspace.png: a column per frame, its height the frame's peak.
        constexpr std::uint32_t kHeight = 128;
        const auto width = static_cast<std::uint32_t>(peaks.size());
        std::vector<std::uint32_t> picture(std::size_t{width} * kHeight, 0x101830);
        for (std::uint32_t x = 0; x < width; ++x)
            for (std::uint32_t y = 0; y < static_cast<std::uint32_t>(peaks[x]) * kHeight / 32768; ++y)
                picture[(kHeight - 1 - y) * width + x] = x < 250 ? 0xF0C040 : x < 1001 ? 0x60B0F0 : 0xF07050;
        EXPECT_TRUE(orvane::write_png(listen_dir() / "hyperspace.png", picture, width, kHeight).ok());
    }
    {
        // cutscene.png: frame 10 of the ship clip over a checkerboard; black stays transparent.
        auto clip = orv_convert::avi::decode_avi(ship_clip());
        ASSERT_TRUE(clip.ok()) << clip.error().text;
        fmv::Player player = fmv::Player::create("isy25", std::move(*clip));
        player.advance(10 * 0.066667);
        std::vector<std::uint32_t> screen(320 * 200);
        for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = ((i % 320) / 10 + (i / 320) / 10) % 2 ? 0x808080 : 0x404040;
        const std::vector<std::uint32_t> board = screen;
        player.draw(screen);
        EXPECT_EQ(screen[17 * 320 + 1], board[17 * 320 + 1]);  // the clip's black border is transparent
        EXPECT_TRUE(screen[(17 + 10) * 320 + 10] == 0xFAB428u || screen[(17 + 10) * 320 + 10] == 0x2878FAu);
        EXPECT_TRUE(orvane::write_png(listen_dir() / "cutscene.png", screen, 320, 200).ok());
    }
}

}  // namespace
