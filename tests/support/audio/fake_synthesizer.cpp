/*
 * Stands in for a real synthesizer by logging the events it accepts and computing samples by
 * arithmetic, so equal input gives equal output. The block counter links both halves: it stamps
 * events and numbers the frames.
 */
#include "support/audio/fake_synthesizer.hpp"

namespace orv_test::audio {

using orv_audio::render::kBlockFrames;
using orv_audio::render::MidiEvent;
using orv_audio::render::MidiEventKind;

orv_core::Result<void> FakeSynthesizer::send(const MidiEvent& event) {
    // A refused event is neither logged nor added to the key sum. An empty optional matches
    // nothing, so by default everything is accepted.
    if (event.kind == refuse_kind || (event.kind == MidiEventKind::NoteOn && event.a == refuse_key))
        return orv_core::Error{"refused by the fake synthesizer"};
    if (event.kind == MidiEventKind::NoteOn) key_sum += event.a;
    sent.push_back({event, blocks});
    return {};
}

void FakeSynthesizer::render_block(std::span<float, kBlockFrames> l, std::span<float, kBlockFrames> r) {
    for (std::size_t i = 0; i < kBlockFrames; ++i) {
        // Frame numbers run on across blocks: with 64-frame blocks, i = 5 in block 2 is frame 133.
        const std::uint64_t f = blocks * kBlockFrames + i;
        const float quiet = static_cast<float>((key_sum + f) % 1000) / 32768.0f;
        l[i] = left ? left(f) : quiet;
        r[i] = right ? right(f) : quiet;
    }
    ++blocks;
}

orv_audio::render::SynthesizerMaker FakeMaker::maker() const {
    // The counter is shared with the FakeMaker, but refuse_key is copied when maker() is called,
    // so later changes to it have no effect.
    return [made = made, key = refuse_key](const orv_audio::render::SoundFont&)
               -> orv_core::Result<std::unique_ptr<orv_audio::render::Synthesizer>> {
        ++*made;
        auto synth = std::make_unique<FakeSynthesizer>();
        synth->refuse_key = key;
        return std::unique_ptr<orv_audio::render::Synthesizer>(std::move(synth));
    };
}

}  // namespace orv_test::audio
