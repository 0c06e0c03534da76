// An `audio::Audio` that records every call that changes something, one line a call, into a
// log the test keeps. Its queries answer from values the test sets, or, when it forwards to
// an engine, the engine answers and every call goes on to it as well.
#pragma once

#include "orv_audio/audio/audio.hpp"
#include "support/audio/recording_sinks.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace orv_test::audio {

// Lines such as "play_song 65535", "play_sample 20 63 -1", "play_layer 1 842268 63 0.5 loop",
// "set_layer_fade 1 63 0.25", "stop_layer 2", "play_stream 2 63", "tick 20000000" (ns),
// "set_sound_flags 11111110 <17 song flags>", "set_settings 1 1 100 100". Sample lists are
// logged by their length.
class RecordingAudio final : public orv_audio::audio::Audio {
public:
    explicit RecordingAudio(CallLog log, std::unique_ptr<orv_audio::audio::Audio> forward = nullptr)
        : log_(std::move(log)), forward_(std::move(forward)) {}

    // The answers without an engine; set_settings and set_sound_flags store what they get.
    orv_audio::audio::AudioSettings settings_value;
    orv_audio::audio::SoundFlags flags_value;
    std::optional<std::uint32_t> song;  // what current_song answers; song_done is its absence
    orv_core::Result<void> song_result;  // what play_song gives
    // Each fade of play_layer and set_layer_fade in order, unrounded.
    std::vector<double> fades;

    orv_audio::audio::Audio* forward() const { return forward_.get(); }

    orv_core::Result<void> play_song(std::uint16_t song) override;
    void stop_song() override;
    bool song_done() const override;
    std::optional<std::uint32_t> current_song() const override;
    void play_sample(std::uint8_t id, std::uint8_t volume, std::int32_t rate) override;
    void tick(std::chrono::nanoseconds elapsed) override;
    orv_audio::audio::AudioSettings settings() const override;
    void set_settings(orv_audio::audio::AudioSettings settings) override;
    orv_audio::audio::SoundFlags sound_flags() const override;
    void set_sound_flags(const orv_audio::audio::SoundFlags& flags) override;
    void play_stream(orv_audio::mixer::Samples samples, std::uint8_t volume) override;
    void stop_stream() override;
    void play_layer(std::uint8_t layer, orv_audio::mixer::Samples clip, std::uint8_t volume, double fade, bool looping) override;
    void set_layer_fade(std::uint8_t layer, std::uint8_t volume, double fade) override;
    void stop_layer(std::uint8_t layer) override;

private:
    void log(std::string line) { log_->push_back(std::move(line)); }

    CallLog log_;
    std::unique_ptr<orv_audio::audio::Audio> forward_;
};

}  // namespace orv_test::audio
