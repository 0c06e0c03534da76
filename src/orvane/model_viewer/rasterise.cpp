// Textured faces of the model front: a face's texture from the texture set, mapped onto
// three or four corners by the model renderer's textured rasterisers.
#include "orvane/model_viewer/model_viewer.hpp"

#include "orv_core/render/model_polygon.hpp"
#include "orv_core/render/model_texture.hpp"

namespace orvane::model_viewer {

namespace {

namespace mt = orv_core::model_texture;

// Coordinates are cut to 16 bits before packing, so they must lie in -32768 to 32767; a column of
// 40000 would arrive as -25536.
std::uint32_t packed(const Point& p) {
    return orv_core::model_polygon::pack(static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y));
}

std::uint32_t packed(const Uv& c) { return mt::pack_uv(c.u, c.v); }

}  // namespace

// Returns true once the face went to a rasteriser, and false with nothing written when the code
// has no bitmap or the face has neither three nor four points.
bool ModelViewer::rasterise_with(const Textured& face, std::optional<std::span<const Uv>> uv,
                                 const orv_core::model_pixels::TexelWriter& writer) const {
    // The low 12 bits of the code select the bitmap and bits 12 to 14 the corner layout of a quad:
    // 0x3005 is bitmap 5 with layout 3.
    const std::size_t index = face.code & 0xFFF;
    if (index >= textures::kBitmapCount) return false;
    const auto& bitmap = textures.bitmap(index);
    if (!bitmap) return false;
    // A texture 64 texels wide addresses as 64; every other width as 128.
    const mt::Texture texture{bitmap->pixels, static_cast<std::int32_t>(bitmap->width), bitmap->masked_zero};
    // The last texel of a row, 63 or 127; a triangle without coordinates of its own spans (0, 0),
    // (side, 0) and (0, side).
    const std::int32_t side = texture.row_step() - 1;
    const auto& p = face.points;
    if (p.size() == 3) {
        std::array<std::uint32_t, 3> corners{uv && uv->size() >= 3 ? packed((*uv)[0]) : mt::pack_uv(0, 0),
                                             uv && uv->size() >= 3 ? packed((*uv)[1]) : mt::pack_uv(side, 0),
                                             uv && uv->size() >= 3 ? packed((*uv)[2]) : mt::pack_uv(0, side)};
        mt::draw_triangle({packed(p[0]), packed(p[1]), packed(p[2])}, corners, texture, writer);
        return true;
    }
    if (p.size() == 4) {
        std::array<std::uint32_t, 4> corners{};
        // Too few coordinates count as none, so the default layout is used whole and never mixed
        // with given corners.
        if (uv && uv->size() >= 4) {
            for (std::size_t k = 0; k < 4; ++k) corners[k] = packed((*uv)[k]);
        } else {
            corners = mt::quad_uv(texture.size, (face.code >> 12) & 7);
        }
        mt::draw_quad({packed(p[0]), packed(p[1]), packed(p[2]), packed(p[3])}, corners, texture, writer);
        return true;
    }
    return false;
}

}  // namespace orvane::model_viewer
