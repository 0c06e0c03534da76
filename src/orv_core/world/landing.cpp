#include "orv_core/world/landing.hpp"

#include "orv_core/base/little_endian.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/world/frames.hpp"
#include "orv_core/world/object_record.hpp"

#include <algorithm>
#include <cassert>

namespace orv_core::landing {

using namespace orv_core::fixed;
using physics::Matrix;
using physics::Triple32;
using physics::Triple64;

namespace {

using namespace object_record::offset;

constexpr std::uint8_t kSurfaceObject = 14;
constexpr std::uint8_t kMissile = 11;

Matrix rows_of(std::span<const std::uint8_t> r) {
    Matrix m{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) m[i][j] = static_cast<std::int32_t>(le::u32(r, kRows + 12 * i + 4 * j));
    return m;
}

void set_rows(std::span<std::uint8_t> r, const Matrix& m) {
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) le::set_u32(r, kRows + 12 * i + 4 * j, static_cast<std::uint32_t>(m[i][j]));
}

Triple32 velocity_of(std::span<const std::uint8_t> r) {
    return {static_cast<std::int32_t>(le::u32(r, kVelocity)), static_cast<std::int32_t>(le::u32(r, kVelocity + 4)),
            static_cast<std::int32_t>(le::u32(r, kVelocity + 8))};
}

void set_velocity(std::span<std::uint8_t> r, const Triple32& v) {
    for (std::size_t i = 0; i < 3; ++i) le::set_u32(r, kVelocity + 4 * i, static_cast<std::uint32_t>(v[i]));
}

std::int32_t dot(const Triple32& a, const Triple32& b) {
    return wrapping_add(wrapping_add(mul_1_31(a[0], b[0]), mul_1_31(a[1], b[1])), mul_1_31(a[2], b[2]));
}

std::uint32_t squares(const Triple32& v) {
    std::uint32_t s = 0;
    for (std::int32_t c : v) s += static_cast<std::uint32_t>(static_cast<std::uint64_t>(mul_wide(c, c)) >> 32);
    return s;
}

std::int32_t magnitude(const Triple32& v) {
    return wrapping_add(wrapping_add(wrapping_abs(v[0]), wrapping_abs(v[1])), wrapping_abs(v[2]));
}

Triple32 negated(const Triple32& v) { return {wrapping_neg(v[0]), wrapping_neg(v[1]), wrapping_neg(v[2])}; }

// The mover's up axis (row 1) along n; its forward axis is the old one made
// perpendicular to n, and the matrix keeps its handedness.
void align(std::span<std::uint8_t> record, const Triple32& n) {
    Matrix m = rows_of(record);
    set_rows(record, {negated(m[0]), m[2], n});
    renormalise(record);
    m = rows_of(record);
    set_rows(record, {negated(m[0]), m[2], m[1]});
}

std::int16_t s6(const objects::ModelInfo& info) {
    if (!info.stats) return 0;
    return static_cast<std::int16_t>(le::u16(*info.stats, 6));
}

// The sum of the two radii as the tag-1 placement holds it: the mover's second radius
// mantissa in the high half, brought to the other's scale, plus the other's first radius
// mantissa (the low half of `extent`) in the high half. A unit of it is 2^(eb - 24).
std::uint32_t radii_word(const Context& c) {
    const auto ea = static_cast<std::int32_t>(c.mover_model.scale_a + c.mover_model.scale_b);
    const auto eb = static_cast<std::int32_t>(c.other_model.scale_a + c.other_model.scale_b);
    const auto high_radius = static_cast<std::int32_t>(std::uint32_t{static_cast<std::uint16_t>(c.mover_model.radius_b)} << 16);
    return static_cast<std::uint32_t>(sar32(high_radius, static_cast<std::uint32_t>(wrapping_sub(eb, ea)))) +
           (c.other_model.extent << 16);
}

bool fits_32(const Triple64& d) {
    return std::all_of(d.begin(), d.end(), [](std::int64_t x) { return x == std::int64_t{low32(x)}; });
}

// Whether the DOS engine's tag-1 placement lands the mover where it means to, at the sum
// of the radii. Its 32-bit words hold only in a narrow range: the offset's low words are
// the offset (every component fits 32 bits); the sphere test measured the offset without a
// shift (its largest word, or the other's first radius, has its top bit at bit 29), so that
// G is the squared length of exactly the words `set_length` scales; the sum of the radii
// leaves bit 31 clear (else the DOS engine halves it); and eb + 8 runs past bit 31, so that
// the high and low words of the shift together make v x 2^(eb - 24), the other's scale
// (eb 25 to 55; below, the radii land in the high word, 2^32 times too far out).
bool dos_placement_holds(const Context& c, const Triple64& d) {
    if (!fits_32(d)) return false;
    std::uint64_t words = le::u64(c.other, kRadiusA);
    for (std::int64_t x : d) words |= unsigned_abs(low32(x));
    const auto eb = static_cast<std::int32_t>(c.other_model.scale_a + c.other_model.scale_b);
    return words >= (1u << 29) && words < (1u << 30) && (radii_word(c) & 0x80000000u) == 0 && eb >= 25 && eb <= 55;
}

// The mover set at the sum of its second radius and the other's first radius from the
// other's centre, along n (a 1.31 unit vector; 64-bit arithmetic throughout).
void place_at_radii(const Context& c, const Triple32& n) {
    const std::int64_t sum = wrapping_add(static_cast<std::int64_t>(le::u64(c.mover, kRadiusB)),
                                          static_cast<std::int64_t>(le::u64(c.other, kRadiusA)));
    for (std::size_t i = 0; i < 3; ++i) {
        const auto p = static_cast<std::int64_t>((fixed::i128{n[i]} * sum) >> 31);
        le::set_u64(c.mover, kPosition + 8 * i, static_cast<std::uint64_t>(p));
    }
}

}  // namespace

std::uint32_t root(std::uint32_t g) {
    auto quarter = [](std::uint32_t k) { return 2 * k < 32 ? 0x80000000u >> (2 * k) : 0u; };
    std::uint32_t k0 = 0;
    if ((g & 0x80000000u) == 0) {
        k0 = 1;
        while (quarter(k0) > g) ++k0;
    }
    std::uint32_t h = 0, r = 0;
    for (std::uint32_t k = k0; k <= 31; ++k) {
        const std::uint32_t t = r + quarter(k) + shr32(h, k - 1);
        if (t <= g) {
            r = t;
            h += 0x80000000u >> k;
        }
    }
    return h;
}

void set_length(Triple32& v, std::uint32_t length, std::uint32_t squared) {
    const std::uint32_t l = root(squared * 2);
    for (std::int32_t& x : v) {
        // The 31-bit quotient |x| / l by restoring division.
        std::uint32_t r = unsigned_abs(x), q = 0;
        for (int i = 0; i < 31; ++i) {
            r <<= 1;
            const bool bit = l <= r;
            if (bit) r -= l;
            q = q << 1 | (bit ? 1 : 0);
        }
        const std::int64_t signed_q = x < 0 ? -std::int64_t{q} : std::int64_t{q};
        x = low32(static_cast<std::int64_t>((fixed::i128{signed_q} * length) >> 31));
    }
}

void renormalise(std::span<std::uint8_t> record) {
    physics::Motion m;
    m.orientation = rows_of(record);
    m.renormalise();
    set_rows(record, m.orientation);
}

void place(const Context& c, const Triple64& d, const Triple32& n, const ContactInfo& info) {
    const std::span<std::uint8_t> mover = c.mover;
    if (info.tag != 1) {
        // Pushed out along the normal to the mover's own second radius.
        const std::int64_t k =
            2 * (std::int64_t{low32(static_cast<std::int64_t>(le::u64(mover, kRadiusB)))} - std::int64_t{low32(info.distance)});
        for (std::size_t i = 0; i < 3; ++i) {
            const auto p = static_cast<std::int64_t>(le::u64(mover, kPosition + 8 * i));
            const auto push = static_cast<std::int64_t>((fixed::i128{n[i]} * k) >> 32);
            le::set_u64(mover, kPosition + 8 * i, static_cast<std::uint64_t>(wrapping_add(p, push)));
        }
        return;
    }
    // Set at the sum of the two radii from the other's centre, in the other's scale.
    const auto eb = static_cast<std::int32_t>(c.other_model.scale_a + c.other_model.scale_b);
    std::uint32_t l = radii_word(c);
    std::uint32_t g = info.g;
    if ((l & 0x80000000u) != 0) {
        l >>= 1;
        ++g;
    }
    Triple32 v{low32(d[0]), low32(d[1]), low32(d[2])};
    set_length(v, l, g);
    for (std::size_t i = 0; i < 3; ++i) {
        const std::uint32_t high = static_cast<std::uint32_t>(sar32(v[i], static_cast<std::uint32_t>(24 - eb)));
        const std::uint32_t low = static_cast<std::uint32_t>(shl32(v[i], static_cast<std::uint32_t>(eb + 8)));
        le::set_u64(mover, kPosition + 8 * i, std::uint64_t{high} << 32 | low);
    }
}

std::int32_t bounce(const Context& c, const Triple32& n, std::int32_t speed) {
    const std::span<std::uint8_t> mover = c.mover;
    const Matrix old = rows_of(mover);
    align(mover, n);
    Triple32 v = velocity_of(mover);
    const std::int32_t along = dot(v, n);
    for (std::size_t i = 0; i < 3; ++i) {
        // Two thirds of the tangential speed stay; the normal speed reverses to about a sixth.
        const std::int32_t t = wrapping_mul(mul_1_31(n[i], along), 2);
        v[i] = wrapping_add(wrapping_mul(v[i], 2) / 3, wrapping_mul(-5, t) / 12);
    }
    set_velocity(mover, v);
    Triple32 f = dot(v, old[2]) < 0 ? negated(v) : v;
    if (f == Triple32{}) f = old[2];
    set_length(f, 0x7FFFFFFF, squares(f));
    set_rows(mover, {old[0], old[1], f});
    renormalise(mover);

    const std::int32_t m = s6(c.mover_model);
    const std::int32_t lost = wrapping_sub(speed, magnitude(v));
    const auto damage = static_cast<std::int32_t>(std::int64_t{lost} * (4 * std::int64_t{m}) / 1800);
    return std::max(damage, m);
}

Contact contact(const Context& c, const Triple64& d, const ContactInfo& info, std::uint8_t code, bool strike,
                std::uint8_t player_index) {
    const std::span<std::uint8_t> mover = c.mover;
    assert(mover.size() >= objects::kRecordSize && c.other.size() >= objects::kRecordSize);
    const auto speed = static_cast<std::uint32_t>(magnitude(velocity_of(mover)));

    // A deliberate guard: the DOS engine's tag-1 arithmetic takes the low 32 bits of the
    // offset for the normal and the position, and its placement holds only in the narrow
    // range `dos_placement_holds` names. Beyond it (a world of 2^32 mm, say) the normal
    // would come from garbled words and the mover would be set down thousands of
    // kilometres away; there the normal comes from the offset scaled to fit, as for the
    // other tags, and the mover is set at the sum of the radii along it. Inside the range
    // the DOS engine's words are kept bit for bit.
    Triple32 scaled = frames::truncate(d, 28).low();
    set_length(scaled, 0x7FFFFFFF, squares(scaled));
    const bool dos_placement = info.tag == 1 && dos_placement_holds(c, d);
    const Triple32 n =
        info.tag == 1 && fits_32(d) ? physics::normalise({low32(d[0]), low32(d[1]), low32(d[2])}) : scaled;
    const std::int32_t up = dot(n, rows_of(mover)[1]);
    const auto put_down = [&] {
        if (info.tag != 1 || dos_placement)
            place(c, d, n, info);
        else
            place_at_radii(c, scaled);
    };

    Contact out;
    if (up >= 0x78000000 && speed <= 600 && le::u16(mover, kGearWord) == 0xFFFF) {
        // A gentle, level touch with the gear fully down: settled, on a pad or bare ground.
        put_down();
        out.code = static_cast<std::uint8_t>((code & 0x3D) | 0x42);
        align(mover, n);
        set_velocity(mover, {});
    } else {
        put_down();
        if (!strike) {
            out.code = code | 2;
            align(mover, n);
            set_velocity(mover, {});
        } else {
            out.code = code | 0x82;
            out.flag = 1;
            if (mover[kSlot] == player_index) {
                out.value = bounce(c, n, static_cast<std::int32_t>(speed));
            } else {
                const std::uint32_t model = le::u32(mover, kModel);
                const std::uint8_t type = mover[kObjectType];
                if (model > 13 && (type == kSurfaceObject || type == kMissile)) {
                    align(mover, n);
                    set_velocity(mover, {});
                    out.value = -1;
                }
            }
        }
    }
    if (le::u64(c.other, kRadiusB) != le::u64(c.other, kRadiusA)) out.code |= 1;
    return out;
}

}  // namespace orv_core::landing
