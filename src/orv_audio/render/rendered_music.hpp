// The music pack: the 17 songs rendered once through a SoundFont synthesizer into 16-bit
// mono PCM at 22050 Hz and kept in one file, music.bin in the data root, which the game
// loads at start-up. The game (--prepare-music) and the launcher make it with
// `ensure_music_bin`, which renders only when no pack exists yet and never replaces one.
//
// music.bin, all integers little-endian:
//   0   8    "ORVMUSC" and a zero byte
//   8   4    version 1
//   12  4    sample rate 22050
//   16  4    track count 17
//   20  340  17 directory entries of 20 bytes: song index (u32), offset of the first
//            sample from the start of the file (u64), number of samples (u64)
//   360 ...  the tracks' samples, back to back in index order (i16)
// The reader takes the entries in any order and lets tracks overlap, but their samples
// together may take at most kPackDecodedPerFileByte times the file's size: a crafted
// directory cannot make it allocate more than the file holds.
#pragma once

#include "orv_audio/library/music_library.hpp"
#include "orv_audio/mixer/effect_library.hpp"
#include "orv_audio/render/synthesizer.hpp"
#include "orv_core/base/result.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv_audio::render {

inline constexpr std::uint32_t kPackVersion = 1;
inline constexpr std::uint64_t kPackHeaderBytes = 20;
inline constexpr std::uint64_t kPackEntryBytes = 20;
inline constexpr std::uint64_t kPackDataStart = kPackHeaderBytes + library::kSongCount * kPackEntryBytes;  // 360
inline constexpr std::uint64_t kPackDecodedPerFileByte = 1;
// What a render key is made from besides the song: the renderer and its settings.
inline constexpr std::string_view kRenderParameters = "orv-tonewell-v2;mono-s16;22050;gain=0.2;tail=1s";

// The render key of a song: SHA-256 over the render parameters, the index (u32 LE), the
// SoundFont's digest and the song's HMP bytes, as 64 lower-case hex digits.
std::string render_key(std::uint32_t index, const std::array<std::uint8_t, 32>& soundfont_digest,
                       std::span<const std::uint8_t> hmp);

// How the songs are rendered. By default with FluidSynth, one worker per core, and the
// progress lines on standard error.
struct RenderOptions {
    unsigned workers = 0;  // 0: one per core
    SynthesizerMaker make_synthesizer;  // empty: FluidSynth
    std::function<void(const std::string& line)> progress;  // empty: standard error
};

struct RenderedMusic {
    std::map<std::uint32_t, mixer::Samples> tracks;  // song index -> samples

    // Renders and installs the pack at `pack` unless something exists there already.
    // True when it was written, false when a pack was present (or appeared meanwhile).
    static orv_core::Result<bool> ensure_music_bin(const library::MusicLibrary& songs, const std::filesystem::path& pack,
                                                   const RenderOptions& options = {});
    static orv_core::Result<RenderedMusic> load_music_bin(const std::filesystem::path& pack);
    // Renders every song the library has, through the per-song render cache in
    // `folder`/music. The map and the error (that of the first failing song by index) do
    // not depend on the number of workers.
    static orv_core::Result<RenderedMusic> prepare(const library::MusicLibrary& songs, const std::filesystem::path& folder,
                                                   const RenderOptions& options = {});
};

// The file image of a complete set of tracks, built in one buffer of its exact size.
orv_core::Result<std::vector<std::uint8_t>> music_bin_image(const RenderedMusic& music);
// The tracks of a pack image (what `load_music_bin` reads).
orv_core::Result<RenderedMusic> parse_music_bin(std::span<const std::uint8_t> image);

}  // namespace orv_audio::render
