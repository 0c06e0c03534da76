/*
 * Turns each call on the sample sink into one line of the shared log and plays nothing. As the log
 * is held by a shared pointer, the test can still read it after the sink has been handed to the
 * engine. Lines stand in call order, with the arguments after the name.
 */
#include "support/audio/recording_sinks.hpp"

#include "orv_core/base/format.hpp"

namespace orv_test::audio {

using orv_core::format;
namespace mixer = orv_audio::mixer;

namespace {
// A null list is logged as length 0 instead of being dereferenced.
std::size_t length(const mixer::Samples& s) { return s ? s->size() : 0; }
}  // namespace

void RecordingSampleSink::play_sample(std::uint8_t id, std::uint8_t volume, std::int32_t rate) {
    log_->push_back(format("play_sample {} {} {}", id, volume, rate));
}
void RecordingSampleSink::stop_all() { log_->push_back("stop_all"); }
// Only the call is noted; the library is neither kept nor looked into.
void RecordingSampleSink::set_effects(std::shared_ptr<const mixer::EffectLibrary>) { log_->push_back("set_effects"); }
void RecordingSampleSink::play_stream(mixer::Samples samples, std::uint8_t volume) {
    log_->push_back(format("play_stream {} {}", length(samples), volume));
}
void RecordingSampleSink::stop_stream() { log_->push_back("stop_stream"); }
void RecordingSampleSink::play_music_stream(mixer::Samples samples, std::uint8_t volume) {
    log_->push_back(format("play_music_stream {} {}", length(samples), volume));
}
void RecordingSampleSink::stop_music_stream() { log_->push_back("stop_music_stream"); }
void RecordingSampleSink::set_music_stream_volume(std::uint8_t volume) {
    log_->push_back(format("set_music_stream_volume {}", volume));
}
void RecordingSampleSink::play_layer(std::uint8_t layer, mixer::Samples clip, double gain, bool looping) {
    // The loop flag is printed as a value on every line, whereas RecordingAudio adds the word loop
    // only when it is set.
    log_->push_back(format("play_layer {} {} {} {}", layer, length(clip), gain, looping));
}
void RecordingSampleSink::set_layer_gain(std::uint8_t layer, double gain) {
    log_->push_back(format("set_layer_gain {} {}", layer, gain));
}
void RecordingSampleSink::stop_layer(std::uint8_t layer) { log_->push_back(format("stop_layer {}", layer)); }

}  // namespace orv_test::audio
