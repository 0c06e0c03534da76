/*
 * Turns the game's sound requests into calls on a song player and a sample sink, applying the
 * user's settings on the way. A song request picks an index, loads the song, hands it to the
 * player and, if a rendered track exists for it, starts that track on the sink; tick then advances
 * the player and ends the track with the song. Effects, streams and layers skip the player and go
 * to the sink with a scaled volume. The factories differ only in the sink and tracks they supply,
 * and all end in create.
 */
#include "orv_audio/audio/audio.hpp"

#include "orv_audio/mixer/mixer.hpp"
#include "orv_audio/sink/alsa_output.hpp"
#include "orv_audio/sink/mixer_sample_sink.hpp"
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/fixed/wrapping.hpp"

#include <algorithm>
#include <cstdio>

namespace orv_audio::audio {

using orv_core::format;
using orv_core::Result;
namespace fixed = orv_core::fixed;

namespace {

constexpr std::uint32_t kSeedBeforeEpoch = 0x12345678;
// Bounds the search, which could otherwise run forever when the flags leave no song to choose.
constexpr std::uint32_t kRandomTries = 10;

void print_error(const std::string& line) { std::fputs(line.c_str(), stderr); }

// The fade clamped to 0..1 (a fade that is not a number counts as 0).
double fade_factor(double fade) { return fade > 0.0 ? std::min(fade, 1.0) : 0.0; }

}  // namespace

// The narrowing cast keeps the low 32 bits, so the seed wraps about every 4.3 seconds of clock
// time.
std::uint32_t clock_seed(std::chrono::system_clock::time_point now) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    if (ns < 0) return kSeedBeforeEpoch;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ns));
}

// The sink must not be null, as the methods call through it without a check.
AudioEngine::AudioEngine(library::MusicLibrary songs, std::unique_ptr<sink::SampleSink> samples,
                         std::optional<render::RenderedMusic> tracks)
    : tracks_(std::move(tracks)),
      songs_(std::move(songs)),
      midi_(std::make_unique<sink::NullMidiSink>()),
      samples_(std::move(samples)),
      random_(clock_seed(std::chrono::system_clock::now())) {}

AudioEngine AudioEngine::create(library::MusicLibrary songs, std::unique_ptr<sink::SampleSink> samples,
                                std::optional<render::RenderedMusic> tracks) {
    return AudioEngine(std::move(songs), std::move(samples), std::move(tracks));
}

AudioEngine AudioEngine::system_with_rendered_music(library::MusicLibrary songs,
                                                    std::shared_ptr<const mixer::EffectLibrary> effects,
                                                    std::optional<render::RenderedMusic> tracks,
                                                    std::string_view device) {
    // Passes a copy of the shared pointer, because the fallback below still needs the effects if
    // opening fails.
    auto opened = sink::MixerSampleSink::open(effects, device);
    std::unique_ptr<sink::SampleSink> samples;
    if (opened) {
        samples = std::move(*opened);
    } else {
        print_error(format("Audio output is unavailable: {}\n", opened.error().text));
        samples = sink::MixerSampleSink::create(std::move(effects));
    }
    return create(std::move(songs), std::move(samples), std::move(tracks));
}

AudioEngine AudioEngine::system_with_effects_from_music_bin(library::MusicLibrary songs,
                                                            std::shared_ptr<const mixer::EffectLibrary> effects,
                                                            const std::filesystem::path& pack,
                                                            std::string_view device) {
    std::optional<render::RenderedMusic> tracks;
    auto loaded = render::RenderedMusic::load_music_bin(pack);
    const std::string shown = orv_core::files::path_text(pack);
    if (!loaded) {
        print_error(format("could not load music bundle {}: {}\n", shown, loaded.error().text));
    } else if (loaded->tracks.size() != library::kSongCount) {
        // A pack with the wrong number of tracks is dropped whole, so tracks stays empty just as
        // after a failed load.
        print_error(format("{} contains {} of {} songs; music is unavailable\n", shown, loaded->tracks.size(), library::kSongCount));
    } else {
        tracks = std::move(*loaded);
    }
    return system_with_rendered_music(std::move(songs), std::move(effects), std::move(tracks), device);
}

AudioEngine AudioEngine::silent(library::MusicLibrary songs) {
    return create(std::move(songs), std::make_unique<sink::NullSampleSink>());
}

// Works in 32 bits so the product cannot overflow: volume 200 at setting 50 gives 100, while 255
// at setting 100 gives 255 and is cut to 127.
std::uint8_t AudioEngine::effect_volume(std::uint8_t volume) const {
    const std::uint32_t effects = std::min<std::uint8_t>(settings_.effects_volume, 100);
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(volume * effects / 100, 127));
}

// Maps 0..100 onto 0..63, the added 50 rounding to nearest: setting 50 gives 3200 / 100 = 32, and
// 100 gives 63.
std::uint8_t AudioEngine::music_stream_volume() const {
    return static_cast<std::uint8_t>((std::min<std::uint32_t>(settings_.music_volume, 100) * 63 + 50) / 100);
}

Result<void> AudioEngine::play_song(std::uint16_t song) {
    // With music off, every request succeeds without effect, even one whose index is out of range.
    if (!settings_.music_on) return {};
    const std::optional<std::uint32_t> playing = current_song();
    std::uint32_t index = song;
    if ((song & 0x8000) == 0) {
        if (index >= library::kSongCount) return song_index_out_of_range(index);
    } else {
        // Up to ten draws of the top four bits: song 16 is never chosen at random, nor the
        // song that plays. Ten rejected draws start nothing.
        std::optional<std::uint32_t> pick;
        for (std::uint32_t k = 0; k < kRandomTries && !pick; ++k) {
            // The state advances on rejected draws too, so replaying a choice needs the state from
            // before the first draw. From state 0 the first draw is 1013904223, whose top four
            // bits give song 3.
            random_ = fixed::wrapping_add(fixed::wrapping_mul(random_, 1664525u), 1013904223u);
            const std::uint32_t candidate = random_ >> 28;
            if (flags_.songs[candidate] == 1 && playing != candidate) pick = candidate;
        }
        if (!pick) return {};
        index = *pick;
    }
    // A song whose flag is not 1 also returns success, so callers must ask current_song to learn
    // whether it started.
    if (flags_.songs[index] != 1 || playing == index) return {};  // a playing song is not restarted

    // Loading comes before anything is stopped, so a song that fails to load leaves the current
    // one playing.
    ORV_TRY(orv_core::hmp::HmpSong parsed, songs_.load(index));
    // Stopped even when the new song has no rendered track; otherwise the old track would sound on
    // under the new song.
    samples_->stop_music_stream();
    player_.play(std::move(parsed), index, *midi_, settings_);
    if (tracks_) {
        if (const auto it = tracks_->tracks.find(index); it != tracks_->tracks.end())
            samples_->play_music_stream(it->second, music_stream_volume());
    }
    return {};
}

// Player and stream run separately, so both must be stopped; stopping the player alone would leave
// the track sounding.
void AudioEngine::stop_song() {
    player_.stop(*midi_);
    samples_->stop_music_stream();
}

bool AudioEngine::song_done() const { return !player_.playing().has_value(); }

std::optional<std::uint32_t> AudioEngine::current_song() const {
    if (!player_.playing()) return std::nullopt;
    return player_.playing()->index;
}

void AudioEngine::play_sample(std::uint8_t id, std::uint8_t volume, std::int32_t rate) {
    if (settings_.effects_on) samples_->play_sample(id, effect_volume(volume), rate);
}

void AudioEngine::tick(std::chrono::nanoseconds elapsed) {
    // A rendered track is cut off at the end of its song even when it is longer.
    if (player_.tick(elapsed, *midi_, settings_)) samples_->stop_music_stream();
}

void AudioEngine::set_settings(AudioSettings s) {
    s.music_volume = std::min<std::uint8_t>(s.music_volume, 100);
    s.effects_volume = std::min<std::uint8_t>(s.effects_volume, 100);
    // Read before the settings are replaced, so that the sink is silenced only on the change from
    // on to off.
    const bool effects_were_on = settings_.effects_on != 0;
    // Must precede the calls below, since music_stream_volume reads the stored settings.
    settings_ = s;
    if (settings_.music_on) {
        player_.set_settings(settings_, *midi_);
        samples_->set_music_stream_volume(music_stream_volume());
    } else {
        // The song is ended, not paused: switching music on again starts nothing here, and a new
        // play_song is needed.
        player_.stop(*midi_);
        samples_->stop_music_stream();
    }
    if (!settings_.effects_on && effects_were_on) samples_->stop_all();
}

void AudioEngine::play_stream(mixer::Samples samples, std::uint8_t volume) {
    if (settings_.effects_on) samples_->play_stream(std::move(samples), effect_volume(volume));
}

void AudioEngine::stop_stream() { samples_->stop_stream(); }

void AudioEngine::play_layer(std::uint8_t layer, mixer::Samples clip, std::uint8_t volume, double fade, bool looping) {
    if (!settings_.effects_on) return;  // the clip is released
    // The fade multiplies the gain after the volume curve, so a fade of 0.5 halves the gain
    // itself, not the volume fed to the curve.
    const double gain = mixer::curve(effect_volume(volume)) * fade_factor(fade);
    samples_->play_layer(layer, std::move(clip), gain, looping);
}

void AudioEngine::set_layer_fade(std::uint8_t layer, std::uint8_t volume, double fade) {
    // With effects off the sink still gets a gain of 0, whereas play_layer sends it nothing.
    const double gain = settings_.effects_on ? mixer::curve(effect_volume(volume)) * fade_factor(fade) : 0.0;
    samples_->set_layer_gain(layer, gain);
}

void AudioEngine::stop_layer(std::uint8_t layer) { samples_->stop_layer(layer); }

}  // namespace orv_audio::audio
