// Fuzzes the reader of the music pack (music.bin): an accepted pack's tracks together hold
// at most as many sample bytes as the file, and written again as a pack they read back
// equal.
#include "orv_audio/render/rendered_music.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orv_audio::render;
    auto music = parse_music_bin(std::span<const std::uint8_t>(data, size));
    if (!music) return 0;
    std::size_t bytes = 0;
    for (const auto& [index, samples] : music->tracks) bytes += 2 * samples->size();
    if (bytes > size) std::abort();
    auto image = music_bin_image(*music);
    if (!image) std::abort();
    auto back = parse_music_bin(*image);
    if (!back || back->tracks.size() != music->tracks.size()) std::abort();
    for (const auto& [index, samples] : music->tracks)
        if (*back->tracks.at(index) != *samples) std::abort();
    return 0;
}
