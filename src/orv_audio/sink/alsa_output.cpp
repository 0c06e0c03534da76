#include "orv_audio/sink/alsa_output.hpp"

#include "orv_core/base/format.hpp"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <vector>

namespace orv_audio::sink {

using orv_core::Error;
using orv_core::format;
using orv_core::Result;

struct AlsaOutput::Device {
    snd_pcm_t* pcm = nullptr;
    ~Device() {
        if (!pcm) return;
        snd_pcm_drop(pcm);
        snd_pcm_close(pcm);
    }
};

namespace {

// alsa-lib prints its own diagnostics on standard error (eight lines when there is no
// card); the program reports the failure itself, once, in its own words.
void ignore_alsa_message(const char*, int, const char*, int, const char*, ...) {}

void silence_alsa() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(ignore_alsa_message); });
}

std::string alsa_text(long error) { return snd_strerror(static_cast<int>(error)); }

// How long a period lasts: the size asked of the device, and the pause after a failed write.
constexpr std::uint32_t kPeriodsPerSecond = 100;
constexpr std::uint32_t kPeriodsPerBuffer = 4;
// How long the thread waits for room in the device's buffer before it looks at its stop flag.
constexpr int kWaitMilliseconds = 100;

FormatOffer offer_of(snd_pcm_t* pcm, snd_pcm_hw_params_t* hw) {
    FormatOffer offer;
    offer.float32 = snd_pcm_hw_params_test_format(pcm, hw, SND_PCM_FORMAT_FLOAT) == 0;
    offer.signed16 = snd_pcm_hw_params_test_format(pcm, hw, SND_PCM_FORMAT_S16) == 0;
    offer.unsigned16 = snd_pcm_hw_params_test_format(pcm, hw, SND_PCM_FORMAT_U16) == 0;
    snd_pcm_format_mask_t* mask = nullptr;
    snd_pcm_format_mask_alloca(&mask);
    snd_pcm_hw_params_get_format_mask(hw, mask);
    for (int f = 0; f <= SND_PCM_FORMAT_LAST; ++f) {
        if (snd_pcm_format_mask_test(mask, static_cast<snd_pcm_format_t>(f))) {
            const char* name = snd_pcm_format_name(static_cast<snd_pcm_format_t>(f));
            offer.first_name = name ? name : "unknown";
            break;
        }
    }
    return offer;
}

snd_pcm_format_t alsa_format(SampleFormat f) {
    switch (f) {
        case SampleFormat::Float32: return SND_PCM_FORMAT_FLOAT;
        case SampleFormat::Signed16: return SND_PCM_FORMAT_S16;
        case SampleFormat::Unsigned16: return SND_PCM_FORMAT_U16;
    }
    return SND_PCM_FORMAT_UNKNOWN;
}

}  // namespace

Result<SampleFormat> choose_sample_format(const FormatOffer& offer) {
    if (offer.float32) return SampleFormat::Float32;
    if (offer.signed16) return SampleFormat::Signed16;
    if (offer.unsigned16) return SampleFormat::Unsigned16;
    return Error{format("unsupported audio sample format: {}", offer.first_name)};
}

Result<std::unique_ptr<AlsaOutput>> AlsaOutput::open(std::string_view device, std::shared_ptr<SharedMixer> shared) {
    silence_alsa();
    std::unique_ptr<AlsaOutput> out(new AlsaOutput());
    out->device_ = std::make_unique<Device>();
    // Non-blocking: a busy device is refused at once, and the thread never waits in a write
    // longer than it takes to notice that the output is being dropped.
    const std::string name(device);
    int err = snd_pcm_open(&out->device_->pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (err < 0) {
        out->device_->pcm = nullptr;
        if (err == -ENOENT && device == kDefaultDevice) return Error{"no default audio output device"};
        return Error{"open audio output: " + alsa_text(err)};
    }
    snd_pcm_t* pcm = out->device_->pcm;

    // ALSA has no default configuration to ask for: the device is asked for 48000 Hz and
    // two channels and grants what it can.
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    unsigned int channels = kRequestedChannels;
    unsigned int rate = kRequestedRate;
    if ((err = snd_pcm_hw_params_any(pcm, hw)) < 0 || (err = snd_pcm_hw_params_set_channels_near(pcm, hw, &channels)) < 0 ||
        (err = snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr)) < 0)
        return Error{"query default audio format: " + alsa_text(err)};
    ORV_TRY(const SampleFormat sample_format, choose_sample_format(offer_of(pcm, hw)));

    if ((err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0 ||
        (err = snd_pcm_hw_params_set_format(pcm, hw, alsa_format(sample_format))) < 0)
        return Error{"open audio output: " + alsa_text(err)};
    // The period and buffer sizes are wishes: a device that cannot meet them picks its own.
    snd_pcm_uframes_t period = std::max<snd_pcm_uframes_t>(rate / kPeriodsPerSecond, 1);
    snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr);
    snd_pcm_uframes_t buffer = period * kPeriodsPerBuffer;
    snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer);
    if ((err = snd_pcm_hw_params(pcm, hw)) < 0) return Error{"open audio output: " + alsa_text(err)};
    snd_pcm_hw_params_get_period_size(hw, &period, nullptr);

    out->rate_ = rate;
    out->channels_ = channels;
    out->period_frames_ = std::max<snd_pcm_uframes_t>(period, 1);
    out->format_ = sample_format;
    out->callback_ = std::make_unique<OutputCallback>(rate, channels, std::move(shared));
    try {
        out->thread_ = std::thread([p = out.get()] { p->run(); });
    } catch (const std::system_error& e) {
        return Error{format("start audio output: {}", e.what())};
    }
    return out;
}

AlsaOutput::~AlsaOutput() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
}

void AlsaOutput::run() noexcept {
    switch (format_) {
        case SampleFormat::Float32: write_loop<float>(); break;
        case SampleFormat::Signed16: write_loop<std::int16_t>(); break;
        case SampleFormat::Unsigned16: write_loop<std::uint16_t>(); break;
    }
}

template <class T>
void AlsaOutput::write_loop() noexcept {
    snd_pcm_t* pcm = device_->pcm;
    std::vector<T> buffer(period_frames_ * channels_);
    long last_reported = 0;  // an error that keeps coming back is printed once
    while (!stop_.load()) {
        callback_->fill(std::span<T>(buffer));
        const T* data = buffer.data();
        snd_pcm_uframes_t left = period_frames_;
        while (left > 0 && !stop_.load()) {
            const snd_pcm_sframes_t n = snd_pcm_writei(pcm, data, left);
            if (n == -EAGAIN) {
                snd_pcm_wait(pcm, kWaitMilliseconds);
                continue;
            }
            if (n < 0) {
                if (snd_pcm_recover(pcm, static_cast<int>(n), 1) == 0) continue;
                if (n != last_reported) {
                    const std::string line = format("audio stream error: {}\n", alsa_text(n));
                    std::fputs(line.c_str(), stderr);
                    last_reported = n;
                }
                // The buffer is dropped; the next one is tried after a period's pause.
                std::this_thread::sleep_for(std::chrono::milliseconds(1000 / kPeriodsPerSecond));
                break;
            }
            last_reported = 0;
            data += static_cast<std::size_t>(n) * channels_;
            left -= static_cast<snd_pcm_uframes_t>(n);
        }
    }
}

}  // namespace orv_audio::sink
