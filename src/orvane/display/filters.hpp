// The picture filters of the display pipeline: the two doublings of the 320x200 frame to
// 640x400 ("scale2x" and "xbrz-2x") and the scanlines that darken every other row of the
// window image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orvane::filters {

namespace scale2x {
// Scale2x (AdvMAME2x) on the 320x200 frame, comparing whole words; a neighbour beyond the
// edge is the pixel itself. The frame must hold 64,000 words.
std::vector<std::uint32_t> scale2x(std::span<const std::uint32_t> frame);
}  // namespace scale2x

namespace xbrz {
// The filter offered as "xbrz-2x" doubles every pixel into a 2x2 block and blends nothing,
// so after the nearest scaling that follows its window image is that of "nearest". Kept
// under its name: the preference value and its behaviour are what players have.
std::vector<std::uint32_t> xbrz_2x(std::span<const std::uint32_t> frame);
}  // namespace xbrz

namespace scanlines {
// Darkens the odd rows 1, 3, 5... of the image (counted from its top row): each of red,
// green and blue becomes trunc(value·(1 - intensity)), the top byte kept. Nothing happens
// for an intensity of 0 or less, or a width of 0.
void apply_scanlines(std::span<std::uint32_t> image, std::size_t width, std::size_t height, float intensity);
}  // namespace scanlines

}  // namespace orvane::filters
