#include "orv_core/render/model_image.hpp"
#include "orv_core/render/model_math.hpp"
#include "support/render/payloads.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace orv_core::model_math {
namespace {

using orv_test::render::Bytes;
using orv_test::render::sine_table_bytes;

constexpr std::int32_t kOne = 0x7FFFFFFF;
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

const SineTable& sine() {
    static const SineTable table = *SineTable::from_bytes(sine_table_bytes());
    return table;
}

void put_entry(Bytes& b, std::size_t k, std::int32_t v) {
    for (int i = 0; i < 4; ++i) b[4 * k + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

TEST(SineTable, Refusals) {
    const std::string kSize = "Sine table must contain 16384 little-endian i32 entries.";
    const std::string kWave = "Sine table must be a nonnegative increasing quarter wave from zero.";
    Bytes entry0 = sine_table_bytes();
    put_entry(entry0, 0, 1);
    Bytes falling = sine_table_bytes();
    put_entry(falling, 100, sine().entry(99) - 1);
    Bytes negative(SineTable::kBytes, 0);
    put_entry(negative, 5, -1);
    struct Case {
        const char* name;
        Bytes payload;
        std::string want;
    };
    const Case cases[] = {
        {"65,532 bytes", Bytes(65532, 0), kSize},
        {"65,540 bytes", Bytes(65540, 0), kSize},
        {"empty", Bytes{}, kSize},
        {"entry 0 is 1", entry0, kWave},
        {"entry 100 below entry 99", falling, kWave},
        {"negative entry", negative, kWave},
    };
    for (const auto& c : cases) {
        auto t = SineTable::from_bytes(c.payload);
        ASSERT_FALSE(t.ok()) << c.name;
        EXPECT_EQ(t.error().text, c.want) << c.name;
    }
    // Equal neighbours pass: an all-zero table is a valid (flat) quarter wave.
    EXPECT_TRUE(SineTable::from_bytes(Bytes(SineTable::kBytes, 0)).ok());
}

TEST(SineTable, LookupMirrorsWithoutSharedEndPoint) {
    const std::int32_t top = sine().entry(0x3FFF);
    struct Case {
        std::uint32_t angle;
        std::int32_t want;
    };
    const Case cases[] = {
        {0, 0},
        {0x3FFF, top},
        {0x4000, top},
        {0x4001, sine().entry(0x3FFE)},
        {0x8000, 0},
        {0x8001, -sine().entry(1)},
        {0xC000, -top},
        {0xC001, -sine().entry(0x3FFE)},
        {0xFFFF, 0},  // -(entry 0x3FFF - 0x3FFF)
        {0x10000, 0},         // only the low 16 bits count
        {0x12345, sine().entry(0x2345)},
        {0x1000, sine().entry(0x1000)},
    };
    for (const auto& c : cases) EXPECT_EQ(sine().sin32(c.angle), c.want) << std::hex << c.angle;
    // A default table (a model front made without one) reads as the flat wave.
    for (const auto& c : cases) EXPECT_EQ(SineTable{}.sin32(c.angle), 0) << std::hex << c.angle;
    EXPECT_EQ(sine().cos32(0), top);
    EXPECT_EQ(top, 2147483638);
}

TEST(ModelMath, FixedProductRoundsEachProductDown) {
    const Rows m = kIdentity;
    // Each product with 0x7FFFFFFF loses one unit (rounds toward minus infinity).
    EXPECT_EQ(transform_rows({256, -256, 0}, m), (Vec3{255, -256, 0}));
    EXPECT_EQ(transform_rows({1, 2, 3}, {0, 0, kOne, kOne, 0, 0, 0, kOne, 0}), (Vec3{2, 0, 1}));
    // Sums wrap: three products near 2^31 add past the top.
    EXPECT_EQ(transform_rows({kOne, kOne, kOne}, {kOne, kOne, kOne, 0, 0, 0, 0, 0, 0}).x,
              static_cast<std::int32_t>(0x7FFFFFFAu));  // 3 x 0x7FFFFFFE, wrapped
}

TEST(ModelMath, Length) {
    struct Case {
        std::int32_t x, y, z;
        std::uint32_t want;
    };
    const Case cases[] = {
        {3, 4, 0, 5},
        {100, 200, 300, 374},
        {12345, -6789, 1011, 14124},
        {-1000000, 2000000, 3000000, 3741657},
        {1, 1, 1, 1},
        {0, 0, 0, 0},
        {kOne, kOne, kOne, 3719550790u},  // above 2^31: unsigned
        {0, 0, -5, 5},                    // never below the largest component
        // A component of -2^31 lies outside what the DOS engine produces; it is computed
        // one bit further down, overshooting as the top band does (length(2^30, 0, 0) is
        // 2^30 + 2): within a few parts in 10^8 of the true length.
        {0x40000000, 0, 0, 0x40000002u},
        {kMin, 0, 0, 0x80000004u},
        {kMin, kMin, kMin, 3719550820u},
    };
    for (const auto& c : cases) EXPECT_EQ(length({c.x, c.y, c.z}), c.want) << c.x << "," << c.y << "," << c.z;
}

TEST(ModelMath, TableRoot) {
    struct Case {
        std::uint32_t x, want;
    };
    const Case cases[] = {
        {0, 0},           {2, 1},           {1023, 31},         {1025, 32},
        {67108863, 8189}, {1000000, 999},   {123456789, 11105}, {0xFFFFFFFF, 65519},
        {0x7FFFFFFF, 46318},  // the exact root is 46,340: only the top 11 bits count
        {1u << 30, 32768},    {(1u << 28) - 1, 16379},
    };
    for (const auto& c : cases) EXPECT_EQ(table_root(c.x), c.want) << c.x;
}

// The synthetic table's top entry, sin(16383 / 16384 of a quarter turn): not quite one.
constexpr std::int32_t kTop = 2147483638;

TEST(ModelMath, RotateBy) {
    Rows rows = kIdentity;
    ASSERT_TRUE(rotate_by(rows, 2, 0, kOne).ok());  // a quarter turn of rows 0 and 1
    EXPECT_EQ(rows, (Rows{0, 0x7FFFFFFE, 0, -kOne, 0, 0, 0, 0, kOne}));

    rows = kIdentity;
    ASSERT_TRUE(rotate_by(rows, 0, kOne, 0).ok());  // turns rows 1 and 2; c = "one" loses a unit
    EXPECT_EQ(rows, (Rows{kOne, 0, 0, 0, 0x7FFFFFFE, 0, 0, 0, 0x7FFFFFFE}));

    Rows kept = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    auto bad = rotate_by(kept, 3, kOne, 0);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().text, "Model rotation axis must be 0, 1 or 2.");
    EXPECT_EQ(kept, (Rows{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(ModelMath, FrameRows) {
    const Rows m = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    struct Case {
        std::uint16_t word;
        Rows want;
        std::int32_t handedness;
    };
    const Case cases[] = {
        {0x0000, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0},
        {0x0100, {7, 8, 9, 1, 2, 3, 4, 5, 6}, 0},          // rows 0,1,2 go to 1,2,0
        {0x0200, {4, 5, 6, 7, 8, 9, 1, 2, 3}, 0},
        {0x0300, {7, 8, 9, 4, 5, 6, 1, 2, 3}, -1},         // swaps rows 0 and 2: odd
        {0x0400, {4, 5, 6, 1, 2, 3, 7, 8, 9}, -1},
        {0x0500, {1, 2, 3, 7, 8, 9, 4, 5, 6}, -1},
        {0x0600, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0},
        {0x3800, {-1, -2, -3, -4, -5, -6, -7, -8, -9}, -1}, // three flips
        {0x2000, {-1, -2, -3, 4, 5, 6, 7, 8, 9}, -1},       // bit 13 negates source row 0
        {0x0800, {1, 2, 3, 4, 5, 6, -7, -8, -9}, -1},       // bit 11 negates source row 2
        {0x1300, {7, 8, 9, -4, -5, -6, 1, 2, 3}, 0},        // odd and one flip
    };
    for (const auto& c : cases) {
        auto r = frame_rows(m, 0, c.word);
        ASSERT_TRUE(r.ok()) << std::hex << c.word;
        EXPECT_EQ(r->rows, c.want) << std::hex << c.word;
        EXPECT_EQ(r->handedness, c.handedness) << std::hex << c.word;
    }
    auto bad = frame_rows(m, 0, 0x0700);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().text, "Frame row permutation 7 is undefined in the original.");
}

TEST(ModelMath, TextFrame) {
    const Framed frame{{1, 2, 3, 4, 5, 6, 7, 8, 9}, 0};
    const Framed basis{{10, 11, 12, 13, 14, 15, 16, 17, 18}, -1};
    // Permutation 6 takes the basis; mirrored, its row 0 is negated.
    EXPECT_EQ(*text_frame(frame, basis, 0x0600), (Framed{{-10, -11, -12, 13, 14, 15, 16, 17, 18}, -1}));
    // Otherwise the frame permuted; a proper result is kept as it is.
    EXPECT_EQ(*text_frame(frame, basis, 0x0100), (Framed{{7, 8, 9, 1, 2, 3, 4, 5, 6}, 0}));
    EXPECT_EQ(*text_frame(frame, basis, 0x0300), (Framed{{-7, -8, -9, 4, 5, 6, 1, 2, 3}, -1}));
    EXPECT_EQ(text_frame(frame, basis, 0x0700).error().text, "Frame row permutation 7 is undefined in the original.");
}

TEST(ModelMath, AngleOperand) {
    model_image::InstanceImage image;
    image.set_global(5, 0xBEEF);
    image.set_local(3, 0xFFFF1234u);
    struct Case {
        std::uint16_t operand;
        std::int32_t want;
    };
    const Case cases[] = {
        {0x0020, 0x4000},   {0x0001, 0x0200}, {0x0100, 2},      {0x7F00, 254},
        {0x0040, -0x8000},  // rotated into bit 15: sign-extended
        {0x0085, 0xBEEF},   // kind 2: global 5, zero-extended
        {0x00C3, static_cast<std::int32_t>(0xFFFF1234u)},  // kind 3: local slot 3
    };
    for (const auto& c : cases) EXPECT_EQ(angle_operand(c.operand, image), c.want) << std::hex << c.operand;
}

model_image::InstanceImage image_with_frame(const Rows& frame) {
    model_image::InstanceImage image;
    image.set_frame(frame);
    image.set_basis({9, 9, 9, 9, 9, 9, 9, 9, 9});
    return image;
}

TEST(ModelMath, RotateCommand) {
    const Rows frame = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    {
        // Mode 0, operand 0: the frame permuted into the basis (word bits 7..9: 3 swaps
        // rows 0 and 2; bit 12 negates source row 0), no rotation.
        auto image = image_with_frame(frame);
        const std::uint16_t word = 28 | (3 << 7) | (1 << 12);
        ASSERT_TRUE(sine().rotate_command(image, word, 0).ok());
        EXPECT_EQ(image.basis(), (Rows{7, 8, 9, 4, 5, 6, -1, -2, -3}));
        EXPECT_EQ(image.basis_handedness(), 0);  // one flip, one odd permutation
        EXPECT_EQ(image.frame(), frame);
    }
    {
        // Mode 0x8000: the basis turned a quarter turn about axis 2 by the operand's angle.
        auto image = image_with_frame(frame);
        image.set_basis(kIdentity);
        ASSERT_TRUE(sine().rotate_command(image, 0x8000 | (2 << 5) | 28, 0x0020).ok());
        // cos = sin32(0x8000) = 0 and sin = kTop: kOne (x) kTop = 2^31 - 11, rounded down.
        EXPECT_EQ(image.basis(), (Rows{0, kTop - 1, 0, -kTop, 0, 0, 0, 0, kOne}));
    }
    {
        // Mode 0x4000 with an operand: permuted, then turned.
        auto image = image_with_frame(kIdentity);
        ASSERT_TRUE(sine().rotate_command(image, 0x4000 | (2 << 5) | 28, 0x0020).ok());
        EXPECT_EQ(image.basis(), (Rows{0, kTop - 1, 0, -kTop, 0, 0, 0, 0, kOne}));
    }
    struct Bad {
        std::uint16_t word, operand;
        const char* want;
    };
    const Bad bad[] = {
        {27, 0, "Not a model transform command."},
        {0xC000 | 28, 0, "Vertex-defined basis transform commands are not supported."},
        {28 | (7 << 7), 0, "Base transform row permutation 7 is undefined."},
        {0x8000 | (3 << 5) | 28, 0x0020, "Model rotation axis must be 0, 1 or 2."},
        {(3 << 5) | (1 << 12) | 28, 0x0020, "Model rotation axis must be 0, 1 or 2."},
    };
    for (const auto& c : bad) {
        auto image = image_with_frame(frame);
        const auto before = image;
        auto r = sine().rotate_command(image, c.word, c.operand);
        ASSERT_FALSE(r.ok()) << std::hex << c.word;
        EXPECT_EQ(r.error().text, c.want);
        EXPECT_EQ(image, before) << "a failed command leaves the image unchanged";
    }
}

TEST(ModelMath, VertexBasisIsOrthonormal) {
    // b - a along z, c - a along x: row 2 = +z, row 0 = c-a x f direction, row 1 = f x h.
    const Rows r = vertex_basis({10, 10, 10}, {10, 10, 1010}, {510, 10, 10});
    // Unit fractions of L = length + 1: 1000 / 1001 of one.
    const std::int32_t f = static_cast<std::int32_t>((std::uint64_t{1000} << 31) / 1001);
    EXPECT_EQ(r[6], 0);
    EXPECT_EQ(r[7], 0);
    EXPECT_EQ(r[8], f);
    // g = e x f = (0, -(500 (x) f)... ): row 0 points along -y or +y with no x, z part.
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[2], 0);
    EXPECT_LT(r[1], -0x7F000000);
    // Row 1 = f x h lies along x.
    EXPECT_GT(r[3], 0x7E000000);
    EXPECT_EQ(r[4], 0);
    EXPECT_EQ(r[5], 0);
}

}  // namespace
}  // namespace orv_core::model_math
