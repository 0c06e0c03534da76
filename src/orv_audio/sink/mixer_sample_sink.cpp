/*
 * Puts a mutex in front of a mixer that the game calls and the output thread drains. Each
 * operation wraps one mixer call in a lambda and hands it to `locked`, passing its arguments on
 * unchecked. The mixer and its mutex sit in one shared object, which the output stream co-owns, so
 * both sides take the same lock.
 */
#include "orv_audio/sink/mixer_sample_sink.hpp"

#include "orv_audio/sink/alsa_output.hpp"

namespace orv_audio::sink {

MixerSampleSink::MixerSampleSink(std::shared_ptr<const mixer::EffectLibrary> effects)
    : shared_(std::make_shared<SharedMixer>(std::move(effects))) {}

// Defaulted here because the header only forward-declares AlsaOutput, and destroying output_ needs
// the complete type. That destruction joins the writing thread.
MixerSampleSink::~MixerSampleSink() = default;

std::unique_ptr<MixerSampleSink> MixerSampleSink::create(std::shared_ptr<const mixer::EffectLibrary> effects) {
    // The constructor is private, so make_unique could not reach it.
    return std::unique_ptr<MixerSampleSink>(new MixerSampleSink(std::move(effects)));
}

orv_core::Result<std::unique_ptr<MixerSampleSink>> MixerSampleSink::open(std::shared_ptr<const mixer::EffectLibrary> effects,
                                                                         std::string_view device) {
    // The mixer must exist before the device opens, since the writing thread starts draining it
    // inside AlsaOutput::open. On an error the new sink is destroyed and the caller gets none; a
    // silent one has to come from `create`.
    std::unique_ptr<MixerSampleSink> sink = create(std::move(effects));
    ORV_TRY(sink->output_, AlsaOutput::open(device, sink->shared_));
    return sink;
}

// Each operation holds the lock for the whole mixer call. The mixer's operations do not
// throw, so no holder can leave the mixer half-changed behind the lock.
template <class F>
void MixerSampleSink::locked(F&& f) {
    // The mutex is not recursive: an `f` that called another operation of this sink would
    // deadlock.
    std::lock_guard lock(shared_->mutex);
    f(shared_->mixer);
}

void MixerSampleSink::play_sample(std::uint8_t id, std::uint8_t volume, std::int32_t rate) {
    locked([&](mixer::Mixer& m) { m.play(id, volume, rate); });
}
void MixerSampleSink::stop_all() {
    locked([](mixer::Mixer& m) { m.stop_all(); });
}
void MixerSampleSink::set_effects(std::shared_ptr<const mixer::EffectLibrary> effects) {
    // Captured by reference and moved inside the lock, which is fine because the lambda runs
    // before this function returns.
    locked([&](mixer::Mixer& m) { m.set_effects(std::move(effects)); });
}
void MixerSampleSink::play_stream(mixer::Samples samples, std::uint8_t volume) {
    locked([&](mixer::Mixer& m) { m.play_stream(std::move(samples), volume); });
}
void MixerSampleSink::stop_stream() {
    locked([](mixer::Mixer& m) { m.stop_stream(); });
}
void MixerSampleSink::play_music_stream(mixer::Samples samples, std::uint8_t volume) {
    locked([&](mixer::Mixer& m) { m.play_music_stream(std::move(samples), volume); });
}
void MixerSampleSink::stop_music_stream() {
    locked([](mixer::Mixer& m) { m.stop_music_stream(); });
}
void MixerSampleSink::set_music_stream_volume(std::uint8_t volume) {
    locked([&](mixer::Mixer& m) { m.set_music_stream_volume(volume); });
}
void MixerSampleSink::play_layer(std::uint8_t layer, mixer::Samples clip, double gain, bool looping) {
    locked([&](mixer::Mixer& m) { m.play_layer(layer, std::move(clip), gain, looping); });
}
void MixerSampleSink::set_layer_gain(std::uint8_t layer, double gain) {
    locked([&](mixer::Mixer& m) { m.set_layer_target(layer, gain); });
}
void MixerSampleSink::stop_layer(std::uint8_t layer) {
    locked([&](mixer::Mixer& m) { m.stop_layer(layer); });
}

}  // namespace orv_audio::sink
