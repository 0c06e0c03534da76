/*
 * Picks one SoundFont path, resolves it, reads the whole file and digests its bytes; the first
 * step that fails ends the search with an error naming the path as given.
 */
#include "orv_audio/render/soundfont.hpp"

#include "orv_audio/audio/audio_error.hpp"
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/sha256.hpp"

#include <cstdlib>
#include <string>

namespace orv_audio::render {

using orv_core::Error;
using orv_core::Result;
namespace fs = std::filesystem;

Result<SoundFont> choose_soundfont() {
    SoundFont font;
    // Being set is what counts, whatever the value: a bad override is an error and never falls
    // back to the system SoundFont.
    const char* named = std::getenv(std::string(kSoundFontVariable).c_str());
    font.is_override = named != nullptr;
    font.path = named ? fs::path(named) : fs::path(kSystemSoundFont);
    auto fail = [&](std::string_view why) {
        return Error{orv_core::format(font.is_override ? "read SoundFont override {}: {}" : "read General MIDI SoundFont {}: {}",
                                      orv_core::files::path_text(font.path), why)};
    };
    std::error_code ec;
    // canonical needs an existing file, so a missing one or a dangling link fails here, before any
    // read.
    font.resolved = fs::canonical(font.path, ec);
    if (ec) return fail(orv_core::files::system_text(ec.value()));
    auto bytes = audio::read_file(font.resolved, kSoundFontLimit);
    if (!bytes) return fail(bytes.error().text);
    font.digest = orv_core::sha256::digest(*bytes);
    return font;
}

}  // namespace orv_audio::render
