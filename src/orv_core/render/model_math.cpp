#include "orv_core/render/model_math.hpp"

#include "orv_core/base/little_endian.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model_image.hpp"

#include <array>

namespace orv_core::model_math {

using namespace orv_core::fixed;

Vec3 add(const Vec3& a, const Vec3& b) {
    return {wrapping_add(a.x, b.x), wrapping_add(a.y, b.y), wrapping_add(a.z, b.z)};
}
Vec3 sub(const Vec3& a, const Vec3& b) {
    return {wrapping_sub(a.x, b.x), wrapping_sub(a.y, b.y), wrapping_sub(a.z, b.z)};
}

namespace {

// Destination row of each source row for the permutation indexes 0..6, and whether the
// permutation is odd.
struct Permutation {
    std::uint8_t to[3];
    bool odd;
};
constexpr Permutation kPermutations[7] = {
    {{0, 1, 2}, false},
    {{1, 2, 0}, false},
    {{2, 0, 1}, false},
    {{2, 1, 0}, true},
    {{1, 0, 2}, true},
    {{0, 2, 1}, true},
    {{0, 1, 2}, false},
};

}  // namespace

std::int32_t unit_fraction(std::int32_t n, std::uint32_t l) {
    const std::uint32_t m = unsigned_abs(n);
    std::uint32_t q = 0xFFFFFFFFu;
    if (m / 2 < l) q = low32((std::uint64_t{m} << 31) / l);
    const auto s = static_cast<std::int32_t>(q);
    return n < 0 ? wrapping_neg(s) : s;
}

namespace {

Vec3 unit_vector(const Vec3& v, std::uint32_t l) {
    return {unit_fraction(v.x, l), unit_fraction(v.y, l), unit_fraction(v.z, l)};
}

Vec3 cross(const Vec3& a, const Vec3& b) {
    return {wrapping_sub(mul_1_31(a.y, b.z), mul_1_31(a.z, b.y)),
            wrapping_sub(mul_1_31(a.z, b.x), mul_1_31(a.x, b.z)),
            wrapping_sub(mul_1_31(a.x, b.y), mul_1_31(a.y, b.x))};
}

constexpr std::uint32_t isqrt(std::uint32_t x) {
    std::uint32_t root = 0;
    for (std::uint32_t bit = 1u << 15; bit != 0; bit >>= 1) {
        const std::uint32_t t = root | bit;
        if (std::uint64_t{t} * t <= x) root = t;
    }
    return root;
}

// The root keeps only the top eleven bits of its shifted argument: the floor roots of
// those 2,048 values, worked out once at compile time (the walk of a planet asks for one
// at every leaf).
constexpr auto kTopRoots = [] {
    std::array<std::uint16_t, 2048> roots{};
    for (std::uint32_t v = 0; v < roots.size(); ++v) roots[v] = static_cast<std::uint16_t>(isqrt(v << 21));
    return roots;
}();

// The even shift 2k that brings a value into [2^28, 2^32), by band (lowest bound first).
struct RootBand {
    std::uint32_t from;
    std::uint32_t k;
};
constexpr RootBand kRootBands[] = {
    {1u << 30, 0}, {1u << 28, 1}, {1u << 26, 2}, {1u << 22, 3},
    {1u << 18, 5}, {1u << 14, 7}, {1u << 10, 9}, {0, 11},
};

}  // namespace

Result<SineTable> SineTable::from_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kBytes) return Error{"Sine table must contain 16384 little-endian i32 entries."};
    SineTable t;
    t.entries_.resize(kEntries);
    for (std::size_t k = 0; k < kEntries; ++k) {
        const std::int32_t e = le::i32(bytes, 4 * k);
        const bool bad = k == 0 ? e != 0 : e < t.entries_[k - 1];
        if (bad || e < 0) return Error{"Sine table must be a nonnegative increasing quarter wave from zero."};
        t.entries_[k] = e;
    }
    return t;
}

std::int32_t SineTable::sin32(std::uint32_t angle) const {
    // Mirrored without a shared end point: sin32(0x4000) is entry 0x3FFF, as is sin32(0x3FFF).
    // A default table, which has no entries, reads as the flat all-zero wave.
    if (entries_.size() != kEntries) return 0;
    const std::uint32_t i = angle & 0x3FFF;
    switch ((angle >> 14) & 3) {
        case 0: return entries_[i];
        case 1: return entries_[0x3FFF - i];
        case 2: return wrapping_neg(entries_[i]);
        default: return wrapping_neg(entries_[0x3FFF - i]);
    }
}

Result<void> SineTable::rotate_command(model_image::InstanceImage& image, std::uint16_t word,
                                       std::uint16_t operand) const {
    if ((word & 0x1F) != 28) return Error{"Not a model transform command."};
    const auto axis = static_cast<std::uint8_t>((word >> 5) & 3);
    const std::uint32_t mode = word & 0xC000u;
    if (mode == 0xC000) return Error{"Vertex-defined basis transform commands are not supported."};
    model_image::InstanceImage copy = image;
    if (mode != 0x8000) {
        // The base form re-derives the basis from the frame, with the permutation in word
        // bits 7 to 9 and the negation bits in 12, 11 and 10.
        auto framed = frame_rows(copy.frame(), copy.frame_handedness(), static_cast<std::uint16_t>(word << 1));
        if (!framed) return Error{"Base transform row permutation 7 is undefined."};
        copy.set_basis(framed->rows);
        copy.set_basis_handedness(framed->handedness);
    }
    if (mode == 0x8000 || operand != 0) {
        const std::int32_t angle = angle_operand(operand, copy);
        const auto a = static_cast<std::uint32_t>(angle);
        Rows basis = copy.basis();
        ORV_TRY_VOID(rotate_by(basis, axis, cos32(a), sin32(a)));
        copy.set_basis(basis);
    }
    image = copy;
    return {};
}

Vec3 transform_rows(const Vec3& v, const Rows& m) {
    Vec3 out;
    std::int32_t* o[3] = {&out.x, &out.y, &out.z};
    for (int i = 0; i < 3; ++i) {
        *o[i] = wrapping_add(wrapping_add(mul_1_31(m[3 * i], v.x), mul_1_31(m[3 * i + 1], v.y)),
                             mul_1_31(m[3 * i + 2], v.z));
    }
    return out;
}

Result<void> rotate_by(Rows& rows, std::uint8_t axis, std::int32_t c, std::int32_t s) {
    constexpr int kTurned[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    if (axis > 2) return Error{"Model rotation axis must be 0, 1 or 2."};
    const int pr = kTurned[axis][0], qr = kTurned[axis][1];
    for (int k = 0; k < 3; ++k) {
        const std::int32_t p = rows[3 * pr + k], q = rows[3 * qr + k];
        rows[3 * pr + k] = wrapping_add(mul_1_31(p, c), mul_1_31(q, s));
        rows[3 * qr + k] = wrapping_add(mul_1_31(wrapping_neg(p), s), mul_1_31(q, c));
    }
    return {};
}

Result<Framed> frame_rows(const Rows& rows, std::int32_t handedness, std::uint16_t word) {
    const std::uint32_t index = (word >> 8) & 7;
    if (index == 7) return Error{"Frame row permutation 7 is undefined in the original."};
    const Permutation& perm = kPermutations[index];
    Framed out{{}, handedness};
    for (int src = 0; src < 3; ++src) {
        const bool negate = (word >> (13 - src)) & 1;
        if (negate) out.handedness = ~out.handedness;
        for (int k = 0; k < 3; ++k) {
            const std::int32_t e = rows[3 * src + k];
            out.rows[3 * perm.to[src] + k] = negate ? wrapping_neg(e) : e;
        }
    }
    if (perm.odd) out.handedness = ~out.handedness;
    return out;
}

Result<Framed> text_frame(const Framed& frame, const Framed& basis, std::uint16_t word) {
    Framed out = basis;
    if (((word >> 8) & 7) != 6) {
        ORV_TRY(out, frame_rows(frame.rows, frame.handedness, word));
    }
    if (out.handedness < 0) {
        for (int k = 0; k < 3; ++k) out.rows[k] = wrapping_neg(out.rows[k]);
    }
    return out;
}

std::int32_t angle_operand(std::uint16_t operand, const model_image::InstanceImage& image) {
    if ((operand & 0x80) == 0) {
        const auto rotated = static_cast<std::uint16_t>((operand << 9) | (operand >> 7));
        return static_cast<std::int16_t>(rotated);
    }
    const std::size_t index = operand & 0x3F;
    if (((operand & 0xFF) >> 6) == 2) return image.global(index);
    return static_cast<std::int32_t>(image.local(index));
}

Rows vertex_basis(const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 d{wrapping_sub(b.x, a.x), wrapping_sub(b.y, a.y), wrapping_sub(b.z, a.z)};
    const Vec3 f = unit_vector(d, length(d) + 1);
    const Vec3 e{wrapping_sub(c.x, a.x), wrapping_sub(c.y, a.y), wrapping_sub(c.z, a.z)};
    const Vec3 g = cross(e, f);
    const Vec3 h = unit_vector(g, length(g) + 1);
    const Vec3 r1 = cross(f, h);
    return {h.x, h.y, h.z, r1.x, r1.y, r1.z, f.x, f.y, f.z};
}

std::uint32_t length(const Vec3& v) {
    const std::uint32_t mx = unsigned_abs(v.x), my = unsigned_abs(v.y), mz = unsigned_abs(v.z);
    const std::uint32_t e = highest_bit(mx | my | mz);
    // A component of -2^31 (magnitude 2^31, e = 31) lies outside what the DOS engine
    // produces. It is defined here as the same computation one bit further down: the
    // magnitudes are halved so that the largest lies in [2^30, 2^31), and the root is
    // scaled back by 4 (the e = 30 case scales by 2).
    auto normalise = [e](std::uint32_t m) { return e == 31 ? m >> 1 : m << (30 - e); };
    const std::uint64_t X = normalise(mx), Y = normalise(my), Z = normalise(mz);
    const auto g = static_cast<std::uint32_t>((X * X >> 33) + (Y * Y >> 33) + (Z * Z >> 33));

    // Bitwise square root of g in 1.31.
    std::uint32_t h = 0, r = 0;
    std::uint32_t c = 1;
    while (c < 16 && (0x80000000u >> (2 * c)) > g) ++c;
    for (std::uint32_t m = c; m <= 31; ++m) {
        const std::uint32_t bit = m <= 15 ? 0x80000000u >> (2 * m) : 0;
        // The shift of h drops low bits for large m; that truncation is part of the result.
        const std::uint32_t t = wrapping_add(wrapping_add(r, bit), h >> (m - 1));
        if (t <= g) {
            r = t;
            h = wrapping_add(h, 0x80000000u >> m);
        }
    }
    std::uint32_t result;
    if (e < 30) result = h >> (29 - e);
    else if (e == 30) result = wrapping_mul(h, 2u);
    else result = wrapping_mul(h, 4u);
    for (std::uint32_t m : {mx, my, mz}) result = result > m ? result : m;
    return result;
}

std::uint32_t table_root(std::uint32_t x) {
    for (const RootBand& band : kRootBands) {
        if (x < band.from) continue;
        const std::uint32_t top = (x << (2 * band.k)) & 0xFFE00000u;
        return std::uint32_t{kTopRoots[top >> 21]} >> band.k;
    }
    return 0;
}

}  // namespace orv_core::model_math
