/*
 * Checks the maths and decisions that turn a model's position into something to draw. The first
 * tests cover the helpers: fixed-point row products, rotation matrices from a sine table, vector
 * shifts and the local slots. The Scene tests then run setup_object from start to end and look at
 * which alternative it returns: too far, out of view, a dot or a full instance record. Expected
 * values are exact, so they include the small losses of 1.31 multiplication.
 */
#include "orv_core/render/model_animation.hpp"
#include "orv_core/render/model_instance.hpp"
#include "support/render/payloads.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace orv_core::model_animation {
namespace {

using model_math::kIdentity;
using model_math::Rows;
using model_math::Vec3;

// The largest 1.31 value stands in for 1, so products fall slightly short: kOne times kOne gives
// 0x7FFFFFFE, not kOne.
constexpr std::int32_t kOne = 0x7FFFFFFF;
constexpr std::int32_t kTop = 2147483638;        // the synthetic sine table's top entry
// (2^31 - 10) squared, shifted right by 31, is 2^31 - 20, which is 2147483628.
constexpr std::int32_t kTopSquared = 2147483628;  // kTop (x) kTop

// Built once on first use and shared by the tests. The dereference relies on from_bytes accepting
// the synthetic bytes.
const model_math::SineTable& sine() {
    static const model_math::SineTable table = *model_math::SineTable::from_bytes(orv_test::render::sine_table_bytes());
    return table;
}

TEST(ModelAnimation, RowsProductIsATimesBTransposed) {
    EXPECT_EQ(rows_product(kIdentity, kIdentity), (Rows{0x7FFFFFFE, 0, 0, 0, 0x7FFFFFFE, 0, 0, 0, 0x7FFFFFFE}));
    const Rows a = {0, kOne, 0, 0, 0, kOne, kOne, 0, 0};
    const Rows b = {kOne, 0, 0, 0, 0, kOne, 0, kOne, 0};
    // Row i of a dotted with row j of b.
    EXPECT_EQ(rows_product(a, b), (Rows{0, 0, 0x7FFFFFFE, 0, 0x7FFFFFFE, 0, 0x7FFFFFFE, 0, 0}));
}

// 0x4000 is a quarter turn. Entries that depend on both angles are products of two table values
// and show as kTopSquared; entries of a single angle show as kTop. The negative ones are the
// product negated afterwards, as rounding a negative product down would end one lower.
TEST(ModelAnimation, BuildYzt) {
    EXPECT_EQ(build_yzt(sine(), 0, 0), (Rows{kTopSquared, 0, 0, 0, kTop, 0, 0, 0, kTop}));
    EXPECT_EQ(build_yzt(sine(), 0x4000, 0), (Rows{0, kTop, 0, -kTopSquared, 0, 0, 0, 0, kTop}));
    EXPECT_EQ(build_yzt(sine(), 0, 0x4000), (Rows{0, 0, -kTopSquared, 0, kTop, 0, kTop, 0, 0}));
}

TEST(ModelAnimation, OrbitalRotation) {
    const std::uint32_t time = 0x12345678;
    struct Case {
        const char* name;
        OrbitalRotation spin;
        std::uint32_t a, b;  // the angles build_yzt takes
    };
    // The shift is speed - 1, taken mod 32, and the high 16 bits of the shifted time are the
    // angle. For speed 40 that is 39 mod 32 = 7, and 0x12345678 << 7 keeps 0x1A2B3C00, so 0x1A2B.
    // In the last row -2 becomes the 16-bit angle 0xFFFE and the two angles swap places.
    const Case cases[] = {
        {"speed 1: time >> 16", {0x100, 1, 0}, 0x100, 0x1234},
        {"speed 3: shifted left by 2 first", {0x100, 3, 0}, 0x100, 0x48D1},
        {"speed 40: the shift is taken mod 32", {0x100, 40, 0}, 0x100, 0x1A2B},
        {"negative speed: no shift", {0x100, -4, 0}, 0x100, 0x1234},
        {"axis flag: the spin comes first", {-2, 1, 1}, 0x1234, 0xFFFE},
    };
    for (const auto& c : cases) {
        auto m = c.spin.matrix(sine(), time);
        ASSERT_TRUE(m.has_value()) << c.name;
        EXPECT_EQ(*m, build_yzt(sine(), c.a, c.b)) << c.name;
    }
    // Speed 0 means no spin and yields no matrix, even with the axis flag set.
    EXPECT_FALSE((OrbitalRotation{0x100, 0, 1}.matrix(sine(), time).has_value()));
}

TEST(ModelAnimation, ShiftVector) {
    const Vec64 v{-5, std::int64_t{1} << 40, std::numeric_limits<std::int64_t>::min()};
    struct Case {
        std::uint32_t count;
        Vec64 want;
    };
    // The shift is arithmetic and rounds down, so -5 >> 1 is -3 and a negative value ends at -1,
    // never 0. Counts of 64 and more need their own handling because C++ leaves such a shift of a
    // 64-bit value undefined.
    const Case cases[] = {
        {0, v},
        {1, {-3, std::int64_t{1} << 39, std::numeric_limits<std::int64_t>::min() / 2}},
        {32, {-1, 256, -(std::int64_t{1} << 31)}},
        {33, {-1, 128, -(std::int64_t{1} << 30)}},
        {63, {-1, 0, -1}},
        // Counts above 63 (no caller passes one) leave only the sign, as 63 does.
        {64, {-1, 0, -1}},
        {200, {-1, 0, -1}},
    };
    for (const auto& c : cases) EXPECT_EQ(shift_vector(v, c.count), c.want) << c.count;
}

TEST(ModelAnimation, TopLevelLocals) {
    model_lighting::ShadeTable shades;
    for (std::uint8_t i = 0; i < 8; ++i) {
        shades[i] = {static_cast<std::uint8_t>(3 * i + 1), static_cast<std::uint8_t>(3 * i + 2),
                     static_cast<std::uint8_t>(3 * i + 3)};  // bytes 01 to 18 hexadecimal
    }
    // The eight 3-byte shades are laid end to end as 24 bytes and fill slots 12 to 17, lowest byte
    // first. A slot therefore straddles shades: the top byte of slot 12, 04, is the first byte of
    // shade 1.
    const Locals l = top_level_locals(shades);
    EXPECT_EQ(l.slots[12], 0x04030201u);
    EXPECT_EQ(l.slots[13], 0x08070605u);
    EXPECT_EQ(l.slots[17], 0x18171615u);
    EXPECT_EQ(l.mask, 0xFFEu);
    for (std::size_t k = 0; k < l.slots.size(); ++k) {
        if (k < 12 || k > 17) {
            EXPECT_EQ(l.slots[k], 0u) << k;
        }
    }
}

TEST(ModelAnimation, InstanceRecord) {
    const model_lighting::ShadeTable shades{};
    Globals globals{};
    globals[0] = 0x1111;
    globals[63] = 0xBEEF;
    const InstanceRecord r = instance(kIdentity, {100, -200, 300}, 10, 4, globals, {32768, 0, 0}, shades);
    EXPECT_EQ(r.image.frame(), kIdentity);
    EXPECT_EQ(r.image.basis(), kIdentity);
    EXPECT_EQ(r.image.scale(), 10u);
    EXPECT_EQ(r.image.frame_handedness(), 0);
    EXPECT_EQ(r.image.basis_handedness(), 0);
    EXPECT_EQ(r.image.global(0), 0x1111);
    EXPECT_EQ(r.image.global(63), 0xBEEF);
    EXPECT_EQ(r.image.mask(), 0xFFEu);
    // The direction has gone through the matrix and lost 1 to rounding, while r.light keeps the
    // 32768 that was passed in.
    EXPECT_EQ(r.image.direction(), (Vec3{32767, 0, 0}));
    EXPECT_EQ(r.image.tint(), 0x010101u);
    EXPECT_EQ(r.light, (Vec3{32768, 0, 0}));
    // No halvings needed; the scale asks for 10 - 7 = 3: (-(100 >> 3), -(-200 >> 3), -(300 >> 3))
    // = (-12, 25, -37), each then multiplied by 0x7FFFFFFF and rounded down.
    EXPECT_EQ(r.eye_shift, 3);
    // 25 falls to 24 because 25 x 0x7FFFFFFF >> 31 rounds down; -12 and -37 round down to
    // themselves.
    EXPECT_EQ(r.eye, (Vec3{-12, 24, -37}));
    EXPECT_EQ(r.view, (model_image::ModelView{{100, -200, 300}, 2, 4, 10, 1}));
}

// A camera at the origin with no rotation, so the object's position is also its view position.
// Both class limits start at 30, above the class 27 of an object 2^40 away, so a test lowers just
// the limit it wants to trigger.
struct Scene {
    SetupObject object;
    SetupCamera camera{{0, 0, 0}, kIdentity};
    ModelRange range{2, 0, 100, 30, 30};
    Scene(std::int64_t x, std::int64_t y, std::int64_t z, std::int32_t size = 0) {
        object.position = {x, y, z};
        object.rows = kIdentity;
        object.size_exponent = size;
    }
    ObjectSetup run() const { return setup_object(object, camera, range, {32768, 0, 0}, {}); }
};

TEST(ModelAnimation, SetupTooFar) {
    // 2^40 away: A = 40, class 27 - size exponent; the size byte doubles per class past the far class.
    struct Case {
        std::int32_t far_class;
        std::uint8_t size;
    };
    // The far class itself already counts as too far, with size 1. The size is 2^(27 - far_class)
    // held at 63, so class 21 gives 63 instead of 64.
    const Case cases[] = {{27, 1}, {26, 2}, {25, 4}, {24, 8}, {23, 16}, {22, 32}, {21, 63}, {7, 63}};
    for (const auto& c : cases) {
        Scene s(0, 0, std::int64_t{1} << 40);
        s.range.far_class = c.far_class;
        const ObjectSetup setup = s.run();
        const auto* far = std::get_if<TooFar>(&setup);
        ASSERT_NE(far, nullptr) << c.far_class;
        EXPECT_EQ(far->distance_class, 27);
        EXPECT_EQ(far->size, c.size) << c.far_class;
    }
    Scene negative(-(std::int64_t{1} << 40), 5, 0, 2);  // the high words decide: still A = 40
    negative.range.far_class = 25;
    ASSERT_TRUE(std::holds_alternative<TooFar>(negative.run()));
    EXPECT_EQ(std::get<TooFar>(negative.run()).size, 1);
    Scene near(0, 0, std::int64_t{1} << 40);
    near.range.far_class = 28;
    EXPECT_FALSE(std::holds_alternative<TooFar>(near.run()));
}

// With no offset at all the class is 0 rather than negative, which keeps it under a far class of
// 1. There is no depth to project with, hence no screen point.
TEST(ModelAnimation, SetupAtTheCamera) {
    Scene s(0, 0, 0);
    s.range.far_class = 1;
    s.range.radius = 0;
    const auto setup = s.run();
    ASSERT_TRUE(std::holds_alternative<OutOfView>(setup));
    EXPECT_EQ(std::get<OutOfView>(setup).distance_class, 0);
    EXPECT_FALSE(std::get<OutOfView>(setup).screen.has_value());
}

TEST(ModelAnimation, SetupOutOfView) {
    // Behind the camera nothing can be projected, so the result has no screen point. An object in
    // front but off to the side still reports one.
    Scene behind(0, 0, -(1 << 20));
    ASSERT_TRUE(std::holds_alternative<OutOfView>(behind.run()));
    EXPECT_FALSE(std::get<OutOfView>(behind.run()).screen.has_value());
    Scene aside(1 << 20, 0, 1000);
    ASSERT_TRUE(std::holds_alternative<OutOfView>(aside.run()));
    EXPECT_TRUE(std::get<OutOfView>(aside.run()).screen.has_value());
    Scene above(0, -(1 << 20), 1000);
    EXPECT_TRUE(std::holds_alternative<OutOfView>(above.run()));
}

TEST(ModelAnimation, SetupDotAndInstance) {
    Scene s(0, 0, 1 << 20);  // A = 20: class 7
    // The limit is inclusive: class 7 with dot_class 7 is a dot, and raising the limit to 8 turns
    // the same object into an instance.
    s.range.dot_class = 7;
    const auto dot = s.run();
    ASSERT_TRUE(std::holds_alternative<Dot>(dot));
    const Dot& d = std::get<Dot>(dot);
    EXPECT_EQ(d.distance_class, 7);
    EXPECT_EQ(d.screen, model_instance::project({0, 0, (1 << 20) - 1}));
    EXPECT_EQ(d.depth, (1 << 20) - 1);
    EXPECT_EQ(d.radius, 400);  // 100 << base scale 2

    s.range.dot_class = 8;
    const auto inst = s.run();
    ASSERT_TRUE(std::holds_alternative<Instance>(inst));
    const InstanceRecord& r = std::get<Instance>(inst).record;
    EXPECT_EQ(std::get<Instance>(inst).distance_class, 7);
    EXPECT_EQ(r.image.frame(), rows_product(kIdentity, kIdentity));
    EXPECT_EQ(r.image.scale(), 2u);
    // 0xFFFFF needs six halvings to reach 0x3FFF.
    EXPECT_EQ(r.eye_shift, 6);
    // 0xFFFFF >> 6 is 16383, and the eye is the negated view vector.
    EXPECT_EQ(r.eye, (Vec3{0, 0, -16383}));
    EXPECT_EQ(r.view, (model_image::ModelView{{0, 0, (1 << 20) - 1}, 2, 0, 2, 1}));
}

TEST(ModelAnimation, SetupScalesDownFarInstances) {
    // 2^40 away with base shift 5: shift = 12, q = 5 - 12 < 0: the view is kept, the scale
    // drops by 7 and the depth shift becomes 12.
    Scene s(0, 0, std::int64_t{1} << 40);
    // Class limits of 100 keep the far and dot cases out of the way. 2^40 >> 12 is 2^28, less 1
    // from the rotation, and the scale becomes 10 - 7 = 3.
    s.range = {10, 5, 1, 100, 100};
    const auto setup = s.run();
    ASSERT_TRUE(std::holds_alternative<Instance>(setup));
    const InstanceRecord& r = std::get<Instance>(setup).record;
    EXPECT_EQ(r.view, (model_image::ModelView{{0, 0, (1 << 28) - 1}, 2, 12, 3, 1}));
    // With base shift 14, q = 2: the view is shifted right by 2 and the base numbers kept.
    s.range = {10, 14, 1, 100, 100};
    const auto kept = s.run();
    ASSERT_TRUE(std::holds_alternative<Instance>(kept));
    EXPECT_EQ(std::get<Instance>(kept).record.view, (model_image::ModelView{{0, 0, (1 << 26) - 1}, 2, 14, 10, 1}));
}

}  // namespace
}  // namespace orv_core::model_animation
