// The launcher's picture generator, run at build time: draws the window icon and the
// background picture from shapes (nothing is taken from anywhere), encodes them as PNG and
// JPEG, and writes a source file that holds their bytes. The drawing is deterministic, so
// every build embeds the same pictures.
// Usage: make_art OUT.cpp
#include "orv_launcher/art/pictures.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <stb_image_write.h>

namespace {

namespace art = orv_launcher::art;

// Channels run on a 0..255 scale but are not held to it: added light may push them higher, and
// Canvas::bytes clamps them at the end.
struct Rgb {
    float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float smooth(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// A float RGB(A) canvas with the few operations the two pictures need.
class Canvas {
public:
    // Starts black and fully transparent. alpha_ takes its size from px_, which works because px_
    // is declared, and so initialised, before it.
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h, Rgb{0, 0, 0}), alpha_(px_.size(), 0.0f) {}
    int width() const { return w_; }
    int height() const { return h_; }
    // Unchecked, like alpha(): the caller keeps x and y inside the canvas. blend and add do their
    // own clipping.
    Rgb& at(int x, int y) { return px_[static_cast<std::size_t>(y) * w_ + x]; }
    float& alpha(int x, int y) { return alpha_[static_cast<std::size_t>(y) * w_ + x]; }

    // Straight "over" with coverage.
    void blend(int x, int y, Rgb c, float a) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0) return;
        a = clamp01(a);
        Rgb& p = at(x, y);
        p = mix(p, c, a);
        float& pa = alpha(x, y);
        // Coverage builds up towards 1 without passing it: two layers of 0.5 give 0.5 + 0.5 * 0.5
        // = 0.75.
        pa = pa + (1 - pa) * a;
    }
    // Adds light on top of what is there, for glows. The sum is not capped here, and alpha stays
    // as it was.
    void add(int x, int y, Rgb c, float a) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0) return;
        Rgb& p = at(x, y);
        p = {p.r + c.r * a, p.g + c.g * a, p.b + c.b * a};
    }

    // Coverage of the pixel by a shape given as a signed distance (negative inside).
    template <class Sdf>
    void fill(int x0, int y0, int x1, int y1, Rgb c, float a, const Sdf& sdf) {
        // The box is half-open and clipped to the canvas; any part of the shape outside it is cut
        // off, so callers leave room for the soft edge. The distance is taken at the pixel's
        // centre: -0.5 or less covers it fully, 0 half, and 0.5 or more not at all.
        for (int y = std::max(y0, 0); y < std::min(y1, h_); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, w_); ++x)
                blend(x, y, c, a * clamp01(0.5f - sdf(x + 0.5f, y + 0.5f)));
    }

    std::vector<std::uint8_t> bytes(bool with_alpha) const {
        std::vector<std::uint8_t> out;
        const int channels = with_alpha ? 4 : 3;
        out.reserve(px_.size() * static_cast<std::size_t>(channels));
        // Clamps before rounding, so 300 becomes 255 and a negative value 0, instead of wrapping
        // in the 8-bit cast.
        auto q = [](float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v / 255.0f) * 255.0f)); };
        for (std::size_t i = 0; i < px_.size(); ++i) {
            out.push_back(q(px_[i].r));
            out.push_back(q(px_[i].g));
            out.push_back(q(px_[i].b));
            // Alpha is stored as 0..1, unlike the colours, so it is only scaled up here.
            if (with_alpha) out.push_back(static_cast<std::uint8_t>(std::lround(clamp01(alpha_[i]) * 255.0f)));
        }
        return out;
    }

private:
    int w_, h_;
    std::vector<Rgb> px_;
    std::vector<float> alpha_;
};

float segment_distance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    // The nearest point on the line, held between the two ends, which gives strokes round caps.
    // For the segment (0, 0) to (10, 0) and the point (13, 4), t is 1.3, clamped to 1, and the
    // distance is 5. A segment of zero length counts as a point.
    const float t = len2 > 0 ? clamp01(((px - ax) * dx + (py - ay) * dy) / len2) : 0;
    const float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// Signed distance to a box with centre (cx, cy), half sizes hw and hh and corner radius r, which
// must not exceed either half size. It measures to the box shrunk by r, then subtracts r. With
// half sizes 118 and r = 46 the centre gives -72 - 46 = -118, and the middle of a side gives 0.
float rounded_box(float px, float py, float cx, float cy, float hw, float hh, float r) {
    const float qx = std::fabs(px - cx) - (hw - r), qy = std::fabs(py - cy) - (hh - r);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Deterministic pseudo-random numbers (a 32-bit xorshift).
class Random {
public:
    float next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        // Only the top 24 bits are used: a float holds them exactly, so the result is at least 0
        // and stays below 1.
        return static_cast<float>(s_ >> 8) / static_cast<float>(1u << 24);
    }

private:
    // Must not be zero: xorshift maps zero to itself, and each number would then be 0. The fixed
    // seed gives the same sequence on each run.
    std::uint32_t s_ = 0x2545F491u;
};

// Stroke letters on a 4 x 6 grid, one list of polylines per letter.
struct Stroke {
    // Neighbouring points are joined by straight lines; y grows downwards, from 0 at the top of
    // the letter to 6 at its foot.
    std::vector<std::array<float, 2>> points;
};
// Only the letters listed here have strokes. Another character yields an empty list, and lettering
// then leaves a blank of one letter's width.
std::vector<Stroke> letter(char c) {
    switch (c) {
        case 'V': return {{{{0, 0}, {2, 6}, {4, 0}}}};
        case 'A': return {{{{0, 6}, {2, 0}, {4, 6}}}, {{{0.7f, 4}, {3.3f, 4}}}};
        case 'R': return {{{{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {0, 3}}}, {{{2, 3}, {4, 6}}}};
        case 'N': return {{{{0, 6}, {0, 0}, {4, 6}, {4, 0}}}};
        case 'T': return {{{{0, 0}, {4, 0}}}, {{{2, 0}, {2, 6}}}};
        case 'H': return {{{{0, 0}, {0, 6}}}, {{{4, 0}, {4, 6}}}, {{{0, 3}, {4, 3}}}};
        case 'E': return {{{{4, 0}, {0, 0}, {0, 6}, {4, 6}}}, {{{0, 3}, {3, 3}}}};
        case 'S':
            return {{{{4, 0.5f}, {3.5f, 0}, {0.5f, 0}, {0, 0.5f}, {0, 2.5f}, {0.5f, 3}, {3.5f, 3}, {4, 3.5f}, {4, 5.5f},
                      {3.5f, 6}, {0.5f, 6}, {0, 5.5f}}}};
        case 'M': return {{{{0, 6}, {0, 0}, {2, 3}, {4, 0}, {4, 6}}}};
        case 'U': return {{{{0, 0}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 0}}}};
        case 'D': return {{{{0, 0}, {0, 6}, {3, 6}, {4, 5}, {4, 1}, {3, 0}, {0, 0}}}};
        default: return {};
    }
}

// Draws a word of stroke letters: grid unit `u` pixels, stroke `w`, slanted forwards.
void lettering(Canvas& c, const std::string& word, float x, float y, float u, float w, Rgb colour) {
    // The whole word is gathered into one coverage mask and blended once at the end, so the places
    // where strokes meet are not painted twice.
    std::vector<float> cover(static_cast<std::size_t>(c.width()) * c.height(), 0.0f);
    float pen = x;
    for (char ch : word) {
        for (const Stroke& s : letter(ch)) {
            for (std::size_t i = 1; i < s.points.size(); ++i) {
                auto place = [&](std::array<float, 2> p) {
                    // The slant grows with height above the foot: with u = 11 the top of a letter
                    // moves right by 6 * 11 * 0.22 = 14.5 pixels, while its foot stays put.
                    return std::array<float, 2>{pen + p[0] * u + (6 - p[1]) * u * 0.22f, y + p[1] * u};
                };
                const auto a = place(s.points[i - 1]);
                const auto b = place(s.points[i]);
                // The box is widened by the full stroke width, more than the half width plus half
                // a pixel that the stroke reaches at the widths used here.
                const int x0 = static_cast<int>(std::min(a[0], b[0]) - w), x1 = static_cast<int>(std::max(a[0], b[0]) + w) + 1;
                const int y0 = static_cast<int>(std::min(a[1], b[1]) - w), y1 = static_cast<int>(std::max(a[1], b[1]) + w) + 1;
                for (int py = std::max(y0, 0); py < std::min(y1, c.height()); ++py)
                    for (int px = std::max(x0, 0); px < std::min(x1, c.width()); ++px) {
                        const float d = segment_distance(px + 0.5f, py + 0.5f, a[0], a[1], b[0], b[1]);
                        float& k = cover[static_cast<std::size_t>(py) * c.width() + px];
                        // With w = 4 a pixel is fully covered up to 1.5 from the centre line and
                        // uncovered from 2.5. Taking the larger value keeps joints even.
                        k = std::max(k, clamp01(w / 2 - d + 0.5f));
                    }
            }
        }
        // Four units for the letter and 1.6 for the gap: 28 pixels per letter at u = 5.
        pen += 5.6f * u;
    }
    for (int py = 0; py < c.height(); ++py)
        for (int px = 0; px < c.width(); ++px) c.blend(px, py, colour, cover[static_cast<std::size_t>(py) * c.width() + px]);
}

// A band between two curves y = f(x) and y = f(x) + thickness(x).
template <class Edge, class Thickness>
void band(Canvas& c, Rgb colour, float a, const Edge& edge, const Thickness& thickness) {
    for (int x = 0; x < c.width(); ++x) {
        // The thickness is measured straight down the column, not at right angles to the curve.
        const float top = edge(x + 0.5f), bottom = top + thickness(x + 0.5f);
        // The rows reach a little past both edges so that the soft edge pixels are included.
        for (int y = std::max(static_cast<int>(top) - 1, 0); y < std::min(static_cast<int>(bottom) + 2, c.height()); ++y) {
            const float py = y + 0.5f;
            c.blend(x, y, colour, a * clamp01(py - top + 0.5f) * clamp01(bottom - py + 0.5f));
        }
    }
}

// An arc band around a centre: radii r0..r1.
void ring_band(Canvas& c, Rgb colour, float a, float cx, float cy, float r0, float r1) {
    // Two pixels beyond the outer radius leave room for the soft edge. The centre may lie off the
    // canvas, since fill clips the box.
    const int extent = static_cast<int>(r1) + 2;
    c.fill(static_cast<int>(cx) - extent, static_cast<int>(cy) - extent, static_cast<int>(cx) + extent,
           static_cast<int>(cy) + extent, colour, a, [&](float x, float y) {
               const float d = std::hypot(x - cx, y - cy);
               // Negative only between the two radii: for 118..146 a point at distance 132 gives
               // -14, while one at 110 gives 8.
               return std::max(r0 - d, d - r1);
           });
}

std::vector<std::uint8_t> draw_background() {
    Canvas c(art::kBackgroundWidth, art::kBackgroundHeight);
    const int w = c.width(), h = c.height();
    // Deep space: a dark blue-black falling to black, a faint blue glow behind the ship and
    // an olive haze at the left.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float t = static_cast<float>(y) / static_cast<float>(h);
            Rgb p = mix(Rgb{10, 16, 30}, Rgb{2, 4, 6}, smooth(0, 0.8f, t));
            // A bell-shaped falloff: 1 at (820, 220) and about 0.37 at 420 pixels to either side
            // or 200 above or below. The haze works the same way.
            const float glow = std::exp(-(std::pow((x - 820.0f) / 420.0f, 2.0f) + std::pow((y - 220.0f) / 200.0f, 2.0f)));
            const float haze = std::exp(-(std::pow((x - 120.0f) / 380.0f, 2.0f) + std::pow((y - 520.0f) / 320.0f, 2.0f)));
            p = {p.r + 6 * glow + 10 * haze, p.g + 16 * glow + 12 * haze, p.b + 34 * glow + 2 * haze};
            // Written directly, so alpha stays 0 in this picture; that has no effect, as the bytes
            // are taken without alpha at the end.
            c.at(x, y) = p;
        }
    // Stars.
    Random random;
    // Each star takes six numbers from the generator. Adding or removing a draw, or changing their
    // order, moves the stars that follow.
    for (int i = 0; i < 1400; ++i) {
        const float x = random.next() * static_cast<float>(w), y = random.next() * static_cast<float>(h);
        // The product of two random numbers leans towards 0, so small stars outnumber large ones;
        // the radius runs from 0.4 to just under 1.8.
        const float size = 0.4f + random.next() * random.next() * 1.4f;
        const float light = 120 + random.next() * 135;
        const Rgb tint = mix(Rgb{light, light, light}, Rgb{light * 0.8f, light * 0.9f, light}, random.next());
        // Three pixels either side hold the largest star with its soft edge.
        c.fill(static_cast<int>(x) - 3, static_cast<int>(y) - 3, static_cast<int>(x) + 4, static_cast<int>(y) + 4, tint,
               0.9f, [&](float px, float py) { return std::hypot(px - x, py - y) - size; });
    }
    // The planet at the upper right: a blue sphere lit from the left, with cloud bands and
    // a thin atmosphere.
    const float pcx = 1340, pcy = 190, pr = 200;
    // The disc's top lies above the canvas, at y = -10, so the rows start at 0. The extra 30
    // pixels are for the atmosphere, which has faded to almost nothing by then.
    for (int y = 0; y < static_cast<int>(pcy + pr + 30); ++y)
        for (int x = static_cast<int>(pcx - pr - 30); x < w; ++x) {
            // Offsets in units of the radius, so the disc's edge is at d = 1.
            const float dx = (x + 0.5f - pcx) / pr, dy = (y + 0.5f - pcy) / pr;
            const float d2 = dx * dx + dy * dy, d = std::sqrt(d2);
            if (d < 1.0f) {
                // The height of the sphere's surface towards the viewer; (dx, dy, z) is then a
                // unit normal. The test on d keeps the root's argument positive.
                const float z = std::sqrt(1 - d2);
                // The normal's dot product with a light direction from the upper left and front:
                // 0.6 at the centre of the disc, and clamped to 0 on the side turned away.
                const float light = clamp01(-0.65f * dx - 0.45f * dy + 0.6f * z);
                Rgb p = mix(Rgb{8, 26, 70}, Rgb{70, 150, 225}, light);
                const float lat = dy * 9.0f + 0.9f * std::sin(dx * 7.0f + dy * 3.0f);
                // Cloud appears only where the product of the two waves exceeds 0.1 and is at full
                // strength from 0.9. The sine in lat bends the bands.
                const float cloud = smooth(0.55f, 0.95f, 0.5f + 0.5f * std::sin(lat * 2.3f) * std::cos(dx * 4.1f - dy));
                p = mix(p, mix(Rgb{120, 140, 160}, Rgb{245, 248, 252}, light), cloud * 0.75f);
                // (1 - d) * pr is the depth inside the edge in pixels, which softens the outline.
                c.blend(x, y, p, clamp01((1 - d) * pr + 0.5f));
            }
            // Brightest on the edge itself and down to 0.37 of that at 9 pixels to either side, so
            // it tints both the sphere and the sky around it.
            const float rim = std::exp(-std::pow((d - 1.0f) * pr / 9.0f, 2.0f));
            c.add(x, y, Rgb{60, 140, 255}, rim * 0.55f);
        }
    // The ship in the upper middle, flying right, its engines trailing blue light.
    for (int trail = 0; trail < 2; ++trail) {
        // The two trails start at 206 and 222, the same heights as the engine discs drawn further
        // down; move them together.
        const float ey = 206.0f + 16.0f * static_cast<float>(trail);
        for (int y = 120; y < 360; ++y)
            for (int x = 300; x < 760; ++x) {
                // 0 at the engines (x = 748) and 1 at the far end (x = 308). As t grows the trail
                // sinks by up to 90 pixels, narrows from 8 to 1 and fades out; the added 1 keeps
                // the division below off zero.
                const float t = clamp01((748.0f - x) / 440.0f);
                const float cy = ey + t * t * 90.0f;
                const float width = 7.0f * (1 - t) + 1.0f;
                const float glow = std::exp(-std::pow((y + 0.5f - cy) / width, 2.0f)) * (1 - t);
                c.add(x, y, Rgb{90, 180, 255}, glow * 0.9f);
            }
    }
    // The order of the points matters: the distance below takes the inside to be on one fixed side
    // of each edge, so a reversed list would turn its signs round.
    const std::array<std::array<float, 2>, 6> hull = {{{750, 196}, {880, 210}, {960, 214}, {880, 226}, {750, 236}, {730, 216}}};
    c.fill(720, 180, 970, 250, Rgb{70, 78, 88}, 1.0f, [&](float x, float y) {
        // A convex polygon, clockwise on screen: the largest signed distance to its edges,
        // negative inside.
        float d = -1e9f;
        for (std::size_t i = 0; i < hull.size(); ++i) {
            const auto& a = hull[i];
            // The modulo joins the last point back to the first and closes the outline.
            const auto& b = hull[(i + 1) % hull.size()];
            const float ex = b[0] - a[0], ey = b[1] - a[1];
            const float len = std::hypot(ex, ey);
            d = std::max(d, ((x - a[0]) * ey - (y - a[1]) * ex) / len);
        }
        return d;
    });
    c.fill(780, 200, 900, 222, Rgb{170, 180, 190}, 0.8f,
           [&](float x, float y) { return segment_distance(x, y, 790, 212, 900, 214) - 2.0f; });
    for (float ey : {206.0f, 222.0f})
        c.fill(730, static_cast<int>(ey) - 10, 760, static_cast<int>(ey) + 10, Rgb{200, 235, 255}, 1.0f,
               [&](float x, float y) { return std::hypot(x - 745, y - ey) - 5.0f; });
    // Swept bands across the top-left corner: olive, blue and white.
    ring_band(c, Rgb{104, 118, 18}, 0.95f, -40, -40, 118, 146);
    // The three rings share one centre, with gaps of 6 and 5 pixels between them, and use the same
    // colours as the bands along the bottom edge.
    ring_band(c, Rgb{0, 150, 214}, 0.95f, -40, -40, 152, 164);
    ring_band(c, Rgb{236, 238, 230}, 0.95f, -40, -40, 169, 174);
    // The title lettering.
    lettering(c, "VARANTHE", 64, 196, 5.0f, 4.0f, Rgb{0, 169, 230});
    lettering(c, "VESSAMUND", 60, 238, 11.0f, 9.0f, Rgb{246, 245, 237});
    // The darker panel at the left, where the side bar goes.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 330; ++x) {
            // A product of ramps, at full strength for y from 380 to 890 and x up to 296. It
            // reaches 0 at x = 326, so the loop can stop at 330 without a visible edge.
            const float k = smooth(340, 380, static_cast<float>(y)) * (1 - smooth(890, 930, static_cast<float>(y))) *
                            (1 - smooth(296, 326, static_cast<float>(x)));
            Rgb& p = c.at(x, y);
            p = mix(p, Rgb{12 + p.r * 0.3f, 18 + p.g * 0.3f, 10 + p.b * 0.3f}, k * 0.9f);
        }
    // The near-black area over the lower two thirds of the right side, where the pages draw.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Full strength for y from 350 to 950 and x from 320. This step comes after the sky,
            // planet and ship, and dims whatever of them lies under it.
            const float k = smooth(290, 350, static_cast<float>(y)) * (1 - smooth(950, 985, static_cast<float>(y))) *
                            smooth(290, 320, static_cast<float>(x));
            Rgb& p = c.at(x, y);
            // At full strength a blue of 100 aims for 15 and ends at 100 - 85 * 0.92 = 21.8.
            p = mix(p, Rgb{p.r * 0.12f + 2, p.g * 0.12f + 3, p.b * 0.12f + 3}, k * 0.92f);
        }
    // Swept bands along the bottom edge.
    auto bottom = [](float shift) {
        // shift is captured by value because the returned function outlives the call that made it.
        return [shift](float x) { return 1000.0f + shift - 22.0f * std::sin(x / 520.0f + 0.6f) - x * 0.012f; };
    };
    // Drawn after the darkening so that it does not dim them. The shifts stack the bands with gaps
    // of 3: 0 to 14, 17 to 23 and 26 to 28.5.
    band(c, Rgb{104, 118, 18}, 0.95f, bottom(0), [](float) { return 14.0f; });
    band(c, Rgb{0, 150, 214}, 0.95f, bottom(17), [](float) { return 6.0f; });
    band(c, Rgb{236, 238, 230}, 0.9f, bottom(26), [](float) { return 2.5f; });
    return c.bytes(false);
}

// Paints from back to front: face, stripes, triangle, outline. Later layers cover earlier ones, so
// the order matters.
std::vector<std::uint8_t> draw_icon() {
    const int s = art::kIconSize;
    Canvas c(s, s);
    const float half = s / 2.0f;
    // The outline of the face, shared by the layers below, so the stripes and the outline follow
    // any change made here.
    auto square = [&](float x, float y) { return rounded_box(x, y, half, half, 118, 118, 46); };
    // The dark olive face, a little lighter at the top.
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            const float k = clamp01(0.5f - square(x + 0.5f, y + 0.5f));
            c.blend(x, y, mix(Rgb{78, 92, 20}, Rgb{40, 50, 10}, static_cast<float>(y) / s), k);
        }
    // The diagonal stripe across the lower edge: white, blue and grey, inside the face.
    const float nx = 0.30f, ny = 0.954f;  // the stripes' normal
    struct StripeBand {
        float from, to;
        Rgb colour;
    };
    const StripeBand stripes[] = {{212, 224, {246, 245, 237}}, {224, 236, {0, 150, 214}}, {236, 246, {150, 156, 160}}};
    for (const StripeBand& band : stripes)
        c.fill(0, 0, s, s, band.colour, 1.0f, [&](float x, float y) {
            const float along = x * nx + y * ny;
            // The largest of the three distances keeps only what lies in the band and in the face;
            // the added 3 pulls the stripes 3 pixels in from its edge, under the outline.
            return std::max({band.from - along, along - band.to, square(x, y) + 3.0f});
        });
    // The white play triangle.
    const std::array<std::array<float, 2>, 3> tri = {{{96, 70}, {186, 124}, {96, 178}}};
    c.fill(0, 0, s, s, Rgb{255, 255, 255}, 1.0f, [&](float x, float y) {
        float d = -1e9f;
        for (std::size_t i = 0; i < tri.size(); ++i) {
            const auto& a = tri[i];
            const auto& b = tri[(i + 1) % tri.size()];
            const float ex = b[0] - a[0], ey = b[1] - a[1];
            // For the triangle's upright side, from (96, 178) to (96, 70), this is 96 - x: a point
            // at x = 126 is 30 pixels inside.
            d = std::max(d, ((x - a[0]) * ey - (y - a[1]) * ex) / std::hypot(ex, ey));
        }
        return d;
    });
    // The black outline.
    c.fill(0, 0, s, s, Rgb{0, 0, 0}, 1.0f, [&](float x, float y) { return std::fabs(square(x, y) + 3.0f) - 3.5f; });
    // Alpha is kept, so the area around the rounded face stays transparent.
    return c.bytes(true);
}

// The encoders' output callback: context is the vector to fill. It appends, because an encoder may
// deliver its output in several pieces.
void collect(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

void write_array(std::ostringstream& out, const char* name, const std::vector<std::uint8_t>& bytes) {
    out << "constexpr std::uint8_t " << name << "[] = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 24 == 0) out << "\n   ";
        // Cast to unsigned, as a stream would print a uint8_t as a character.
        out << ' ' << static_cast<unsigned>(bytes[i]) << ',';
    }
    out << "\n};\n";
}

int fail(const std::string& text) {
    std::cerr << "make_art: " << text << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return fail("usage: make_art OUT.cpp");
    const std::filesystem::path out = argv[1];

    std::vector<std::uint8_t> icon_png, background_jpeg;
    const auto icon = draw_icon();
    // The last argument is the length of a row in bytes, four per pixel, matching bytes(true); a
    // result of 0 means failure.
    if (stbi_write_png_to_func(collect, &icon_png, art::kIconSize, art::kIconSize, 4, icon.data(), art::kIconSize * 4) == 0)
        return fail("the icon could not be encoded");
    const auto background = draw_background();
    if (stbi_write_jpg_to_func(collect, &background_jpeg, art::kBackgroundWidth, art::kBackgroundHeight, 3,
                               background.data(), 90) == 0)
        return fail("the background could not be encoded");

    std::ostringstream text;
    text << "// Written by make_art at build time: the launcher's window icon (PNG) and background\n"
            "// picture (JPEG), drawn by the generator.\n"
            "#include \"orv_launcher/art/pictures.hpp\"\n\n"
            "namespace orv_launcher::art {\nnamespace {\n\n";
    // The array names must match those returned by the two functions written at the end of the
    // text.
    write_array(text, "kIconPng", icon_png);
    text << '\n';
    write_array(text, "kBackgroundJpeg", background_jpeg);
    text << "\n}  // namespace\n\n"
            "std::span<const std::uint8_t> icon_png() { return kIconPng; }\n"
            "std::span<const std::uint8_t> background_jpeg() { return kBackgroundJpeg; }\n\n"
            "}  // namespace orv_launcher::art\n";

    std::error_code ec;
    // An error here is not checked: OUT without a folder has an empty parent, and a folder that is
    // really missing shows up when the file is written.
    std::filesystem::create_directories(out.parent_path(), ec);
    // Written under a temporary name in the same folder and renamed when complete, so an
    // interrupted run does not leave a half-written OUT.
    const std::filesystem::path partial = out.string() + ".partial";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file << text.str();
        // This also catches a failed open, since the stream keeps its error state. The enclosing
        // block closes the file before the rename.
        if (!file.flush()) return fail(partial.string() + ": could not be written");
    }
    std::filesystem::rename(partial, out, ec);
    if (ec) return fail(out.string() + ": " + ec.message());
    return 0;
}
