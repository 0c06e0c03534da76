// Fuzzes the reader of launcher.cfg on what the launcher's file read lets through (at most
// its size limit of UTF-8 text): the text written from the settings read must read back
// equal and write again unchanged, and hold no control character but the line feed that
// ends each setting. The input's bytes are also a folder's name, which any bytes may be:
// one that the file can keep (no control character, no white space at its ends, which the
// reader trims) must come back byte for byte through UTF-8 text.
#include "orv_core/base/text.hpp"
#include "orv_launcher/config/launcher_file.hpp"
#include "round_trip.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orv_launcher::config::Launcher;
    const auto text = orv_fuzz::text_of(data, size);
    const Launcher base = Launcher::defaults("/orv-fuzz-root");
    if (!text.empty() && orv_core::text::trim(text) == text && !orv_launcher::config::folder_refusal(std::string(text))) {
        Launcher named = base;
        named.game = std::string(text);
        const std::string written = named.to_text();
        if (!orv_core::text::is_valid_utf8(written) || !(Launcher::parse(written, base) == named)) std::abort();
    }
    if (size > orv_launcher::config::kLauncherFileLimit || !orv_core::text::is_valid_utf8(text)) return 0;
    const Launcher settings = Launcher::parse(text, base);
    const std::string written = settings.to_text();
    const Launcher again = Launcher::parse(written, base);
    if (!(again == settings) || again.to_text() != written) std::abort();
    std::string lines = written;
    for (char& c : lines)
        if (c == '\n') c = ' ';
    if (orv_core::text::has_control_character(lines)) std::abort();
    return 0;
}
