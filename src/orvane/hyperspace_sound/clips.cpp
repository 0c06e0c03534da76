// The program's own hyperspace clips, made by code at each start: no file of sound is
// carried. Each is an 8-bit mono PCM WAV image at 16,000 Hz that `read_wav` turns into the
// mixer's samples, so the clips take the same road as any replacement would.
#include "orv_convert/media/wav.hpp"
#include "orvane/hyperspace_sound/hyperspace_sound.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane::hyperspace_sound {

using orv_core::Error;
using orv_core::Result;

namespace {

constexpr std::uint32_t kClipRate = 16000;
constexpr std::uint32_t kRampUpSamples = 155824;
constexpr std::uint32_t kDroneSamples = 611170;
constexpr std::uint32_t kRampDownSamples = 86446;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The clips are far below the WAV size limit; an image that could not be made would be
// refused by `read_wav` as any broken clip is.
std::vector<std::uint8_t> wav8(const std::vector<std::uint8_t>& pcm) {
    auto wav = orv_convert::pcm_mono_wav(pcm, kClipRate, 8);
    return wav ? std::move(*wav) : std::vector<std::uint8_t>{};
}

std::uint8_t unsigned8(double value) { return static_cast<std::uint8_t>(std::clamp(std::lround(128.0 + value), 0L, 255L)); }

// An exponential sweep from f0 to f1 Hz over n samples with a fade in and out, and its
// second harmonic below it.
std::vector<std::uint8_t> sweep(std::uint32_t n, double f0, double f1, double rise, double fall) {
    std::vector<std::uint8_t> pcm(n);
    const double seconds = static_cast<double>(n) / kClipRate;
    const double ratio = std::log(f1 / f0);
    for (std::uint32_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kClipRate;
        const double phase = kTwoPi * f0 * seconds / ratio * (std::exp(ratio * t / seconds) - 1.0);
        const double envelope = std::min({1.0, t / rise, (seconds - t) / fall});
        pcm[i] = unsigned8(64.0 * envelope * (0.7 * std::sin(phase) + 0.3 * std::sin(2.0 * phase)));
    }
    return pcm;
}

}  // namespace

std::vector<std::uint8_t> ramp_up_wav() { return wav8(sweep(kRampUpSamples, 55.0, 440.0, 1.5, 0.05)); }

std::vector<std::uint8_t> ramp_down_wav() { return wav8(sweep(kRampDownSamples, 440.0, 45.0, 0.02, 2.0)); }

std::vector<std::uint8_t> drone_wav() {
    // Every partial makes a whole number of cycles over the clip (about 55, 110 and 165 Hz,
    // the first doubled 0.05 Hz apart for a slow beat), so the loop has no seam.
    struct Partial {
        std::uint64_t cycles;
        double amplitude;
    };
    constexpr Partial kPartials[] = {{2101, 20.0}, {2103, 20.0}, {4202, 13.0}, {6303, 7.0}};
    std::vector<std::uint8_t> pcm(kDroneSamples);
    for (std::uint32_t i = 0; i < kDroneSamples; ++i) {
        double value = 0.0;
        for (const Partial& p : kPartials) {
            const double turn = static_cast<double>(p.cycles * i % kDroneSamples) / kDroneSamples;
            value += p.amplitude * std::sin(kTwoPi * turn);
        }
        pcm[i] = unsigned8(value);
    }
    return wav8(pcm);
}

Result<Clips> Clips::from_wavs(std::span<const std::uint8_t> ramp_up, std::span<const std::uint8_t> drone,
                               std::span<const std::uint8_t> ramp_down) {
    struct Named {
        const char* name;
        std::span<const std::uint8_t> wav;
        orv_audio::mixer::Samples* into;
    };
    Clips clips;
    const Named order[] = {{"ramp up", ramp_up, &clips.ramp_up},
                           {"drone", drone, &clips.drone},
                           {"ramp down", ramp_down, &clips.ramp_down}};
    for (const Named& n : order) {
        auto samples = read_wav(n.wav);
        if (!samples) return Error{std::string(n.name) + ": " + samples.error().text};
        *n.into = std::make_shared<const std::vector<std::int16_t>>(std::move(*samples));
    }
    return clips;
}

Result<Clips> Clips::embedded() { return from_wavs(ramp_up_wav(), drone_wav(), ramp_down_wav()); }

}  // namespace orvane::hyperspace_sound
