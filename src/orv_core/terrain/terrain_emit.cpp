/*
 * Turns the leaf triangles of a planet's terrain walk into drawing records, kept in a linked queue
 * of 32-bit words. `draw_planet` runs the haze first, because its results become the haze
 * parameters of the surface; `draw_surface` then builds the planet's colour tables once and walks
 * the terrain with `emit` as callback. `emit` orders a leaf's corners by height, chooses a record
 * form and passes the words to `Queue::append`. Haze and terrain write to the same queue, and
 * failures travel up as codes without taking back words already queued.
 */
#include "orv_core/terrain/terrain_emit.hpp"

#include "orv_core/base/little_endian.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model_instance.hpp"
#include "orv_core/terrain/terrain_haze.hpp"

#include <algorithm>
#include <initializer_list>

namespace orv_core::terrain_emit {

using namespace orv_core::fixed;
using model_math::Vec3;
using terrain::Code;
using terrain::Coded;
using terrain::Vertex;

namespace {

// Byte offsets into the terrain tables. Kind record i starts at 503 + 48 * i. The mix tables hold
// 16-byte records: 22 of them (352 bytes), 21 rows of 7 (2,352) and 32 (512). The last table ends
// at 5483 + 512 = 5995, the least size `draw_surface` accepts.
constexpr std::size_t kKindRecords = 503;
constexpr std::size_t kKindRecordSize = 48;
constexpr std::size_t kMix22 = 2651, kMix22Size = 352;
constexpr std::size_t kBands = 3003, kBandsSize = 2352;
constexpr std::size_t kMix32 = 5483, kMix32Size = 512;
constexpr std::size_t kColourTablesEnd = 5995;
constexpr std::uint32_t kNibbles = 0x0F0F0F;
constexpr std::int32_t kLowSpan = 0x400000;  // a span of heights that one row of colours covers

// One byte per component leaves room above the nibble, so a shade can be added to a colour as a
// single integer sum without a carry between components.
std::uint32_t rgb(const model_lighting::Rgb& c) {
    return std::uint32_t{c.red} | std::uint32_t{c.green} << 8 | std::uint32_t{c.blue} << 16;
}

// A height band: the height >> 18, limited to 511 where a record says so.
std::int32_t band(std::int32_t height) { return sar32(height, 18); }
// The band sits in the upper 16 bits, which leaves the lower half free for the 0x3F that the
// middle corner's word carries.
std::uint32_t band_word(std::int32_t height) {
    return static_cast<std::uint32_t>(shl32(std::min(band(height), 511), 16));
}
// Spreads bands 0 to 511 over rows 0 to 20: band 24 gives 504 / 512 = 0, band 25 gives 525 / 512 =
// 1. Higher bands give 21 or more, so callers limit the row before indexing. The division
// truncates toward zero, so bands -1 to -24 also give row 0 and band -25 gives -1.
std::int32_t band_row(std::int32_t height) { return band(height) * 21 / 512; }

}  // namespace

// --- the queue --------------------------------------------------------------------------------

std::uint8_t Queue::open(std::uint32_t header) {
    // With a bracket already open, only another opening word is added and `header` goes unused.
    if (!bracket_open) {
        words.push_back(header);
        words.push_back(head);
        // The two words just pushed are the header and the old head, so size - 2 is the header's
        // index. The tag keeps the link non-zero even for the entry at index 0, since 0 marks the
        // end of the chain.
        head = kLinkTag | static_cast<std::uint32_t>(words.size() - 2);
    }
    words.push_back(kBracketOpen);
    bracket_open = true;
    return words.size() > limit ? terrain::kCodeQueueFull : kGoOn;
}

std::uint8_t Queue::close() {
    // Closing without an open bracket still yields a well-formed entry, with key 0 and the closing
    // word as its record.
    if (!bracket_open) {
        words.push_back(0);
        words.push_back(head);
        head = kLinkTag | static_cast<std::uint32_t>(words.size() - 2);
    }
    words.push_back(kBracketClose);
    bracket_open = false;
    return words.size() > limit ? terrain::kCodeQueueFull : kGoOn;
}

void Queue::begin_record(std::uint32_t header) {
    // The whole queue is taken at once: grown entry by entry, a planet's queue of a few
    // hundred thousand words is copied about twice over and comes in fresh pages each frame.
    if (words.capacity() < limit) words.reserve(limit);
    if (!bracket_open) {
        words.push_back(header);
        words.push_back(head);
        head = kLinkTag | static_cast<std::uint32_t>(words.size() - 2);
    }
}

Coded<std::size_t> Queue::entry(std::uint32_t header, std::size_t count) {
    begin_record(header);
    const std::size_t first = words.size();
    // The words are added before the limit is tested, so a refused record stays in the queue as
    // zeros and its entry stays linked. A queue filled exactly to the limit is still accepted.
    words.resize(first + count, 0);
    if (words.size() > limit) return Code{terrain::kCodeQueueFull};
    return first;
}

std::uint8_t Queue::append(std::uint32_t header, std::initializer_list<std::span<const std::uint32_t>> parts) {
    begin_record(header);
    const std::size_t first = words.size();
    // The parts must not view `words` itself, as inserting a vector's own range into it is not
    // allowed.
    for (const auto& p : parts) words.insert(words.end(), p.begin(), p.end());
    if (words.size() <= limit) return kGoOn;
    // As from `entry`: the record that passes the limit stays as zero words.
    std::fill(words.begin() + static_cast<std::ptrdiff_t>(first), words.end(), 0u);
    return terrain::kCodeQueueFull;
}

std::vector<Header> Queue::headers() const {
    std::vector<Header> out;
    std::uint32_t link = head;
    // A link past the words ends the list: the queue's fields are open to its owner.
    while (link != 0) {
        const std::uint32_t index = link & 0xFFFFFF;
        // The first test needs both the header and its link word to lie inside the queue. The
        // second stops a chain that loops back on itself, which would otherwise never reach 0.
        if (std::size_t{index} + 1 >= words.size() || out.size() > words.size()) break;
        out.push_back({words[index], index});
        link = words[index + 1];
    }
    return out;
}

// --- colours -----------------------------------------------------------------------------------

std::optional<Colours> Colours::build(std::span<const std::uint8_t> kind_record, std::span<const std::uint8_t> mix22,
                                      std::span<const std::uint8_t> bands, std::span<const std::uint8_t> mix32) {
    // The nine palette words fill bytes 12 to 47 of the kind record, hence the limit of 8 on an
    // index.
    auto palette = [&](std::size_t i) { return le::u32(kind_record, 12 + 4 * i); };
    bool in_range = true;
    auto mix = [&](std::span<const std::uint8_t> table, std::size_t k) -> std::uint32_t {
        const std::size_t at = 16 * k;
        const std::uint32_t a = le::u32(table, at), wa = le::u32(table, at + 4);
        const std::uint32_t b = le::u32(table, at + 8), wb = le::u32(table, at + 12);
        if (a > 8 || b > 8) {
            in_range = false;
            return 0;
        }
        // Weights count in sixteenths: components 12 and 4 with weights 4 and 12 give (48 + 48) >>
        // 4 = 6. The shift leaves each component's fraction in the high nibble of the byte below,
        // and the mask removes it.
        return ((palette(a) * wa + palette(b) * wb) >> 4) & kNibbles;
    };
    Colours c;
    const std::uint32_t w = palette(0), u = palette(1), v = palette(2), s = palette(3);
    // The two ends of each low row. From row 0 to row 3 the left end goes from w to u and the
    // right end from v to s, at the fractions 0, 1/4, 3/4 and 1. Masking after the shift drops the
    // bits that fall into a neighbouring byte.
    const std::array<std::array<std::uint32_t, 2>, 4> ends{{
        {w & kNibbles, v & kNibbles},
        {((u + 3 * w) >> 2) & kNibbles, ((s + 3 * v) >> 2) & kNibbles},
        {((w + 3 * u) >> 2) & kNibbles, ((v + 3 * s) >> 2) & kNibbles},
        {u & kNibbles, s & kNibbles},
    }};
    for (std::size_t r = 0; r < 4; ++r) {
        const std::uint32_t x = ends[r][0], y = ends[r][1];
        // The fractions 0, 1/8, 3/8, 1/2, 5/8, 7/8, 1: not evenly spaced, as the DOS tables are.
        c.low_rows[r] = {x,
                         ((7 * x + y) >> 3) & kNibbles,
                         ((5 * x + 3 * y) >> 3) & kNibbles,
                         ((x + y) >> 1) & kNibbles,
                         ((3 * x + 5 * y) >> 3) & kNibbles,
                         ((x + 7 * y) >> 3) & kNibbles,
                         y,
                         0};
    }
    for (std::size_t k = 0; k < 32; ++k) c.ramp32[k] = mix(mix32, k);
    for (std::size_t k = 0; k < 22; ++k) c.ramp22[k] = mix(mix22, k);
    for (std::size_t r = 0; r < 21; ++r)
        for (std::size_t k = 0; k < 7; ++k) c.band_rows[r][k] = mix(bands, 7 * r + k);
    // A bad index only sets the flag inside `mix`, so the tables are filled to the end, and the
    // whole result is dropped here.
    if (!in_range) return std::nullopt;
    return c;
}

// --- colour words --------------------------------------------------------------------------------

std::uint16_t colour_word(std::uint32_t v) {
    // Red goes to bits 8 to 11, green to 4 to 7 and blue to 0 to 3: 0x030201 (red 1, green 2, blue
    // 3) becomes 0x123. The parts are added, not or-ed, so green 17 adds 0x110 and raises red by
    // one.
    return static_cast<std::uint16_t>((v << 8) + ((v >> 4) & 0xFF0) + ((v >> 16) & 0xFF));
}

// With haze the sum is held at eight times scale: red 4, haze red 12, e = 2 and shade 1 give 24 +
// 24 + 8 = 56, and 56 / 8 = 7. Nibble components reach at most 120 + 120 = 240, so no byte carries
// into the next. Here a result above 15 loses its upper bits, whereas the path without haze lets
// it spill. `e` must not exceed 8, or 8 - steps wraps.
std::uint16_t tinted(std::uint32_t c, std::int32_t e, std::uint32_t q, std::uint32_t l) {
    if (e <= 0) return colour_word(c + l);
    const auto steps = static_cast<std::uint32_t>(e);
    const std::uint32_t v = c * (8 - steps) + q * steps + l * 8;
    return static_cast<std::uint16_t>(((v & 0x78) << 5) | ((v >> 7) & 0xF0) | ((v >> 19) & 0x0F));
}

// Reads exactly seven colours, so the span must hold at least that many; callers cut the eighth,
// zero word off a low row.
std::array<std::uint32_t, 7> slots(std::span<const std::uint32_t> colours, std::int32_t e, std::uint32_t q,
                                   std::uint32_t l) {
    std::array<std::uint32_t, 7> out{};
    for (std::size_t k = 0; k < 7; ++k) out[k] = tinted(colours[k], e, q, l);
    return out;
}

std::uint32_t shade_of(const Vec3& light, const model_lighting::ShadeTable& shades, const Vec3& normal) {
    const std::int32_t dot = wrapping_add(wrapping_add(wrapping_mul(light.x, normal.x), wrapping_mul(light.y, normal.y)),
                                          wrapping_mul(light.z, normal.z));
    const std::int32_t n = wrapping_neg(dot);
    // A dot product of zero or less means the light does not reach the face.
    if (n >= 0) return 0;
    const auto u = static_cast<std::uint32_t>(n);
    // Index 0 is full light (a dot of 2^30 and more), 7 the terminator.
    const std::uint32_t index = u >= 0xC0000000u ? (u >> 27) & 7 : 0;
    return rgb(shades[index]);
}

// --- crossings ----------------------------------------------------------------------------------

std::uint32_t crossing_point(const Vertex& u, const Vertex& w) {
    std::int32_t t = 0;
    const auto hw = static_cast<std::uint32_t>(w.height);
    const std::uint32_t d = hw - static_cast<std::uint32_t>(u.height);
    // Keeps the quotient below 2^32 and also rules out a divisor of 0, since nothing unsigned is
    // less than 0.
    if ((hw >> 1) < d) {
        t = static_cast<std::int32_t>(static_cast<std::uint32_t>((std::uint64_t{hw} << 31) / d));
        if (t <= 0) t = 0;
    }
    const std::int32_t s = sar32(w.height, 3);
    const std::int32_t t_rest = t ^ 0x7FFFFFFF;
    auto coordinate = [&](std::int32_t wp, std::int32_t wd, std::int32_t up) {
        // Only w's position is shifted, by its direction times height / 2^34: three bits go in
        // `s`, 31 in the product.
        const std::int32_t lifted = wrapping_sub(wp, low32(mul_wide(wd, s) >> 31));
        return wrapping_add(low32(mul_wide(lifted, t) >> 31), low32(mul_wide(up, t_rest) >> 31));
    };
    const Vec3 p{coordinate(w.position.x, w.direction.x, u.position.x),
                 coordinate(w.position.y, w.direction.y, u.position.y),
                 coordinate(w.position.z, w.direction.z, u.position.z)};
    // When the projection yields no value, the screen word is 0.
    return model_instance::project(p).value_or(0);
}

// --- emission ------------------------------------------------------------------------------------

namespace {

// Appends one entry with the record's words.
std::uint8_t put(Queue& queue, std::uint32_t key, std::initializer_list<std::span<const std::uint32_t>> parts) {
    return queue.append(key, parts);
}

// The returned span views its argument, often a temporary that lives only to the end of the full
// expression. Use it directly inside a `put` call, which copies the words; a span kept in a
// variable would dangle.
template <std::size_t N>
std::span<const std::uint32_t> words(const std::array<std::uint32_t, N>& a) {
    return a;
}

}  // namespace

std::uint8_t plain(const std::vector<Vertex>& vertices, const SurfaceParameters& surface, Queue& queue,
                   const terrain_draw::Emission& emission, bool lit) {
    const std::uint32_t light = lit ? shade_of(surface.light, surface.shades, emission.normal) : 0;
    // Shade and body colour are summed per component without a limit, and neither distance haze
    // nor height plays a part.
    const std::uint32_t colour = light + rgb(surface.body_colour);
    const auto& [a, b, c] = emission.vertices;
    return put(queue, emission.key,
               {words(std::array<std::uint32_t, 5>{kFlatRecord, vertices[a].screen_word(), vertices[b].screen_word(),
                                                   vertices[c].screen_word(), colour_word(colour)})});
}

std::uint8_t emit(terrain::Terrain& terrain, std::uint32_t kind, const SurfaceParameters& surface,
                  const Colours& colours, Queue& queue, const terrain_draw::Emission& emission) {
    // The style is the first word of the kind record. If it cannot be read, 0 sends the leaf down
    // the general path by height.
    const std::int32_t style = terrain.table_i32(static_cast<std::int64_t>(kKindRecords + kKindRecordSize * kind)).value_or(0);
    const std::vector<Vertex>& v = terrain.vertices;
    if (style == 3 || style == 4) return plain(v, surface, queue, emission, style == 3);
    const std::uint32_t light = shade_of(surface.light, surface.shades, emission.normal);

    // The corners by height: hi, mid and lo.
    const auto [a, b, c] = emission.vertices;
    auto h = [&](std::uint32_t i) { return v[i].height; };
    // Two comparisons find the highest corner and a third orders the other two. For heights 10,
    // 30, 20 at a, b, c, hi is b, lo is a and mid is c. Equal heights keep the order a, b, c, so
    // the three results are still distinct corners.
    const std::uint32_t hi1 = h(b) > h(a) ? b : a, lo1 = hi1 == b ? a : b;
    const std::uint32_t hi = h(c) > h(hi1) ? c : hi1, other = hi == c ? hi1 : c;
    const std::uint32_t lo = h(lo1) < h(other) ? lo1 : other, mid = lo == lo1 ? other : lo1;
    const std::uint32_t phi = v[hi].screen_word(), pmid = v[mid].screen_word(), plo = v[lo].screen_word();
    const std::uint32_t key = emission.key;

    // This style colours by bands from the 32-colour ramp and skips the distance haze. The outer
    // bands are kept at least 16 apart: a leaf that spans less gets a window around its lowest
    // band, so bottom 20 gives 12 to 28. Near the ends the window stops at 0 to 16 and 495 to 511.
    if (style == 2) {
        const std::int32_t top = band(h(hi)), bottom = band(h(lo));
        std::int32_t high_band, low_band;
        if (top - bottom > 15) {
            high_band = top;
            low_band = bottom;
        } else if (bottom > 7) {
            high_band = std::min(bottom, 503) + 8;
            low_band = bottom < 504 ? bottom - 8 : 495;
        } else {
            high_band = 16;
            low_band = 0;
        }
        const std::array<std::uint32_t, 9> head{kBandRecord,
                                                phi,
                                                pmid,
                                                plo,
                                                static_cast<std::uint32_t>(shl32(high_band, 16)),
                                                static_cast<std::uint32_t>(shl32(band(h(mid)), 16)) | 0x3F,
                                                static_cast<std::uint32_t>(shl32(low_band, 16)),
                                                95,
                                                32};
        return put(queue, key, {words(head), words(pairs(colours.ramp32, 0, 0, light))});
    }

    // Distance haze: e steps of eight toward the haze colour.
    std::int32_t e = 0;
    std::uint32_t q = 0;
    if (surface.hazed != 0) {
        // Tested before anything is queued for this leaf, since the step is the divisor below.
        if (surface.haze_step == 0) return terrain::kCodeDivide;
        // The highest corner alone decides the haze of the whole leaf, so all its colours share
        // one `e`. With origin 1000, step 500 and position (800, -800, 2400), depth is 1400 + 1600
        // / 8 = 1600, which gives 3 steps.
        const Vec3& p = v[hi].position;
        const std::int32_t depth = wrapping_add(wrapping_sub(p.z, surface.haze_origin),
                                                sar32(wrapping_add(wrapping_abs(p.x), wrapping_abs(p.y)), 3));
        const std::int32_t steps = div_trunc(depth, surface.haze_step);
        // INT32_MIN / -1 has no 32-bit result, so this pair counts as no haze.
        const std::int32_t guarded = depth == INT32_MIN && surface.haze_step == -1 ? 0 : steps;
        e = guarded < 0 ? 0 : std::min(guarded, 8);
        q = static_cast<std::uint32_t>(surface.haze_colour);
    }

    int low_corners = 0;
    // A height of exactly 0 counts as low, so a leaf is split only if at least one corner lies
    // strictly above zero.
    for (std::uint32_t i : {a, b, c}) low_corners += h(i) <= 0 ? 1 : 0;
    const std::int32_t span = wrapping_sub(h(hi), h(lo));

    // One flat colour is used for three reasons: the control asks for it, the key is at least
    // 0x20000000 with all corners low, or the key's top bit is set and the height span is small
    // enough.
    const bool flat = surface.flat_control < 0 || (key >= 0x20000000u && low_corners == 3) ||
                      ((key & 0x80000000u) != 0 && span < 0x1FFFFFFF);
    if (flat) {
        const std::int32_t row = band_row(h(hi));
        // The first colour of a row stands for the whole leaf. At or below zero, bands -1 to -24
        // use low row 3, band -25 row 2, band -49 row 1, and band -74 and below row 0.
        std::uint32_t colour = h(hi) > 0 ? colours.band_rows[static_cast<std::size_t>(std::min(row, 20))][0]
                                         : colours.low_rows[static_cast<std::size_t>(std::clamp(row + 3, 0, 3))][0];
        // Haze is blended into the ground colour alone; the shade is added afterwards at full
        // strength.
        if (e > 0) {
            const auto steps = static_cast<std::uint32_t>(e);
            colour = ((colour * (8 - steps) + q * steps) >> 3) & kNibbles;
        }
        return put(queue, key, {words(std::array<std::uint32_t, 5>{kFlatRecord, phi, pmid, plo, colour_word(colour + light)})});
    }

    // These two rows meet at height zero: low row 3 colours the low piece of a split leaf and band
    // row 0 a high piece that stays under `kLowSpan`.
    const auto low3 = [&] { return slots(std::span<const std::uint32_t>(colours.low_rows[3]).first(7), e, q, light); };
    const auto band0 = [&] { return slots(colours.band_rows[0], e, q, light); };
    switch (low_corners) {
        case 0: {
            // A small span takes one row, chosen by the lowest corner; a larger one gets the band
            // record, whose three heights select from the 22-colour ramp.
            if (span < kLowSpan) {
                const auto row = static_cast<std::size_t>(std::min(band_row(h(lo)), 20));
                return put(queue, key,
                           {words(std::array<std::uint32_t, 5>{kSlotsRecord, phi, pmid, plo, kModeHigh}),
                            words(slots(colours.band_rows[row], e, q, light))});
            }
            const std::array<std::uint32_t, 9> head{kBandRecord,   phi, pmid, plo, band_word(h(hi)), band_word(h(mid)) | 0x3F,
                                                    band_word(h(lo)), 94,  22};
            return put(queue, key, {words(head), words(pairs(colours.ramp22, e, q, light))});
        }
        case 3: {
            // The sum of the three heights picks the row, rounded down: -40,000,000 >> 25 is -2,
            // which gives row 1. A sum of -1 already gives row 2, so row 3 needs a sum of 0. The
            // upper limit of 3 also holds the index in range if the wrapping sum turns positive.
            const std::int32_t k = std::max(sar32(wrapping_add(wrapping_add(h(hi), h(mid)), h(lo)), 25), -3);
            const auto row = static_cast<std::size_t>(std::min(k + 3, 3));
            return put(queue, key,
                       {words(std::array<std::uint32_t, 5>{kSlotsRecord, phi, pmid, plo, kModeLow}),
                        words(slots(std::span<const std::uint32_t>(colours.low_rows[row]).first(7), e, q, light))});
        }
        case 1: {
            // Only lo lies at or below zero: the higher part, then the low corner.
            const std::uint32_t p1 = crossing_point(v[lo], v[mid]), p2 = crossing_point(v[lo], v[hi]);
            // Corners go round the quad's outline: hi, mid, the point on the mid edge, then the
            // point on the hi edge. The triangle below reuses p1 and p2, so both pieces share the
            // same cut.
            std::uint8_t code;
            if (h(hi) < kLowSpan) {
                code = put(queue, key,
                           {words(std::array<std::uint32_t, 6>{kQuadRecord, phi, pmid, p1, p2, kModeHigh}), words(band0())});
            } else {
                // The two crossing points carry band 0, as they stand for height zero.
                const std::array<std::uint32_t, 11> head{kQuadBandRecord, phi, pmid, p1, p2, band_word(h(hi)),
                                                         band_word(h(mid)) | 0x3F, 0x3F, 0, 94, 22};
                code = put(queue, key, {words(head), words(pairs(colours.ramp22, e, q, light))});
            }
            // If the first piece does not fit, the second is not tried. Outside a bracket both
            // pieces are separate entries with the same key.
            if (code != kGoOn) return code;
            return put(queue, key, {words(std::array<std::uint32_t, 5>{kSlotsRecord, plo, p1, p2, kModeLow}), words(low3())});
        }
        // Reached only with two low corners, as the count runs from 0 to 3. The corners sorted by
        // height guarantee that these are lo and mid.
        default: {
            // lo and mid at or below zero: the low part, then the high corner.
            const std::uint32_t p1 = crossing_point(v[mid], v[hi]), p2 = crossing_point(v[lo], v[hi]);
            const std::uint8_t code = put(
                queue, key, {words(std::array<std::uint32_t, 6>{kQuadRecord, plo, pmid, p1, p2, kModeLow}), words(low3())});
            if (code != kGoOn) return code;
            if (h(hi) < kLowSpan)
                return put(queue, key, {words(std::array<std::uint32_t, 5>{kSlotsRecord, p1, p2, phi, kModeHigh}), words(band0())});
            // Bands follow the order of the points here, so both crossing points come first with
            // band 0 and hi comes last.
            const std::array<std::uint32_t, 9> head{kBandRecord, p1, p2, phi, 0, 0x3F, band_word(h(hi)), 94, 22};
            return put(queue, key, {words(head), words(pairs(colours.ramp22, e, q, light))});
        }
    }
}

// --- planets --------------------------------------------------------------------------------------

Coded<terrain::DrawResult> draw_surface(terrain::Terrain& terrain, const terrain::Planet& planet,
                                        std::span<const std::uint8_t> features, const SurfaceParameters& surface,
                                        Queue& queue) {
    const std::span<const std::uint8_t> tables = terrain.tables;
    // Computed in 64 bits so that a large kind cannot wrap round to a small offset and pass the
    // size test. The test must come before the `subspan` calls, which require their ranges to lie
    // inside the tables.
    const std::uint64_t record = kKindRecords + std::uint64_t{kKindRecordSize} * planet.kind;
    if (tables.size() < kColourTablesEnd || record + kKindRecordSize > tables.size()) return Code{terrain::kCodeOutsideData};
    const std::optional<Colours> colours =
        Colours::build(tables.subspan(static_cast<std::size_t>(record), kKindRecordSize), tables.subspan(kMix22, kMix22Size),
                       tables.subspan(kBands, kBandsSize), tables.subspan(kMix32, kMix32Size));
    if (!colours) return Code{terrain::kCodeOutsideData};
    // Captures by reference, so the callback is valid only while this call runs, which covers the
    // whole walk.
    const terrain::EmitFn callback = [&](terrain::Terrain& t, const terrain_draw::Emission& e) {
        return emit(t, planet.kind, surface, *colours, queue, e);
    };
    return terrain.draw(planet, features, callback);
}

Coded<PlanetResult> draw_planet(terrain::Terrain& terrain, const terrain::Planet& planet,
                                std::span<const std::uint8_t> features, const SurfaceParameters& surface,
                                const terrain_haze::HazeParameters& haze, std::int32_t scale_exponent,
                                const model_math::SineTable& sine, terrain_haze::Sky& sky, Queue& queue) {
    terrain_haze::HazeParameters scaled = haze;
    // Multiplies the step base by 2^(scale_exponent - 8): exponent 8 leaves it alone, 6 divides it
    // by 4 and 10 multiplies it by 4. The change goes into a copy, so the caller's haze parameters
    // stay as they were.
    scaled.step_base = scale_exponent < 8
                           ? sar32(haze.step_base, static_cast<std::uint32_t>(wrapping_sub(8, scale_exponent)))
                           : shl32(haze.step_base, static_cast<std::uint32_t>(wrapping_sub(scale_exponent, 8)));
    const Coded<terrain_haze::HazeResult> hazed = terrain_haze::haze(scaled, terrain.tables, sine, sky, queue);
    if (!hazed.ok()) return Code{hazed.code()};
    const terrain_haze::HazeResult& h = hazed.value();
    // The haze values overwrite those in a copy of `surface`, so whatever the caller put in those
    // four fields has no effect.
    SurfaceParameters params = surface;
    params.hazed = h.atmosphere != 0 ? 1 : 0;
    params.haze_origin = h.origin;
    params.haze_colour = h.colour;
    params.haze_step = h.step;
    const Coded<terrain::DrawResult> walk = draw_surface(terrain, planet, features, params, queue);
    if (!walk.ok()) return Code{walk.code()};
    // The atmosphere value is returned as the haze gave it, not as the 0 or 1 used for the
    // surface.
    return PlanetResult{walk.value(), {h.atmosphere, h.origin, h.colour, h.step}};
}

}  // namespace orv_core::terrain_emit
