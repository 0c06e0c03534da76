// Fuzzes the HMP song reader.
#include "orv_core/audio/hmp.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

// Parses the bytes as a song and computes the duration of an accepted one, dropping the result.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto song = orv_core::hmp::HmpSong::parse(std::span(data, size));
    if (song) (void)song->duration_ticks();
    return 0;
}
