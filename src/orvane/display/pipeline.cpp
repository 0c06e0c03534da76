#include "orvane/display/pipeline.hpp"

#include "orvane/display/filters.hpp"

#include <algorithm>
#include <cstring>

namespace orvane::display {
namespace {

using Wide = unsigned __int128;

// The word where viewport row j starts, or nothing when the row does not fit whole.
std::optional<std::size_t> row_start(std::size_t stride, const Viewport& v, std::size_t j, std::size_t size) {
    std::size_t row = 0, start = 0, end = 0;
    if (__builtin_add_overflow(v.y, j, &row) || __builtin_mul_overflow(row, stride, &start) ||
        __builtin_add_overflow(start, v.x, &start) || __builtin_add_overflow(start, v.width, &end) || end > size)
        return std::nullopt;
    return start;
}

void blit_nearest(std::span<const std::uint32_t> src, std::size_t sw, std::size_t sh, std::span<std::uint32_t> dst,
                  std::size_t stride, const Viewport& v) {
    std::vector<std::uint32_t> columns(v.width);
    for (std::size_t i = 0; i < v.width; ++i) columns[i] = static_cast<std::uint32_t>(Wide(i) * sw / v.width);
    std::size_t previous_row = SIZE_MAX;
    std::uint32_t* previous = nullptr;
    for (std::size_t j = 0; j < v.height; ++j) {
        const auto start = row_start(stride, v, j, dst.size());
        if (!start) continue;
        std::uint32_t* out = dst.data() + *start;
        const auto r = static_cast<std::size_t>(Wide(j) * sh / v.height);
        // Rows that show the same source row are copies of the first.
        if (r == previous_row && previous) {
            std::memcpy(out, previous, v.width * sizeof(std::uint32_t));
            continue;
        }
        const std::uint32_t* in = src.data() + r * sw;
        for (std::size_t i = 0; i < v.width; ++i) out[i] = in[columns[i]];
        previous_row = r;
        previous = out;
    }
}

// A source position in 16.16 for destination index d of n: (2d + 1)·(s·65536) / (2n) - 32768,
// clamped to 0 .. (s - 1)·65536.
std::int64_t position(std::size_t d, std::size_t n, std::size_t s) {
    const __int128 p = static_cast<__int128>(2 * Wide(d) + 1) * static_cast<__int128>(Wide(s) * 65536) /
                           static_cast<__int128>(2 * Wide(n)) -
                       32768;
    return static_cast<std::int64_t>(std::clamp<__int128>(p, 0, static_cast<__int128>(s - 1) * 65536));
}

// One source row filtered across to the viewport's width, each channel in its own byte.
void filter_row(const std::uint32_t* in, const std::uint32_t* c0, const std::uint32_t* c1, const std::uint32_t* fx,
                std::size_t n, std::uint32_t* out) {
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t a = in[c0[i]], b = in[c1[i]], wb = fx[i], wa = 65536 - wb;
        const std::uint32_t r = (((a >> 16) & 0xFF) * wa + ((b >> 16) & 0xFF) * wb + 32768) >> 16;
        const std::uint32_t g = (((a >> 8) & 0xFF) * wa + ((b >> 8) & 0xFF) * wb + 32768) >> 16;
        const std::uint32_t bl = ((a & 0xFF) * wa + (b & 0xFF) * wb + 32768) >> 16;
        out[i] = r << 16 | g << 8 | bl;
    }
}

// One destination row between two filtered rows. (t·(65536 - fy) + b·fy + 32768) / 65536
// is t·65536 + (b - t)·fy + 32768 over 65536, so each channel is t plus the rounded share of
// the difference: one multiply instead of two, the same value.
// Compiled twice, for AVX2 and for any x86-64, the better one chosen when the program starts.
__attribute__((target_clones("avx2", "default"))) void blend_rows(const std::uint32_t* top,
                                                                  const std::uint32_t* bottom, std::int32_t fy,
                                                                  std::size_t n, std::uint32_t* out) {
    for (std::size_t i = 0; i < n; ++i) {
        const auto t = static_cast<std::int32_t>(top[i]), b = static_cast<std::int32_t>(bottom[i]);
        const std::int32_t tr = t >> 16 & 0xFF, tg = t >> 8 & 0xFF, tb = t & 0xFF;
        const std::int32_t r = tr + ((((b >> 16 & 0xFF) - tr) * fy + 32768) >> 16);
        const std::int32_t g = tg + ((((b >> 8 & 0xFF) - tg) * fy + 32768) >> 16);
        const std::int32_t bl = tb + ((((b & 0xFF) - tb) * fy + 32768) >> 16);
        out[i] = static_cast<std::uint32_t>(r << 16 | g << 8 | bl);
    }
}

// The linear blit, taken apart: the across step depends only on the source row and the
// destination column, so each source row is filtered across once, and each destination row
// blends two of those rows. The rounding of every step is the one of the direct form, so the
// pixels are the same.
void blit_linear(std::span<const std::uint32_t> src, std::size_t sw, std::size_t sh, std::span<std::uint32_t> dst,
                 std::size_t stride, const Viewport& v) {
    const std::size_t n = v.width;
    std::vector<std::uint32_t> c0(n), c1(n), fx(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t q = position(i, n, sw);
        c0[i] = static_cast<std::uint32_t>(q >> 16);
        c1[i] = static_cast<std::uint32_t>(std::min<std::size_t>(c0[i] + 1, sw - 1));
        fx[i] = static_cast<std::uint32_t>(q & 0xFFFF);
    }
    // Two filtered rows, kept while the following destination rows still need them.
    std::vector<std::uint32_t> cache(2 * n);
    std::size_t cached[2] = {SIZE_MAX, SIZE_MAX};
    auto filtered = [&](std::size_t row, std::size_t keep) -> const std::uint32_t* {
        for (int s = 0; s < 2; ++s)
            if (cached[s] == row) return cache.data() + s * n;
        const int slot = cached[0] == keep ? 1 : 0;
        filter_row(src.data() + row * sw, c0.data(), c1.data(), fx.data(), n, cache.data() + slot * n);
        cached[slot] = row;
        return cache.data() + slot * n;
    };
    for (std::size_t j = 0; j < v.height; ++j) {
        const auto start = row_start(stride, v, j, dst.size());
        if (!start) continue;
        std::uint32_t* out = dst.data() + *start;
        const std::int64_t p = position(j, v.height, sh);
        const auto r0 = static_cast<std::size_t>(p >> 16);
        const std::size_t r1 = std::min(r0 + 1, sh - 1);
        const auto fy = static_cast<std::int32_t>(p & 0xFFFF);
        const std::uint32_t* top = filtered(r0, r1);
        const std::uint32_t* bottom = filtered(r1, r0);
        blend_rows(top, bottom, fy, n, out);
    }
}

// Black everywhere in the window image but the viewport, which lies inside it: the blit
// then writes every word of the viewport, and the words it covers are not cleared first.
void clear_outside(std::vector<std::uint32_t>& out, std::size_t width, std::size_t height, const Viewport& v) {
    const auto black = [&out](std::size_t from, std::size_t count) {
        std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(from), count, 0u);
    };
    black(0, v.y * width);
    for (std::size_t row = v.y; row < v.y + v.height; ++row) {
        black(row * width, v.x);
        black(row * width + v.x + v.width, width - v.x - v.width);
    }
    black((v.y + v.height) * width, (height - v.y - v.height) * width);
}

}  // namespace

void blit(std::span<const std::uint32_t> source, std::size_t sw, std::size_t sh, std::span<std::uint32_t> destination,
          std::size_t stride, const Viewport& viewport, bool linear) {
    if (viewport.width == 0 || viewport.height == 0 || sw == 0 || sh == 0 || source.size() < sw * sh) return;
    if (linear) {
        blit_linear(source, sw, sh, destination, stride, viewport);
    } else {
        blit_nearest(source, sw, sh, destination, stride, viewport);
    }
}

void compose(std::span<const std::uint32_t> frame, const DisplaySettings& settings, std::size_t width,
             std::size_t height, std::vector<std::uint32_t>& out) {
    // A frame of another size is not a 320x200 frame: nothing of it is read.
    if (frame.size() != kFrameWords || width == 0 || height == 0) {
        out.assign(width * height, 0);
        return;
    }
    const Viewport v = *viewport(settings, width, height);
    if (v.width > 0 && v.height > 0 && v.x + v.width <= width && v.y + v.height <= height) {
        out.resize(width * height);
        clear_outside(out, width, height, v);
    } else {
        out.assign(width * height, 0);
    }
    switch (settings.filter) {
    case Filter::Nearest:
        blit(frame, kFrameWidth, kFrameHeight, out, width, v, false);
        break;
    case Filter::Linear:
        blit(frame, kFrameWidth, kFrameHeight, out, width, v, true);
        break;
    case Filter::Xbrz2x:
        blit(filters::xbrz::xbrz_2x(frame), 2 * kFrameWidth, 2 * kFrameHeight, out, width, v, false);
        break;
    case Filter::Scale2x:
        blit(filters::scale2x::scale2x(frame), 2 * kFrameWidth, 2 * kFrameHeight, out, width, v, false);
        break;
    }
    if (settings.scanlines && settings.scanline_intensity > 0)
        filters::scanlines::apply_scanlines(out, width, height, settings.scanline_intensity);
}

}  // namespace orvane::display
