// A synthesizer for tests of the music-pack renderer: it records every event with the
// number of 64-frame blocks rendered before it, can refuse one kind of event or one key,
// and renders blocks whose values the test chooses (by default a quiet ramp that depends
// on the events received, so that renders of different songs differ).
#pragma once

#include "orv_audio/render/synthesizer.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orv_test::audio {

struct SentEvent {
    orv_audio::render::MidiEvent event;
    std::uint64_t blocks = 0;  // blocks rendered before the event arrived
    bool operator==(const SentEvent&) const = default;
};

class FakeSynthesizer final : public orv_audio::render::Synthesizer {
public:
    // The left and right values of frame f (counted from the first block).
    using Level = std::function<float(std::uint64_t frame)>;

    orv_core::Result<void> send(const orv_audio::render::MidiEvent& event) override;
    void render_block(std::span<float, orv_audio::render::kBlockFrames> left,
                      std::span<float, orv_audio::render::kBlockFrames> right) override;

    std::optional<orv_audio::render::MidiEventKind> refuse_kind;
    std::optional<std::uint16_t> refuse_key;  // note-ons of this key are refused
    Level left, right;

    std::vector<SentEvent> sent;
    std::uint64_t blocks = 0;
    std::uint64_t key_sum = 0;  // the keys of the note-ons so far
};

// A maker of fake synthesizers that counts them and refuses note-ons of `refuse_key`.
struct FakeMaker {
    std::shared_ptr<std::atomic<int>> made = std::make_shared<std::atomic<int>>(0);
    std::optional<std::uint16_t> refuse_key;
    orv_audio::render::SynthesizerMaker maker() const;
};

}  // namespace orv_test::audio
