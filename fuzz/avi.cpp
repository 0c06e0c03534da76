// Fuzzes the cutscene decoder; an accepted clip must keep the decoder's promise: sides of
// 1 to 640, a frame period, every frame exactly width x height indices, and sound of one
// channel or more at 8 or 16 bits.
#include "orv_convert/avi/avi.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orv_convert::avi;
    auto video = decode_avi(std::span(data, size));
    if (!video) return 0;
    if (video->width < 1 || video->width > kMaxSide || video->height < 1 || video->height > kMaxSide) std::abort();
    if (video->frame_period == 0) std::abort();
    const std::size_t pixels = std::size_t{video->width} * video->height;
    for (const auto& frame : video->frames)
        if (frame.size() != pixels) std::abort();
    if (video->audio) {
        const Audio& a = *video->audio;
        if (a.channels < 1 || (a.bits_per_sample != 8 && a.bits_per_sample != 16)) std::abort();
    }
    return 0;
}
