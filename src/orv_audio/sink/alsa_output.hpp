// The sound device through ALSA: a PCM opened by name ("default" for the game), set up for
// interleaved frames at the rate and channel count the device grants, and a thread that
// writes what the output callback fills until the output is dropped. The thread never
// throws; errors of the running stream are printed and the stream goes on.
#pragma once

#include "orv_audio/sink/resampler.hpp"
#include "orv_core/base/result.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace orv_audio::sink {

inline constexpr std::string_view kDefaultDevice = "default";
// What is asked of a device that has no configuration of its own; it grants what it can.
inline constexpr std::uint32_t kRequestedRate = 48000;
inline constexpr std::uint32_t kRequestedChannels = 2;

// The sample formats a device accepts, of those the callback writes, and the name of the
// device's first format for the message when it accepts none of them.
struct FormatOffer {
    bool float32 = false;
    bool signed16 = false;
    bool unsigned16 = false;
    std::string first_name;
};

// Float first, then signed and unsigned 16-bit; anything else is refused with
// "unsupported audio sample format: {}".
orv_core::Result<SampleFormat> choose_sample_format(const FormatOffer& offer);

class AlsaOutput {
public:
    // Opens the PCM `device`, sets it up and starts the writing thread over `shared`.
    static orv_core::Result<std::unique_ptr<AlsaOutput>> open(std::string_view device, std::shared_ptr<SharedMixer> shared);
    // Stops the thread and closes the PCM.
    ~AlsaOutput();
    AlsaOutput(const AlsaOutput&) = delete;
    AlsaOutput& operator=(const AlsaOutput&) = delete;

    std::uint32_t rate() const { return rate_; }
    std::uint32_t channels() const { return channels_; }
    SampleFormat sample_format() const { return format_; }

    struct Device;  // the open PCM

private:
    AlsaOutput() = default;
    void run() noexcept;
    template <class T>
    void write_loop() noexcept;

    std::unique_ptr<Device> device_;
    std::uint32_t rate_ = 0;
    std::uint32_t channels_ = 0;
    std::uint64_t period_frames_ = 0;
    SampleFormat format_ = SampleFormat::Float32;
    std::unique_ptr<OutputCallback> callback_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace orv_audio::sink
