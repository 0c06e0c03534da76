#include "orv_core/render/model_dot.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model_math.hpp"
#include "orv_core/render/model_thruster.hpp"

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
// Every width is even. The engine fills the table with a midpoint walk over one octant:
// step l writes the rows l + 1 above and l below the centre with the half-width t it has
// reached, and every step at which t drops writes the two rows t above and t - 1 below
// the centre with the half-width l + 1 (a later write of a row replaces an earlier one).
// A walk of r / sqrt 2 steps would make a circle the size of the map cost seconds, so
// this class answers for one entry at a time from the walk's closed form:
//   f(l, t) = 2l^2 + 8l + 2t^2 - 2t + c, c chosen so that f(0, r) is the start value;
//   t at step l + 1 is the largest t <= r with f(l, t) < 0.
// The second line holds at every step of the walk but its last, which can drop t by two
// where the walk may drop it only by one; that last half-width is worked out by stepping.
class DiscRows {
public:
    explicit DiscRows(std::int32_t d) : r_(d >> 1), c_((d == 7 ? -2 : 8 - std::int64_t{d}) - 2 * r_ * r_ + 2 * r_) {
        // The walk runs while t > l + 1 after each step: the first step at which t has
        // come down to l + 1 ends it.
        std::int64_t lo = 1;
        std::int64_t hi = r_ + 1;
        while (lo < hi) {
            const std::int64_t mid = lo + (hi - lo) / 2;
            if (settled(mid) <= mid + 1)
                hi = mid;
            else
                lo = mid + 1;
        }
        steps_ = lo;
        const std::int64_t before = settled(steps_ - 1);
        last_ = f(steps_ - 1, before) >= 0 ? before - 1 : before;
    }

    // Entry i (0 <= i < 2r) for a circle centred on column x.
    DiscRow entry(std::int64_t x, std::int64_t i) const {
        // The table is symmetric about its middle: entry i and entry 2r - 1 - i are written
        // together. h: the row's height above the centre row.
        const std::int64_t h = r_ - (i < r_ ? i : 2 * r_ - 1 - i);
        // The write of the centre side, at step h - 1 (after everything when it is the
        // walk's closing write).
        std::int64_t written_at = -1;
        DiscRow row;
        const std::int64_t centre_step = h - 1;
        if (centre_step < steps_) {
            const std::int64_t t = half_width(centre_step);
            row = {x - t, 2 * t};
            written_at = 2 * centre_step;
        } else if (centre_step == steps_ && last_ == steps_ + 1) {
            return {x - h, 2 * h};
        }
        // The write of the top side, at the step where t drops from h to h - 1: the first
        // step with f(l, h) >= 0. Within a step it comes after the centre side's.
        std::int64_t lo = 0;
        std::int64_t hi = steps_;
        while (lo < hi) {
            const std::int64_t mid = lo + (hi - lo) / 2;
            if (f(mid, h) >= 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        const std::int64_t drop = lo;
        if (drop < steps_ && half_width(drop) == h && half_width(drop + 1) == h - 1 && 2 * drop + 1 > written_at)
            row = {x - 1 - drop, 2 * (drop + 1)};
        return row;
    }

private:
    // Within 64 bits: l and t stay within r < 2^30.
    std::int64_t f(std::int64_t l, std::int64_t t) const { return 2 * l * l + 8 * l + 2 * t * t - 2 * t + c_; }

    // t at step l, by the closed form.
    std::int64_t settled(std::int64_t l) const {
        if (l == 0) return r_;
        std::int64_t lo = 0;
        std::int64_t hi = r_;
        while (lo < hi) {
            const std::int64_t mid = hi - (hi - lo) / 2;
            if (f(l - 1, mid) < 0)
                lo = mid;
            else
                hi = mid - 1;
        }
        return lo;
    }
    std::int64_t half_width(std::int64_t l) const { return l == steps_ ? last_ : settled(l); }

    std::int64_t r_;
    std::int64_t c_;
    std::int64_t steps_ = 0;  // the steps the walk takes
    std::int64_t last_ = 0;   // t after the last of them
};

// Entries first..end-1 of the disc row table (the rows inside the view).
std::vector<DiscRow> disc_rows(std::int64_t x, std::int32_t d, std::int64_t first, std::int64_t end) {
    std::vector<DiscRow> rows;
    rows.reserve(static_cast<std::size_t>(std::max<std::int64_t>(end - first, 0)));
    const DiscRows table(d);
    for (std::int64_t i = first; i < end; ++i) rows.push_back(table.entry(x, i));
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

namespace {

using namespace orv_core::fixed;
using model_lighting::Rgb;

constexpr std::int32_t kFirstTooLarge = 948;

// The DOS game's shapes of the particles of diameter 0 to 5: (dx, dy, width) from the centre.
struct ShapeRun {
    std::int8_t dx, dy, width;
};
constexpr ShapeRun kShape0[] = {{0, 0, 1}};
constexpr ShapeRun kShape1[] = {{-1, -1, 2}, {-1, 0, 2}};
constexpr ShapeRun kShape2[] = {{0, -1, 1}, {-1, 0, 3}, {0, 1, 1}};
constexpr ShapeRun kShape3[] = {{-1, -1, 3}, {-1, 0, 3}, {-1, 1, 3}};
constexpr ShapeRun kShape4[] = {{-1, -2, 2}, {-2, -1, 4}, {-2, 0, 4}, {-1, 1, 2}};
constexpr ShapeRun kShape5[] = {{0, -2, 1}, {-1, -1, 3}, {-2, 0, 5}, {-1, 1, 3}, {0, 2, 1}};
constexpr std::span<const ShapeRun> kShapes[] = {kShape0, kShape1, kShape2, kShape3, kShape4, kShape5};

std::int32_t screen_x(std::uint32_t p) { return static_cast<std::int16_t>(p & 0xFFFF); }
std::int32_t screen_y(std::uint32_t p) { return static_cast<std::int16_t>(p >> 16); }

// The view tests of a dot of half-size h: the open form (particles and dot spans) lets a
// dot hang into the view from outside; the closed form (object and unlit dots) needs the
// reach to end inside it.
bool open_axis(std::int64_t v, std::int64_t h, std::int64_t size) {
    return (v >= 0 && v < size) || (v < 0 && v + h >= 1) || (v >= size && v - h < size);
}
bool closed_axis(std::int64_t v, std::int64_t h, std::int64_t size) {
    auto in = [size](std::int64_t w) { return w >= 0 && w <= size - 1; };
    return in(v) || (v < 0 && in(v + h)) || (v >= size && in(v - h));
}
bool open_view(std::int32_t x, std::int32_t y, std::int32_t d) {
    return open_axis(x, d / 2, kViewWidth) && open_axis(y, d / 2, kViewHeight);
}
bool closed_view(std::int32_t x, std::int32_t y, std::int32_t d) {
    return closed_axis(x, d / 2, kViewWidth) && closed_axis(y, d / 2, kViewHeight);
}
bool centre_in_view(std::int32_t x, std::int32_t y) { return x >= 0 && x < kViewWidth && y >= 0 && y < kViewHeight; }

// The colour c blended towards t: (t + 2c + 1) / 3 per byte.
Rgb blend(Rgb c, Rgb t) {
    auto one = [](std::uint8_t cc, std::uint8_t tt) { return static_cast<std::uint8_t>((tt + 2 * cc + 1) / 3); };
    return {one(c.red, t.red), one(c.green, t.green), one(c.blue, t.blue)};
}

std::vector<ColouredSpan> coloured(const std::vector<Span>& spans, Rgb colour) {
    std::vector<ColouredSpan> out;
    out.reserve(spans.size());
    for (const Span& s : spans) out.push_back({s, colour});
    return out;
}

std::vector<Span> disc(std::int32_t x, std::int32_t y, std::int32_t d) {
    return open_view(x, y, d) ? particle(x, y, d) : std::vector<Span>{};
}

Dot small_or_plain(std::int32_t x, std::int32_t y, std::int32_t d, Rgb colour, const DotTables& tables,
                   Rgb halo_tint) {
    Dot dot{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), Dot::Plain{colour, d}};
    if (d >= 1 && d <= 9) {
        dot.kind = Dot::Halo{blend(colour, halo_tint), colour, tables.halo[static_cast<std::size_t>(d - 1)],
                             tables.core[static_cast<std::size_t>(d - 1)]};
    }
    return dot;
}

const Error kNegativeSize{"A negative dot size is not ported."};

}  // namespace

std::vector<Span> particle(std::int32_t x, std::int32_t y, std::int32_t d) {
    std::vector<Span> out;
    if (d < 0 || d >= kFirstTooLarge) return out;
    if (d <= 5) {
        // The small shapes are drawn whole or not at all.
        if (x < 2 || x > kViewWidth - 3 || y < 2 || y > kViewHeight - 3) return out;
        for (const ShapeRun& r : kShapes[d]) out.push_back({x + r.dx, y + r.dy, r.width});
        return out;
    }
    const std::int64_t r = d >> 1;
    const std::int64_t top = std::int64_t{y} - r;
    const std::int64_t first = std::max<std::int64_t>(top, 0);
    const std::int64_t end = std::min<std::int64_t>(std::int64_t{y} + r, kViewHeight);
    if (first >= end) return out;
    const std::vector<DiscRow> rows = disc_rows(x, d, first - top, end - top);
    for (std::int64_t v = first; v < end; ++v) {
        const DiscRow& e = rows[static_cast<std::size_t>(v - first)];
        push_clipped(out, e.x, e.width, v);
    }
    return out;
}

std::vector<Span> particle_clipped(std::int32_t x, std::int32_t y, std::int32_t diameter) {
    const std::int32_t x16 = static_cast<std::int16_t>(x), y16 = static_cast<std::int16_t>(y);
    return disc(x16, y16, diameter);
}

std::vector<Span> sprite(std::int32_t x, std::int32_t y, std::span<const std::int8_t> rows) {
    std::vector<Span> out;
    if (rows.empty()) return out;
    // Each row is the run from column x + 1 - w, 2w - 1 pixels wide.
    auto run = [&](std::int64_t v, std::int32_t w) {
        if (w <= 0 || v < 0 || v >= kViewHeight) return;
        push_clipped(out, std::int64_t{x} + 1 - w, 2 * std::int64_t{w} - 1, v);
    };
    run(y, rows[0]);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (rows[i] < 0) break;
        if (rows[i] == 0) continue;
        run(std::int64_t{y} + static_cast<std::int64_t>(i), rows[i]);
        run(std::int64_t{y} - static_cast<std::int64_t>(i), rows[i]);
    }
    return out;
}

std::vector<ColouredSpan> Dot::spans() const {
    if (const auto* plain = std::get_if<Plain>(&kind)) return coloured(disc(x, y, plain->diameter), plain->colour);
    const Halo& h = std::get<Halo>(kind);
    std::vector<ColouredSpan> out = coloured(disc(x, y, h.halo_diameter), h.halo);
    const std::vector<ColouredSpan> core = coloured(disc(x, y, h.core_diameter), h.core);
    out.insert(out.end(), core.begin(), core.end());
    return out;
}

std::vector<ColouredSpan> ObjectDot::spans(const ObjectDotTables& tables) const {
    if (const auto* dot = std::get_if<Dot>(&value)) return dot->spans();
    const Sprite& s = std::get<Sprite>(value);
    if (s.size < -7 || s.size > 13) return {};
    const SpriteRecord& rec = tables.sprites[static_cast<std::size_t>(s.size + 7)];
    std::vector<ColouredSpan> out = coloured(sprite(s.x, s.y, rec.halo), s.halo);
    const std::vector<ColouredSpan> core = coloured(sprite(s.x, s.y, rec.core), s.dot);
    out.insert(out.end(), core.begin(), core.end());
    return out;
}

Result<std::optional<Dot>> point_dot(std::uint16_t word, std::uint32_t size, std::int32_t scale, Rgb tint,
                                     std::uint32_t screen, std::int32_t x, std::int32_t y, std::int32_t depth,
                                     const DotTables& tables, Rgb halo_tint) {
    if (!(word & 0x2000)) return Error{"A lit point is a shaded sphere, which is not ported."};
    const std::uint32_t diameter = scale >= 8 ? shl32(size, static_cast<std::uint32_t>(scale - 8))
                                              : shr32(size, static_cast<std::uint32_t>(8 - scale));
    Rgb colour{};
    if (word < 0x4000) colour = {static_cast<std::uint8_t>((word >> 8) & 15), static_cast<std::uint8_t>((word >> 4) & 15),
                                 static_cast<std::uint8_t>(word & 15)};
    if (word & 0x1000) colour = model_lighting::wrapping_add(colour, tint);
    return unlit_dot(x, y, screen, depth, static_cast<std::int32_t>(diameter), colour, tables, halo_tint);
}

Result<std::optional<Dot>> unlit_dot(std::int32_t x, std::int32_t y, std::uint32_t screen, std::int32_t depth,
                                     std::int32_t diameter, Rgb colour, const DotTables& tables, Rgb halo_tint) {
    if (depth < 64) return std::optional<Dot>{};
    std::int32_t sx = screen_x(screen), sy = screen_y(screen);
    std::int32_t d = 0;
    auto s = static_cast<std::uint32_t>(diameter), z = static_cast<std::uint32_t>(depth);
    if (s * 8 > z) {
        // A near sphere: projected from its own size.
        if (s >= z) return std::optional<Dot>{};
        std::uint32_t m = z | s | unsigned_abs(x) | unsigned_abs(y);
        std::uint32_t n = 0;
        if (m >= (1u << 26)) {
            n += 16;
            m >>= 16;
        }
        if (m >= (1u << 18)) {
            n += 8;
            m >>= 8;
        }
        if (m >= (1u << 14)) {
            n += 4;
            m >>= 4;
        }
        if (m >= (1u << 12)) {
            n += 2;
            m >>= 2;
        }
        if (m >= (1u << 11)) n += 1;
        s >>= n;
        z >>= n;
        const std::int32_t xs = sar32(x, n), ys = sar32(y, n);
        const auto zs = static_cast<std::int32_t>(z), ss = static_cast<std::int32_t>(s);
        const std::int32_t g = wrapping_mul(wrapping_sub(zs, ss), wrapping_add(zs, ss));
        if (g == 0) return std::optional<Dot>{};
        sx = wrapping_add(160, div_trunc(shl32(wrapping_mul(xs, zs), 8), g));
        sy = wrapping_sub(79, div_trunc(shl32(wrapping_mul(zs, ys), 8), g));
        const std::uint32_t reach = static_cast<std::uint32_t>(wrapping_mul(xs, xs)) +
                                    static_cast<std::uint32_t>(wrapping_mul(ys, ys)) + static_cast<std::uint32_t>(g);
        const std::uint32_t root = model_math::table_root(reach);
        const std::uint32_t size = shl32(root * s, 8) / static_cast<std::uint32_t>(g);
        if (size & 0x80000000u) return kNegativeSize;
        d = static_cast<std::int32_t>(size);
    } else {
        // A far point: its diameter divided by its depth the way routine F1666 divides.
        auto sd = static_cast<std::int32_t>(s);
        while (z >= 0x8000) {
            z >>= 1;
            sd = sar32(sd, 1);
        }
        d = div_trunc(shl32(sd, 8), static_cast<std::int32_t>(z));
        // A size word shifted into the sign bit reaches here negative; it is refused as
        // the near path refuses one, never used to index the tables.
        if (d < 0) return kNegativeSize;
    }
    if (!closed_view(sx, sy, d)) return std::optional<Dot>{};
    if (d >= 1 && d <= 9 && !centre_in_view(sx, sy)) return std::optional<Dot>{};
    return std::optional<Dot>{small_or_plain(sx, sy, d, colour, tables, halo_tint)};
}

Result<std::optional<ObjectDot>> object_dot(std::uint32_t screen, std::int32_t size, std::int32_t radius,
                                            std::int32_t depth, Rgb colour, bool unlit, Rgb tint,
                                            const ObjectDotTables& tables, Rgb halo_tint) {
    const std::int32_t x = screen_x(screen), y = screen_y(screen);
    if (!closed_view(x, y, size)) return std::optional<ObjectDot>{};
    if (!unlit) {
        if (size > 8) return Error{"A lit object nine pixels across is a shaded sphere, which is not ported."};
        colour = model_lighting::wrapping_add(colour, tint);
    }
    const auto at_x = static_cast<std::int16_t>(x), at_y = static_cast<std::int16_t>(y);
    if (size >= 10) return std::optional<ObjectDot>{ObjectDot{Dot{at_x, at_y, Dot::Plain{colour, size}}}};
    if (size == 0) {
        // Below a pixel: the size in 1/256 pixel picks a sprite from the size map.
        ORV_TRY(const std::int32_t fine, model_thruster::special_divide(radius, sar32(depth, 8)));
        if (fine == 0) return std::optional<ObjectDot>{ObjectDot{Dot{at_x, at_y, Dot::Plain{colour, 0}}}};
        const std::int32_t i = sar32(fine, 3);
        if (i < 0) return Error{"A negative dot size."};
        if (i > 32) return Error{"A dot size is past the size map."};
        size = tables.size_map[static_cast<std::size_t>(i)];
    }
    if (!centre_in_view(x, y)) return std::optional<ObjectDot>{};
    return std::optional<ObjectDot>{ObjectDot{Sprite{size, static_cast<std::int16_t>(x - 1),
                                                     static_cast<std::int16_t>(y - 1), blend(colour, halo_tint),
                                                     colour}}};
}

}  // namespace orv_core::model_dot
