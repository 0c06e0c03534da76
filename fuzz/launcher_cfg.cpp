// Fuzzes the reader of launcher.cfg on what the launcher's file read lets through (at most
// its size limit of UTF-8 text): the text written from the settings read must read back
// equal and write again unchanged, and hold no control character but the line feed that
// ends each setting.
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
    if (size > orv_launcher::config::kLauncherFileLimit || !orv_core::text::is_valid_utf8(text)) return 0;
    const Launcher base = Launcher::defaults("/orv-fuzz-root");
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
