// The hyperspace jump's own sound: a rising "ramp up" clip while the drive charges, a
// looping drone through the transit and a falling "ramp down" as the ship arrives, on the
// effect mixer's three clip layers (0, 1 and 2) through the `audio::Audio` layer calls; it
// does not go through the numbered sound events. The three clips are the program's own,
// made by code at each start as 8-bit WAV images and decoded once by `read_wav`;
// `HyperspaceSound::update` drives them frame by frame from the world tick.
#pragma once

#include "orv_audio/audio/audio.hpp"
#include "orv_audio/mixer/effect_library.hpp"
#include "orv_core/base/result.hpp"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <vector>

namespace orvane::hyperspace_sound {

inline constexpr double kRate = 22050.0;

// A RIFF WAVE image as signed 16-bit mono samples at 22050 Hz. Unlike the effect decoder
// it accepts 8- and 16-bit, mono and stereo PCM at any rate; a chunk that runs past the end
// is cut there; a later chunk of a kind replaces an earlier one; a "fmt " body shorter than
// 16 bytes is passed over. Errors: "not a RIFF WAVE file", "no fmt chunk", "format {} is not
// PCM", "{} channel(s), {}-bit, {} Hz", "no data chunk".
orv_core::Result<std::vector<std::int16_t>> read_wav(std::span<const std::uint8_t> bytes);

// The three clips, shared read-only with the mixer.
struct Clips {
    orv_audio::mixer::Samples ramp_up;
    orv_audio::mixer::Samples drone;
    orv_audio::mixer::Samples ramp_down;

    // Decodes the three images in the order ramp up, drone, ramp down; the first failure
    // ends the work with "{}: {}" (the clip's name, the text of read_wav).
    static orv_core::Result<Clips> from_wavs(std::span<const std::uint8_t> ramp_up, std::span<const std::uint8_t> drone,
                                             std::span<const std::uint8_t> ramp_down);
    // The program's own clips.
    static orv_core::Result<Clips> embedded();
};

// The WAV images the program makes at each start (8-bit mono PCM at 16,000 Hz): a rising
// sweep of 155,824 samples, a drone of 611,170 samples whose partials close whole cycles so
// that it loops without a seam, and a falling sweep of 86,446 samples.
std::vector<std::uint8_t> ramp_up_wav();
std::vector<std::uint8_t> drone_wav();
std::vector<std::uint8_t> ramp_down_wav();

// The current transit in real time.
struct Transit {
    double elapsed = 0.0;  // seconds since the transit began
    double total = 0.0;    // seconds the transit lasts
};

class HyperspaceSound {
public:
    // With clips, or none (the game then falls back to its periodic hum).
    static HyperspaceSound create(std::optional<Clips> clips);

    // Once in every frame of the game: `charging` while a jump charges and its transit has
    // not begun; `transit` while one runs.
    void update(orv_audio::audio::Audio& audio, bool charging, std::optional<Transit> transit);

    bool has_clips() const { return clips_.has_value(); }
    bool ramp_up_started() const { return ramp_up_started_; }
    bool in_transit() const { return in_transit_; }
    bool drone_playing() const { return drone_playing_; }
    bool ramp_down_started() const { return ramp_down_started_; }

private:
    void transit_frame(orv_audio::audio::Audio& audio, Transit t);

    std::optional<Clips> clips_;
    bool ramp_up_started_ = false;
    bool in_transit_ = false;
    bool drone_playing_ = false;
    bool ramp_down_started_ = false;
};

// Start-up's hyperspace sound: with the `hyperspace_streaks` enhancement on, the program's
// clips (a failure is printed on `err` as "hyperspace sounds: {}\n" and leaves them out);
// off, none.
HyperspaceSound startup_sound(bool streaks, std::ostream& err);

}  // namespace orvane::hyperspace_sound
