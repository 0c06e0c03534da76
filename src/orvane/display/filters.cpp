#include "orvane/display/filters.hpp"

#include <algorithm>
#include <cassert>

namespace orvane::filters {
namespace {

constexpr std::size_t kW = 320, kH = 200, kOutW = 640;

}  // namespace

std::vector<std::uint32_t> scale2x::scale2x(std::span<const std::uint32_t> frame) {
    assert(frame.size() >= kW * kH);
    std::vector<std::uint32_t> out(kOutW * 2 * kH);
    for (std::size_t y = 0; y < kH; ++y) {
        const std::uint32_t* row = frame.data() + y * kW;
        const std::uint32_t* above = y > 0 ? row - kW : row;
        const std::uint32_t* below = y + 1 < kH ? row + kW : row;
        std::uint32_t* top = out.data() + 2 * y * kOutW;
        std::uint32_t* bottom = top + kOutW;
        for (std::size_t x = 0; x < kW; ++x) {
            const std::uint32_t e = row[x], b = above[x], h = below[x];
            const std::uint32_t d = x > 0 ? row[x - 1] : e;
            const std::uint32_t f = x + 1 < kW ? row[x + 1] : e;
            if (b != h && d != f) {
                top[2 * x] = d == b ? d : e;
                top[2 * x + 1] = b == f ? f : e;
                bottom[2 * x] = d == h ? d : e;
                bottom[2 * x + 1] = h == f ? f : e;
            } else {
                top[2 * x] = top[2 * x + 1] = bottom[2 * x] = bottom[2 * x + 1] = e;
            }
        }
    }
    return out;
}

std::vector<std::uint32_t> xbrz::xbrz_2x(std::span<const std::uint32_t> frame) {
    assert(frame.size() >= kW * kH);
    std::vector<std::uint32_t> out(kOutW * 2 * kH);
    for (std::size_t y = 0; y < kH; ++y) {
        std::uint32_t* top = out.data() + 2 * y * kOutW;
        for (std::size_t x = 0; x < kW; ++x) top[2 * x] = top[2 * x + 1] = frame[y * kW + x];
        std::copy_n(top, kOutW, top + kOutW);
    }
    return out;
}

namespace {

// trunc(value·factor) for the three channels of a row, the top byte kept. Written so that
// the compiler turns it into vector code: the channel values are exact in a float and
// below 2^31, so the signed conversions give the same numbers. Compiled for AVX2 and for any
// x86-64, the better one chosen when the program starts.
__attribute__((target_clones("avx2", "default"))) void darken_row(std::uint32_t* row, std::size_t n,
                                                                  float factor) {
    auto scaled = [factor](std::uint32_t value) {
        return static_cast<std::int32_t>(static_cast<float>(static_cast<std::int32_t>(value)) * factor);
    };
    for (std::size_t x = 0; x < n; ++x) {
        const std::uint32_t p = row[x];
        const std::int32_t r = scaled(p >> 16 & 0xFF), g = scaled(p >> 8 & 0xFF), b = scaled(p & 0xFF);
        row[x] = (p & 0xFF000000u) | static_cast<std::uint32_t>(r << 16 | g << 8 | b);
    }
}

}  // namespace

void scanlines::apply_scanlines(std::span<std::uint32_t> image, std::size_t width, std::size_t height,
                                float intensity) {
    if (!(intensity > 0) || width == 0) return;
    const float factor = std::clamp(1.0f - intensity, 0.0f, 1.0f);
    for (std::size_t y = 1; y < height; y += 2) {
        if (y * width >= image.size()) break;
        darken_row(image.data() + y * width, std::min(width, image.size() - y * width), factor);
    }
}

}  // namespace orvane::filters
