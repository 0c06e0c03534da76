/*
 * Finds the HMP bytes of a song by its index and parses them on request. source() is the path
 * shared by load() and source_bytes(): held bytes win over a file, and the label returned with
 * them tells a parse error where they came from. Bytes read from the folder are not added to
 * held_, so each request reads the file again.
 */
#include "orv_audio/library/music_library.hpp"

#include "orv_audio/audio/audio_error.hpp"
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"

#include <algorithm>

namespace orv_audio::library {

using orv_core::Result;
namespace fs = std::filesystem;

std::optional<std::uint32_t> song_index(std::string_view name) {
    const std::string lower = orv_core::text::ascii_lower(name);
    const auto it = std::find(kSongNames.begin(), kSongNames.end(), lower);
    if (it == kSongNames.end()) return std::nullopt;
    return static_cast<std::uint32_t>(it - kSongNames.begin());
}

// The bound keeps the keys of held_ below kSongCount; has_song relies on this, as it looks in the
// map without checking the index.
void MusicLibrary::insert_hmp(std::uint32_t index, std::vector<std::uint8_t> bytes) {
    if (index < kSongCount) held_[index] = std::move(bytes);
}

Result<MusicLibrary::Source> MusicLibrary::source(std::uint32_t index) const {
    if (index >= kSongCount) return audio::song_index_out_of_range(index);
    if (const auto it = held_.find(index); it != held_.end())
        return Source{it->second, orv_core::format("<cache:base:music:{}>", kSongNames[index])};
    const std::optional<fs::path> path = path_for(index);
    if (!path) return audio::missing_song(index);
    auto bytes = audio::read_file(*path, kSongFileLimit);
    if (!bytes) return audio::file_error(*path, bytes.error().text);
    return Source{std::move(*bytes), orv_core::files::path_text(*path)};
}

Result<std::vector<std::uint8_t>> MusicLibrary::source_bytes(std::uint32_t index) const {
    ORV_TRY(Source s, source(index));
    return std::move(s.bytes);
}

std::optional<fs::path> MusicLibrary::path_for(std::uint32_t index) const {
    if (index >= kSongCount) return std::nullopt;
    const std::string_view name = kSongNames[index];
    const std::string names[] = {orv_core::text::ascii_upper(name) + ".HMP", std::string(name) + ".hmp", std::string(name) + ".HMP"};
    for (const std::string& n : names) {
        std::error_code ec;
        const fs::path p = folder_ / n;
        // symlink_status does not follow a link, so a link counts as found here and is refused
        // later by read_file. With ec given, a failed lookup does not throw but moves on to the
        // next spelling.
        if (fs::exists(fs::symlink_status(p, ec))) return p;
    }
    return std::nullopt;
}

Result<orv_core::hmp::HmpSong> MusicLibrary::load(std::uint32_t index) const {
    ORV_TRY(const Source s, source(index));
    auto song = orv_core::hmp::HmpSong::parse(s.bytes);
    if (!song) return audio::hmp_error(s.label, song.error().text);
    return song;
}

}  // namespace orv_audio::library
