/*
 * Writes a synthetic installation for a release, has the cache assembly build an archive from it
 * and remembers the result per release.
 */
#include "support/install/installation_cache.hpp"

#include "orv_convert/embedded/layouts.hpp"
#include "orv_tools/cache/assembly.hpp"

#include <map>

namespace orv_test::install {

Options options_of(exe::Release release) {
    if (release == exe::Release::Cd) return {"VESSAMND.EXE", true};
    if (release == exe::Release::Floppy) return {"VESSAMND.DAT", false};
    return {};
}

// The executable is read only during construction: the folder writes its bytes and the recognition
// keeps its size and digest.
SyntheticInstallation::SyntheticInstallation(const exe::SyntheticExe& x)
    : folder(x.exe, x.mission_dat, options_of(x.release)),
      recognition({{orv_convert::embedded::profile_of(x.release), &x.exe}}, x.mission_dat) {}

const orv_core::Result<std::vector<std::uint8_t>>& installation_cache(exe::Release release) {
    static std::map<exe::Release, orv_core::Result<std::vector<std::uint8_t>>> built;
    // Errors are stored like archives, so a failed build is not tried again. Map nodes do not
    // move, so references returned earlier stay valid when another release is added.
    auto found = built.find(release);
    if (found == built.end()) {
        const SyntheticInstallation installation(exe::synthetic_exe(release));
        found = built.emplace(release, orv_tools::cache::build_bytes(installation.folder.game(),
                                                                     installation.recognition.tables()))
                    .first;
    }
    return found->second;
}

}  // namespace orv_test::install
