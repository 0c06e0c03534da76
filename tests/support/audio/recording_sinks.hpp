// Sinks that record what the audio engine and the song player send them, for tests. The
// sample sink writes one line per call into a log the test keeps, so the sink itself can
// be handed over to the engine.
#pragma once

#include "orv_audio/sink/sample_sink.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orv_test::audio {

using CallLog = std::shared_ptr<std::vector<std::string>>;

// Lines such as "play_sample 5 31 -1", "play_music_stream 4410 63", "set_layer_gain 1 0.5".
// Sample lists are logged by their length.
class RecordingSampleSink final : public orv_audio::sink::SampleSink {
public:
    explicit RecordingSampleSink(CallLog log) : log_(std::move(log)) {}

    void play_sample(std::uint8_t id, std::uint8_t volume, std::int32_t rate) override;
    void stop_all() override;
    void set_effects(std::shared_ptr<const orv_audio::mixer::EffectLibrary> effects) override;
    void play_stream(orv_audio::mixer::Samples samples, std::uint8_t volume) override;
    void stop_stream() override;
    void play_music_stream(orv_audio::mixer::Samples samples, std::uint8_t volume) override;
    void stop_music_stream() override;
    void set_music_stream_volume(std::uint8_t volume) override;
    void play_layer(std::uint8_t layer, orv_audio::mixer::Samples clip, double gain, bool looping) override;
    void set_layer_gain(std::uint8_t layer, double gain) override;
    void stop_layer(std::uint8_t layer) override;

private:
    CallLog log_;
};

// The messages in order; a reset is recorded as an empty message.
class RecordingMidiSink final : public orv_audio::sink::MidiSink {
public:
    void send(std::span<const std::uint8_t> message) override { messages.emplace_back(message.begin(), message.end()); }
    void reset() override { messages.emplace_back(); }

    std::vector<std::vector<std::uint8_t>> messages;
};

}  // namespace orv_test::audio
