// What the music-pack renderer asks of a SoundFont synthesizer: made with the render
// settings below and the SoundFont loaded, it takes one MIDI event at a time (each of which
// it may refuse with a text) and renders the next block of 64 stereo frames. FluidSynth
// serves in the program; tests use a recording fake.
#pragma once

#include "orv_core/base/result.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace orv_audio::render {

// The render settings.
inline constexpr std::uint32_t kRenderRate = 22050;
inline constexpr double kGain = 0.2;
inline constexpr int kPolyphony = 256;
inline constexpr int kMidiChannels = 16;  // channel 10 is the drum channel
inline constexpr int kAudioChannelPairs = 1;  // one stereo pair
inline constexpr int kAudioGroups = 1;
inline constexpr int kMinNoteLengthMs = 10;
inline constexpr bool kReverb = true;
inline constexpr bool kChorus = true;
inline constexpr std::size_t kBlockFrames = 64;

enum class MidiEventKind : std::uint8_t {
    NoteOff,          // key
    NoteOn,           // key, velocity
    KeyPressure,      // key, value
    ControlChange,    // controller, value
    AllNotesOff,
    AllSoundOff,
    ProgramChange,    // program
    ChannelPressure,  // value
    PitchBend,        // value 0..16383 in `a`
    SystemReset,
};

struct MidiEvent {
    MidiEventKind kind = MidiEventKind::SystemReset;
    std::uint8_t channel = 0;
    std::uint16_t a = 0;  // key, controller, program, pressure or bend value
    std::uint8_t b = 0;   // velocity or value
    bool operator==(const MidiEvent&) const = default;
};

class Synthesizer {
public:
    virtual ~Synthesizer() = default;
    virtual orv_core::Result<void> send(const MidiEvent& event) = 0;
    virtual void render_block(std::span<float, kBlockFrames> left, std::span<float, kBlockFrames> right) = 0;
};

// The SoundFont in use: where it is (the name it was given, and the file it resolves to),
// whether it came from ORV_SOUNDFONT, and the SHA-256 digest of its bytes, which is part of
// every render key.
struct SoundFont {
    std::filesystem::path path;
    std::filesystem::path resolved;
    bool is_override = false;
    std::array<std::uint8_t, 32> digest{};
};

// Makes a synthesizer with the render settings and the SoundFont loaded; the error is the
// whole text ("create MIDI synthesizer: {}", "load SoundFont override: {}", ...).
using SynthesizerMaker = std::function<orv_core::Result<std::unique_ptr<Synthesizer>>(const SoundFont&)>;

}  // namespace orv_audio::render
