// Fuzzes the reader of config.cfg; the text written from an accepted record must read
// back and write again unchanged.
#include "orvane/settings/config.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orvane::settings::Config;
    auto config = Config::from_config(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!config) return 0;
    const std::string written = config->to_config();
    auto again = Config::from_config(written);
    if (!again || again->to_config() != written) std::abort();
    return 0;
}
