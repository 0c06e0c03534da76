// Planet surfaces: the surfaces of a model run go through the terrain emitter, whose queue
// of terrain records (flat, shaded and textured triangles and quads, and groups of them)
// is ordered far first and turned into shapes, which are merged into the model's frame by
// depth. Also the colour registration of those records and the probe of a planet's size.
#include "orvane/model_viewer/model_viewer.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/terrain/terrain.hpp"
#include "orv_core/terrain/terrain_emit.hpp"
#include "orv_core/terrain/terrain_haze.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <span>

namespace orvane::model_viewer {

namespace {

namespace ex = orv_core::model_execute;
using orv_core::model_math::Vec3;

constexpr std::uint32_t kGroupOpen = 0xF1800010;
constexpr std::uint32_t kGroupClose = 0xF1800011;
constexpr std::uint32_t kTexturedQuad = 5;   // group sub-record: 13 words
constexpr std::uint32_t kFlatQuad = 10;      // group sub-record: 6 words
constexpr std::size_t kTexturedQuadWords = 13;
constexpr std::size_t kFlatQuadWords = 6;
constexpr std::size_t kSevenColours = 7;
constexpr std::uint32_t kFlatTriangle = 4;
constexpr std::uint32_t kMaxFallbackV = 511;

std::uint16_t low16(std::uint32_t w) { return static_cast<std::uint16_t>(w & 0xFFFF); }
std::uint16_t high16(std::uint32_t w) { return static_cast<std::uint16_t>(w >> 16); }
std::uint16_t colour12(std::uint32_t w) { return static_cast<std::uint16_t>(w & 0xFFF); }

Point point_of(std::uint32_t w) {
    return {static_cast<std::int16_t>(low16(w)), static_cast<std::int16_t>(high16(w))};
}

// The point count and coordinate flag of single-record kinds 4 to 9: triangles 4, 7 and 8,
// quads 5, 6 and 9; kinds 6 and 8 carry texture coordinates.
struct RecordShape {
    std::uint32_t points = 0;
    std::uint32_t coordinates = 0;
};
std::optional<RecordShape> record_shape(std::uint32_t kind) {
    switch (kind) {
        case 4: case 7: return RecordShape{3, 0};
        case 8: return RecordShape{3, 1};
        case 5: case 9: return RecordShape{4, 0};
        case 6: return RecordShape{4, 1};
        default: return std::nullopt;
    }
}

// The points at offsets 1..n after the command word at `at`; none when one lies past the end.
std::optional<std::vector<Point>> points_at(std::span<const std::uint32_t> words, std::size_t at, std::size_t n) {
    if (at + n >= words.size()) return std::nullopt;
    std::vector<Point> out;
    out.reserve(n);
    for (std::size_t k = 1; k <= n; ++k) out.push_back(point_of(words[at + k]));
    return out;
}

// What a surface record of a model run gives the terrain emitter. The surface command
// carries its colour word at +2, the four vertex bytes at +4 (the body centre and the ends
// of its three axes), and three words at +8, +10 and +12: the planet kind (where a
// collision program's terrain sphere keeps it, after its vertex bytes), the atmosphere
// height (in 1/32,768 of the radius) and the haze step. Its feature records follow, from
// the first record's continuation word on.
struct SurfaceInputs {
    std::uint16_t colour_word = 0;
    std::int16_t kind = 0;
    std::uint16_t atmosphere = 0;
    std::uint16_t haze_step = 0;
    std::vector<std::uint8_t> features;  // with the two zero bytes of an end key appended

    static SurfaceInputs of(const ex::SurfaceEmission& surface) {
        const auto& r = surface.record;
        SurfaceInputs in{r.param, static_cast<std::int16_t>(r.p8), r.p10, r.p12, {}};
        for (const auto& chunk : r.records) in.features.insert(in.features.end(), chunk.begin(), chunk.end());
        in.features.insert(in.features.end(), {0, 0});
        return in;
    }
};

orv_core::model_lighting::Rgb colour_nibbles(std::uint16_t word) {
    return {static_cast<std::uint8_t>(word >> 8 & 15), static_cast<std::uint8_t>(word >> 4 & 15),
            static_cast<std::uint8_t>(word & 15)};
}

constexpr std::uint32_t kSkySet = 0xFFFFFFFF;

// Distinct words put largest first by a radix sort, a byte a pass from the lowest: the
// thousands of entries of a planet's queue sort in a few linear passes, where a comparison
// sort took several times as long. Bytes that every word shares are skipped.
void largest_first(std::vector<std::uint64_t>& words) {
    std::vector<std::uint64_t> other(words.size());
    std::uint64_t all_or = 0, all_and = ~std::uint64_t{0};
    for (const std::uint64_t w : words) {
        all_or |= w;
        all_and &= w;
    }
    const std::uint64_t same = ~(all_or ^ all_and);
    for (unsigned shift = 0; shift < 64; shift += 8) {
        if (((same >> shift) & 0xFF) == 0xFF) continue;
        std::array<std::size_t, 256> start{};
        for (const std::uint64_t w : words) ++start[0xFF - ((w >> shift) & 0xFF)];
        std::size_t at = 0;
        for (std::size_t& s : start) {
            const std::size_t count = s;
            s = at;
            at += count;
        }
        for (const std::uint64_t w : words) other[start[0xFF - ((w >> shift) & 0xFF)]++] = w;
        words.swap(other);
    }
}

// The inputs of one emitter call, compared whole: the same inputs give the same output.
struct EmitterInputs {
    orv_core::terrain::Planet planet;
    std::vector<std::uint8_t> features;
    orv_core::terrain_emit::SurfaceParameters parameters;
    orv_core::terrain_haze::HazeParameters haze;
    std::int32_t scale = 0;
    orv_core::model_lighting::Rgb sky{};
    std::span<const std::uint8_t> tables, maps;

    bool operator==(const EmitterInputs& o) const {
        const auto same_span = [](std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
            return a.data() == b.data() && a.size() == b.size();
        };
        const auto& p = planet;
        const auto& q = o.planet;
        const auto& h = haze;
        const auto& g = o.haze;
        return p.kind == q.kind && p.seed == q.seed && p.centre == q.centre && p.axes == q.axes &&
               p.detail_bias == q.detail_bias && p.depth_shift == q.depth_shift && features == o.features &&
               parameters == o.parameters && h.shades == g.shades && h.centre == g.centre && h.axes == g.axes &&
               h.atmosphere == g.atmosphere && h.step_base == g.step_base && h.light == g.light &&
               h.atmosphere_colour == g.atmosphere_colour && scale == o.scale && sky == o.sky &&
               same_span(tables, o.tables) && same_span(maps, o.maps);
    }
};

}  // namespace

// The last few emitter calls with their outputs (the queue's words, its headers far first,
// the sky), the newest last.
struct SurfaceMemo {
    struct Entry {
        EmitterInputs inputs;
        SurfaceBatch batch;
        orv_core::terrain_haze::Sky sky;
    };
    static constexpr std::size_t kEntries = 4;
    std::vector<Entry> entries;
};

void all_surfaces(const ex::Execution& execution, std::uint32_t key, std::vector<SurfaceRef>& out) {
    for (const ex::SurfaceEmission& s : execution.surfaces) out.emplace_back(key, &s);
    for (const ex::ChildRun& run : execution.child_runs) {
        const auto* ran = std::get_if<ex::ChildOutcome::Ran>(&run.outcome.value);
        if (ran != nullptr && ran->execution) all_surfaces(*ran->execution, run.model, out);
    }
}

// ---- the emitter ------------------------------------------------------------------------

Surfaces ModelViewer::collect_surfaces(const ex::Execution& execution, const Vec3& light, std::uint32_t model) {
    Surfaces out;
    std::vector<SurfaceRef> surfaces;
    all_surfaces(execution, 0, surfaces);
    if (surfaces.empty()) return out;

    Vec3 unit = light;
    const double x = light.x, y = light.y, z = light.z;
    const double squared = x * x + y * y + z * z;
    if (squared != 0.0) {
        const double length = std::sqrt(squared);
        unit = {orv_core::decimal::to_i32_saturating(x / length * 32768.0),
                orv_core::decimal::to_i32_saturating(y / length * 32768.0),
                orv_core::decimal::to_i32_saturating(z / length * 32768.0)};
    }

    // The depth keys of the terrain follow the view value that the world pass draws a
    // body with: the model's descriptor distance base.
    const std::int32_t depth_shift = model < descriptors.size() ? descriptors[model].distance_base : 0;
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        // Without terrain tables this surface and every later one is not drawn.
        if (!terrain) {
            out.not_drawn += surfaces.size() - i;
            break;
        }
        const ex::SurfaceEmission& surface = *surfaces[i].second;
        if (!surface.resolved) {
            ++out.not_drawn;
            continue;
        }
        double extent = 0.0;
        for (const Vec3& axis : surface.edges) {
            const double ax = axis.x, ay = axis.y, az = axis.z;
            extent = std::max(extent, std::sqrt(ax * ax + ay * ay + az * az));
        }
        probe_extent = extent;

        // The emitter's arguments: the planet (kind from the surface, seed and detail bias
        // from the front's two surface words, the depth shift above), the surface (the light,
        // the lighting's shades, the colour word's nibbles as the body colour, never all flat)
        // and the haze (the surface's atmosphere word shifted into the upper half, its step
        // word sign-extended, the body colour as the atmosphere's), at the run's scale.
        const SurfaceInputs in = SurfaceInputs::of(surface);
        const std::span<const std::uint8_t> tables = terrain->first, maps = terrain->second;
        auto same = [](std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
            return a.data() == b.data() && a.size() == b.size();
        };
        if (!terrain_mesh || !same(terrain_mesh->tables, tables) || !same(terrain_mesh->maps, maps))
            terrain_mesh =
                std::make_shared<orv_core::terrain::Terrain>(orv_core::terrain::Terrain::create(tables, maps));
        orv_core::terrain::Terrain& mesh = *terrain_mesh;
        // The walk resets the mesh itself, all but the layers that a walk ended early leaves
        // set: cleared here, the mesh draws as a new one would.
        mesh.layers = {};
        orv_core::terrain_emit::Queue queue;
        const orv_core::terrain::Planet planet{static_cast<std::uint32_t>(std::max<std::int16_t>(in.kind, 0)),
                                               static_cast<std::int32_t>(surface_seed),
                                               surface.anchor,
                                               surface.edges,
                                               static_cast<std::int32_t>(surface_word),
                                               depth_shift};
        orv_core::terrain_emit::SurfaceParameters parameters;
        parameters.light = unit;
        parameters.shades = lighting.shades;
        parameters.body_colour = colour_nibbles(in.colour_word);
        const orv_core::terrain_haze::HazeParameters haze{
            lighting.shades,
            surface.anchor,
            surface.edges,
            static_cast<std::int32_t>(std::uint32_t{in.atmosphere} << 16),
            static_cast<std::int16_t>(in.haze_step),
            unit,
            colour_nibbles(in.colour_word)};
        orv_core::terrain_haze::Sky sky{0, planet_colours[0]};
        const auto scale = static_cast<std::int32_t>(surface.image ? surface.image->scale() : 0);
        EmitterInputs inputs{planet, in.features, parameters, haze, scale, planet_colours[0], tables, maps};
        if (!surface_memo) surface_memo = std::make_shared<SurfaceMemo>();
        auto& memo = surface_memo->entries;
        const auto known = std::find_if(memo.begin(), memo.end(), [&](const SurfaceMemo::Entry& e) { return e.inputs == inputs; });
        if (known != memo.end()) {
            sky = known->sky;
            if (sky.sky_set == kSkySet) {
                planet_colours[0] = sky.sky_colour;
                out.background = static_cast<std::uint16_t>(
                    (sky.sky_colour.red * 256u | sky.sky_colour.green * 16u | sky.sky_colour.blue) & 0xFFF);
                out.background_flag = 1;
            }
            out.batches.push_back(known->batch);
            continue;
        }
        // A code stops the emitter; what it queued before stays and is drawn.
        (void)orv_core::terrain_emit::draw_planet(mesh, planet, in.features, parameters, haze, scale, sine, sky, queue);
        if (sky.sky_set == kSkySet) {
            planet_colours[0] = sky.sky_colour;
            out.background = static_cast<std::uint16_t>(
                (sky.sky_colour.red * 256u | sky.sky_colour.green * 16u | sky.sky_colour.blue) & 0xFFF);
            out.background_flag = 1;
        }

        // Far first, the newer of two equal keys first. The index tells every entry apart,
        // so the order is total and any sort gives it. Key and index go into one 64-bit
        // word, key above, so that the order is that word's, largest first: a comparison
        // of plain integers, and runs already in order cost one pass.
        const auto headers = queue.headers();
        std::vector<std::uint64_t> order;
        order.reserve(headers.size());
        for (const auto& h : headers) order.push_back(std::uint64_t{h.key} << 32 | h.index);
        if (!std::is_sorted(order.begin(), order.end(), std::greater<>{})) largest_first(order);
        SurfaceBatch batch{std::move(queue.words), {}};
        batch.headers.reserve(order.size());
        for (const std::uint64_t w : order)
            batch.headers.emplace_back(static_cast<std::uint32_t>(w >> 32), static_cast<std::uint32_t>(w));
        if (memo.size() == SurfaceMemo::kEntries) memo.erase(memo.begin());
        memo.push_back({std::move(inputs), batch, sky});
        out.batches.push_back(std::move(batch));
    }
    return out;
}

// ---- terrain records to shapes ------------------------------------------------------------

std::optional<TerrainTexture> ModelViewer::terrain_texture(std::span<const std::uint32_t> words, std::size_t index,
                                                           std::uint32_t key, std::uint32_t points,
                                                           std::uint32_t coordinates) const {
    const std::size_t base = index + 2;
    const std::size_t e = coordinates;
    const std::size_t length = points == 3 ? 12 + 8 * e : 13 + 9 * e;
    if (base + length > words.size()) return std::nullopt;
    const std::size_t texture_at = points == 3 ? 3 * e + 4 : 4 * e + 5;
    const std::uint32_t texture_word = words[base + texture_at];
    const std::size_t texture = texture_word & 0xFFF;
    // Most of a planet's records name no texture of the set: they are answered before
    // anything is taken.
    if (texture >= textures::kBitmapCount || !textures.bitmap(texture)) return std::nullopt;
    TerrainTexture out;
    out.key = key;
    out.points.reserve(points);
    for (std::size_t k = 1; k <= points; ++k) out.points.push_back(point_of(words[base + k]));
    if (e == 0) {
        for (std::size_t k = 0; k < kSevenColours; ++k)
            out.palette.emplace_back(static_cast<std::uint32_t>(k), low16(words[base + texture_at + 1 + k]));
        out.code = texture_word;
        return out;
    }
    const std::size_t count = low16(words[base + texture_at + 1]);
    const std::size_t first = points == 3 ? 4 * e + 5 : 5 * e + 6;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t at = base + first + k / 2;
        if (at >= words.size()) return std::nullopt;
        const std::uint16_t colour = k % 2 == 0 ? low16(words[at]) : high16(words[at]);
        out.palette.emplace_back((texture_word >> 16) + static_cast<std::uint32_t>(k), colour);
    }
    std::vector<Uv> uv;
    for (std::size_t k = 0; k < points; ++k) {
        const std::uint32_t w = words[base + points + 1 + k];
        uv.push_back({static_cast<std::int16_t>(low16(w)), static_cast<std::int16_t>(high16(w))});
    }
    out.uv = std::move(uv);
    out.code = texture_word & 0xFFF;
    return out;
}

Shape ModelViewer::texture_shape(const TerrainTexture& texture) const {
    std::size_t size = 0;
    for (const auto& [index, colour] : texture.palette) size = std::max<std::size_t>(size, std::size_t{index} + 1);
    Textured face{texture.points, std::vector<Rgb>(size, Rgb{}), texture.code};
    for (const auto& [index, colour] : texture.palette) face.colours[index] = textures.rgb(colour);
    if (texture.uv) return {Shape::MappedFace{std::move(face), *texture.uv}};
    return {Shape::TexturedFace{std::move(face)}};
}

namespace {

// At most four fallback colours, kept on the stack: the walk asks for them for nearly
// every record of a planet's queue.
struct FallbackColours {
    std::array<std::uint16_t, 4> colours{};
    std::size_t count = 0;
    void push_back(std::uint16_t c) { colours[count++] = c; }
    std::span<const std::uint16_t> span() const { return std::span(colours).first(count); }
    bool empty() const { return count == 0; }
};

FallbackColours fallback_colours(std::span<const std::uint32_t> words, std::size_t index, std::uint32_t kind) {
    const auto word = [&](std::size_t k) -> std::optional<std::uint32_t> {
        if (index + k >= words.size()) return std::nullopt;
        return words[index + k];
    };
    // The palette entry of a vertex's v coordinate: (v x 22) >> 9 of v clamped to 511,
    // read from the pairs of colours that start at `palette`.
    const auto by_v = [&](std::size_t v_word, std::size_t palette) -> std::optional<std::uint16_t> {
        const auto w = word(v_word);
        if (!w) return std::nullopt;
        const std::uint32_t v = std::min<std::uint32_t>(high16(*w), kMaxFallbackV);
        const std::uint32_t entry = (v * 22) >> 9;
        const auto pair = word(palette + entry / 2);
        if (!pair) return std::nullopt;
        return colour12(entry % 2 == 0 ? low16(*pair) : high16(*pair));
    };
    FallbackColours out;
    switch (kind) {
        case 6: {
            for (std::size_t j = 0; j < 2; ++j) {
                const auto c = by_v(7 + j, 13);
                if (!c) return {};
                out.push_back(*c);
            }
            const auto first = word(13);
            if (!first) return {};
            out.push_back(colour12(low16(*first)));
            out.push_back(colour12(low16(*first)));
            return out;
        }
        case 8:
            for (std::size_t j = 0; j < 3; ++j) {
                const auto c = by_v(6 + j, 11);
                if (!c) return {};
                out.push_back(*c);
            }
            return out;
        case 4:
        case 7:
        case 5:
        case 9: {
            const std::size_t at = kind == 4 ? 6 : kind == 7 ? 10 : 11;
            const auto w = word(at);
            if (!w) return {};
            out.push_back(colour12(*w));
            return out;
        }
        default:
            return {};
    }
}

}  // namespace

std::vector<std::uint16_t> ModelViewer::surface_fallback_colours(std::span<const std::uint32_t> words,
                                                                 std::size_t index, std::uint32_t kind) {
    const FallbackColours c = fallback_colours(words, index, kind);
    return {c.span().begin(), c.span().end()};
}

namespace {

// Walks the records of the batches in queue order. A record whose texture decodes goes to
// `textured` (key, texture); a group's shaded quad whose texture is missing to `untextured`
// (key, words, index of its kind word); every other record that draws to `plain` (key,
// kind, points, 12-bit colours): a group's flat quad with its one colour, a single record
// with its fallback colours. A single record cut short by the end of the queue is skipped;
// a group stops at its first such record (or at a kind it does not hold).
template <class Textured, class Untextured, class Plain>
void walk_surface_records(const ModelViewer& viewer, std::span<const SurfaceBatch> batches, Textured&& textured,
                          Untextured&& untextured, Plain&& plain) {
    for (const SurfaceBatch& batch : batches) {
        const std::span<const std::uint32_t> words = batch.words;
        for (const auto& [key, index] : batch.headers) {
            const std::size_t at = std::size_t{index} + 2;
            if (at >= words.size()) continue;
            const std::uint32_t command = words[at];
            if (command == kGroupOpen) {
                for (std::size_t k = at + 1; k < words.size() && words[k] != kGroupClose;) {
                    const std::uint32_t kind = words[k] & 0xFF;
                    if (kind == kTexturedQuad) {
                        if (k + kTexturedQuadWords > words.size()) break;
                        if (const auto texture = viewer.terrain_texture(words, k - 2, key, 4, 0)) {
                            textured(key, *texture);
                        } else {
                            untextured(key, words, k);
                        }
                        k += kTexturedQuadWords;
                    } else if (kind == kFlatQuad) {
                        if (k + kFlatQuadWords > words.size()) break;
                        const std::uint16_t colour = colour12(words[k + 5]);
                        plain(key, kind, std::move(*points_at(words, k, 4)), std::span<const std::uint16_t>(&colour, 1));
                        k += kFlatQuadWords;
                    } else {
                        break;
                    }
                }
                continue;
            }
            const std::uint32_t kind = command & 0xFF;
            const auto form = record_shape(kind);
            if (!form) continue;
            if (kind != kFlatTriangle) {
                if (const auto texture = viewer.terrain_texture(words, index, key, form->points, form->coordinates)) {
                    textured(key, *texture);
                    continue;
                }
            }
            // The emitter's flat triangles (kind 4: three points and a colour) and every
            // record whose texture is missing draw in their fallback colours.
            auto points = points_at(words, at, form->points);
            if (!points) continue;
            const FallbackColours colours = fallback_colours(words, index, kind);
            if (colours.empty()) continue;
            plain(key, kind, std::move(*points), colours.span());
        }
    }
}

}  // namespace

std::vector<std::pair<std::uint32_t, Shape>> ModelViewer::surface_shapes(std::span<const SurfaceBatch> batches) const {
    std::vector<std::pair<std::uint32_t, Shape>> out;
    // About one shape an entry: taken at once, the shapes are not moved as the list grows.
    std::size_t entries = 0;
    for (const SurfaceBatch& batch : batches) entries += batch.headers.size();
    out.reserve(entries);
    walk_surface_records(
        *this, batches,
        [&](std::uint32_t key, const TerrainTexture& texture) { out.emplace_back(key, texture_shape(texture)); },
        [&](std::uint32_t key, std::span<const std::uint32_t> words, std::size_t k) {
            const auto p = *points_at(words, k, 4);
            const Rgb a = textures.rgb(low16(words[k + 6]));
            const Rgb b = textures.rgb(low16(words[k + 12]));
            out.emplace_back(key, Shape{Shape::Shaded{{p[0], p[1], p[2]}, {b, a, a}}});
            out.emplace_back(key, Shape{Shape::Shaded{{p[0], p[2], p[3]}, {b, a, b}}});
        },
        [&](std::uint32_t key, std::uint32_t kind, std::vector<Point>&& p, std::span<const std::uint16_t> colours) {
            // The fallback colours are three for kind 8, four for kind 6 and one otherwise.
            const auto rgb = [&](std::size_t k) { return textures.rgb(colours[k]); };
            if (kind == 8) {
                out.emplace_back(key, Shape{Shape::Shaded{std::move(p), {rgb(0), rgb(1), rgb(2)}}});
            } else if (kind == 6) {
                const Rgb c0 = rgb(0), c2 = rgb(2);
                out.emplace_back(key, Shape{Shape::Shaded{{p[0], p[1], p[2]}, {c0, rgb(1), c2}}});
                out.emplace_back(key, Shape{Shape::Shaded{{p[0], p[2], p[3]}, {c0, c2, rgb(3)}}});
            } else {
                out.emplace_back(key, Shape{Shape::Polygon{std::move(p), rgb(0)}});
            }
        });
    return out;
}

// A group's shaded quad whose texture is missing registers no colour.
void ModelViewer::register_surface_colours(std::span<const SurfaceBatch> batches) {
    walk_surface_records(
        *this, batches,
        [&](std::uint32_t, const TerrainTexture& texture) {
            for (const auto& entry : texture.palette) register_colour(entry.second);
        },
        [](std::uint32_t, std::span<const std::uint32_t>, std::size_t) {},
        [&](std::uint32_t, std::uint32_t, const std::vector<Point>&, std::span<const std::uint16_t> colours) {
            for (std::uint16_t c : colours) register_colour(c);
        });
}

// ---- merging ----------------------------------------------------------------------------

void ModelViewer::merge_surface_shapes(Frame& frame, std::vector<std::pair<std::uint32_t, Shape>> surface) {
    if (surface.empty()) return;
    const bool descending =
        frame.keys.size() == frame.shapes.size() &&
        std::is_sorted(frame.keys.begin(), frame.keys.end(), [](std::uint32_t a, std::uint32_t b) { return a > b; });
    if (descending) {
        // The queue's shapes come far first already; a stable sort would still move each.
        const auto farther = [](const auto& a, const auto& b) { return a.first > b.first; };
        if (!std::is_sorted(surface.begin(), surface.end(), farther))
            std::stable_sort(surface.begin(), surface.end(), farther);
        if (frame.shapes.empty()) {
            // Nothing to merge with (a planet drawn alone): the surface's shapes in order.
            frame.keys.clear();
            frame.keys.reserve(surface.size());
            frame.shapes.reserve(surface.size());
            for (auto& [key, shape] : surface) {
                frame.keys.push_back(key);
                frame.shapes.push_back(std::move(shape));
            }
            return;
        }
        std::vector<Shape> shapes;
        std::vector<std::uint32_t> keys;
        shapes.reserve(frame.shapes.size() + surface.size());
        keys.reserve(shapes.capacity());
        std::size_t next = 0;
        for (std::size_t i = 0; i < frame.shapes.size(); ++i) {
            // A surface shape of an equal key goes after the frame's own.
            for (; next < surface.size() && surface[next].first > frame.keys[i]; ++next) {
                keys.push_back(surface[next].first);
                shapes.push_back(std::move(surface[next].second));
            }
            keys.push_back(frame.keys[i]);
            shapes.push_back(std::move(frame.shapes[i]));
        }
        for (; next < surface.size(); ++next) {
            keys.push_back(surface[next].first);
            shapes.push_back(std::move(surface[next].second));
        }
        frame.shapes = std::move(shapes);
        frame.keys = std::move(keys);
        return;
    }
    // The frame's own order stands: each surface shape goes before the first smaller key.
    for (auto& [key, shape] : surface) {
        const auto smaller = std::find_if(frame.keys.begin(), frame.keys.end(), [key = key](std::uint32_t k) { return k < key; });
        const auto at = static_cast<std::size_t>(smaller - frame.keys.begin());
        frame.keys.insert(smaller, key);
        frame.shapes.insert(frame.shapes.begin() + static_cast<std::ptrdiff_t>(std::min(at, frame.shapes.size())),
                            std::move(shape));
    }
}

// ---- the planet's size ------------------------------------------------------------------

double ModelViewer::probe_surface_extent(std::uint32_t model) {
    const std::uint8_t saved = registration;
    registration = 3;
    probe_extent = 0.0;
    Instance instance;
    constexpr Mat3d kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    (void)render_scene_with_scale_key(model, std::nullopt, 0, kIdentity, {0, 0, 1'000'000}, {0, 0, 1}, instance);
    registration = saved;
    return probe_extent;
}

}  // namespace orvane::model_viewer
