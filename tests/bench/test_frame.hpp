// The 320x200 frame the display benchmarks present: runs of equal pixels, as a game frame
// has, so that the doubling filters have edges. Included by one file per program.
#pragma once

#include <cstdint>
#include <vector>

namespace orv_bench {

inline std::vector<std::uint32_t> test_frame() {
    std::vector<std::uint32_t> frame(64000);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if (i % 7 == 0) state = state * 1103515245u + 12345u;
        frame[i] = state & 0xFFFFFF;
    }
    return frame;
}

}  // namespace orv_bench
