/*
 * Writes each changing call as one line to the shared log and then, if an engine was given, passes
 * the call on to it. Without an engine the two setters store their values and the queries answer
 * from the public fields. Queries leave no line. The line is written before the call goes on, so
 * where an engine's own sinks share the log, their lines follow the call that caused them.
 */
#include "support/audio/recording_audio.hpp"

#include "orv_core/base/format.hpp"

namespace orv_test::audio {

using orv_core::format;
namespace mixer = orv_audio::mixer;
namespace oa = orv_audio::audio;

namespace {
// A null list counts as 0, the same as an empty one.
std::size_t length(const mixer::Samples& s) { return s ? s->size() : 0; }
std::string digits(std::span<const std::uint8_t> flags) {
    std::string s;
    // The remainder keeps one character a flag, so positions in the text match positions in the
    // list; a flag of 12 shows as 2.
    for (std::uint8_t f : flags) s += static_cast<char>('0' + f % 10);
    return s;
}
}  // namespace

orv_core::Result<void> RecordingAudio::play_song(std::uint16_t song) {
    log(format("play_song {}", song));
    // The parameter hides the field of the same name, so without an engine current_song does not
    // change here; the test sets that field itself.
    return forward_ ? forward_->play_song(song) : song_result;
}
void RecordingAudio::stop_song() {
    log("stop_song");
    if (forward_) forward_->stop_song();
}
bool RecordingAudio::song_done() const { return forward_ ? forward_->song_done() : !song.has_value(); }
std::optional<std::uint32_t> RecordingAudio::current_song() const { return forward_ ? forward_->current_song() : song; }
void RecordingAudio::play_sample(std::uint8_t id, std::uint8_t volume, std::int32_t rate) {
    log(format("play_sample {} {} {}", id, volume, rate));
    if (forward_) forward_->play_sample(id, volume, rate);
}
void RecordingAudio::tick(std::chrono::nanoseconds elapsed) {
    log(format("tick {}", static_cast<std::int64_t>(elapsed.count())));
    if (forward_) forward_->tick(elapsed);
}
oa::AudioSettings RecordingAudio::settings() const { return forward_ ? forward_->settings() : settings_value; }
void RecordingAudio::set_settings(oa::AudioSettings s) {
    log(format("set_settings {} {} {} {}", s.music_on, s.effects_on, s.music_volume, s.effects_volume));
    if (forward_)
        forward_->set_settings(s);
    else
        settings_value = s;
}
oa::SoundFlags RecordingAudio::sound_flags() const { return forward_ ? forward_->sound_flags() : flags_value; }
void RecordingAudio::set_sound_flags(const oa::SoundFlags& f) {
    log(format("set_sound_flags {} {}", digits(f.events), digits(f.songs)));
    if (forward_)
        forward_->set_sound_flags(f);
    else
        flags_value = f;
}
void RecordingAudio::play_stream(mixer::Samples samples, std::uint8_t volume) {
    // The length is read here, before the samples are moved on to the engine.
    log(format("play_stream {} {}", length(samples), volume));
    if (forward_) forward_->play_stream(std::move(samples), volume);
}
void RecordingAudio::stop_stream() {
    log("stop_stream");
    if (forward_) forward_->stop_stream();
}
void RecordingAudio::play_layer(std::uint8_t layer, mixer::Samples clip, std::uint8_t volume, double fade, bool looping) {
    // The last placeholder has no space before it, so a clip that does not loop leaves none at the
    // end of the line.
    log(format("play_layer {} {} {} {}{}", layer, length(clip), volume, fade, looping ? " loop" : ""));
    fades.push_back(fade);
    if (forward_) forward_->play_layer(layer, std::move(clip), volume, fade, looping);
}
void RecordingAudio::set_layer_fade(std::uint8_t layer, std::uint8_t volume, double fade) {
    log(format("set_layer_fade {} {} {}", layer, volume, fade));
    fades.push_back(fade);
    if (forward_) forward_->set_layer_fade(layer, volume, fade);
}
void RecordingAudio::stop_layer(std::uint8_t layer) {
    log(format("stop_layer {}", layer));
    if (forward_) forward_->stop_layer(layer);
}

}  // namespace orv_test::audio
