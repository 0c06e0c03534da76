// The SoundFont the songs are rendered with: the file named by ORV_SOUNDFONT when it is
// set, else the General MIDI SoundFont of the system's sounds/sf2 folder (the Debian
// package fluid-soundfont-gm). None is shipped with the program.
#pragma once

#include "orv_audio/render/synthesizer.hpp"

#include <string_view>

namespace orv_audio::render {

inline constexpr std::string_view kSoundFontVariable = "ORV_SOUNDFONT";
// A symbolic link to the system's chosen General MIDI SoundFont; it is resolved before
// the file is read.
inline constexpr std::string_view kSystemSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";
// A SoundFont is one RIFF chunk: it cannot be larger.
inline constexpr std::uint64_t kSoundFontLimit = 0xFFFFFFFFull + 8;

// Reads the SoundFont in use and digests it. Errors: "read SoundFont override {}: {}" or
// "read General MIDI SoundFont {}: {}" (path, reason).
orv_core::Result<SoundFont> choose_soundfont();

}  // namespace orv_audio::render
