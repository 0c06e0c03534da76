// Fuzzes the reader of the release service's latest-release answer on any bytes: a release
// read from it names only addresses under the repository (its page under the repository's
// address, its package and checksum list under the release downloads), and its version is
// its tag's; neither its failure text nor its tag as the pages show it, nor the version
// part that launcher.cfg keeps of it, holds a control character.
#include "orv_core/base/text.hpp"
#include "orv_launcher/update/release.hpp"
#include "round_trip.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace update = orv_launcher::update;
    constexpr std::string_view kWeb = "https://code.example/ostrelwright/orvane";
    const auto release = update::parse_release(orv_fuzz::text_of(data, size), kWeb);
    if (!release) {
        if (release.error().text.empty() || orv_core::text::has_control_character(release.error().text)) std::abort();
        return 0;
    }
    const std::string downloads = std::string(kWeb) + "/releases/download/";
    if (!release->page.starts_with(std::string(kWeb) + "/")) std::abort();
    if (release->asset && !release->asset->starts_with(downloads)) std::abort();
    if (release->checksums && !release->checksums->starts_with(downloads)) std::abort();
    if (update::parse_version(release->tag) != release->version) std::abort();
    if (orv_core::text::has_control_character(update::shown_tag(release->tag))) std::abort();
    if (orv_core::text::has_control_character(update::version_part(release->tag))) std::abort();
    return 0;
}
