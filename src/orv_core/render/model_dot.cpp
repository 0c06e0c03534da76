#include "orv_core/render/model_dot.hpp"

#include "orv_core/base/format.hpp"

#include <algorithm>

namespace orv_core::model_dot {

namespace {

constexpr std::int64_t kViewWidth = 320;
constexpr std::int64_t kViewHeight = 158;

// Columns and rows are worked in 64 bits: a centre anywhere in the signed 32-bit range
// then only moves the dot off the view, never wraps it back in.
struct DiscRow {
    std::int64_t x = 0;
    std::int64_t width = 0;
};

// The DOS engine's disc row table for a dot or circle of diameter d >= 4 centred on
// column x: 2r entries (r = d >> 1), entry i for the row r - i above the centre row.
// Every width is even; the midpoint walk fills the entries from both ends inward. Only
// entries first..end-1 (the rows inside the view) are kept, so that a circle of any
// diameter needs no more than a view's height of them.
std::vector<DiscRow> disc_rows(std::int64_t x, std::int32_t d, std::int64_t first, std::int64_t end) {
    const std::int64_t r = d >> 1;
    std::vector<DiscRow> rows(static_cast<std::size_t>(std::max<std::int64_t>(end - first, 0)));
    auto set = [&](std::int64_t i, std::int64_t x0, std::int64_t w) {
        if (i >= first && i < end) rows[static_cast<std::size_t>(i - first)] = {x0, w};
    };
    std::int64_t f = d == 7 ? -2 : 8 - std::int64_t{d};
    std::int64_t t = r;
    std::int64_t l = 0;
    std::int64_t k = 0;
    std::int64_t u = 2 * r;
    do {
        set(r - 1 - l, x - t, 2 * t);
        set(r + l, x - t, 2 * t);
        std::int64_t a = 0;
        if (f < 0) {
            a = 10 + 4 * l;
        } else {
            u -= 1;
            set(u, x - 1 - l, 2 * (l + 1));
            set(k, x - 1 - l, 2 * (l + 1));
            k += 1;
            a = 4 * ((l + 1) - t) + 10;
            t -= 1;
        }
        f += a;
        l += 1;
    } while (t > l + 1);
    if (t == l + 1) {
        set(r - 1 - l, x - t, 2 * t);
        set(r + l, x - t, 2 * t);
    }
    return rows;
}

// Appends the run (x0, width) on row v clipped to columns 0..319, unless nothing is left.
void push_clipped(std::vector<Span>& out, std::int64_t x0, std::int64_t width, std::int64_t v) {
    const std::int64_t from = std::max<std::int64_t>(x0, 0);
    const std::int64_t to = std::min<std::int64_t>(x0 + width, kViewWidth);
    if (to > from)
        out.push_back({static_cast<std::int32_t>(from), static_cast<std::int32_t>(v), static_cast<std::int32_t>(to - from)});
}

void push_pixel(std::vector<Span>& out, std::int64_t x0, std::int64_t v) {
    if (x0 >= 0 && x0 < kViewWidth) out.push_back({static_cast<std::int32_t>(x0), static_cast<std::int32_t>(v), 1});
}

constexpr std::uint8_t kMaxDotSize = 16;

RowList row_list(const std::uint8_t* b) {
    RowList r{};
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<std::int8_t>(b[i]);
    return r;
}

bool has_end_marker(const RowList& r) {
    return std::any_of(r.begin() + 1, r.end(), [](std::int8_t b) { return b < 0; });
}

}  // namespace

Result<DotTables> DotTables::from_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kBytes) return Error{format("The dot tables must be {} bytes, not {}.", kBytes, bytes.size())};
    if (std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b > kMaxDotSize; }))
        return Error{"A dot size is out of range."};
    DotTables t;
    std::copy_n(bytes.begin(), 9, t.core.begin());
    std::copy_n(bytes.begin() + 9, 9, t.halo.begin());
    return t;
}

Result<ObjectDotTables> ObjectDotTables::from_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kFixedBytes || (bytes.size() - kFixedBytes) % kModelRecordBytes != 0)
        return Error{format("The object dot tables are {} bytes, not {} plus whole model records.", bytes.size(),
                            kFixedBytes)};
    ObjectDotTables t;
    for (std::size_t s = 0; s < kSprites; ++s) {
        t.sprites[s].halo = row_list(bytes.data() + 18 * s);
        t.sprites[s].core = row_list(bytes.data() + 18 * s + 9);
        if (!has_end_marker(t.sprites[s].halo) || !has_end_marker(t.sprites[s].core))
            return Error{"A dot sprite has no end marker."};
    }
    for (std::size_t i = 0; i < kSizeMap; ++i) {
        const auto v = static_cast<std::int8_t>(bytes[kSprites * 18 + i]);
        if (v < -7 || v > 0) return Error{"A dot size map entry is out of range."};
        t.size_map[i] = v;
    }
    for (std::size_t at = kFixedBytes; at < bytes.size(); at += kModelRecordBytes) {
        auto& rec = t.models.emplace_back();
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kModelRecordBytes, rec.begin());
    }
    return t;
}

std::vector<Span> circle(std::int32_t x, std::int32_t y, std::int32_t diameter) {
    std::vector<Span> out;
    if (diameter < 2) return out;
    const std::int64_t r = diameter >> 1;
    const std::int64_t top = std::int64_t{y} - r;
    const std::int64_t first = std::max<std::int64_t>(top, 0);
    const std::int64_t end = std::min<std::int64_t>(std::int64_t{y} + r, kViewHeight);
    if (first >= end) return out;
    // Diameters 2 and 3 are the DOS engine's two-row special case.
    const std::vector<DiscRow> rows =
        diameter <= 3 ? std::vector<DiscRow>(static_cast<std::size_t>(end - first), DiscRow{std::int64_t{x} - 1, 2})
                      : disc_rows(x, diameter, first - top, end - top);
    for (std::int64_t v = first; v < end; ++v) {
        const DiscRow& e = rows[static_cast<std::size_t>(v - first)];
        if (v == top || v == end - 1) {
            push_clipped(out, e.x, e.width, v);
        } else {
            push_pixel(out, e.x, v);
            push_pixel(out, e.x + e.width - 1, v);
        }
    }
    return out;
}

}  // namespace orv_core::model_dot
