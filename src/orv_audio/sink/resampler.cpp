/*
 * Pulls just enough mixer samples for one device buffer, interpolates them into float frames, and
 * for the 16-bit formats converts those floats afterwards. Position and neighbouring samples
 * persist between calls, so one instance must serve one stream, in order.
 */
#include "orv_audio/sink/resampler.hpp"

#include <algorithm>
#include <cmath>

namespace orv_audio::sink {

Resampler::Resampler(std::uint32_t device_rate)
    : step_(static_cast<double>(mixer::kOutputRate) / static_cast<double>(std::max<std::uint32_t>(device_rate, 1))) {}

void Resampler::fill(std::span<float> out, std::uint32_t channels, SharedMixer& shared) {
    const std::size_t c = std::max<std::uint32_t>(channels, 1);
    const std::size_t frames = out.size() / c;
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(frames * c), out.end(), 0.0f);

    // One sample per whole step crossed, plus two to start with. At 48000 Hz the step is 0.459375,
    // so 480 frames cross 220.5: the first call takes 222 and leaves phase 0.5, the next takes
    // 221.
    const std::size_t need = static_cast<std::size_t>(std::floor(static_cast<double>(frames) * step_ + phase_)) + (primed_ ? 0 : 2);
    scratch_.resize(need);  // new entries are 0; the capacity is kept
    {
        // Only the mixing is locked; interpolation works on scratch_ and does not hold up the game
        // thread.
        std::lock_guard lock(shared.mutex);
        shared.mixer.mix_into(scratch_);
    }

    std::size_t index = 0;
    if (!primed_) {
        previous_ = scratch_[0];
        next_ = scratch_[1];
        primed_ = true;
        index = 2;
    }
    for (std::size_t f = 0; f < frames; ++f) {
        // In 32-bit floats, as the device buffer holds them.
        const float difference = static_cast<float>(next_ - previous_);
        // The factor is 1/32768. Halfway between 0 and 16384 gives 8192, written as 0.25.
        const float value = (difference * static_cast<float>(phase_) + static_cast<float>(previous_)) * 3.0517578125e-05f;
        std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(f * c), c, value);
        phase_ += step_;
        // A loop, because a device slower than the mixer has a step above 1 and may pass several
        // samples per frame.
        while (phase_ >= 1.0) {
            phase_ -= 1.0;
            previous_ = next_;
            // Repeated addition can round differently from the product behind `need`; the bound
            // keeps an extra crossing from reading past the end.
            next_ = index < scratch_.size() ? scratch_[index] : 0;
            ++index;
        }
    }
}

OutputCallback::OutputCallback(std::uint32_t device_rate, std::uint32_t channels, std::shared_ptr<SharedMixer> shared)
    : resampler_(device_rate), channels_(channels), shared_(std::move(shared)) {}

void OutputCallback::fill(std::span<float> out) { resampler_.fill(out, channels_, *shared_); }

void OutputCallback::fill(std::span<std::int16_t> out) {
    floats_.resize(out.size());
    resampler_.fill(floats_, channels_, *shared_);
    // For example, 0.5 becomes 16383.5 and rounds to 16384.
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::clamp(std::round(static_cast<double>(floats_[i]) * 32767.0), -32768.0, 32767.0));
}

void OutputCallback::fill(std::span<std::uint16_t> out) {
    floats_.resize(out.size());
    resampler_.fill(floats_, channels_, *shared_);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Silence is the midpoint here: 0 becomes 32767.5 and rounds to 32768.
        const double f = std::clamp(static_cast<double>(floats_[i]), -1.0, 1.0);
        out[i] = static_cast<std::uint16_t>(std::clamp(std::round((f + 1.0) * 32767.5), 0.0, 65535.0));
    }
}

}  // namespace orv_audio::sink
