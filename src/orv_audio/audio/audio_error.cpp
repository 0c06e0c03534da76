/*
 * Makes the error texts of the audio code and reads whole files on its behalf. A failed read comes
 * back as a text without a path, which the caller can then pass through file_error.
 */
#include "orv_audio/audio/audio_error.hpp"

#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"

namespace orv_audio::audio {

using orv_core::Error;
using orv_core::format;
namespace files = orv_core::files;

Error song_index_out_of_range(std::uint32_t index) { return Error{format("song index {} is out of range", index)}; }

Error missing_song(std::uint32_t index) { return Error{format("song {} is missing", index)}; }

Error file_error(const std::filesystem::path& path, std::string_view error) {
    return Error{format("{}: {}", files::path_text(path), error)};
}

Error hmp_error(std::string_view label, std::string_view error) { return Error{format("{}: {}", label, error)}; }

orv_core::Result<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path, std::uint64_t limit) {
    files::ReadOutcome out = files::read_regular(path, limit);
    switch (out.fault) {
        case files::ReadFault::None: return std::move(out.bytes);
        case files::ReadFault::NotRegular: return Error{"not a regular file"};
        case files::ReadFault::TooLarge: return Error{format("larger than {} bytes", limit)};
        case files::ReadFault::Missing:
        case files::ReadFault::Io: break;
    }
    // Missing and Io leave the switch by break and share this return, so both carry the text
    // reported by the read, while the other faults get a phrase made here.
    return Error{out.system_text};
}

}  // namespace orv_audio::audio
