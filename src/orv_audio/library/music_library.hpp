// The music library: the DOS game's 17 songs by their audio index. It holds the songs' HMP
// bytes taken from the content cache and falls back to HMP files in a folder (the game
// folder's MUSIC). The audio index is this module's own numbering: the content cache numbers
// the same songs alphabetically, so the two are joined by name, never by number.
#pragma once

#include "orv_core/audio/hmp.hpp"
#include "orv_core/base/result.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv_audio::library {

inline constexpr std::uint32_t kSongCount = 17;

// Index -> name; the name is used in asset ids ("base:music/<name>"), file names, labels,
// and as the song's title in the music pack's progress lines.
inline constexpr std::array<std::string_view, kSongCount> kSongNames = {
    "qqvolken",   // 0
    "qqatmosp",   // 1
    "qqtravel",   // 2
    "qqdrama",    // 3
    "qqsuspen",   // 4
    "qqrock",     // 5
    "qqescape",   // 6
    "qqparadi",   // 7
    "qqvolken2",  // 8
    "hallking",   // 9
    "intro",      // 10
    "babayaga",   // 11
    "barem",      // 12
    "jupalt",     // 13
    "valkries",   // 14
    "bluedan",    // 15
    "ggofkiev",   // 16
};

// The audio index of a song name (ASCII case ignored), for joining other numberings.
std::optional<std::uint32_t> song_index(std::string_view name);

// Songs larger than this are not read from the folder.
inline constexpr std::uint64_t kSongFileLimit = 16u << 20;

class MusicLibrary {
public:
    explicit MusicLibrary(std::filesystem::path folder = {}) : folder_(std::move(folder)) {}

    // Stores the bytes of song 0..16; a larger index is ignored.
    void insert_hmp(std::uint32_t index, std::vector<std::uint8_t> bytes);
    // The song's bytes: held in memory, else read from its file in the folder.
    orv_core::Result<std::vector<std::uint8_t>> source_bytes(std::uint32_t index) const;
    // The first of NAME.HMP, name.hmp, name.HMP that exists in the folder.
    std::optional<std::filesystem::path> path_for(std::uint32_t index) const;
    // The song parsed; a parse error is labelled with the file's path, or with
    // "<cache:base:music:NAME>" for bytes held in memory.
    orv_core::Result<orv_core::hmp::HmpSong> load(std::uint32_t index) const;

    // Whether the song has a source at all: bytes held, or a file.
    bool has_song(std::uint32_t index) const { return held_.contains(index) || path_for(index).has_value(); }
    const std::filesystem::path& folder() const { return folder_; }

private:
    // A song's bytes and the label its parse errors carry.
    struct Source {
        std::vector<std::uint8_t> bytes;
        std::string label;
    };
    orv_core::Result<Source> source(std::uint32_t index) const;

    std::filesystem::path folder_;
    std::map<std::uint32_t, std::vector<std::uint8_t>> held_;
};

}  // namespace orv_audio::library
