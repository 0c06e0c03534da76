// Fuzzes the reader of the display lines (display.cfg, and the display part of
// config.cfg); the text written from accepted settings must read back and write again
// unchanged.
#include "orvane/display/display_settings.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orvane::display::DisplaySettings;
    auto settings = DisplaySettings::from_config(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!settings) return 0;
    const std::string written = settings->to_config();
    auto again = DisplaySettings::from_config(written);
    if (!again || again->to_config() != written) std::abort();
    return 0;
}
