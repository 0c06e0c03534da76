/*
 * Draws the galaxy picture by asking for a star count at each pixel's sector and turning it into a
 * palette index, then adds the region names that fit the scale and the view. Both public functions
 * end in build: picture takes the counts from the cached galaxy tables, picture_with from its
 * caller. Pixels and names use the same centre and scale, so a change to one mapping needs the
 * same change in the other.
 */
#include "orvane/map_pages/builders.hpp"

#include "orv_core/fixed/wrapping.hpp"
#include "orvane/map_pages/texts.hpp"
#include "orvane/model_viewer/model_viewer.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace orvane::map_pages {

namespace fx = orv_core::fixed;

namespace {

constexpr std::int32_t kWidth = 320;
constexpr std::int32_t kHeight = 158;
constexpr std::uint8_t kNameColour = 16;

// Palette index of each star count 0..63: black, then darker to brighter blues.
constexpr std::array<std::uint8_t, 64> kRamp = [] {
    // The repeats must add up to 64, one per table slot. A longer total fails to compile, and a
    // shorter one would leave the highest counts at index 0.
    constexpr std::pair<std::uint8_t, int> kRuns[] = {{0, 1},  {1, 7},  {2, 4},  {3, 4},  {4, 4},  {5, 4},
                                                      {6, 4},  {7, 4},  {8, 3},  {9, 3},  {10, 3}, {11, 3},
                                                      {12, 3}, {13, 4}, {14, 5}, {15, 8}};
    std::array<std::uint8_t, 64> ramp{};
    std::size_t at = 0;
    for (const auto& [value, repeat] : kRuns)
        for (int i = 0; i < repeat; ++i) ramp[at++] = value;
    return ramp;
}();

// The named regions of the galaxy, shown while the scale is at most their level.
struct Region {
    std::uint32_t level;
    std::int32_t x;  // sector
    std::int32_t y;
    std::uint32_t code;
};
constexpr Region kRegions[] = {
    {40, 3'328, 7'168, 0x84A8}, {40, 6'656, 4'096, 0x84A9}, {40, -512, 3'328, 0x84AA}, {40, 4'096, 1'280, 0x84AB},
    {16, 5'912, 5'412, 0x8401}, {7, 5'912, 5'488, 0x8461},  {6, 6'004, 5'418, 0x8459},  {4, 5'766, 5'497, 0x8462},
    {4, 5'944, 5'444, 0x84AC},  {3, 5'873, 5'378, 0x8457},  {1, 5'840, 5'450, 0x84AD},  {1, 5'906, 5'372, 0x8456},
    {1, 5'971, 5'426, 0x8458},  {1, 5'908, 5'395, 0x8455},
};

template <class Count>
Page build(const Count& stars, const model_viewer::ModelViewer& front,
           const orv_core::message_strings::Messages* messages, std::int32_t gx, std::int32_t gy,
           std::uint32_t scale) {
    // Keeping s at 1 or more also protects the divisions by si below.
    const std::uint32_t s = scale >= 2 ? scale : 1;
    const auto si = static_cast<std::int32_t>(s);
    const std::int32_t cx = fx::sar32(gx, 16);
    // The arithmetic shift keeps the sign, so sectors left of or below zero stay negative.
    const std::int32_t cy = fx::sar32(gy, 16);
    const std::int32_t h = static_cast<std::int32_t>(s >> 1);

    Page page;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth * kHeight));
    // Sector numbers are the DOS engine's 16-bit words: wrapping 32-bit sums, low half kept.
    const std::int32_t left = fx::wrapping_sub(fx::wrapping_sub(cx, fx::wrapping_mul(159, si)), h);
    std::size_t at = 0;
    for (std::int32_t r = 0; r < kHeight; ++r) {
        // Sector y grows upwards while rows run downwards, so row 0 has the highest y and row 78
        // gives cy + h.
        const std::int32_t y = fx::wrapping_add(fx::wrapping_add(fx::wrapping_mul(78 - r, si), cy), h);
        const auto uy = static_cast<std::uint32_t>(y) & 0xFFFF;
        for (std::int32_t c = 0; c < kWidth; ++c) {
            const std::int32_t x = fx::wrapping_add(left, fx::wrapping_mul(c, si));
            const auto ux = static_cast<std::uint32_t>(x) & 0xFFFF;
            // The count is divided by 1024 and clamped to the ramp: 12288 gives 12 and palette
            // index 3. A count with its top bit set turns negative and is drawn as 0.
            const std::int32_t n = fx::sar32(static_cast<std::int32_t>(stars(ux, uy, s)), 10);
            pixels[at++] = kRamp[static_cast<std::size_t>(std::clamp(n, 0, 63))];
        }
    }
    page.picture = std::move(pixels);

    for (const Region& region : kRegions) {
        if (region.level < s) continue;
        // Here the sectors are compared as signed numbers, without the 16-bit wrap of the pixels,
        // and the division drops the fraction. At scale 40 round (5912, 5412), region (6656, 4096)
        // gives dx 18 and dy 32, so its text starts at (180, 108).
        const std::int32_t dx = (region.x - cx) / si;
        const std::int32_t dy = (cy - region.y) / si;
        // These limits keep the text's start within x 1 to 310 and y 1 to 149; the text's length
        // is not considered.
        if (dy < -75 || dy > 73 || dx < -161 || dx > 148) continue;
        auto text = expand_code(front, messages, region.code, {0, 0, 0, 0, 0});
        // A name that cannot be expanded is skipped and the picture is still returned.
        if (!text) continue;
        page.texts.push_back({.text = std::move(*text), .x = dx + 162, .y = dy + 76, .wrap = 0, .colour = kNameColour});
    }
    return page;
}

}  // namespace

orv_core::Result<Page> picture(const orv_content::AssetLookup& cache, const model_viewer::ModelViewer& front,
                               std::int32_t gx, std::int32_t gy, std::uint32_t scale) {
    const auto bytes = cache.payload("base:world/galaxy-tables");
    if (!bytes) return orv_core::Error{"The cache lacks the galaxy tables."};
    ORV_TRY(const auto tables, orv_core::sector::Tables::from_bytes(*bytes));
    const auto messages = load_messages(cache);
    // Holds the tables by reference, which works because build finishes before they go out of
    // scope.
    const auto count = [&tables](std::uint32_t x, std::uint32_t y, std::uint32_t level) {
        return tables.star_count(x, y, level);
    };
    return build(count, front, messages ? &*messages : nullptr, gx, gy, scale);
}

Page picture_with(const StarCount& stars, const model_viewer::ModelViewer& front,
                  const orv_core::message_strings::Messages* messages, std::int32_t gx, std::int32_t gy,
                  std::uint32_t scale) {
    return build(stars, front, messages, gx, gy, scale);
}

}  // namespace orvane::map_pages
