#include "orvane/hyperspace_sound/hyperspace_sound.hpp"

#include "orv_core/base/format.hpp"

#include <algorithm>
#include <ostream>

namespace orvane::hyperspace_sound {

namespace {

constexpr std::uint8_t kRampUpLayer = 0;
constexpr std::uint8_t kDroneLayer = 1;
constexpr std::uint8_t kRampDownLayer = 2;
constexpr std::uint8_t kVolume = 63;
// The part of the ramp-up that a transit begun without its charge leaves out.
constexpr double kSkippedCharge = 5.0;
// A transit first seen later than this after it began gets no ramp-up.
constexpr double kLateStart = 0.5;

double seconds(const orv_audio::mixer::Samples& clip) { return static_cast<double>(clip->size()) / kRate; }

}  // namespace

HyperspaceSound HyperspaceSound::create(std::optional<Clips> clips) {
    HyperspaceSound sound;
    sound.clips_ = std::move(clips);
    return sound;
}

void HyperspaceSound::update(orv_audio::audio::Audio& audio, bool charging, std::optional<Transit> transit) {
    if (!clips_) return;
    if (transit) {
        transit_frame(audio, *transit);
    } else if (charging) {
        if (ramp_up_started_) return;
        ramp_up_started_ = true;
        audio.stop_layer(kRampDownLayer);
        audio.play_layer(kRampUpLayer, clips_->ramp_up, kVolume, 1.0, false);
    } else if (ramp_up_started_ || in_transit_) {
        // A cancelled charge or a finished transit; the ramp-down plays to its end.
        audio.stop_layer(kRampUpLayer);
        audio.stop_layer(kDroneLayer);
        ramp_up_started_ = false;
        in_transit_ = false;
    }
}

void HyperspaceSound::transit_frame(orv_audio::audio::Audio& audio, Transit t) {
    const double d0 = seconds(clips_->ramp_up);
    const double d2 = seconds(clips_->ramp_down);
    const double skipped = std::min(d0, kSkippedCharge);
    if (!in_transit_) {
        in_transit_ = true;
        drone_playing_ = false;
        ramp_down_started_ = false;
        if (t.elapsed <= kLateStart && !ramp_up_started_) {
            // Begun without the charge sound: the ramp-up from its 5-second mark (possibly
            // nothing of it).
            audio.stop_layer(kRampDownLayer);
            const std::size_t from = std::min(static_cast<std::size_t>(skipped * kRate), clips_->ramp_up->size());
            auto rest = std::make_shared<const std::vector<std::int16_t>>(clips_->ramp_up->begin() + static_cast<std::ptrdiff_t>(from),
                                                                          clips_->ramp_up->end());
            audio.play_layer(kRampUpLayer, std::move(rest), kVolume, 1.0, false);
        }
        ramp_up_started_ = false;
    }

    // The drone runs from one second before the ramp-up's part after its first 5 seconds
    // runs out to one second after the ramp-down begins, fading over its first and last second.
    const double start = d0 - skipped - 1.0;
    const double end = t.total - d2 + 1.0;
    double fade = 0.0;
    if (start < end) fade = std::min(std::clamp(t.elapsed - start, 0.0, 1.0), std::clamp(end - t.elapsed, 0.0, 1.0));
    if (drone_playing_) {
        audio.set_layer_fade(kDroneLayer, kVolume, fade);
    } else if (fade > 0.0) {
        audio.play_layer(kDroneLayer, clips_->drone, kVolume, fade, true);
        drone_playing_ = true;
    }

    if (!ramp_down_started_ && t.elapsed >= std::max(t.total - d2, 0.0)) {
        audio.play_layer(kRampDownLayer, clips_->ramp_down, kVolume, 1.0, false);
        ramp_down_started_ = true;
    }
}

HyperspaceSound startup_sound(bool streaks, std::ostream& err) {
    if (!streaks) return HyperspaceSound::create(std::nullopt);
    auto clips = Clips::embedded();
    if (!clips) {
        err << orv_core::format("hyperspace sounds: {}\n", clips.error().text) << std::flush;
        return HyperspaceSound::create(std::nullopt);
    }
    return HyperspaceSound::create(std::move(*clips));
}

}  // namespace orvane::hyperspace_sound
