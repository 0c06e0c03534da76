// The titles of the sixteen music tracks that the sound page lists, in track order. Each
// names one of the DOS game's pieces with its composer or performers, which only the DOS
// game's own options screen can tell; none is known here yet. An empty entry is shown as
// "Track N: title unknown", so a missing title is visible on the page rather than guessed.
#pragma once

#include <array>
#include <string_view>

namespace orvane::prefs {

inline constexpr std::array<std::string_view, 16> kMusicTrackTitles = {{
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
}};

}  // namespace orvane::prefs
