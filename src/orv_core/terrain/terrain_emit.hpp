// A planet with generated terrain becomes a draw queue: a flat array of 32-bit words in the
// DOS engine's planet draw-list format, which the model front lists by its chain of entry
// headers, sorts by depth key and rasterises itself. Here: the queue with its entries and
// brackets, the planet's colour tables, the emission of every terrain triangle (colours by
// height, light and distance haze; triangles that cross height zero split at the
// crossing), and `draw_planet`, which runs the atmosphere haze (terrain_haze) and then the
// terrain walk (terrain.hpp).
#pragma once

#include "orv_core/render/model_lighting.hpp"
#include "orv_core/render/model_math.hpp"
#include "orv_core/terrain/terrain.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

namespace orv_core::terrain_haze {
struct HazeParameters;
struct Sky;
}  // namespace orv_core::terrain_haze

namespace orv_core::terrain_emit {

// First words of the queue's records.
inline constexpr std::uint32_t kFlatRecord = 0xF1800004;     // 5 words: three points, a colour
inline constexpr std::uint32_t kQuadRecord = 0xF1800005;     // 13: four points, a mode, seven colours
inline constexpr std::uint32_t kQuadBandRecord = 0xF1800006; // 22: four points, four bands, 94, 22, eleven pairs
inline constexpr std::uint32_t kSlotsRecord = 0xF1800007;    // 12: three points, a mode, seven colours
inline constexpr std::uint32_t kBandRecord = 0xF1800008;     // 20 or 25: three points, three bands, 94/95, 22/32, pairs
inline constexpr std::uint32_t kInnerHazeRecord = 0xF180000A;// 6: four points, a colour
inline constexpr std::uint32_t kBracketOpen = 0xF1800010;
inline constexpr std::uint32_t kBracketClose = 0xF1800011;
inline constexpr std::uint32_t kLinkTag = 0xF2000000;
inline constexpr std::uint32_t kModeHigh = 64;   // ground above height zero
inline constexpr std::uint32_t kModeLow = 289;   // ground at or below it
inline constexpr std::uint32_t kFrontQueueLimit = 0x20000;  // the limit of the model front's queues

struct Header {
    std::uint32_t key = 0;
    std::uint32_t index = 0;  // of the header word
    friend bool operator==(const Header&, const Header&) = default;
};

// Outside a bracket every addition is an entry: its header word (the sort key), a link to
// the previous entry, then the record words. Inside a bracket records follow one another
// without header, so the bracket sorts as one entry.
struct Queue {
    std::vector<std::uint32_t> words;
    std::uint32_t limit = kFrontQueueLimit;
    std::uint32_t head = 0;     // kLinkTag | index of the newest header word; 0 when empty
    bool bracket_open = false;

    // Each appends its words first and then answers terrain::kCodeQueueFull when the
    // queue has passed its limit (the words stay); otherwise kGoOn.
    std::uint8_t open(std::uint32_t header);
    std::uint8_t close();
    // The index of the first of `count` new zero words.
    terrain::Coded<std::size_t> entry(std::uint32_t header, std::size_t count);
    // An entry of the words of `parts` one after another, as `entry` with the words written:
    // kGoOn, or terrain::kCodeQueueFull with the record left as zero words.
    std::uint8_t append(std::uint32_t header, std::initializer_list<std::span<const std::uint32_t>> parts);
    // Newest entry first, by the link words.
    std::vector<Header> headers() const;

private:
    // The words reserved up to the limit, and outside a bracket the record's header and link.
    void begin_record(std::uint32_t header);
};

using terrain::kGoOn;

// RGB nibble colours as red | green << 8 | blue << 16.
struct Colours {
    std::array<std::array<std::uint32_t, 8>, 4> low_rows{};   // seven colours and a 0; row 0 the deepest
    std::array<std::uint32_t, 32> ramp32{};
    std::array<std::uint32_t, 22> ramp22{};
    std::array<std::array<std::uint32_t, 7>, 21> band_rows{}; // row r for height band r

    // From the 48-byte kind record and the three mix tables (352, 2,352 and 512 bytes).
    // None when a mix record names a palette index above 8: the DOS game's tables never
    // do, and the palette has nine words.
    static std::optional<Colours> build(std::span<const std::uint8_t> kind_record, std::span<const std::uint8_t> mix22,
                                        std::span<const std::uint8_t> bands, std::span<const std::uint8_t> mix32);
};

// What every emission of one planet takes.
struct SurfaceParameters {
    std::uint32_t hazed = 0;          // the haze's first value was not 0
    std::int32_t haze_origin = 0;
    std::int32_t haze_colour = 0;
    std::int32_t haze_step = 0;
    model_math::Vec3 light{};         // the star's direction, 32,768 = one
    model_lighting::ShadeTable shades{};
    std::int32_t flat_control = 0;    // negative: every triangle flat
    model_lighting::Rgb body_colour{};
    friend bool operator==(const SurfaceParameters&, const SurfaceParameters&) = default;
};

struct PlanetResult {
    terrain::DrawResult walk{};
    std::array<std::int32_t, 4> haze{};  // atmosphere, origin, colour, step
    friend bool operator==(const PlanetResult&, const PlanetResult&) = default;
};

// The haze, then the surface. The haze's step base is rescaled by the scale exponent;
// the haze values replace those of `surface`. Codes: the haze's and the walk's.
terrain::Coded<PlanetResult> draw_planet(terrain::Terrain& terrain, const terrain::Planet& planet,
                                         std::span<const std::uint8_t> features, const SurfaceParameters& surface,
                                         const terrain_haze::HazeParameters& haze, std::int32_t scale_exponent,
                                         const model_math::SineTable& sine, terrain_haze::Sky& sky, Queue& queue);

// The terrain walk with `emit` for every leaf. Tables too short for the colour tables and
// the kind record, or a mix index above 8, answer terrain::kCodeOutsideData.
terrain::Coded<terrain::DrawResult> draw_surface(terrain::Terrain& terrain, const terrain::Planet& planet,
                                                 std::span<const std::uint8_t> features,
                                                 const SurfaceParameters& surface, Queue& queue);

// One leaf into one or two queue entries: kGoOn, 2 (hazed with a step of 0) or 3 (full).
std::uint8_t emit(terrain::Terrain& terrain, std::uint32_t kind, const SurfaceParameters& surface,
                  const Colours& colours, Queue& queue, const terrain_draw::Emission& emission);
// Styles 3 and 4: the body's own colour, lit or not, corners in emission order.
std::uint8_t plain(const std::vector<terrain::Vertex>& vertices, const SurfaceParameters& surface, Queue& queue,
                   const terrain_draw::Emission& emission, bool lit);
// The screen point where the edge from u (at or below height 0) to w (above) crosses 0.
std::uint32_t crossing_point(const terrain::Vertex& u, const terrain::Vertex& w);

// The shade of a normal: the shade table colour, 0 when the light does not reach it.
std::uint32_t shade_of(const model_math::Vec3& light, const model_lighting::ShadeTable& shades,
                       const model_math::Vec3& normal);
// The 12-bit colour word of a colour (components above 15 spill into their neighbours).
std::uint16_t colour_word(std::uint32_t colour);
// A colour hazed by e steps toward q and shaded by l, as a colour word.
std::uint16_t tinted(std::uint32_t colour, std::int32_t e, std::uint32_t q, std::uint32_t l);
// Seven tinted colours; and a table of 2k colours as k words of two tinted colours.
std::array<std::uint32_t, 7> slots(std::span<const std::uint32_t> colours, std::int32_t e, std::uint32_t q,
                                   std::uint32_t l);
template <std::size_t N>
std::array<std::uint32_t, N / 2> pairs(const std::array<std::uint32_t, N>& colours, std::int32_t e, std::uint32_t q,
                                       std::uint32_t l) {
    std::array<std::uint32_t, N / 2> out{};
    for (std::size_t j = 0; j < out.size(); ++j)
        out[j] = std::uint32_t{tinted(colours[2 * j], e, q, l)} | std::uint32_t{tinted(colours[2 * j + 1], e, q, l)} << 16;
    return out;
}

}  // namespace orv_core::terrain_emit
