#include "support/exe/world_models.hpp"

#include "support/render/model_asm.hpp"
#include "support/render/model_program.hpp"
#include "support/render/payloads.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace orv_test::exe {

namespace {

namespace program = orv_test::render::program;
using render::ModelAsm;
using render::NormalRecord;
using render::VertexRecord;
using terrain::Mix;

// ---- Terrain kinds and their colours -------------------------------------------------------
// A kind's palette holds nine colours (red | green << 8 | blue << 16, each 0..15), by role:
// the four waters (0 deep, 1 shallow, 2 deep again, 3 shallow again, which the emission's
// rows below height zero would take, and the seas' band takes), then 4 the shore, 5 the
// lowland, 6 the upland, 7 the rock and 8 the snow. The colour tables that every kind
// shares say which of them each height takes; so a world's class shows in its palette.
// Colours stay dim: the light adds up to 7 to each channel on the day side.
enum Role : std::uint32_t { kDeep = 0, kShallow = 1, kDeepToo = 2, kShallowToo = 3, kShore, kLow, kHigh, kRock, kSnow };

constexpr std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | g << 8 | b << 16; }
using Palette = std::array<std::uint32_t, 9>;

// The terrain kinds the installation's worlds draw with. The drawing style and the height
// rule of kinds 0..13 are the DOS layout's (the converter numbers them): kinds 1, 2, 4, 7
// and 10..13 draw bands by height, kind 9 plain and unlit. Every face of a world carries a
// feature (world_features), which adds 8 to its kind's selector; a world whose centre lies
// within two radii ahead of the eye adds 2. A class of world has two kinds of one palette:
// its near kind, which its program draws while the eye is near (see world_program), of
// selector 7, and its far kind, of selector 9: both then take the midpoint kinds 17, whose
// heights follow the feature's height map, on the sphere down to the fifth level, with the
// coasts refined. (The far kind near the eye would take 19, whose relief lifts the ground
// off the worlds' collision sphere by hundreds of metres and opens gaps in it.) Kind 0 is
// the worlds' collision kind (a sphere without heights) and stays as it is.
struct KindRow {
    std::uint32_t kind;
    std::int32_t selector;
    Palette palette;
};
struct WorldKinds {
    std::uint32_t near, far;
};
constexpr WorldKinds kTemperate{1, 2}, kDesert{4, 7}, kIce{10, 11}, kRocky{12, 13};
constexpr std::uint32_t kStar = 9;
constexpr std::int32_t kNearSelector = 7, kFarSelector = 9;
constexpr std::int16_t kWorldFeature = 1;

struct ClassPalette {
    WorldKinds kinds;
    Palette palette;
};
constexpr ClassPalette kPalettes[] = {
    // blue seas, green lowlands, brown uplands, grey rock, white snow
    {kTemperate, {rgb(0, 1, 4), rgb(1, 3, 6), rgb(0, 1, 5), rgb(1, 4, 6), rgb(6, 6, 3), rgb(2, 5, 1), rgb(4, 4, 2),
                  rgb(5, 5, 5), rgb(8, 8, 8)}},
    // dry basins for seas, ochre and orange sands, brown rock, pale dust
    {kDesert, {rgb(4, 2, 1), rgb(6, 4, 2), rgb(5, 2, 1), rgb(7, 5, 2), rgb(8, 6, 2), rgb(8, 5, 1), rgb(7, 4, 1),
               rgb(5, 3, 1), rgb(8, 7, 5)}},
    // frozen seas, white plains, blue-grey ridges
    {kIce, {rgb(3, 5, 7), rgb(5, 7, 8), rgb(3, 5, 8), rgb(6, 7, 8), rgb(7, 8, 8), rgb(8, 8, 8), rgb(6, 7, 8),
            rgb(5, 6, 7), rgb(8, 8, 8)}},
    // grey dust, dark lowland basins
    {kRocky, {rgb(2, 2, 2), rgb(3, 3, 3), rgb(2, 2, 2), rgb(3, 3, 3), rgb(4, 4, 4), rgb(5, 5, 4), rgb(6, 6, 5),
              rgb(7, 7, 6), rgb(8, 8, 8)}},
};

// The role a height takes by its band row (rows 0..20 above height zero, a row to three
// units of the worlds' height map, which rises to 9): shore and lowland, upland, rock and
// snow, each between two roles by a weight of 16ths.
Mix land_at(double row) {
    struct Step { double from; std::uint32_t role; };
    constexpr Step kSteps[] = {{0.0, kShore}, {0.3, kLow}, {1.0, kHigh}, {1.8, kRock}, {2.4, kSnow}, {21.0, kSnow}};
    for (std::size_t i = 0; i + 1 < std::size(kSteps); ++i) {
        if (row >= kSteps[i + 1].from) continue;
        const double t = (row - kSteps[i].from) / (kSteps[i + 1].from - kSteps[i].from);
        const auto b = static_cast<std::uint32_t>(std::clamp(t * 16.0, 0.0, 16.0) / 2.0);  // at most half way
        return Mix{kSteps[i].role, 16 - b, kSteps[i + 1].role, b};
    }
    return Mix{kSnow, 16, kSnow, 0};
}

// The latitude bands of the smooth kind over heights from the south (0) to the north (1):
// snow at both ends, rock, then bands of lowland and upland across the middle.
Mix band_at(double v) {
    const double from_pole = std::min(v, 1.0 - v);
    if (from_pole < 0.16) return Mix{kSnow, 16, kRock, 0};
    if (from_pole < 0.22) return Mix{kRock, 10, kSnow, 6};
    const auto stripe = static_cast<std::uint32_t>(v * 24.0) % 3;
    return stripe == 0 ? Mix{kLow, 12, kHigh, 4} : stripe == 1 ? Mix{kHigh, 12, kShore, 4} : Mix{kLow, 8, kShore, 8};
}

// ---- The worlds ----------------------------------------------------------------------------

// A world's look: its terrain kind, its colour word (the atmosphere's colour, the dot's
// from afar), its atmosphere's height in 1/32,768 of its radius (0: none) and its haze:
// the haze step, in which the distance haze deepens by an eighth, is the radius divided
// by `haze` (seen from afar the limb is then hazed, the middle of the disc clear). The
// haze takes an eye nearer the ground than 1/16 of the radius to stand that high: only an
// atmosphere higher than 2,048 holds an eye on the ground, which then sees the sky's
// colour by day; the little it rises above that height keeps that sky dark and blue.
struct WorldLook {
    std::uint32_t model;
    WorldKinds kinds;
    std::uint16_t colour;
    std::uint16_t atmosphere;
    std::uint16_t haze;
};
constexpr WorldLook kWorlds[] = {
    {120, kRocky, 0x0777, 0, 16},        // debris
    {121, kRocky, 0x0776, 0, 16},        // small rocky worlds and moons
    {122, kRocky, 0x0865, 0, 16},        // large moons
    {123, kDesert, 0x0A63, 2300, 20},     // hot and dry worlds
    {124, kIce, 0x069B, 2200, 20},        // cool worlds
    {125, kTemperate, 0x058C, 2400, 16},  // the ports' worlds of the gas-giant class
    {126, kTemperate, 0x048D, 2500, 16},  // habitable and terraformed worlds
    {127, kTemperate, 0x057C, 2450, 16},  // inhabited temperate worlds
    {128, kIce, 0x08AC, 2150, 24},        // cold-zone worlds
    {129, kTemperate, 0x048D, 2500, 16},  // the hand-made systems' worlds
    {130, kDesert, 0x0B84, 2350, 20},     // hot inhabited worlds
    {131, kDesert, 0x0A74, 2330, 20},     // warm inhabited worlds
    {132, kTemperate, 0x037E, 2600, 12},  // water worlds
    {133, kDesert, 0x0C42, 2400, 16},     // the special worlds
};

const WorldLook* world_look(std::uint32_t model) {
    for (const WorldLook& w : kWorlds)
        if (w.model == model) return &w;
    return nullptr;
}

// A star's colour by its class (models 140..148 from the coolest to the hottest).
constexpr std::uint16_t kStarColours[] = {0x0F52, 0x0F73, 0x0F94, 0x0FB6, 0x0FD8, 0x0FEB, 0x0FFD, 0x0DEF, 0x0BDF};
// Its glow: an atmosphere a twentieth of its radius high.
constexpr std::uint16_t kStarGlow = 1600;

// ---- The worlds' height map and features ------------------------------------------------------
// Each face of a world's icosahedron carries a feature over map page 1, its corners at the
// cells where the world's own projection puts them: the sphere seen along an axis of the
// world's own turn, its disc 124 cells across round the map's middle. So the faces of a
// world meet without seams and every world shows other lands of the same map.

using Point3 = std::array<double, 3>;

struct Projection {
    Point3 u, v;  // the map's two directions, unit vectors at right angles
};

Projection projection_of(std::uint32_t model) {
    const double a = 0.61 * model, b = 1.37 * model;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    // The x and z axes turned by b about x and then by a about y.
    return {{ca, 0.0, -sa}, {sa * cb, -sb, ca * cb}};
}

constexpr double kMapMiddle = 63.5, kMapReach = 62.0;

std::array<std::uint16_t, 2> map_cell(const Projection& p, const Point3& at) {
    const auto axis = [&](const Point3& d) {
        return static_cast<std::uint16_t>(std::lround(kMapMiddle + kMapReach * (d[0] * at[0] + d[1] * at[1] + d[2] * at[2])));
    };
    return {axis(p.u), axis(p.v)};
}

// The heights of map page 1: seas one unit above height zero and land four, in the first
// and the second band of the emission's heights. Every height lies above zero: a triangle
// never crosses height zero, where the emission would cut it into a quad and a triangle, and
// the quad, filled by the DOS engine's textured chain walk, would leave a gap wherever its
// top and bottom corners are not opposite. The heights colour the ground and do not move it:
// the midpoint kinds the worlds take keep it where the worlds' collision sphere has it. The
// land is where round swells (centre in the disc's units, radius, height) over a sea floor
// rise above zero; an island under each place a port can stand.
struct Swell {
    double x, y, radius, height;
};
constexpr Swell kSwells[] = {
    {-0.45, -0.30, 0.42, 7.5}, {0.35, 0.40, 0.38, 7},  {0.55, -0.45, 0.30, 6.5}, {-0.30, 0.55, 0.28, 6},
    {0.05, -0.05, 0.22, 5.5},  {-0.75, 0.20, 0.20, 5}, {0.80, 0.05, 0.22, 5.5},  {0.10, 0.80, 0.18, 4.5},
    {0.15, -0.80, 0.20, 5},    {-0.60, -0.75, 0.16, 4}, {-0.20, -0.35, 0.12, 6},  {0.45, 0.10, 0.10, 6.5},
};
constexpr double kSeaFloor = -4;
constexpr int kIsland = 6;  // cells of land round a port's place
constexpr std::int8_t kLand = 4, kSea = 1;

std::vector<std::int8_t> world_heights() {
    std::vector<double> h(128 * 128, kSeaFloor);
    for (int v = 0; v < 128; ++v)
        for (int u = 0; u < 128; ++u) {
            const double x = (u - kMapMiddle) / kMapReach, y = (v - kMapMiddle) / kMapReach;
            double& cell = h[static_cast<std::size_t>(v * 128 + u)];
            for (const Swell& s : kSwells) {
                const double d2 = ((x - s.x) * (x - s.x) + (y - s.y) * (y - s.y)) / (s.radius * s.radius);
                cell += s.height * std::exp(-d2);
            }
        }
    // The ports stand at the corners, where a world's faces meet: an island under each.
    const auto& corners = terrain::TerrainTables::corners();
    for (std::uint32_t m = kFirstWorldModel; m <= kLastWorldModel; ++m)
        for (const auto& corner : corners) {
            const auto [cu, cv] = map_cell(projection_of(m), corner);
            for (int dv = -kIsland; dv <= kIsland; ++dv)
                for (int du = -kIsland; du <= kIsland; ++du) {
                    const int u = cu + du, v = cv + dv;
                    if (u < 0 || u > 127 || v < 0 || v > 127 || du * du + dv * dv > kIsland * kIsland) continue;
                    h[static_cast<std::size_t>(v * 128 + u)] = kLand;
                }
        }
    std::vector<std::int8_t> out(h.size());
    for (std::size_t i = 0; i < h.size(); ++i) out[i] = h[i] > 0 ? kLand : kSea;
    return out;
}

// A feature on every face: its key (the face's), the feature type, its corners' cells.
Bytes world_features(std::uint32_t model) {
    const Projection p = projection_of(model);
    const auto& corners = terrain::TerrainTables::corners();
    ByteBuilder out;
    std::uint32_t face = 0;
    for (const auto& f : terrain::TerrainTables::faces()) {
        out.u16(terrain::feature_key(face++)).u16(static_cast<std::uint16_t>(kWorldFeature));
        for (int k = 0; k < 3; ++k) {
            const auto [u, v] = map_cell(p, corners[static_cast<std::size_t>(f[static_cast<std::size_t>(k)])]);
            out.u16(u).u16(v);
        }
    }
    return out.take();
}

// The surface command: its colour word, the centre and the three axis ends, the kind, the
// atmosphere and the haze step, then the features (the first one's key is the command's
// continuation word) and the zero key that ends them; then the end word.
Bytes surface_bytes(std::uint16_t colour, std::uint32_t kind, std::uint16_t atmosphere, std::uint16_t haze_step,
                    const Bytes& features) {
    ModelAsm a;
    a.op(31).word(colour).raw({0, 2, 4, 6});
    a.word(static_cast<std::uint16_t>(kind)).word(atmosphere).word(haze_step);
    a.raw(features).word(0);
    a.end();
    return a.bytes();
}

// A world's program: while the eye is inside the cube round the world whose faces its
// six normals 2, 3, 4, 6, 8 and 10 bound (then its centre lies within two radii), the
// surface of its near kind; else that of its far kind. Each test is a branch on a normal
// that faces the eye (the eye beyond that face) to the far surface.
constexpr std::uint8_t kCubeNormals[] = {2, 3, 4, 6, 8, 10};
constexpr unsigned kBranchUnlessAway = 12;  // branches when the normal faces the eye

Bytes world_bytes(const WorldLook& w, std::uint16_t haze_step) {
    const Bytes features = world_features(w.model);
    const Bytes near = surface_bytes(w.colour, w.kinds.near, w.atmosphere, haze_step, features);
    const Bytes far = surface_bytes(w.colour, w.kinds.far, w.atmosphere, haze_step, features);
    constexpr std::size_t kTest = 4;
    const std::size_t far_at = kTest * std::size(kCubeNormals) + near.size();
    ModelAsm a;
    for (std::size_t k = 0; k < std::size(kCubeNormals); ++k) {
        // A branch moves on by 4 + 2 d bytes from its own offset.
        const auto d = static_cast<unsigned>((far_at - kTest * k - kTest) / 2);
        a.op(kBranchUnlessAway, d).word(static_cast<std::uint16_t>(0x8000 | kCubeNormals[k]));
    }
    a.raw(near).raw(far);
    return a.bytes();
}

// ---- Textures --------------------------------------------------------------------------------

// A bitmap with its header (no mask, no offsets).
Bytes bitmap(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& pixels) {
    ByteBuilder b;
    b.u8(0).u8(static_cast<std::uint8_t>(height)).u16(static_cast<std::uint16_t>(width)).u16(0).u16(0);
    b.raw(pixels);
    return b.take();
}

// A small hash of a texel, for the patterns.
std::uint32_t speckle(std::uint32_t x, std::uint32_t y, std::uint32_t salt) {
    std::uint32_t h = x * 0x9E3779B1u ^ y * 0x85EBCA77u ^ salt * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

constexpr std::uint32_t kSide = 64;

// The ground's texture: its seven colours (0 the band's own, 1..6 a little lower or
// higher) in patches of 8 texels, most of it the band's own, with a few single texels.
std::vector<std::uint8_t> ground_pixels() {
    std::vector<std::uint8_t> out(kSide * kSide);
    for (std::uint32_t y = 0; y < kSide; ++y)
        for (std::uint32_t x = 0; x < kSide; ++x) {
            const std::uint32_t patch = speckle(x / 8, y / 8, 1) % 10;
            const std::uint32_t fine = speckle(x, y, 2) % 16;
            out[y * kSide + x] = static_cast<std::uint8_t>(fine == 0 ? 1 + speckle(x, y, 3) % 6 : patch < 6 ? 0 : patch - 3);
        }
    return out;
}

// The haze band's texture, laid from its outer edge (column 0, the sky's colour, 6) to the
// limb (column 63, the atmosphere's own colour, 0).
std::vector<std::uint8_t> haze_pixels() {
    std::vector<std::uint8_t> out(kSide * kSide);
    for (std::uint32_t y = 0; y < kSide; ++y)
        for (std::uint32_t x = 0; x < kSide; ++x) out[y * kSide + x] = static_cast<std::uint8_t>(6 - x * 7 / kSide);
    return out;
}

}  // namespace

// ---- Terrain ------------------------------------------------------------------------------

void add_world_terrain(terrain::TerrainTables& tables) {
    for (const ClassPalette& c : kPalettes) {
        tables.kind(c.kinds.near, 0, kNearSelector, c.palette);
        tables.kind(c.kinds.far, 0, kFarSelector, c.palette);
    }
    tables.kind(kStar, 0, 0);
    // The bands above height zero: row r for the heights of band r of 21. The worlds' seas
    // lie in row 0 and their level land in row 1: the seven colours of each, which the
    // ground's texture lays in patches, are the class's waters, the shallows first, and its
    // lands, the lowland first.
    constexpr Mix kWaters[7] = {{kShallow, 16, kShallow, 0}, {kShallow, 10, kDeep, 6},  {kShallowToo, 12, kShallow, 4},
                             {kDeep, 8, kShallow, 8},     {kShallow, 12, kShore, 4}, {kDeepToo, 10, kShallow, 6},
                             {kShallowToo, 16, kShallow, 0}};
    constexpr Mix kLevelLand[7] = {{kLow, 16, kLow, 0},   {kLow, 10, kHigh, 6}, {kShore, 8, kLow, 8}, {kHigh, 14, kLow, 2},
                                   {kLow, 12, kShore, 4}, {kRock, 8, kHigh, 8}, {kSnow, 6, kLow, 10}};
    for (std::uint32_t i = 0; i < 7; ++i) {
        tables.band(0, i, kWaters[i]);
        tables.band(1, i, kLevelLand[i]);
    }
    for (std::uint32_t r = 2; r < 21; ++r)
        for (std::uint32_t i = 0; i < 7; ++i) tables.band(r, i, land_at(r - 0.5));
    // The 22 colours of the ramp by height band v (0..511): entry (22 v) >> 9, about a row:
    // the sea, then the land.
    tables.mix22(0, kWaters[0]);
    for (std::uint32_t i = 1; i < 22; ++i) tables.mix22(i, land_at(i * 21.0 / 22.0 - 0.5));
    // The worlds' features: map page 1 over all 32 levels, no weights.
    tables.feature_type(kWorldFeature, 1, 0, 32);
    for (std::uint32_t i = 0; i < 32; ++i) tables.mix32(i, band_at((i + 0.5) / 32.0));
}

void paint_world_map(Bytes& maps) {
    const std::vector<std::int8_t> heights = world_heights();
    for (std::size_t i = 0; i < heights.size(); ++i) maps.at(i) = static_cast<std::uint8_t>(heights[i]);
}

std::optional<Bytes> terrain_bitmap(std::uint32_t texture) {
    if (texture == kGroundTexture) return bitmap(kSide, kSide, ground_pixels());
    if (texture == kHazeTexture) return bitmap(kSide, kSide, haze_pixels());
    return std::nullopt;
}

// A block of 64 x 512: row v holds the entry of height band v, (v x n) >> 9 for a ramp of
// n colours, dithered across the row towards the next entry.
Bytes ramp_block_pixels(std::uint32_t texture) {
    const std::uint32_t n = texture == kRamp22Texture ? 22 : 32;
    Bytes out(kSide * 512);
    for (std::uint32_t v = 0; v < 512; ++v) {
        const std::uint32_t entry = (v * n) >> 9;
        const std::uint32_t within = (v * n) & 511;  // how far towards the next entry, of 512
        for (std::uint32_t u = 0; u < kSide; ++u) {
            const bool next = entry + 1 < n && speckle(u, v, 5) % 512 < within / 2;
            out[v * kSide + u] = static_cast<std::uint8_t>(next ? entry + 1 : entry);
        }
    }
    return out;
}

// ---- Worlds and stars ---------------------------------------------------------------------

Bytes surface_program(std::uint32_t model, std::uint32_t radius_units) {
    // The haze step counts radius words, 256 to a vertex unit.
    const auto step = [&](std::uint32_t haze) { return static_cast<std::uint16_t>(std::min(radius_units * 256 / haze, 0x7FFFu)); };
    if (const WorldLook* w = world_look(model))
        return world_bytes(*w, step(w->haze));
    const std::uint16_t colour = is_star_model(model) ? kStarColours[model - kFirstStarModel] : std::uint16_t{0x0888};
    return surface_bytes(colour, kStar, kStarGlow, step(8), {});
}

// The world's cube: the ends of its six half-axes, each 1.15 times the radius out (or as far
// as a vertex byte reaches): a point within the cube lies within two radii of the centre.
Bytes world_cube_vertex_bytes(std::uint32_t radius_units) {
    const int b = static_cast<int>(std::min<std::uint32_t>(radius_units * 115 / 100, 127));
    return render::vertex_records({{0, b, 0, 0}, {0, 0, b, 0}, {0, 0, -b, 0}, {0, 0, 0, b}, {0, 0, 0, -b}});
}

// The cube's faces' outward normals, anchored at its half-axis ends (vertices `first` on,
// the first record's mirror the -x face's).
Bytes world_normal_bytes(std::uint32_t first) {
    const int v = static_cast<int>(first);
    return render::normal_records(
        {{v, 100, 0, 0}, {v + 2, 0, 100, 0}, {v + 4, 0, -100, 0}, {v + 6, 0, 0, 100}, {v + 8, 0, 0, -100}});
}

// A star of 100 units at scale 30 (a unit is 1,074 km): the centre and its axis ends.
constexpr int kStarUnits = 100;
Bytes star_vertex_bytes(std::uint32_t) {
    return render::vertex_records({{0, 0, 0, 0}, {0, kStarUnits, 0, 0}, {0, 0, kStarUnits, 0}, {0, 0, 0, kStarUnits}});
}
// Radius words of 2^(scale - 8) mm: the star's 100 units.
std::uint16_t star_radius_word(std::uint32_t) { return static_cast<std::uint16_t>(kStarUnits << 8); }

std::uint16_t far_colour(std::uint32_t model) {
    if (const WorldLook* w = world_look(model)) return w->colour;
    if (is_star_model(model)) return kStarColours[model - kFirstStarModel];
    return 0x0999;
}

FarDrawing far_drawing(std::uint32_t radius, std::uint32_t scale, std::uint16_t colour) {
    // A model of radius R mm projects R x 256 / d pixels at a distance d; the distance
    // class of d is the bit length of d less 13. It is drawn as a dot from about two
    // pixels across (d of 128 R) and not at all from a thousandth of that.
    const auto log_radius = static_cast<std::uint32_t>(std::bit_width(std::max(radius, 1u)) - 1) + scale;
    const std::uint32_t dot = log_radius > 6 ? log_radius - 6 : 0;
    return {radius, dot + 10, dot,
            {static_cast<std::uint8_t>(colour >> 8 & 15), static_cast<std::uint8_t>(colour >> 4 & 15),
             static_cast<std::uint8_t>(colour & 15)}};
}

// ---- Surface starports -----------------------------------------------------------------------
// At scale 15 (a unit is 32.768 m), beside the records its collision shape reads: an apron
// on the ground, 120 x 32 units; on it the deck, 120 x 8 units and one unit deep, grey, its
// long sides lit; on one side of the deck a hall of 8 x 4 x 2 units on each side of the
// centre; beyond its other side, where the ships on the pads face, a tower of 1 x 1 x 5
// units on each side of the centre line, its top a beacon: from a pad the towers stand
// against the sky ahead. Every record is a point and its mirror in x. The pad field, at the
// centre on the ground, is model 91's. The apron keeps the ground at the foot of a ship on a
// pad the port's own: the terrain's triangles are too large there to be drawn so near the
// eye.

// The records after the collision shape's four.
constexpr VertexRecord kPortRecords[] = {
    {0, 60, 1, 4},  {0, 60, 1, -4},  {0, 60, 0, 4},  {0, 60, 0, -4},    // 8..15: the deck
    {0, 14, 2, 10}, {0, 6, 2, 10},   {0, 14, 2, 6},  {0, 6, 2, 6},      // 16..23: a hall's top
    {0, 14, 0, 10}, {0, 6, 0, 10},   {0, 14, 0, 6},  {0, 6, 0, 6},      // 24..31: its foot
    {0, 3, 5, -12},  {0, 2, 5, -12},  {0, 3, 5, -13},  {0, 2, 5, -13},  // 32..39: a tower's top
    {0, 3, 0, -12},  {0, 2, 0, -12},  {0, 3, 0, -13},  {0, 2, 0, -13},  // 40..47: its foot
    {0, 60, 0, 16},  {0, 60, 0, -16},                                    // 48..51: the apron
};
constexpr std::uint32_t kCollisionRecords = 4;

// After the collision shape's normals (2..15), from 16 on: each record an outward normal
// anchored on its face, its mirror the mirrored face's.
constexpr NormalRecord kPortNormals[] = {
    {8, 0, 100, 0},    // 16: the deck's top
    {8, 100, 0, 0},    // 18/19: its ends
    {8, 0, 0, 100},    // 20: its +z side
    {10, 0, 0, -100},  // 22: its -z side
    {16, 0, 100, 0},   // 24: a hall's roof
    {16, 100, 0, 0},   // 26/27: its outer end
    {18, -100, 0, 0},  // 28/29: its inner end
    {16, 0, 0, 100},   // 30/31: its far side
    {20, 0, 0, -100},  // 32/33: its near side
    {32, 0, 100, 0},   // 34: a tower's top
    {32, 100, 0, 0},   // 36/37: its outer side
    {34, -100, 0, 0},  // 38/39: its inner side
    {32, 0, 0, 100},   // 40/41: its far side
    {36, 0, 0, -100},  // 42/43: its near side
    {48, 0, 100, 0},   // 44: the apron
};

Bytes port_vertex_bytes(const Bytes& collision_vertices) {
    Bytes out(collision_vertices.begin(), collision_vertices.begin() + 6 * kCollisionRecords);
    const Bytes more = render::vertex_records(std::span<const VertexRecord>(kPortRecords));
    out.insert(out.end(), more.begin(), more.end());
    return out;
}

std::uint32_t port_vertex_count(std::uint32_t) {
    return 2 * (kCollisionRecords + static_cast<std::uint32_t>(std::size(kPortRecords)));
}

Bytes port_normal_bytes(const Bytes& collision_normals) {
    Bytes out = collision_normals;
    for (const NormalRecord& n : kPortNormals) {
        const Bytes one = render::normal_records({n});
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

std::uint32_t port_normal_count(std::uint32_t collision_normals) {
    return collision_normals + 2 * static_cast<std::uint32_t>(std::size(kPortNormals));
}

namespace {

// A box's five faces seen from above and around (its foot stands on the ground): the top,
// the x ends, the z sides, each with the normal given in that order; vertices as the top's
// four corners (+x+z, -x+z, +x-z, -x-z) and the foot's.
struct Box {
    std::array<int, 4> top, foot;
    std::array<int, 5> normals;  // top, +x, -x, +z, -z
};

void box(ModelAsm& a, const Box& b, std::uint16_t side, std::uint16_t roof) {
    const auto [t0, t1, t2, t3] = b.top;  // +x+z, -x+z, +x-z, -x-z
    const auto [f0, f1, f2, f3] = b.foot;
    program::quad(a, roof, t0, t1, t3, t2, b.normals[0]);
    program::quad(a, side, t0, t2, f2, f0, b.normals[1]);
    program::quad(a, side, t1, f1, f3, t3, b.normals[2]);
    program::quad(a, side, t0, f0, f1, t1, b.normals[3]);
    program::quad(a, side, t2, t3, f3, f2, b.normals[4]);
}

}  // namespace

Bytes port_program() {
    ModelAsm a;
    program::quad(a, 0x0332, 48, 49, 51, 50, 44);
    // The deck: its top and the four sides (the mirror pairs: +x 8, -x 9).
    box(a, Box{{8, 9, 10, 11}, {12, 13, 14, 15}, {16, 18, 19, 20, 22}}, 0x0333, 0x0444);
    // The halls, one on each side (16/17 are a corner and its mirror).
    box(a, Box{{16, 18, 20, 22}, {24, 26, 28, 30}, {24, 26, 28, 30, 32}}, 0x0653, 0x0543);
    box(a, Box{{19, 17, 23, 21}, {27, 25, 31, 29}, {24, 29, 27, 31, 33}}, 0x0653, 0x0543);
    // The towers and their beacons.
    box(a, Box{{32, 34, 36, 38}, {40, 42, 44, 46}, {34, 36, 38, 40, 42}}, 0x0555, 0x0620);
    box(a, Box{{35, 33, 39, 37}, {43, 41, 47, 45}, {34, 39, 37, 41, 43}}, 0x0555, 0x0620);
    program::child(a, kPadField, 0, 6);
    a.end();
    return a.bytes();
}

// ---- The pad field -------------------------------------------------------------------------
// At the pad table's scale (a unit is 1.024 m) on the port's centre on the ground: the eight
// pads, 4 x 2 at x -105, -35, 35, 105 and z -35, 35, each a platform 40 units square whose
// top stands at the pad table's height, 52, on the deck's top (32); on each a painted square.

constexpr int kDeckTop = 32, kPadTop = 52, kPadHalf = 20, kMarkHalf = 12;
constexpr std::array<int, 2> kPadX = {35, 105};
constexpr std::array<int, 2> kPadZ = {35, -35};

std::vector<VertexRecord> pad_records() {
    std::vector<VertexRecord> out;
    for (const int z : kPadZ)
        for (const int x : kPadX) {
            for (const int y : {kPadTop, kDeckTop})
                for (const int dz : {kPadHalf, -kPadHalf})
                    for (const int dx : {kPadHalf, -kPadHalf}) out.push_back({0, x + dx, y, z + dz});
            for (const int dz : {kMarkHalf, -kMarkHalf})
                for (const int dx : {kMarkHalf, -kMarkHalf}) out.push_back({0, x + dx, kPadTop + 1, z + dz});
        }
    return out;
}
constexpr int kRecordsPerPad = 12;

Bytes pad_field_vertex_bytes() {
    const std::vector<VertexRecord> r = pad_records();
    return render::vertex_records(std::span<const VertexRecord>(r));
}
std::uint32_t pad_field_vertex_count() { return 2 * static_cast<std::uint32_t>(pad_records().size()); }

// Normal 2 the tops; then for each pad on the +x side its four sides (+x, -x, +z, -z),
// whose mirrors are the -x side's pads'.
std::vector<NormalRecord> pad_normals() {
    std::vector<NormalRecord> out = {{0, 0, 100, 0}};
    for (int p = 0; p < 4; ++p) {
        const int v = 2 * kRecordsPerPad * p;  // the pad's first top corner (+x+z)
        out.push_back({v, 100, 0, 0});
        out.push_back({v + 2, -100, 0, 0});
        out.push_back({v, 0, 0, 100});
        out.push_back({v + 4, 0, 0, -100});
    }
    return out;
}

Bytes pad_field_normal_bytes() {
    Bytes out;
    for (const NormalRecord& n : pad_normals()) {
        const Bytes one = render::normal_records({n});
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}
std::uint32_t pad_field_normal_count() { return 2 + 2 * static_cast<std::uint32_t>(pad_normals().size()); }

Bytes pad_field_program() {
    ModelAsm a;
    for (int p = 0; p < 4; ++p) {
        const int v = 2 * kRecordsPerPad * p;
        const int n = 4 + 8 * p;  // the pad's +x side normal
        for (const int m : {0, 1}) {  // the pad and its mirror in x
            // Top corners +x+z, -x+z, +x-z, -x-z: vertices v, v+2, v+4, v+6 (each + m),
            // the mirror swapping the x pairs; the foot the same from v+8; the mark from v+16.
            const auto at = [&](int k) { return v + 2 * (m == 0 ? k : k ^ 1) + m; };
            // The mirror's +x side is the mirror of the pad's -x side, and the other way round.
            const std::array<int, 5> normals =
                m == 0 ? std::array<int, 5>{2, n, n + 2, n + 4, n + 6} : std::array<int, 5>{2, n + 3, n + 1, n + 5, n + 7};
            box(a, Box{{at(0), at(1), at(2), at(3)}, {at(4), at(5), at(6), at(7)}, normals}, 0x0444, 0x0666);
            program::quad(a, 0x0A80, at(8), at(9), at(11), at(10), 2);
        }
    }
    a.end();
    return a.bytes();
}

}  // namespace orv_test::exe
