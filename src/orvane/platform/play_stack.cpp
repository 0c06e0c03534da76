#include "orvane/platform/play_stack.hpp"

#include <sys/resource.h>

#include <algorithm>

namespace orvane::platform {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kPageBytes = 4096;

// One chunk of stack written a page at a time, then the next chunk below it.
[[gnu::noinline]] void touch_chunks(std::size_t chunks) {
    volatile unsigned char chunk[kChunkBytes];
    for (std::size_t at = kChunkBytes; at > 0; at -= kPageBytes) chunk[at - 1] = 0;
    if (chunks > 1) touch_chunks(chunks - 1);
    chunk[0] = chunk[kChunkBytes - 1];  // the chunk outlives the call below: no tail call
}

}  // namespace

void touch_play_stack() {
    std::size_t bytes = kPlayStackBytes;
    rlimit limit{};
    if (::getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        bytes = std::min<std::size_t>(bytes, static_cast<std::size_t>(limit.rlim_cur) / 2);
    touch_chunks(bytes / kChunkBytes);
}

}  // namespace orvane::platform
