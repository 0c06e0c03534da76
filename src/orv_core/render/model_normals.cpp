/*
 * Turns packed normal records into a table of facing flags and shades, one entry per normal. A
 * record yields two normals mirrored in x, and its anchor point is mirrored with them. The vertex
 * records are checked first, then the normal records, then the kind of each anchor, because
 * evaluation indexes the vertex bytes by anchor without further tests. The evaluation runs these
 * checks itself, so its caller need not do so beforehand.
 */
#include "orv_core/render/model_normals.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model.hpp"

namespace orv_core::model_normals {

using namespace orv_core::fixed;

namespace {

constexpr std::uint32_t kMaxNormals = 256;
// Shade entries of the two implicit normals.
constexpr std::size_t kImplicitShades[2] = {3, 4};

// Two normals are implicit and each record adds two, so 6 normals need 6 / 2 - 1 = 2 records. The
// guard keeps a count of 0 from wrapping below zero.
std::size_t record_count(std::uint32_t normal_count) { return normal_count < 2 ? 0 : normal_count / 2 - 1; }

std::int32_t signed_byte(std::uint8_t b) { return static_cast<std::int8_t>(b); }

}  // namespace

Result<void> validate_records(std::span<const std::uint8_t> normals, std::uint32_t n, std::uint32_t v) {
    if (v < 1 || v > model::kMaxVertices || v % 2 != 0) return Error{"Invalid normal anchor vertex count."};
    if (n > kMaxNormals || n % 2 != 0 || normals.size() != record_count(n) * kRecordBytes)
        return Error{"Expected 0..256 paired normals, with two implicit entries."};
    for (std::size_t j = 1; j <= record_count(n); ++j) {
        if (normals[(j - 1) * kRecordBytes] >= v)
            return Error{format("Normal pair {} has an external/out-of-range anchor.", j)};
    }
    return {};
}

Result<void> validate(std::span<const std::uint8_t> normals, std::uint32_t n,
                      std::span<const std::uint8_t> vertices, std::uint32_t v) {
    ORV_TRY_VOID(model::validate_records(vertices, v));
    ORV_TRY_VOID(validate_records(normals, n, v));
    for (std::size_t j = 1; j <= record_count(n); ++j) {
        const std::uint8_t anchor = normals[(j - 1) * kRecordBytes];
        // A vertex pair shares one record, so anchors 4 and 5 both look at record 2.
        if (vertices[(anchor / 2) * model::kRecordBytes] > 2)
            return Error{format("Normal pair {} requires an unsupported nonliteral anchor.", j)};
    }
    return {};
}

Result<std::vector<Normal>> evaluate(std::span<const std::uint8_t> normals, std::uint32_t n,
                                     std::span<const std::uint8_t> vertices, std::uint32_t v,
                                     const NormalLight& light) {
    ORV_TRY_VOID(validate(normals, n, vertices, v));
    if (light.normal_scale > 31 || light.vertex_scale > 31) return Error{"Normal coordinate scales must be in 0..31."};
    std::vector<Normal> out;
    out.reserve(n);
    for (std::size_t i = 0; i < 2 && i < n; ++i) {
        const model_lighting::Rgb c = light.shades[kImplicitShades[i]];
        out.push_back({0, c.red, c.green, c.blue});
    }
    const auto to_normal_scale = [&](std::int32_t c) {
        if (light.normal_scale >= light.vertex_scale) return shl32(c, light.normal_scale - light.vertex_scale);
        return sar32(c, light.vertex_scale - light.normal_scale);
    };
    const auto lit = [&](std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t X, std::int32_t Y,
                         std::int32_t Z) {
        const std::int32_t d = wrapping_add(
            wrapping_add(wrapping_mul(x, light.light.x), wrapping_mul(y, light.light.y)), wrapping_mul(z, light.light.z));
        model_lighting::Rgb c{};
        // The shade index is bits 27 to 29 of the negative product: -1 gives 7 and -0x08000001
        // gives 6. A product of zero or more leaves the normal black.
        if (d < 0) c = light.shades[(static_cast<std::uint32_t>(d) >> 27) & 7];
        // The sign of (anchor - eye) dot normal decides the facing; an edge-on normal, with a
        // product of 0, counts as facing away.
        const std::int32_t f = wrapping_add(
            wrapping_add(wrapping_mul(wrapping_sub(X, light.eye.x), x), wrapping_mul(wrapping_sub(Y, light.eye.y), y)),
            wrapping_mul(wrapping_sub(Z, light.eye.z), z));
        return Normal{static_cast<std::uint8_t>(f >= 0 ? 1 : 0), c.red, c.green, c.blue};
    };
    for (std::size_t j = 1; j <= record_count(n); ++j) {
        const std::uint8_t* rec = normals.data() + (j - 1) * kRecordBytes;
        const std::uint8_t anchor = rec[0];
        const std::int32_t x = signed_byte(rec[2]) * 256, y = signed_byte(rec[3]) * 256, z = signed_byte(rec[4]) * 256;
        const std::uint8_t* av = vertices.data() + (anchor / 2) * model::kRecordBytes;
        const std::int32_t ax = signed_byte(av[2]);
        // An odd anchor is the mirrored vertex, so the even normal takes -ax and its twin ax. The
        // sign is applied before scaling because a right shift rounds down: -5 >> 1 is -3, but -(5
        // >> 1) is -2.
        const std::int32_t X_even = to_normal_scale(anchor & 1 ? -ax : ax);
        const std::int32_t X_odd = to_normal_scale(anchor & 1 ? ax : -ax);
        const std::int32_t Y = to_normal_scale(signed_byte(av[3])), Z = to_normal_scale(signed_byte(av[4]));
        out.push_back(lit(x, y, z, X_even, Y, Z));
        out.push_back(lit(-x, y, z, X_odd, Y, Z));
    }
    return out;
}

}  // namespace orv_core::model_normals
