// The instance image: the 122-word image of one model instance that a model run reads
// and updates (local slots, globals, frame and basis matrices, handedness, direction,
// the uninitialised-local mask and the tint), and the model view that goes with it.
// The words keep the DOS engine's numbering; the accessors below name them.
#pragma once

#include "orv_core/render/model_math.hpp"

#include <array>
#include <cstdint>

namespace orv_core::model_image {

struct InstanceImage {
    static constexpr std::size_t kWords = 122;
    static constexpr std::size_t kLocals = 64;      // words 0..63
    static constexpr std::size_t kGlobalWord = 64;  // words 64..95: 64 16-bit globals
    static constexpr std::size_t kGlobals = 64;
    static constexpr std::size_t kFrame = 96;       // words 96..104
    static constexpr std::size_t kScale = 105;
    static constexpr std::size_t kBasis = 106;      // words 106..114
    static constexpr std::size_t kFrameHandedness = 115;
    static constexpr std::size_t kBasisHandedness = 116;
    static constexpr std::size_t kDirection = 117;  // words 117..119
    static constexpr std::size_t kMask = 120;
    static constexpr std::size_t kTint = 121;

    std::array<std::uint32_t, kWords> words{};

    std::uint32_t local(std::size_t k) const { return words[k % kLocals]; }
    void set_local(std::size_t k, std::uint32_t v) { words[k % kLocals] = v; }

    // Global k is the little-endian 16-bit value at byte 256 + 2k.
    std::uint16_t global(std::size_t k) const {
        const std::uint32_t w = words[kGlobalWord + (k % kGlobals) / 2];
        return static_cast<std::uint16_t>(k % 2 == 0 ? w & 0xFFFF : w >> 16);
    }
    void set_global(std::size_t k, std::uint16_t v) {
        std::uint32_t& w = words[kGlobalWord + (k % kGlobals) / 2];
        w = k % 2 == 0 ? (w & 0xFFFF0000u) | v : (w & 0xFFFFu) | (std::uint32_t{v} << 16);
    }

    model_math::Rows frame() const { return rows_at(kFrame); }
    void set_frame(const model_math::Rows& m) { set_rows_at(kFrame, m); }
    model_math::Rows basis() const { return rows_at(kBasis); }
    void set_basis(const model_math::Rows& m) { set_rows_at(kBasis, m); }

    std::uint32_t scale() const { return words[kScale]; }
    void set_scale(std::uint32_t v) { words[kScale] = v; }

    std::int32_t frame_handedness() const { return signed_at(kFrameHandedness); }
    void set_frame_handedness(std::int32_t v) { words[kFrameHandedness] = static_cast<std::uint32_t>(v); }
    std::int32_t basis_handedness() const { return signed_at(kBasisHandedness); }
    void set_basis_handedness(std::int32_t v) { words[kBasisHandedness] = static_cast<std::uint32_t>(v); }

    model_math::Vec3 direction() const {
        return {signed_at(kDirection), signed_at(kDirection + 1), signed_at(kDirection + 2)};
    }
    void set_direction(const model_math::Vec3& v) {
        words[kDirection] = static_cast<std::uint32_t>(v.x);
        words[kDirection + 1] = static_cast<std::uint32_t>(v.y);
        words[kDirection + 2] = static_cast<std::uint32_t>(v.z);
    }

    // Bit k set: local slot k (k below 32) holds no defined value in this instance.
    std::uint32_t mask() const { return words[kMask]; }
    void set_mask(std::uint32_t v) { words[kMask] = v; }

    // Bytes 0..2: the red, green and blue tint additions.
    std::uint32_t tint() const { return words[kTint]; }
    void set_tint(std::uint32_t v) { words[kTint] = v; }

    bool operator==(const InstanceImage&) const = default;

private:
    std::int32_t signed_at(std::size_t i) const { return static_cast<std::int32_t>(words[i]); }
    model_math::Rows rows_at(std::size_t first) const {
        model_math::Rows m{};
        for (std::size_t i = 0; i < 9; ++i) m[i] = signed_at(first + i);
        return m;
    }
    void set_rows_at(std::size_t first, const model_math::Rows& m) {
        for (std::size_t i = 0; i < 9; ++i) words[first + i] = static_cast<std::uint32_t>(m[i]);
    }
};

// The view of a model run: the model origin in view space, the vertex scale shift, the
// depth shift (the exponent of the depth keys), the size shift (scales chain sizes and
// depth offsets) and a flag whose low byte allows textured faces.
struct ModelView {
    model_math::Vec3 origin{};
    std::int32_t vertex_scale_shift = 0;
    std::int32_t depth_shift = 0;
    std::int32_t size_shift = 0;
    std::int32_t flag = 0;
    bool operator==(const ModelView&) const = default;
};

}  // namespace orv_core::model_image
