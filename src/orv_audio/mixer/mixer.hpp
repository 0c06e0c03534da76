// The effect mixer: the game's sound requests turned into one stream of signed 16-bit mono
// samples at 22050 Hz. Effects are played by a fixed table of 40 effect ids on 16 voices
// with linear-interpolation pitch change; three clip layers with smoothed gain changes
// serve the hyperspace sound; one effect stream carries a cutscene's soundtrack and one
// music stream the rendered song. The mixer knows nothing of devices or threads: the
// sample sink owns it behind its lock and the output thread asks it for samples.
#pragma once

#include "orv_audio/mixer/effect_library.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace orv_audio::mixer {

inline constexpr std::uint32_t kOutputRate = 22050;
inline constexpr std::size_t kVoices = 16;
inline constexpr std::size_t kLayers = 3;

// One row of the effect table: the sample's name, an offset added to the playback rate,
// and how many times the sample plays back to back.
struct EffectRow {
    std::string_view sample;
    std::int32_t rate_offset;
    std::uint8_t plays;
};

// Indexed by effect id.
inline constexpr EffectRow kEffects[] = {
    {"nowt", 0, 1},             // 0
    {"nowt", 0, 1},             // 1
    {"nowt", 0, 1},             // 2
    {"nowt", 0, 1},             // 3
    {"nowt", 0, 1},             // 4
    {"shipexp", 0, 1},          // 5
    {"missexpl", 0, 1},         // 6
    {"nowt", 0, 1},             // 7
    {"nowt", 0, 1},             // 8
    {"nowt", 0, 1},             // 9
    {"laser1", 0, 1},           // 10
    {"laser2", 0, 1},           // 11
    {"airopen", 0, 1},          // 12
    {"airopen", 0, 1},          // 13
    {"wind", -16384, 1},        // 14
    {"station", 0, 50},         // 15
    {"station", 4096, 50},      // 16
    {"nowt", 0, 1},             // 17
    {"airopen", 0, 1},          // 18
    {"airopen", 0, 1},          // 19
    {"bip", 0, 1},              // 20
    {"bip", 0, 1},              // 21
    {"bong", 0, 1},             // 22
    {"chime", 0, 1},            // 23
    {"nowt", 0, 1},             // 24
    {"ecm", 0, 2},              // 25
    {"necm", 0, 2},             // 26
    {"shipexp", 0, 1},          // 27
    {"missexpl", 0, 1},         // 28
    {"damage", 0, 1},           // 29
    {"siren", 0, 3},            // 30
    {"boom", 0, 1},             // 31
    {"launch", 0, 1},           // 32
    {"hype", 0, 1},             // 33
    {"nowt", 0, 1},             // 34
    {"laser3", 0, 1},           // 35
    {"laser4", 0, 1},           // 36
    {"wind", -16384, 1},        // 37
    {"nowt", 0, 1},             // 38
    {"camera", 0, 1},           // 39
};
static_assert(std::size(kEffects) == 40);

// Ids that never sound twice at once. The engine hum (16) is retuned in place when it is
// asked for again; the others ignore a second request while they play.
inline constexpr std::uint8_t kRetunedId = 16;
inline constexpr std::uint8_t kSingleVoiceIds[] = {14, 15, 16, 25, 26, 30, 31, 37};
// The effect whose voice a request may take over when all 16 are busy.
inline constexpr std::uint8_t kInterruptibleId = 11;

// The volume curve of voices, streams and layers: 0 for volume 0, 1.0 from volume 63 on.
double curve(std::uint8_t volume);

struct Voice {
    std::shared_ptr<const EffectSample> sample;
    double position = 0.0;  // in source samples
    double step = 1.0;      // source samples per output sample
    double gain = 0.0;
    std::uint8_t id = 0;
    std::uint8_t repeats = 0;  // plays still to come after this one
};

struct Layer {
    Samples clip;
    std::size_t position = 0;
    double gain = 0.0;
    double target = 0.0;
    bool looping = false;
};

struct Stream {
    Samples samples;
    std::size_t position = 0;
    double gain = 0.0;
};

class Mixer {
public:
    explicit Mixer(std::shared_ptr<const EffectLibrary> effects);

    // Starts effect `id` (ids above 39 do nothing) at `volume`; a negative `rate` means 22050.
    void play(std::uint8_t id, std::uint8_t volume, std::int32_t rate);
    void play_stream(Samples samples, std::uint8_t volume);
    void play_music_stream(Samples samples, std::uint8_t volume);
    void play_layer(std::uint8_t layer, Samples clip, double gain, bool looping);

    void set_layer_target(std::uint8_t layer, double gain);
    void stop_layer(std::uint8_t layer);
    void set_music_stream_volume(std::uint8_t volume);
    void stop_stream();
    void stop_music_stream();
    void set_effects(std::shared_ptr<const EffectLibrary> effects);
    // Empties the voices, the effect stream and the layers; the music stream goes on.
    void stop_all();

    // Fills the whole buffer. Allocates nothing.
    void mix_into(std::span<std::int16_t> out);

    const std::array<std::optional<Voice>, kVoices>& voices() const { return voices_; }
    const std::array<std::optional<Layer>, kLayers>& layers() const { return layers_; }
    const std::optional<Stream>& effect_stream() const { return effect_stream_; }
    const std::optional<Stream>& music_stream() const { return music_stream_; }

private:
    std::array<std::optional<Layer>, kLayers> layers_;
    std::shared_ptr<const EffectLibrary> effects_;
    std::array<std::optional<Voice>, kVoices> voices_;
    std::optional<Stream> effect_stream_;
    std::optional<Stream> music_stream_;
};

}  // namespace orv_audio::mixer
