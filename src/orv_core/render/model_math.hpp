// Fixed-point model maths: the sine table, 1.31 products, rotation rows, the transform
// command of model programs, the vertex-defined basis, the vector length and the table
// square root. Everything reproduces the DOS engine's 32-bit arithmetic bit for bit; the
// model interpreter, the vertex cache and the world model all compute through it.
#pragma once

#include "orv_core/base/result.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace orv_core::model_image {
struct InstanceImage;
}

namespace orv_core::model_math {

// Three signed 32-bit values.
struct Vec3 {
    std::int32_t x = 0, y = 0, z = 0;
    bool operator==(const Vec3&) const = default;
};

// Component-wise sum and difference, wrapping as the DOS engine's registers do.
Vec3 add(const Vec3& a, const Vec3& b);
Vec3 sub(const Vec3& a, const Vec3& b);

// A 3x3 matrix of 1.31 values, row by row: row i is elements 3i, 3i+1, 3i+2.
using Rows = std::array<std::int32_t, 9>;

// The identity rows: 0x7FFFFFFF, the nearest 1.31 value to one, on the diagonal.
inline constexpr Rows kIdentity = {0x7FFFFFFF, 0, 0, 0, 0x7FFFFFFF, 0, 0, 0, 0x7FFFFFFF};

// Rows together with the handedness word that travels with them: 0 for a proper matrix,
// complemented for every negated row and every odd row permutation.
struct Framed {
    Rows rows{};
    std::int32_t handedness = 0;
    bool operator==(const Framed&) const = default;
};

// The quarter-wave sine table of the DOS game: 16,384 1.31 entries over the first quarter
// turn, indexed by 16-bit angles (65,536 to the turn).
class SineTable {
public:
    static constexpr std::size_t kEntries = 16384;
    static constexpr std::size_t kBytes = kEntries * 4;

    static Result<SineTable> from_bytes(std::span<const std::uint8_t> bytes);

    // Only the low 16 bits of the angle count. The cosine of a is sin32(a + 0x4000).
    std::int32_t sin32(std::uint32_t angle) const;
    std::int32_t cos32(std::uint32_t angle) const { return sin32(angle + 0x4000); }

    // Opcode 28 of a model program, the transform command: turns or re-derives the basis
    // matrix of the image. On a failure the image is left as it was.
    Result<void> rotate_command(model_image::InstanceImage& image, std::uint16_t word,
                                std::uint16_t operand) const;

    std::int32_t entry(std::size_t k) const { return entries_[k]; }

private:
    std::vector<std::int32_t> entries_;
};

// Each row of m dotted with v.
Vec3 transform_rows(const Vec3& v, const Rows& m);

// Turns the two rows that the axis names (1,2 for axis 0; 2,0 for 1; 0,1 for 2) by the
// cosine and sine given. An axis above 2 fails and leaves the rows unchanged.
Result<void> rotate_by(Rows& rows, std::uint8_t axis, std::int32_t c, std::int32_t s);

// The signed row permutation that bits 8 to 13 of `word` select.
Result<Framed> frame_rows(const Rows& rows, std::int32_t handedness, std::uint16_t word);

// The orientation of a model text: the basis as it is (permutation 6) or the permuted
// frame, with row 0 negated when the result is mirrored.
Result<Framed> text_frame(const Framed& frame, const Framed& basis, std::uint16_t word);

// The angle that a 16-bit operand carries: a literal rotated right by 7 bits within 16,
// or (bit 7 set) a global word or a local slot of the image.
std::int32_t angle_operand(std::uint16_t operand, const model_image::InstanceImage& image);

// An orthonormal frame from three vertex positions: row 2 along b - a, row 0 normal to
// the plane of a, b and c, row 1 their cross product.
Rows vertex_basis(const Vec3& a, const Vec3& b, const Vec3& c);

// The unit fraction of n by the divisor l: |n| * 2^31 / l (unsigned 64-bit division) with
// n's sign, or 0xFFFFFFFF with n's sign when |n| / 2 is not below l.
std::int32_t unit_fraction(std::int32_t n, std::uint32_t l);

// The DOS engine's vector length, exact to the last bit and never below the largest
// component's magnitude.
std::uint32_t length(const Vec3& v);

// The square root at the DOS engine's table precision (an 11-bit table index).
std::uint32_t table_root(std::uint32_t x);

}  // namespace orv_core::model_math
