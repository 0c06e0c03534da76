// The errors of the audio code, as the texts the game and the launcher show: a song index
// out of range, a missing song, a file that cannot be read, a song that does not parse.
// The music library returns them; the engine passes them to its caller unchanged.
#pragma once

#include "orv_core/base/result.hpp"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace orv_audio::audio {

orv_core::Error song_index_out_of_range(std::uint32_t index);  // "song index {} is out of range"
orv_core::Error missing_song(std::uint32_t index);             // "song {} is missing"
orv_core::Error file_error(const std::filesystem::path& path, std::string_view error);  // "{}: {}"
orv_core::Error hmp_error(std::string_view label, std::string_view error);            // "{}: {}"

// The whole of a regular file of at most `limit` bytes (a link is refused). The error is
// the system's text or a short phrase, without the path: callers put the path in front.
orv_core::Result<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path, std::uint64_t limit);

}  // namespace orv_audio::audio
