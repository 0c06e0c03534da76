// Fuzzes the content cache reader (ZIP, manifest and every payload's check); an accepted
// cache must serve every asset its manifest lists, at the recorded size.
#include "orv_content/cache/archive.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto cache = orv_content::read(std::span(data, size));
    if (!cache) return 0;
    for (const orv_content::CacheFile& file : cache->manifest().files) {
        auto bytes = cache->asset(file.id);
        if (!bytes || bytes->size() != file.size) std::abort();
    }
    return 0;
}
