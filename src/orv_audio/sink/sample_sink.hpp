// The two sinks the audio engine talks to. A sample sink leads to the effect mixer and the
// sound device (or nowhere); a MIDI sink takes the song player's channel messages. The
// null sinks do nothing: the engine's MIDI sink is always the null one, since what is heard
// of a song is its rendered track, and the null sample sink serves a silent engine.
#pragma once

#include "orv_audio/mixer/effect_library.hpp"

#include <cstdint>
#include <memory>
#include <span>

namespace orv_audio::sink {

class SampleSink {
public:
    virtual ~SampleSink() = default;
    // Starts effect `id` of the mixer's effect table; a negative rate means the default.
    virtual void play_sample(std::uint8_t id, std::uint8_t volume, std::int32_t rate) = 0;
    // Stops every effect voice, the effect stream and the layers.
    virtual void stop_all() = 0;
    virtual void set_effects(std::shared_ptr<const mixer::EffectLibrary> effects) = 0;
    // Plays the samples once on the effect stream.
    virtual void play_stream(mixer::Samples samples, std::uint8_t volume) = 0;
    virtual void stop_stream() = 0;
    virtual void play_music_stream(mixer::Samples samples, std::uint8_t volume) = 0;
    virtual void stop_music_stream() = 0;
    virtual void set_music_stream_volume(std::uint8_t volume) = 0;
    virtual void play_layer(std::uint8_t layer, mixer::Samples clip, double gain, bool looping) = 0;
    virtual void set_layer_gain(std::uint8_t layer, double gain) = 0;
    virtual void stop_layer(std::uint8_t layer) = 0;
};

// Does nothing; the sample lists handed to it are released.
class NullSampleSink final : public SampleSink {
public:
    void play_sample(std::uint8_t, std::uint8_t, std::int32_t) override {}
    void stop_all() override {}
    void set_effects(std::shared_ptr<const mixer::EffectLibrary>) override {}
    void play_stream(mixer::Samples, std::uint8_t) override {}
    void stop_stream() override {}
    void play_music_stream(mixer::Samples, std::uint8_t) override {}
    void stop_music_stream() override {}
    void set_music_stream_volume(std::uint8_t) override {}
    void play_layer(std::uint8_t, mixer::Samples, double, bool) override {}
    void set_layer_gain(std::uint8_t, double) override {}
    void stop_layer(std::uint8_t) override {}
};

class MidiSink {
public:
    virtual ~MidiSink() = default;
    // One channel message of two or three bytes.
    virtual void send(std::span<const std::uint8_t> message) = 0;
    virtual void reset() = 0;
};

class NullMidiSink final : public MidiSink {
public:
    void send(std::span<const std::uint8_t>) override {}
    void reset() override {}
};

}  // namespace orv_audio::sink
