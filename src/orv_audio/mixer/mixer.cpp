/*
 * Turns sound requests into 16-bit samples by way of optional slots: voices, layers and two
 * streams. The play methods fill a slot, mix_into() adds up the filled ones for each output
 * sample, and a slot is emptied when its sound ends or is stopped. Each filled slot shares
 * ownership of its samples, so set_effects() does not cut off what is playing. Nothing here locks,
 * so requests and mix_into() must not run at the same time.
 */
#include "orv_audio/mixer/mixer.hpp"

#include <algorithm>
#include <cmath>

namespace orv_audio::mixer {

double curve(std::uint8_t volume) {
    if (volume == 0) return 0.0;
    // The volume in millibels as the DOS sound driver computed it: log10 of the volume
    // scaled to 15 bits, rounded up to a step of 16 millibels. 63 reaches 0 mB.
    const std::int32_t a = std::min<std::int32_t>(std::int32_t{volume} * 512, 32767);
    // Volume 63 gives a = 32256 and t = 9995, which rounds up to 10000 and so to 0 mB. Volume 32
    // gives t = 9343, rounded to 9344, so -656 mB and a gain of about 0.47. From 64 on, a is
    // capped and the result is 16 mB, which the final min brings back to 1.0.
    const auto t = static_cast<std::int32_t>(std::log10(static_cast<double>(a)) * 2217.0);
    const std::int32_t millibels = (t + 15) / 16 * 16 - 10000;
    if (millibels < -9999) return 0.0;
    return std::min(std::pow(10.0, millibels / 2000.0), 1.0);
}

Mixer::Mixer(std::shared_ptr<const EffectLibrary> effects) : effects_(std::move(effects)) {}

void Mixer::play(std::uint8_t id, std::uint8_t volume, std::int32_t rate) {
    if (id >= std::size(kEffects)) return;
    const EffectRow& row = kEffects[id];
    std::shared_ptr<const EffectSample> sample = effects_ ? effects_->get(row.sample) : nullptr;
    // A request at volume 0 ends here, before the search for a playing voice, so it neither
    // silences nor retunes one.
    if (!sample || volume == 0 || sample->samples.empty()) return;
    const double gain = curve(volume);
    if (gain == 0.0) return;

    const std::int64_t requested = rate >= 0 ? rate : std::int64_t{kOutputRate};
    // The sum is taken in 64 bits so that a large rate plus an offset cannot overflow. "wind" at
    // the default rate gives 22050 - 16384 = 5666, a step of about 0.257 for a sample stored at
    // 22050 Hz.
    const std::int64_t r = std::clamp<std::int64_t>(requested + row.rate_offset, 100, 200000);
    const double step = static_cast<double>(r) / static_cast<double>(std::max<std::uint32_t>(sample->rate, 1));

    const auto playing = std::find_if(voices_.begin(), voices_.end(), [&](const auto& v) { return v && v->id == id; });
    if (playing != voices_.end()) {
        if (id == kRetunedId) {
            // The engine hum is retuned where it is, not restarted: no click.
            (*playing)->gain = gain;
            (*playing)->step = step;
            return;
        }
        if (std::find(std::begin(kSingleVoiceIds), std::end(kSingleVoiceIds), id) != std::end(kSingleVoiceIds)) return;
    }

    // A free voice is preferred; failing that, a voice playing the interruptible effect is cut
    // short, and otherwise the request is dropped. The second search may read v->id unchecked
    // because it runs only when no slot is empty. A row with 50 plays starts with 49 repeats.
    auto slot = std::find_if(voices_.begin(), voices_.end(), [](const auto& v) { return !v.has_value(); });
    if (slot == voices_.end())
        slot = std::find_if(voices_.begin(), voices_.end(), [](const auto& v) { return v->id == kInterruptibleId; });
    if (slot == voices_.end()) return;
    *slot = Voice{std::move(sample), 0.0, step, gain, id, static_cast<std::uint8_t>(row.plays > 1 ? row.plays - 1 : 0)};
}

namespace {

// A silent or empty request clears the stream instead of leaving the old one running. Refusing
// empty samples also lets stream_sample() read its first sample without a check.
void start_stream(std::optional<Stream>& stream, Samples samples, std::uint8_t volume) {
    const double gain = curve(volume);
    if (gain == 0.0 || !samples || samples->empty()) {
        stream.reset();
        return;
    }
    stream = Stream{std::move(samples), 0, gain};
}

// Adds the stream's next sample and frees it at its end.
double stream_sample(std::optional<Stream>& stream) {
    if (!stream) return 0.0;
    const double v = (*stream->samples)[stream->position] * stream->gain;
    // Testing right after the step keeps position below the size for as long as the stream exists,
    // which the unchecked read above needs.
    if (++stream->position >= stream->samples->size()) stream.reset();
    return v;
}

}  // namespace

void Mixer::play_stream(Samples samples, std::uint8_t volume) { start_stream(effect_stream_, std::move(samples), volume); }

void Mixer::play_music_stream(Samples samples, std::uint8_t volume) {
    start_stream(music_stream_, std::move(samples), volume);
}

// The gain is used as given, without curve(). A missing or empty clip stops the layer.
void Mixer::play_layer(std::uint8_t layer, Samples clip, double gain, bool looping) {
    if (layer >= kLayers) return;
    gain = gain > 0.0 ? gain : 0.0;  // also a gain that is not a number
    if (!clip || clip->empty()) {
        layers_[layer].reset();
        return;
    }
    layers_[layer] = Layer{std::move(clip), 0, gain, gain, looping};  // no fade-in
}

void Mixer::set_layer_target(std::uint8_t layer, double gain) {
    // A target of 0 fades the layer but does not free it: the clip runs on silently until it ends
    // or stop_layer() is called.
    if (layer < kLayers && layers_[layer]) layers_[layer]->target = gain > 0.0 ? gain : 0.0;
}

void Mixer::stop_layer(std::uint8_t layer) {
    if (layer < kLayers) layers_[layer].reset();
}

void Mixer::set_music_stream_volume(std::uint8_t volume) {
    // Volume 0 only mutes: the position keeps advancing, so raising the volume later rejoins the
    // song where it would have been. Starting a stream at volume 0 drops it instead.
    if (music_stream_) music_stream_->gain = curve(volume);
}

void Mixer::stop_stream() { effect_stream_.reset(); }
void Mixer::stop_music_stream() { music_stream_.reset(); }
void Mixer::set_effects(std::shared_ptr<const EffectLibrary> effects) { effects_ = std::move(effects); }

void Mixer::stop_all() {
    for (auto& v : voices_) v.reset();
    effect_stream_.reset();
    for (auto& l : layers_) l.reset();
}

void Mixer::mix_into(std::span<std::int16_t> out) {
    for (std::int16_t& value : out) {
        double acc = 0.0;
        for (auto& slot : voices_) {
            if (!slot) continue;
            Voice& v = *slot;
            const std::vector<std::int16_t>& s = v.sample->samples;
            const std::size_t length = s.size();
            if (length == 0) {
                slot.reset();
                continue;
            }
            const std::size_t i = static_cast<std::size_t>(std::clamp(std::floor(v.position), 0.0, static_cast<double>(length - 1)));
            const double s0 = s[i];
            // The next sample for interpolation: the first one again when the sample repeats.
            const double s1 = i + 1 < length ? s[i + 1] : v.repeats > 0 ? s[0] : s0;
            // Linear interpolation: at position 10.25 between samples 100 and 200 this adds 125
            // times the gain.
            acc += (s0 + (s1 - s0) * (v.position - static_cast<double>(i))) * v.gain;
            v.position += v.step;
            const double end = static_cast<double>(length);
            // A loop, not a single test, because a large step can pass the end of a short sample
            // more than once, and each pass uses up one repeat. Subtracting the length keeps the
            // fraction: 100.7 in a sample of 100 goes on at 0.7.
            while (v.position >= end) {
                if (v.repeats == 0) {
                    // v refers to the voice inside slot, so the loop must be left before v is
                    // touched again.
                    slot.reset();
                    break;
                }
                v.position -= end;
                --v.repeats;
            }
        }
        acc += stream_sample(effect_stream_);
        acc += stream_sample(music_stream_);
        for (auto& slot : layers_) {
            if (!slot) continue;
            Layer& l = *slot;
            // Each output sample closes 0.2% of the gap to the target; after 500 samples, about 23
            // ms, some 37% of it is left.
            l.gain += (l.target - l.gain) * 0.002;
            acc += (*l.clip)[l.position] * l.gain;
            if (++l.position >= l.clip->size()) {
                if (l.looping) l.position = 0;
                else slot.reset();
            }
        }
        // Clamping once, after the whole sum, makes loud mixes clip; converting an out-of-range
        // double to int16_t would be undefined.
        value = static_cast<std::int16_t>(std::clamp(acc, -32768.0, 32767.0));  // truncated toward zero
    }
}

}  // namespace orv_audio::mixer
