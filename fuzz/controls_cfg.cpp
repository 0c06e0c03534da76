// Fuzzes the reader of the older controls.cfg, which reads a file: the input is written to
// a scratch file first.
#include "orvane/settings/config.hpp"

#include "scratch_file.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const orv_fuzz::ScratchFile file("controls.cfg");
    (void)orvane::settings::load_controls(file.write(data, size));
    return 0;
}
