/*
 * Sets one object up against the camera and stops at the first test that settles it. setup_object
 * takes the 64-bit position difference, scales it into 32 bits, turns it by the camera rows, then
 * tests distance, view bounds and dot size in that order. An object that passes goes on to
 * instance, which fills the record for a model run with the slots from top_level_locals. The
 * two-angle matrices of spinning bodies stand apart from this path. No state is kept between
 * calls, so results depend on the arguments alone.
 */
#include "orv_core/render/model_animation.hpp"

#include "orv_core/base/little_endian.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model_instance.hpp"

#include <algorithm>

namespace orv_core::model_animation {

using namespace orv_core::fixed;
using model_math::Rows;
using model_math::Vec3;

namespace {

constexpr std::uint32_t kFirstShadeSlot = 12;
// Bits 1 to 11, one for each local marked uninitialised; bit 0 and the bits of the shade slots
// stay clear.
constexpr std::uint32_t kTopLevelMask = 0xFFE;
constexpr std::uint32_t kNoTint = 0x010101;  // tint bytes (1, 1, 1)
constexpr std::uint32_t kEyeLimit = 0x3FFF;
constexpr std::int32_t kVertexScaleShift = 2;

}  // namespace

Rows rows_product(const Rows& a, const Rows& b) {
    Rows out{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Each product is cut back to 32 bits before the sum, so adding in 64 bits and
            // reducing once could change the last bits.
            const std::int32_t xx = mul_1_31(a[3 * i], b[3 * j]);
            const std::int32_t yy = mul_1_31(a[3 * i + 1], b[3 * j + 1]);
            const std::int32_t zz = mul_1_31(a[3 * i + 2], b[3 * j + 2]);
            out[3 * i + j] = wrapping_add(wrapping_add(xx, yy), zz);
        }
    }
    return out;
}

Rows build_yzt(const model_math::SineTable& sine, std::uint32_t a, std::uint32_t b) {
    const std::int32_t sa = sine.sin32(a), ca = sine.cos32(a), sb = sine.sin32(b), cb = sine.cos32(b);
    // With a = 0 the rows come to (cb, 0, -sb), (0, 1, 0), (sb, 0, cb) but for rounding, a turn
    // about y by b alone.
    return {mul_1_31(cb, ca), sa, wrapping_neg(mul_1_31(ca, sb)),
            wrapping_neg(mul_1_31(cb, sa)), ca, mul_1_31(sb, sa),
            sb, 0, cb};
}

std::optional<Rows> OrbitalRotation::matrix(const model_math::SineTable& sine, std::uint32_t time) const {
    if (speed == 0) return std::nullopt;
    // Speed 1 and every negative speed shift by 0. Each step above 1 doubles the rate: the 16-bit
    // spin gains one unit per 65,536 of time at speed 1 and one per 16,384 at speed 3.
    const std::uint32_t shift = speed > 0 ? static_cast<std::uint32_t>(speed - 1) : 0;
    const std::uint32_t spin = shl32(time, shift) >> 16;
    const auto fixed_angle = static_cast<std::uint32_t>(std::int32_t{angle});
    return axis_flag != 0 ? build_yzt(sine, spin, fixed_angle) : build_yzt(sine, fixed_angle, spin);
}

Vec64 shift_vector(const Vec64& v, std::uint32_t count) {
    // The DOS code shifts the two 32-bit halves: a double-word shift for 1 to 31, the
    // sign-extended high half for 32 and the high half shifted by count - 32 for 33 to 63,
    // which is the 64-bit arithmetic shift. No caller passes more than 63; a larger count
    // is defined as 63 (only the sign is left).
    const std::uint32_t c = count > 63 ? 63 : count;
    // Negative components round towards minus infinity: -5 shifted by 1 gives -3, not -2.
    return {v.x >> c, v.y >> c, v.z >> c};
}

Locals top_level_locals(const model_lighting::ShadeTable& shades) {
    std::array<std::uint8_t, model_lighting::kShadeBytes> bytes{};
    for (std::size_t i = 0; i < shades.size(); ++i) {
        bytes[3 * i] = shades[i].red;
        bytes[3 * i + 1] = shades[i].green;
        bytes[3 * i + 2] = shades[i].blue;
    }
    Locals out;
    for (std::size_t w = 0; w < bytes.size() / 4; ++w) {
        // Shades are packed without padding, so words straddle them: the first holds red, green
        // and blue of shade 0 and, in its top byte, red of shade 1.
        out.slots[kFirstShadeSlot + w] = le::u32(bytes, 4 * w);
    }
    out.mask = kTopLevelMask;
    return out;
}

InstanceRecord instance(const Rows& frame, const Vec3& origin, std::int32_t scale, std::int32_t depth_shift,
                        const Globals& globals, const Vec3& light, const model_lighting::ShadeTable& shades) {
    InstanceRecord rec;
    model_image::InstanceImage& image = rec.image;
    const Locals locals = top_level_locals(shades);
    for (std::size_t k = 0; k < locals.slots.size(); ++k) image.set_local(k, locals.slots[k]);
    image.set_mask(locals.mask);
    for (std::size_t k = 0; k < globals.size(); ++k) image.set_global(k, globals[k]);
    image.set_frame(frame);
    image.set_scale(static_cast<std::uint32_t>(scale));
    image.set_basis(model_math::kIdentity);
    image.set_frame_handedness(0);
    image.set_basis_handedness(0);
    // The image gets the light turned by the frame, as the eye is below, while rec.light keeps it
    // as passed in.
    image.set_direction(model_math::transform_rows(light, frame));
    image.set_tint(kNoTint);
    rec.light = light;

    // The OR has the same top bit as the largest magnitude, so one loop finds the shift that
    // brings all three components within 14 bits. For (40000, 0, 0) it halves twice, to 10,000.
    std::uint32_t reach = unsigned_abs(origin.x) | unsigned_abs(origin.y) | unsigned_abs(origin.z);
    std::int32_t halvings = 0;
    while (reach > kEyeLimit) {
        reach >>= 1;
        ++halvings;
    }
    // The shift is at least scale - 7. With 2 halvings and scale 10 it is 3, rest is 1, and an
    // origin x of 40,000 becomes -5,000 before the turn. The sign flips because the origin is the
    // object seen from the eye.
    rec.eye_shift = std::max(halvings, wrapping_sub(scale, 7));
    const auto rest = static_cast<std::uint32_t>(rec.eye_shift - halvings);
    auto eye_component = [&](std::int32_t c) {
        return wrapping_neg(sar32(sar32(c, static_cast<std::uint32_t>(halvings)), rest));
    };
    rec.eye = model_math::transform_rows({eye_component(origin.x), eye_component(origin.y), eye_component(origin.z)},
                                         frame);
    rec.view = {origin, kVertexScaleShift, depth_shift, scale, 1};
    return rec;
}

ObjectSetup setup_object(const SetupObject& object, const SetupCamera& camera, const ModelRange& range,
                         const Vec3& light, const model_lighting::ShadeTable& shades) {
    const std::int64_t d[3] = {wrapping_sub(object.position.x, camera.position.x),
                               wrapping_sub(object.position.y, camera.position.y),
                               wrapping_sub(object.position.z, camera.position.z)};
    // The magnitude index: from the low words when every component fits 32 bits (high
    // word 0 or all ones), else from the high words.
    const bool fits = std::all_of(std::begin(d), std::end(d), [](std::int64_t c) {
        // A component of 2^31 has high word 0 and passes although it exceeds a signed word; its
        // low word is read unsigned below, so the magnitude survives.
        const std::int64_t high = c >> 32;
        return high == 0 || high == -1;
    });
    std::uint32_t m = 0;
    std::int32_t A = 0;
    if (fits) {
        for (std::int64_t c : d) {
            const auto low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(c));
            m |= c < 0 ? 0u - low : low;
        }
        A = static_cast<std::int32_t>(highest_bit(m));
    } else {
        for (std::int64_t c : d) m |= unsigned_abs(static_cast<std::int32_t>(c >> 32));
        A = 32 + static_cast<std::int32_t>(highest_bit(m));
    }
    // Moves the top bit down to bit 28, which leaves room for the sums of the rotation. A = 40
    // gives a shift of 12; A = 28 or less gives none.
    const std::int32_t shift = A >= 29 ? A - 28 : 0;
    const Vec3 shifted{low32(d[0] >> shift), low32(d[1] >> shift), low32(d[2] >> shift)};

    // A larger size exponent makes an object count as nearer: A = 20 with exponent 2 gives class
    // 5. The comparisons use E itself, since cls keeps only its low byte.
    const std::int32_t E = wrapping_sub(A >= 13 ? A - 13 : 0, object.size_exponent);
    const auto cls = static_cast<std::int8_t>(static_cast<std::uint8_t>(static_cast<std::uint32_t>(E)));
    if (E >= range.far_class) {
        const std::int64_t diff = std::int64_t{E} - range.far_class;
        // The size doubles with each class beyond the limit, from 1 to 32 for differences 0 to 5,
        // then stays at 63.
        return TooFar{cls, static_cast<std::uint8_t>(diff < 6 ? 1u << diff : 63u)};
    }

    Vec3 v = model_math::transform_rows(shifted, camera.rows);
    // In both branches depth_shift equals the total right shift less the size exponent. With
    // base_shift 4, exponent 3 and shift 2, q = 5 is still shifted out and depth_shift is 4. With
    // shift 12, q = -5 lowers the scale instead, not below 0, and depth_shift is 9.
    const std::int32_t q = wrapping_sub(wrapping_add(range.base_shift, object.size_exponent), shift);
    std::int32_t scale, depth_shift;
    if (q >= 0) {
        const auto s = static_cast<std::uint32_t>(q);
        v = {sar32(v.x, s), sar32(v.y, s), sar32(v.z, s)};
        scale = range.base_scale;
        depth_shift = range.base_shift;
    } else {
        scale = std::max(wrapping_add(range.base_scale, q), 0);
        depth_shift = wrapping_sub(shift, object.size_exponent);
    }
    const std::optional<std::uint32_t> screen =
        v.z >= model_instance::kNearestDepth ? model_instance::project(v) : std::nullopt;

    const std::int32_t r = shl32(range.radius, static_cast<std::uint32_t>(scale));
    const std::int32_t reach = wrapping_add(v.z, r);
    // The side planes stand at 45 degrees and are widened by the radius. For v = (500, 0, 100), r
    // = 150 fails since 250 < 350, while r = 200 stays in at 300 against 300.
    if (reach < model_instance::kNearestDepth || reach < wrapping_sub(wrapping_abs(v.x), r) ||
        reach < wrapping_sub(wrapping_abs(v.y), r))
        return OutOfView{cls, screen};
    // An object whose centre is nearer than kNearestDepth does not become a dot, whatever its
    // class; it is set up in full.
    if (v.z >= model_instance::kNearestDepth && E >= range.dot_class) return Dot{cls, screen, v.z, r};

    const Rows frame = rows_product(object.rows, camera.rows);
    return Instance{cls, screen, instance(frame, v, scale, depth_shift, object.globals, light, shades)};
}

}  // namespace orv_core::model_animation
