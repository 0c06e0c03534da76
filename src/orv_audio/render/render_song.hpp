// One song through the synthesizer: its events in the order (tick, track, position), each
// sent at the frame its tick falls on, then one second of tail after the last tick. The
// result is the song's track: signed 16-bit mono samples at 22050 Hz.
#pragma once

#include "orv_audio/render/synthesizer.hpp"
#include "orv_core/audio/hmp.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace orv_audio::render {

inline constexpr std::uint64_t kTailFrames = 22050;
// A track must fit a RIFF file of 16-bit samples.
inline constexpr std::uint64_t kMaxTrackSamples = 2147483647;

// floor(tick x tempo x 22050 / (max(division, 1) x 1,000,000)), in 128 bits.
unsigned __int128 frame_of_tick(std::uint64_t tick, std::uint32_t tempo, std::uint16_t division);

// The synthesizer's current block and how much of it has been used.
struct BlockReader {
    std::array<float, kBlockFrames> left{};
    std::array<float, kBlockFrames> right{};
    std::size_t used = kBlockFrames;  // a new block is rendered first
};

// Appends `frames` samples, (left + right) x 0.5 x 32767 rounded half away from zero and
// clamped, rendering a new block whenever the current one is used up.
void render_frames(Synthesizer& synth, BlockReader& block, std::uint64_t frames, std::vector<std::int16_t>& track);

// Resets the synthesizer and renders the whole song.
orv_core::Result<std::vector<std::int16_t>> render_song(Synthesizer& synth, const orv_core::hmp::HmpSong& song);

}  // namespace orv_audio::render
