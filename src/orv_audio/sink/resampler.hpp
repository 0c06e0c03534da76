// The output side of the mixer: the mixer behind its one lock, the resampler that turns
// its 22050 Hz mono samples into frames at the device's rate and channel count by linear
// interpolation, and the callback that writes those frames in the device's sample format.
// The resampler and the callback belong to the output thread; only the mixer is shared.
#pragma once

#include "orv_audio/mixer/mixer.hpp"

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace orv_audio::sink {

// The mixer and the mutex that the game thread and the output thread both take around
// each whole operation on it.
struct SharedMixer {
    explicit SharedMixer(std::shared_ptr<const mixer::EffectLibrary> effects) : mixer(std::move(effects)) {}
    std::mutex mutex;
    mixer::Mixer mixer;
};

class Resampler {
public:
    // A rate of 0 counts as 1.
    explicit Resampler(std::uint32_t device_rate);

    // Fills `out` with whole frames of `channels` values (at least 1), every channel of a
    // frame the same; values left over after the last whole frame are 0. The mixer is asked
    // for the samples these frames need, under its lock. Phase and the two samples either
    // side of it carry over to the next call, so the stream is continuous across buffers.
    void fill(std::span<float> out, std::uint32_t channels, SharedMixer& shared);

    double step() const { return step_; }

private:
    std::vector<std::int16_t> scratch_;  // grows to the largest need seen, never shrinks
    double phase_ = 0.0;                 // 0 <= phase < 1 between calls
    double step_;                        // mixer samples per device frame
    std::int16_t previous_ = 0;
    std::int16_t next_ = 0;
    bool primed_ = false;
};

enum class SampleFormat : std::uint8_t { Float32, Signed16, Unsigned16 };

// What the output thread runs for each device buffer: the resampler, and for the 16-bit
// formats a float scratch list converted value by value.
class OutputCallback {
public:
    OutputCallback(std::uint32_t device_rate, std::uint32_t channels, std::shared_ptr<SharedMixer> shared);

    void fill(std::span<float> out);
    // f x 32767, rounded half away from zero, clamped to -32768..32767.
    void fill(std::span<std::int16_t> out);
    // (clamp(f, -1, 1) + 1) x 32767.5, rounded half away from zero, clamped to 0..65535.
    void fill(std::span<std::uint16_t> out);

private:
    Resampler resampler_;
    std::uint32_t channels_;
    std::shared_ptr<SharedMixer> shared_;
    std::vector<float> floats_;
};

}  // namespace orv_audio::sink
