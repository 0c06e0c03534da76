#include "orvane/hyperspace_streaks/hyperspace_streaks.hpp"

#include "orv_core/base/decimal.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace orvane::hyperspace_streaks {

namespace {

constexpr double kTunnel = 60;       // units of the repeating tunnel
constexpr double kNearest = 0.35;    // the nearest a particle comes
constexpr double kCruise = 110;      // units per second
constexpr double kStartSpeed = 0.6;
constexpr double kEndSpeed = 2;
constexpr double kMaxRamp = 2.2;     // seconds of speeding up and of slowing down at most
constexpr std::int64_t kMaxSteps = 2'000;
constexpr std::int64_t kMaxSamples = 96;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double smoothstep(double x) { return (3 - 2 * x) * x * x; }

// The uniform number c (-2..2) of particle i.
double uniform(std::uint64_t i, std::int64_t c) {
    const std::uint64_t y = ((8 * i + 0x9E3779B97F4A7C17ull + static_cast<std::uint64_t>(c)) ^ 0x278DDE6E5ull) *
                            0xBF58476D1CE4E5B9ull;
    const std::uint64_t z = ((y >> 27) ^ y) * 0x94D049BB133111EBull;
    return static_cast<double>((z >> 11) ^ (z >> 42)) * 0x1p-53;
}

Particle make_particle(std::uint64_t i) {
    Particle p;
    p.angle = uniform(i, -2) * 2 * std::numbers::pi;
    std::array<float, 3> base{};
    if (i < kStreaks) {
        p.radius = 6 * std::pow(uniform(i, -1), 0.8) + 2;
        p.spin = 0;
        const double k = uniform(i, 1);
        base = k < 0.7 ? std::array<float, 3>{0.8f, 0.88f, 1.0f}
               : k < 0.9 ? std::array<float, 3>{1.0f, 1.0f, 1.0f}
                         : std::array<float, 3>{1.0f, 0.78f, 0.7f};
        p.brightness = static_cast<float>(0.55 + 0.6 * uniform(i, 2));
    } else {
        p.radius = 0.8 + 1.6 * uniform(i, -1);
        p.spin = 0.004;
        base = {0.55f, 0.6f, 0.7f};
        p.brightness = static_cast<float>(0.08 + 0.12 * uniform(i, 2));
    }
    p.phase = kTunnel * uniform(i, 0);
    // The warm side of the tunnel.
    const double c = std::max(-std::cos(p.angle), 0.0);
    const auto w = static_cast<float>(0.55 * c * c);
    p.colour = {base[0] * (1 - w) + w, base[1] * (1 - w) + 0.55f * w, base[2] * (1 - w) + 0.62f * w};
    return p;
}

std::vector<Particle> make_particles() {
    std::vector<Particle> out;
    out.reserve(kStreaks + kDust);
    for (std::uint64_t i = 0; i < kStreaks + kDust; ++i) out.push_back(make_particle(i));
    return out;
}

Light unpack(std::uint32_t word) {
    return {static_cast<float>((word >> 16) & 0xFF), static_cast<float>((word >> 8) & 0xFF),
            static_cast<float>(word & 0xFF)};
}

std::uint32_t channel(double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0)); }
std::uint32_t pack(double r, double g, double b) { return channel(r) << 16 | channel(g) << 8 | channel(b); }

// Rows of a frame: min(height, length / width).
std::size_t rows_of(std::size_t length, std::size_t width, std::size_t height) {
    return width == 0 ? 0 : std::min(height, length / width);
}

double finite_total(double total) { return std::isfinite(total) && total > 0 ? total : 0; }

// Bilinear splat of c at (x, y).
//
// The corners are found in whole numbers: floor(x) is the truncation, one less when that
// lies above x, and it and the corners' columns and rows are exact in a double as in an
// integer, so the checks against the frame are those of the corners' double positions.
// A point beyond 2^62 (or not a number) touches no pixel of any frame.
void splat(std::span<Light> light, std::size_t width, std::size_t rows, double x, double y, const std::array<double, 3>& c) {
    constexpr double kReach = 0x1p62;
    if (!(x > -kReach && x < kReach && y > -kReach && y < kReach)) return;
    std::int64_t column = static_cast<std::int64_t>(x), row = static_cast<std::int64_t>(y);
    if (static_cast<double>(column) > x) --column;
    if (static_cast<double>(row) > y) --row;
    const double fx = x - static_cast<double>(column), fy = y - static_cast<double>(row);
    const double weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    const auto w = static_cast<std::int64_t>(width), h = static_cast<std::int64_t>(rows);
    for (int k = 0; k < 4; ++k) {
        const std::int64_t cx = column + (k & 1), cy = row + (k >> 1);
        if (cx < 0 || cy < 0 || cx >= w || cy >= h) continue;
        Light& l = light[static_cast<std::size_t>(cy * w + cx)];
        for (int ch = 0; ch < 3; ++ch) l[ch] += static_cast<float>(c[ch] * weights[k]);
    }
}

// Parametric clipping of P0 + t (P1 - P0) to lo <= p <= hi on one axis; false when the
// segment misses.
bool clip_axis(double p0, double d, double lo, double hi, double& t0, double& t1) {
    const double p[2] = {-d, d};
    const double q[2] = {p0 - lo, hi - p0};
    for (int k = 0; k < 2; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0) return false;
            continue;
        }
        const double r = q[k] / p[k];
        if (p[k] < 0) t0 = std::max(t0, r);
        else t1 = std::min(t1, r);
    }
    return true;
}

// The radial blur of `streaked` with the constants of one frame worked out once, for any
// point or, faster, for the pixel centres of the frame.
//
// It skips work without changing a bit of the result, on three facts. Rounding is
// monotone, so the largest of background + max(s - background, 0) x fade over the samples
// (and the first sample) is background + the largest product, rounded once at the end; a
// sample outside the image gives the product 0. The fade only falls from sample to
// sample: once the largest products are at least what a channel of 255 could still give,
// no later sample can change them. And the sample positions along each axis move
// monotonically from sample to sample: all are inside when the first and the last are.
class Streaker {
public:
    Streaker(std::span<const std::uint32_t> image, std::size_t width, std::size_t height, std::uint32_t background,
             double zoom, double stretch)
        : image_(image), width_(width), w_(static_cast<double>(width)), h_(static_cast<double>(height)),
          cx_(w_ / 2), cy_(h_ / 2), background_word_(background), back_(unpack(background)),
          back_bytes_{(background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF},
          inv_zoom_(1 / zoom), zoom_(zoom), stretch_(stretch),
          // No index below width x height can leave the image: its check is then the bounds'.
          whole_(height == 0 || image.size() / height >= width) {
        for (int ch = 0; ch < 3; ++ch)
            for (std::uint32_t v = 0; v < 256; ++v)
                above_[ch][v] = v > back_bytes_[ch] ? static_cast<double>(v - back_bytes_[ch]) : 0.0;
    }

    Light sample(double x, double y) {
        const double ax = x - cx_, ay = y - cy_;
        const double bx = ax * inv_zoom_, by = ay * inv_zoom_;  // A / zoom
        return blur(bx, by, at(cx_ + bx, cy_ + by), samples(ax, ay));
    }

    // The sample at the centre of pixel (j, i) of a frame of `width` x `rows`; the values
    // that depend on the column alone, on the row alone or on the distance from the centre
    // (the same in the four mirrored quarters) are worked out on the first call.
    Light pixel(std::size_t i, std::size_t j, std::size_t rows) {
        if (column_x_.empty()) prepare(rows);
        const std::size_t qi = std::min(i, rows - 1 - i), qj = std::min(j, width_ - 1 - j);
        const double bx = column_x_[j], by = row_y_[i];
        const std::uint32_t* first = at(cx_ + bx, cy_ + by);
        const std::int64_t m = quarter_samples_[qi * ((width_ + 1) / 2) + qj];
        if (m <= 0 || !whole_) return blur(bx, by, first, m);
        // A sample's column depends on the pixel's column and m alone, its row on the
        // pixel's row and m: kept per column while m stays the same from row to row, and
        // for every m of the current row.
        if (i != row_) {
            for (AxisTaps& axis : row_taps_) axis.m = -1;
            row_ = i;
        }
        const AxisTaps& across = axis_taps(column_taps_[j], cx_, bx, w_, 1, m);
        const AxisTaps& down = axis_taps(row_taps_[static_cast<std::size_t>(m)], cy_, by, h_, width_, m);
        if (!across.inside || !down.inside) return blur(bx, by, first, m);
        const std::uint32_t* const image = image_.data();
        return run(first, taps(m), [&](std::size_t k) { return image[down.at[k] + across.at[k]]; });
    }

private:
    // The floored sample positions along one axis (scaled to words) for a blur of m
    // samples, and whether all of them lie inside the image along that axis.
    struct AxisTaps {
        std::int64_t m = -1;
        bool inside = false;
        std::vector<std::size_t> at;
    };

    struct Tap {
        double reach, fade;
        std::array<double, 3> bound;  // the largest product a sample can still give, per channel
    };

    // The number of samples after the first for A = (ax, ay).
    std::int64_t samples(double ax, double ay) const {
        const double n = std::ceil(std::abs(stretch_) * std::sqrt(ax * ax + ay * ay) / zoom_ * 1.5);
        return std::min(orv_core::decimal::to_i64_saturating(n), kMaxSamples);
    }

    const AxisTaps& axis_taps(AxisTaps& axis, double centre, double b, double limit, std::size_t scale,
                              std::int64_t m) {
        if (axis.m == m) return axis;
        const std::vector<Tap>& all = taps(m);
        axis.m = m;
        // The positions move monotonically: all are inside when the two ends are.
        const double near = centre + b * all.front().reach, far = centre + b * all.back().reach;
        axis.inside = near >= 0 && near < limit && far >= 0 && far < limit;
        axis.at.clear();
        if (axis.inside)
            for (const Tap& tap : all)
                axis.at.push_back(static_cast<std::size_t>(static_cast<std::int64_t>(centre + b * tap.reach)) * scale);
        return axis;
    }

    void prepare(std::size_t rows) {
        column_taps_.resize(width_);
        for (std::size_t j = 0; j < width_; ++j) column_x_.push_back((static_cast<double>(j) + 0.5 - cx_) * inv_zoom_);
        for (std::size_t i = 0; i < rows; ++i) row_y_.push_back((static_cast<double>(i) + 0.5 - cy_) * inv_zoom_);
        for (std::size_t i = 0; i < (rows + 1) / 2; ++i)
            for (std::size_t j = 0; j < (width_ + 1) / 2; ++j)
                quarter_samples_.push_back(
                    samples(static_cast<double>(j) + 0.5 - cx_, static_cast<double>(i) + 0.5 - cy_));
    }

    // The reach and fade of every sample of a blur of m samples.
    const std::vector<Tap>& taps(std::int64_t m) {
        std::vector<Tap>& taps = taps_[static_cast<std::size_t>(m)];
        if (!taps.empty()) return taps;
        const double step = 1 / static_cast<double>(m);
        for (std::int64_t i = 1; i <= m; ++i) {
            const double f = static_cast<double>(i) * step;
            const double fade = 1 - 0.8 * f;
            Tap tap{1 + stretch_ * f, fade, {}};
            for (int ch = 0; ch < 3; ++ch) tap.bound[ch] = static_cast<double>(255 - back_bytes_[ch]) * fade;
            taps.push_back(tap);
        }
        return taps;
    }

    // The blur from its first sample and the words of its samples, given by index.
    template <class Word>
    Light run(const std::uint32_t* first_word, const std::vector<Tap>& all, Word word) const {
        // The largest of (first - background) and the products; every sample gives at least 0.
        const std::uint32_t first = first_word ? *first_word : 0;
        double best0 = first_word ? above_[0][(first >> 16) & 0xFF] : 0.0;
        double best1 = first_word ? above_[1][(first >> 8) & 0xFF] : 0.0;
        double best2 = first_word ? above_[2][first & 0xFF] : 0.0;
        const auto take = [&](std::size_t k) {
            const std::uint32_t w = word(k);
            const double fade = all[k].fade;
            best0 = std::max(best0, above_[0][(w >> 16) & 0xFF] * fade);
            best1 = std::max(best1, above_[1][(w >> 8) & 0xFF] * fade);
            best2 = std::max(best2, above_[2][w & 0xFF] * fade);
        };
        const auto settled = [&](std::size_t k) {
            const Tap& tap = all[k];
            return (best0 >= tap.bound[0]) & (best1 >= tap.bound[1]) & (best2 >= tap.bound[2]);
        };
        // Two samples a time for the first four (many runs settle there), then eight a time,
        // then one by one: a sample taken after the run has settled cannot change the largest
        // products, and the fewer checks keep the loop busy.
        const std::size_t m = all.size();
        std::size_t k = 0;
        for (; k < 4 && k + 2 <= m && !settled(k); k += 2) {
            take(k);
            take(k + 1);
        }
        for (; k + 8 <= m && !settled(k); k += 8)
            for (std::size_t q = 0; q < 8; ++q) take(k + q);
        for (; k < m && !settled(k); ++k) take(k);
        return {static_cast<float>(back_[0] + best0), static_cast<float>(back_[1] + best1),
                static_cast<float>(back_[2] + best2)};
    }

    Light blur(double bx, double by, const std::uint32_t* first_word, std::int64_t m) {
        if (m <= 0) return first_word ? unpack(*first_word) : back_;
        const std::vector<Tap>& all = taps(m);
        const Tap& near = all.front();
        const Tap& far = all.back();
        if (whole_ && inside(cx_ + bx * near.reach, cy_ + by * near.reach) &&
            inside(cx_ + bx * far.reach, cy_ + by * far.reach)) {
            // Inside the image, as both ends of the run are.
            const std::uint32_t* const image = image_.data();
            return run(first_word, all, [&](std::size_t k) {
                const auto sx = static_cast<std::size_t>(static_cast<std::int64_t>(cx_ + bx * all[k].reach));
                const auto sy = static_cast<std::size_t>(static_cast<std::int64_t>(cy_ + by * all[k].reach));
                return image[sy * width_ + sx];
            });
        }
        // A sample outside weighs in as the background: it gives a product of 0.
        return run(first_word, all, [&](std::size_t k) {
            const std::uint32_t* p = at(cx_ + bx * all[k].reach, cy_ + by * all[k].reach);
            return p ? *p : background_word_;
        });
    }

    bool inside(double sx, double sy) const { return sx >= 0 && sy >= 0 && sx < w_ && sy < h_; }

    // The image word under a point; null outside the image.
    const std::uint32_t* at(double sx, double sy) const {
        if (!inside(sx, sy)) return nullptr;
        // Both are below the frame's size here, so the conversion through 64 bits is exact.
        const auto i = static_cast<std::size_t>(static_cast<std::int64_t>(sy)) * width_ +
                       static_cast<std::size_t>(static_cast<std::int64_t>(sx));
        return i < image_.size() ? &image_[i] : nullptr;
    }

    std::span<const std::uint32_t> image_;
    std::size_t width_;
    double w_, h_, cx_, cy_;
    std::uint32_t background_word_;
    Light back_;
    std::array<std::uint32_t, 3> back_bytes_;
    double inv_zoom_, zoom_, stretch_;
    bool whole_;
    std::array<std::array<double, 256>, 3> above_{};  // max(channel - background, 0)
    std::array<std::vector<Tap>, kMaxSamples + 1> taps_;
    std::vector<double> column_x_, row_y_;
    std::vector<AxisTaps> column_taps_;
    std::array<AxisTaps, kMaxSamples + 1> row_taps_;  // by m
    std::size_t row_ = 0;
    std::vector<std::int64_t> quarter_samples_;
};

// One channel of the tunnel's tone curve, (1 - exp(y)) (255 - b) + b cut to a byte, for
// y = -1.3 (light + flash) <= 0; the byte is what std::exp would give, bit for bit.
//
// Why the shortcut is exact: the byte is a monotone function of the value, so a value
// known to within m gives the byte whenever value - m and value + m give the same one;
// only the rare value that close to a step is worked out again with std::exp. The
// estimate of exp(y) is exp(-k / 1024) from two tables (k = -1024 y rounded) times
// 1 + r + r^2 / 2 for the rest r, |r| <= 1 / 2048: good to 3e-11 of itself, so the value
// (at most 255) is within m = 1e-8. At the ends no estimate is made: below y = -37.5,
// exp(y) < 2^-54 and 1 - exp(y) is 1.0 in a double (as std::exp's value would make it),
// and at y = 0 (or anything not below it, NaN included) std::exp itself is called. A y
// equal to the last exact one (away from the streaks every pixel has the same) takes the
// remembered value.
class ToneCurve {
public:
    std::uint32_t operator()(double y, double b) {
        if (y == last_y_ || !(y < 0)) return channel((1 - exact(y)) * (255 - b) + b);
        if (y < -37.5) return channel((255 - b) + b);
        const double value = (1 - estimate(y)) * (255 - b) + b;
        const std::uint32_t low = channel(value - kMargin);
        if (low == channel(value + kMargin)) return low;
        return channel((1 - exact(y)) * (255 - b) + b);
    }

private:
    static constexpr double kMargin = 1e-8;
    static constexpr std::size_t kFine = 256;    // exp(-j / 1024)
    static constexpr std::size_t kCoarse = 151;  // exp(-i / 4), down to y = -37.75

    struct Tables {
        std::array<double, kFine> fine{};
        std::array<double, kCoarse> coarse{};
        Tables() {
            for (std::size_t j = 0; j < kFine; ++j) fine[j] = std::exp(-static_cast<double>(j) / 1024);
            for (std::size_t i = 0; i < kCoarse; ++i) coarse[i] = std::exp(-static_cast<double>(i) / 4);
        }
    };

    // exp(y) for -37.5 <= y < 0, to within 3e-11 of itself.
    static double estimate(double y) {
        static const Tables tables;
        // 1.5 x 2^52 added and taken away rounds to a whole number; y x 1024 and the rest
        // are exact.
        constexpr double kRound = 0x1.8p52;
        const double scaled = y * 1024;
        const double whole = (scaled + kRound) - kRound;
        const double r = (scaled - whole) / 1024;
        const auto k = static_cast<std::size_t>(-static_cast<std::int32_t>(whole));  // 0..38,400
        return tables.coarse[k / kFine] * tables.fine[k % kFine] * (1 + r * (1 + 0.5 * r));
    }

    double exact(double y) {
        if (!(y == last_y_)) {
            last_y_ = y;
            last_value_ = std::exp(y);
        }
        return last_value_;
    }

    double last_y_ = std::numeric_limits<double>::quiet_NaN(), last_value_ = 0;
};

// What the tunnel's pixels keep from frame to frame, for one frame size: each pixel's
// distance from the centre (rows stretched by 1.2), its radial shade, the sines and
// cosines of 3 and 7 times its angle round the centre, and the glow's factors per column
// and per row (the glow's exponential splits into the two).
struct TunnelGeometry {
    std::size_t width = 0, rows = 0;
    std::vector<double> distance, shade;
    std::vector<std::array<double, 4>> turns;  // sin 3a, cos 3a, sin 7a, cos 7a
    std::vector<double> glow_columns, glow_rows;
};

const TunnelGeometry& tunnel_geometry(std::size_t width, std::size_t rows) {
    thread_local TunnelGeometry g;
    if (g.width == width && g.rows == rows) return g;
    const double W = static_cast<double>(width), n = static_cast<double>(rows);
    g = {width, rows, {}, {}, {}, {}, {}};
    g.distance.reserve(width * rows);
    g.shade.reserve(width * rows);
    g.turns.reserve(width * rows);
    for (std::size_t i = 0; i < rows; ++i) {
        for (std::size_t j = 0; j < width; ++j) {
            const double px = static_cast<double>(j) + 0.5 - W / 2;
            const double py = 1.2 * (static_cast<double>(i) + 0.5 - n / 2);
            const double V = std::sqrt(px * px + py * py);
            const double theta = std::atan2(py, px);
            g.distance.push_back(V);
            g.shade.push_back(0.8 + 0.2 * std::min(V / (W / 2), 1.0));
            g.turns.push_back({std::sin(3 * theta), std::cos(3 * theta), std::sin(7 * theta), std::cos(7 * theta)});
        }
    }
    for (std::size_t j = 0; j < width; ++j) {
        const double gx = (static_cast<double>(j) + 0.5 + 20) / 150;
        g.glow_columns.push_back(std::exp(-gx * gx));
    }
    for (std::size_t i = 0; i < rows; ++i) {
        const double gy = (static_cast<double>(i) + 0.5 - 0.2 * n) / 150;
        g.glow_rows.push_back(std::exp(-gy * gy));
    }
    return g;
}

}  // namespace

Profile Profile::of_jump(double total) {
    const double t = finite_total(total);
    const double m = std::min(t / 2, kMaxRamp);
    return {m, m, t};
}

double Profile::speed(double t) const {
    const double a = accelerate, d = decelerate;
    if (t < a) {
        const double x = t / a;
        return kStartSpeed + (kCruise - kStartSpeed) * x * x;
    }
    if (t >= total - d) {
        if (d <= 0) return kEndSpeed;
        const double f = 1 - std::min((t - (total - d)) / d, 1.0);
        return kEndSpeed + (kCruise - kEndSpeed) * f * f;
    }
    return kCruise;
}

double Profile::distance(double t) const {
    const double a = accelerate, d = decelerate, T = total;
    t = std::clamp(t, 0.0, T);
    if (t < a) return 109.4 * t * t * t / (3 * a * a) + kStartSpeed * t;
    const double d1 = 109.4 * a / 3 + kStartSpeed * a;
    if (t < T - d) return d1 + kCruise * (t - a);
    const double d2 = d1 + kCruise * (T - d - a);
    if (d <= 0) return d2;
    const double s = t - (T - d);
    const double f = 1 - std::min(s / d, 1.0);
    return d2 + kEndSpeed * s + (1 - f * f * f) * 108 * d / 3;
}

std::span<const Particle> particles() {
    static const std::vector<Particle> field = make_particles();
    return field;
}

double transit_seconds(double distance, std::uint32_t jumps) {
    const double extra_jumps = jumps == 0 ? 0 : static_cast<double>(jumps - 1);
    const double seconds = 7 + (distance > 0 ? distance : 0) / 100 * 0.35 + extra_jumps * 0.5;
    return std::clamp(seconds, 9.0, 45.0);
}

void field_light(std::span<Light> light, std::size_t width, std::size_t height, double travelled, double length,
                 double gain) {
    if (!(gain > 0)) return;
    const std::size_t rows = rows_of(light.size(), width, height);
    if (rows == 0) return;
    const double W = static_cast<double>(width), H = static_cast<double>(rows);
    for (const Particle& p : particles()) {
        double z = std::fmod(p.phase - travelled, kTunnel);
        if (z < 0) z += kTunnel;
        z += kNearest;
        const double far = kTunnel + kNearest;
        const double intensity =
            (1.1 * std::pow(1 - z / far, 2.5) + 0.06) * clamp01((far - z) / 21) * static_cast<double>(p.brightness);
        if (!(intensity > 0)) continue;
        const double turn = p.spin * travelled + p.angle;
        const double s = std::sin(turn), c = std::cos(turn);
        const double r = 170 * p.radius;
        const double x1 = W / 2 + c * r / z, y1 = H / 2 + s * r / z / 1.2;
        const double x0 = W / 2 + c * r / (z + length), y0 = H / 2 + s * r / (z + length) / 1.2;
        const double dx = x1 - x0, dy = y1 - y0;
        double t0 = 0, t1 = 1;
        if (!clip_axis(x0, dx, -1, W, t0, t1) || !clip_axis(y0, dy, -1, H, t0, t1) || t0 > t1) continue;

        const std::array<double, 3> colour = {p.colour[0] * intensity * gain, p.colour[1] * intensity * gain,
                                              p.colour[2] * intensity * gain};
        const double span_length = std::sqrt(dx * dx + dy * dy) * (t1 - t0) * 1.5;
        const std::int64_t k = std::clamp<std::int64_t>(
            orv_core::decimal::to_i64_saturating(std::ceil(span_length)), 1, kMaxSteps);
        for (std::int64_t step = 0; step <= k; ++step) {
            const double t = t0 + static_cast<double>(step) * (t1 - t0) / static_cast<double>(k);
            const double t2 = t * t;
            splat(light, width, rows, x0 + t * dx, y0 + t * dy, {colour[0] * t2, colour[1] * t2, colour[2] * t2});
        }
        if (t1 >= 1) splat(light, width, rows, x1, y1, {0.8 * colour[0], 0.8 * colour[1], 0.8 * colour[2]});
    }
}

Light streaked(std::span<const std::uint32_t> image, std::size_t width, std::size_t height, std::uint32_t background,
               double x, double y, double zoom, double stretch) {
    return Streaker(image, width, height, background, zoom, stretch).sample(x, y);
}

void draw(std::span<std::uint32_t> frame, std::size_t width, std::size_t height, std::uint32_t tint,
          std::optional<std::span<const std::uint32_t>> picture, double elapsed, double total) {
    const std::size_t rows = rows_of(frame.size(), width, height);
    if (width == 0 || rows == 0) return;
    const Profile profile = Profile::of_jump(total);
    const double T = profile.total, m = profile.accelerate;
    const double o = std::isfinite(elapsed) ? std::clamp(elapsed, 0.0, T) : 0;

    const double travelled = profile.distance(o);
    const double u = profile.speed(o);
    const double length = 0.1 * u;
    const double q = T - 2 * m > 0 ? clamp01((o - m) / (T - 2 * m)) : (o >= m ? 1 : 0);
    const double dim = 1 - 0.45 * q;
    const std::size_t words = rows * width;
    const bool blend = m > 0 && picture && picture->size() >= words;
    const double P = blend ? 1 - smoothstep(clamp01(o / m)) : 0;
    const double gain = blend ? std::min(o / 0.6, 1.0) * dim : dim;

    std::vector<Light> light(words, Light{});
    field_light(light, width, rows, travelled, length, gain);

    const Light base = unpack(tint);
    const std::array<double, 3> bright = {std::min(1.6 * base[0] + 14, 255.0), std::min(1.6 * base[1] + 24, 255.0),
                                          std::min(1.6 * base[2] + 44, 255.0)};
    const double K = clamp01((u - kStartSpeed) / (kCruise - kStartSpeed));
    const double N = (7 * q + 8) * K;
    const double flash_at = clamp01((o - (T - 0.3)) / 0.3);
    const double F = T > 0 ? flash_at * flash_at * 1.6 : 0;
    const double o9 = 0.9 * o;
    const double zoom = std::exp(travelled / 60), stretch = 0.7 * K;
    const bool ring = K > 0x1p-150;
    std::optional<Streaker> streaker;
    if (P > 0.001) streaker.emplace(*picture, width, rows, tint, zoom, stretch);

    const TunnelGeometry& geometry = tunnel_geometry(width, rows);
    ToneCurve tone;
    // sin(3a + o') and sin(7a - 1.9 o') from the pixel's turns.
    const double c1 = std::cos(o9), s1 = std::sin(o9), c2 = std::cos(1.9 * o9), s2 = std::sin(1.9 * o9);
    const double ring_scale = 0.35 * dim * K, glow_scale = 0.22 * dim * K;
    // The vignette and the ring's bell depend on the distance from the centre alone, which
    // is the same in the four mirrored quarters of the frame: worked out for one quarter.
    const std::size_t quarter_width = (width + 1) / 2;
    struct ByDistance {
        double wv, bell;
    };
    std::vector<ByDistance> by_distance;
    by_distance.reserve((rows + 1) / 2 * quarter_width);
    for (std::size_t i = 0; i < (rows + 1) / 2; ++i) {
        for (std::size_t j = 0; j < quarter_width; ++j) {
            const double V = geometry.distance[i * width + j];
            const double e = (V - (1.9 * N + 6)) / (8 + N);
            // exp of anything below -746 is 0 in a double.
            by_distance.push_back({N > 0.5 ? smoothstep(clamp01((V - 0.55 * N) / (1.1 * N))) : 1,
                                   !ring || e * e > 746 ? 0 : std::exp(-e * e)});
        }
    }
    // Each row in two passes: the exponents and backgrounds of its channels, then the tone
    // curve over them all in one short loop that the processor can overlap.
    std::vector<double> row_y(3 * width), row_b(3 * width);
    std::vector<Light> row_streaked(streaker ? width : 0);
    for (std::size_t i = 0; i < rows; ++i) {
        const std::size_t quarter_row = std::min(i, rows - 1 - i) * quarter_width;
        if (streaker)
            for (std::size_t j = 0; j < width; ++j) row_streaked[j] = streaker->pixel(i, j, rows);
        for (std::size_t j = 0; j < width; ++j) {
            const std::size_t at = i * width + j;
            const auto [wv, bell] = by_distance[quarter_row + std::min(j, width - 1 - j)];
            const double a = geometry.shade[at];
            std::array<double, 3> back{};
            for (int ch = 0; ch < 3; ++ch) back[ch] = base[ch] + a * (bright[ch] - base[ch]) * dim * K;
            if (streaker) {
                const Light& s = row_streaked[j];
                for (int ch = 0; ch < 3; ++ch) back[ch] += (s[ch] - back[ch]) * P;
            }
            const Light& l = light[at];
            std::array<double, 3> lit = {l[0], l[1], l[2]};
            if (ring) {
                const auto& [s3, c3, s7, c7] = geometry.turns[at];
                const double r1 = (0.25 * (s3 * c1 + c3 * s1) + 0.55 + 0.2 * (s7 * c2 - c7 * s2)) * bell * ring_scale;
                const double r2 = geometry.glow_columns[j] * geometry.glow_rows[i] * glow_scale;
                lit[0] += r2 + 0.55 * r1;
                lit[1] += 0.6 * r1 + 0.45 * r2;
                lit[2] += 0.68 * r1 + 0.5 * r2;
                for (double& v : lit) v *= 0.75 * wv + 0.25;
            }
            const double mix = wv * K + 1 - K;
            for (std::size_t ch = 0; ch < 3; ++ch) {
                row_y[3 * j + ch] = -1.3 * (lit[ch] + F);
                row_b[3 * j + ch] = mix * back[ch];
            }
        }
        for (std::size_t j = 0; j < width; ++j) {
            const std::size_t k = 3 * j;
            frame[i * width + j] = tone(row_y[k], row_b[k]) << 16 | tone(row_y[k + 1], row_b[k + 1]) << 8 |
                                   tone(row_y[k + 2], row_b[k + 2]);
        }
    }
}

void arrive(std::span<std::uint32_t> frame, std::size_t width, std::size_t height, std::uint32_t tint, double since,
            double total) {
    const std::size_t rows = rows_of(frame.size(), width, height);
    if (width == 0 || rows == 0 || !(since >= 0 && since < 2)) return;
    const Profile profile = Profile::of_jump(total);
    const double g = since / 2, h = 1 - g, b = smoothstep(g);
    const std::size_t words = rows * width;
    std::vector<Light> light(words, Light{});
    field_light(light, width, rows, 2 * since + profile.distance(profile.total), 0.2, (1 - b) * 0.55);

    const std::vector<std::uint32_t> scene(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(words));
    const double fade = 1 - std::min(2 * since, 1.0);
    const double F = fade * fade * 1.6;
    const Light base = unpack(tint);
    Streaker streaker(scene, width, rows, tint, std::exp(h * h), -0.5 * h * h);
    ToneCurve tone;
    // Each row in two passes, as in `draw`.
    std::vector<double> row_y(3 * width), row_b(3 * width);
    for (std::size_t i = 0; i < rows; ++i) {
        for (std::size_t j = 0; j < width; ++j) {
            const Light s = streaker.pixel(i, j, rows);
            const Light& l = light[i * width + j];
            for (std::size_t ch = 0; ch < 3; ++ch) {
                row_y[3 * j + ch] = -1.3 * (l[ch] + F);
                row_b[3 * j + ch] = base[ch] + (s[ch] - base[ch]) * b;
            }
        }
        for (std::size_t j = 0; j < width; ++j) {
            const std::size_t k = 3 * j;
            frame[i * width + j] = tone(row_y[k], row_b[k]) << 16 | tone(row_y[k + 1], row_b[k + 1]) << 8 |
                                   tone(row_y[k + 2], row_b[k + 2]);
        }
    }
}

void glow_ink(std::span<std::uint32_t> frame, std::size_t width, std::size_t height,
              std::span<const std::pair<std::int32_t, std::int32_t>> points) {
    const std::size_t rows = rows_of(frame.size(), width, height);
    if (width == 0 || rows == 0) return;
    const auto inside = [&](std::int64_t x, std::int64_t y) {
        return x >= 0 && y >= 0 && x < static_cast<std::int64_t>(width) && y < static_cast<std::int64_t>(rows);
    };
    std::vector<double> glow(rows * width, 0.0);
    for (const auto& [x, y] : points) {
        for (std::int64_t dy = -2; dy <= 2; ++dy) {
            for (std::int64_t dx = -2; dx <= 2; ++dx) {
                const std::int64_t gx = std::int64_t{x} + dx, gy = std::int64_t{y} + dy;
                if (!inside(gx, gy)) continue;
                glow[static_cast<std::size_t>(gy) * width + static_cast<std::size_t>(gx)] +=
                    0.22 * std::exp(-static_cast<double>(dx * dx + dy * dy) / 1.6);
            }
        }
    }
    const auto add = [](std::uint32_t word, double dr, double dg, double db) {
        const Light c = unpack(word);
        return pack(std::min(c[0] + dr, 255.0), std::min(c[1] + dg, 255.0), std::min(c[2] + db, 255.0));
    };
    for (std::size_t i = 0; i < glow.size(); ++i) {
        if (!(glow[i] > 0)) continue;
        const double g = std::min(glow[i], 1.0);
        frame[i] = add(frame[i], 200 * g, 28 * g, 16 * g);
    }
    for (const auto& [x, y] : points) {
        if (!inside(x, y)) continue;
        std::uint32_t& word = frame[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
        word = add(word, 255, 70, 45);  // red full
    }
}

}  // namespace orvane::hyperspace_streaks
