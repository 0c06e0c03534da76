// A test drawer on the model front's road: it turns an execution's primitives into pixels
// of a 320x200 frame of 0x00RRGGBB words with the renderer's own fillers, line drawers
// and textured rasterisers, through the pixel writers. Faces go flat, textured, cut at the
// near plane or filled as polygons; polygon outlines are flattened and filled; lines use
// their stored segment; flame shapes and beam fills are painted in test-only colours. The
// model front's own shape drawer is not this: this is only enough to see and pin pixels.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/render/model_execute.hpp"
#include "orv_core/render/model_pixels.hpp"
#include "orv_core/render/model_texture.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orv_test::render {

// Test-only colours of the shapes whose colours belong to the model front.
inline constexpr std::uint32_t kFlameQuadColour = 0xFF8000;
inline constexpr std::uint32_t kHaloSquareColour = 0xFFFF00;
inline constexpr std::uint32_t kBeamBodyColour = 0x00FF80;
inline constexpr std::uint32_t kBeamOtherBodyColour = 0x0080FF;
inline constexpr std::uint32_t kBeamCapColour = 0xFF00FF;

// A 12-bit colour 0xRGB as a frame word: each nibble n becomes the byte 17 n.
std::uint32_t rgb12(std::uint16_t colour);
// A nibble triple (each channel capped at 15) as a frame word.
std::uint32_t rgb_nibbles(orv_core::model_lighting::Rgb c);

struct TestTexture {
    std::vector<std::uint8_t> texels;
    std::int32_t size = 64;
    bool transparent = false;
};

class TestDrawer {
public:
    std::vector<std::uint32_t> frame = std::vector<std::uint32_t>(orv_core::model_pixels::kPixels, 0);
    const orv_core::model_texture::Descriptors* descriptors = nullptr;
    std::map<std::uint32_t, TestTexture> textures;  // by the descriptor's texture word & 0xFFF

    // Draws the primitives in their order; a rasteriser's error ends the drawing.
    orv_core::Result<void> draw(const orv_core::model_execute::Execution& execution);

    std::uint32_t at(std::int32_t column, std::int32_t row) const {
        return frame[static_cast<std::size_t>(row) * 320 + static_cast<std::size_t>(column)];
    }
    std::string digest() const;
    // The frame as a plain PPM (P3) text.
    std::string ppm() const;

private:
    orv_core::Result<void> face(const orv_core::model_execute::Primitive::Face& f);
    void outline(const std::vector<std::uint32_t>& points, std::uint32_t colour);
    void clipped_line(std::uint32_t a, std::uint32_t b, std::uint32_t colour);
};

}  // namespace orv_test::render
