// Fuzzes the cache manifest reader; an accepted manifest must write and read back equal.
#include "orv_content/cache/manifest.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orv_content;
    auto manifest = read_manifest_json(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!manifest) return 0;
    auto text = write_manifest_json(*manifest);
    if (!text) std::abort();
    auto again = read_manifest_json(*text);
    if (!again || *again != *manifest) std::abort();
    return 0;
}
