// The audio engine: the one object through which the game makes sound. It owns the music
// library and the song player, the 17 rendered music tracks, the sample sink that leads to
// the effect mixer and the sound device, the four audio settings, the sound flags and the
// state of the random song choice. The game holds it as the `Audio` interface; everything
// here runs on the game's main thread.
//
// Music plays in two layers at once: the song's HMP events run through the player into the
// null MIDI sink, so the player is only the song's clock; what is heard is the song's
// rendered track on the mixer's music stream, started with the song and stopped when the
// player reports its end. Without rendered tracks songs still play and end on time, silently.
#pragma once

#include "orv_audio/audio/audio_error.hpp"
#include "orv_audio/audio/audio_settings.hpp"
#include "orv_audio/library/music_library.hpp"
#include "orv_audio/mixer/effect_library.hpp"
#include "orv_audio/player/music_player.hpp"
#include "orv_audio/render/rendered_music.hpp"
#include "orv_audio/sink/alsa_output.hpp"
#include "orv_audio/sink/sample_sink.hpp"
#include "orv_core/base/result.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace orv_audio::audio {

// The song value that asks for a random song (any value with bit 15 set does).
inline constexpr std::uint16_t kRandomSong = 0xFFFF;

class Audio {
public:
    virtual ~Audio() = default;
    virtual orv_core::Result<void> play_song(std::uint16_t song) = 0;
    virtual void stop_song() = 0;
    virtual bool song_done() const = 0;
    virtual std::optional<std::uint32_t> current_song() const = 0;
    // A rate of -1 is the sample's default.
    virtual void play_sample(std::uint8_t id, std::uint8_t volume, std::int32_t rate) = 0;
    virtual void tick(std::chrono::nanoseconds elapsed) = 0;
    virtual AudioSettings settings() const = 0;
    virtual void set_settings(AudioSettings settings) = 0;
    virtual SoundFlags sound_flags() const = 0;
    virtual void set_sound_flags(const SoundFlags& flags) = 0;
    virtual void play_stream(mixer::Samples samples, std::uint8_t volume) = 0;
    virtual void stop_stream() = 0;
    virtual void play_layer(std::uint8_t layer, mixer::Samples clip, std::uint8_t volume, double fade, bool looping) = 0;
    virtual void set_layer_fade(std::uint8_t layer, std::uint8_t volume, double fade) = 0;
    virtual void stop_layer(std::uint8_t layer) = 0;
};

// The random state's seed: the low 32 bits of the nanoseconds since the UNIX epoch, or
// 0x12345678 when the clock reads earlier.
std::uint32_t clock_seed(std::chrono::system_clock::time_point now);

class AudioEngine final : public Audio {
public:
    // Over the given sample sink, with the null MIDI sink, default settings and flags, and
    // the random state from the clock; with the rendered tracks when given.
    static AudioEngine create(library::MusicLibrary songs, std::unique_ptr<sink::SampleSink> samples,
                              std::optional<render::RenderedMusic> tracks = std::nullopt);
    // Over the ALSA sound device `device` (the game: "default", tests: "null"); when it
    // cannot be opened the error is printed and a mixer with no device behind it serves
    // instead.
    static AudioEngine system_with_rendered_music(library::MusicLibrary songs, std::shared_ptr<const mixer::EffectLibrary> effects,
                                                  std::optional<render::RenderedMusic> tracks,
                                                  std::string_view device = sink::kDefaultDevice);
    // The same with the tracks of the pack at `pack`; a missing or bad pack is reported and
    // the songs are timed but silent.
    static AudioEngine system_with_effects_from_music_bin(library::MusicLibrary songs,
                                                          std::shared_ptr<const mixer::EffectLibrary> effects,
                                                          const std::filesystem::path& pack,
                                                          std::string_view device = sink::kDefaultDevice);
    // Over the null sample sink.
    static AudioEngine silent(library::MusicLibrary songs);

    orv_core::Result<void> play_song(std::uint16_t song) override;
    void stop_song() override;
    bool song_done() const override;
    std::optional<std::uint32_t> current_song() const override;
    void play_sample(std::uint8_t id, std::uint8_t volume, std::int32_t rate) override;
    void tick(std::chrono::nanoseconds elapsed) override;
    AudioSettings settings() const override { return settings_; }
    void set_settings(AudioSettings settings) override;
    SoundFlags sound_flags() const override { return flags_; }
    void set_sound_flags(const SoundFlags& flags) override { flags_ = flags; }
    void play_stream(mixer::Samples samples, std::uint8_t volume) override;
    void stop_stream() override;
    void play_layer(std::uint8_t layer, mixer::Samples clip, std::uint8_t volume, double fade, bool looping) override;
    void set_layer_fade(std::uint8_t layer, std::uint8_t volume, double fade) override;
    void stop_layer(std::uint8_t layer) override;

    // The random song choice's state, readable and settable so that a choice can be
    // replayed.
    std::uint32_t random_state() const { return random_; }
    void set_random_state(std::uint32_t state) { random_ = state; }
    // The volume v of a sample, stream or layer scaled by the effects volume, at most 127.
    std::uint8_t effect_volume(std::uint8_t volume) const;
    // The music stream's volume: (min(music volume, 100) x 63 + 50) / 100.
    std::uint8_t music_stream_volume() const;

private:
    AudioEngine(library::MusicLibrary songs, std::unique_ptr<sink::SampleSink> samples,
                std::optional<render::RenderedMusic> tracks);

    std::optional<render::RenderedMusic> tracks_;
    library::MusicLibrary songs_;
    player::MusicPlayer player_;
    std::unique_ptr<sink::MidiSink> midi_;
    std::unique_ptr<sink::SampleSink> samples_;
    AudioSettings settings_;
    std::uint32_t random_;
    SoundFlags flags_;
};

}  // namespace orv_audio::audio
