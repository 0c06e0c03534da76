// The sample sink the game uses: the effect mixer behind one mutex and, when the sound
// device could be opened, the output stream that drains it. Without a device the same
// sink exists with its mixer and no stream, so the game runs unchanged and silent.
#pragma once

#include "orv_audio/sink/resampler.hpp"
#include "orv_audio/sink/sample_sink.hpp"
#include "orv_core/base/result.hpp"

#include <memory>
#include <string_view>

namespace orv_audio::sink {

class AlsaOutput;

class MixerSampleSink final : public SampleSink {
public:
    // A sink whose mixer holds the effect library and has no stream.
    static std::unique_ptr<MixerSampleSink> create(std::shared_ptr<const mixer::EffectLibrary> effects);
    // A sink with its stream started on the ALSA device `device` (the game: "default"), or
    // the error text of the step that failed.
    static orv_core::Result<std::unique_ptr<MixerSampleSink>> open(std::shared_ptr<const mixer::EffectLibrary> effects,
                                                                   std::string_view device);
    // Stops and closes the stream first.
    ~MixerSampleSink() override;

    void play_sample(std::uint8_t id, std::uint8_t volume, std::int32_t rate) override;
    void stop_all() override;
    void set_effects(std::shared_ptr<const mixer::EffectLibrary> effects) override;
    void play_stream(mixer::Samples samples, std::uint8_t volume) override;
    void stop_stream() override;
    void play_music_stream(mixer::Samples samples, std::uint8_t volume) override;
    void stop_music_stream() override;
    void set_music_stream_volume(std::uint8_t volume) override;
    void play_layer(std::uint8_t layer, mixer::Samples clip, double gain, bool looping) override;
    void set_layer_gain(std::uint8_t layer, double gain) override;
    void stop_layer(std::uint8_t layer) override;

    // The mixer behind the sink's lock: what the output stream drains, and what a test
    // reads in its place.
    const std::shared_ptr<SharedMixer>& shared() const { return shared_; }
    // The stream, or null for a sink made by `create`.
    const AlsaOutput* output() const { return output_.get(); }

private:
    explicit MixerSampleSink(std::shared_ptr<const mixer::EffectLibrary> effects);
    template <class F>
    void locked(F&& f);

    std::shared_ptr<SharedMixer> shared_;
    std::unique_ptr<AlsaOutput> output_;  // after the mixer: destroyed first
};

}  // namespace orv_audio::sink
