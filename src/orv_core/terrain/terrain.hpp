// The planet terrain mesh of the DOS engine, made fresh for every planet drawn and every
// surface query: the twelve icosahedron corners around the planet's centre, subdivided
// recursively, each new vertex displaced from its edge's midpoint by height arithmetic
// driven by a seed, a hash noise and optional height maps (`base:terrain/tables` and
// `base:terrain/maps`, both borrowed). Here: the mesh with its fixed arenas and free lists
// (terrain.cpp); the midpoint rule and its steps, inline (terrain_midpoint.hpp); the
// planet's feature trees and the drawing traversal (terrain_draw.cpp); and the height query
// under a point that collision and landing use (terrain_height.cpp).
//
// The terrain reports small numeric codes, not texts: 0 and 1 from the feature tree, 1 and
// 2 when a budget of the mesh runs out, 2 for a division the DOS engine could not make, 3
// for a full draw queue (terrain_emit). The payloads come from the user's files, and some
// of their numbers index the tables themselves: a kind, selector or feature-type word past
// the end of the tables, a map page past the maps, a face digit of 20 or more, feature
// data without its zero key, a midpoint kind outside 0..18, a corner or edge number past
// the arenas. Where the DOS engine would read past its data, the walk stops with
// `kCodeOutsideData` instead.
#pragma once

#include "orv_core/base/little_endian.hpp"
#include "orv_core/render/model_math.hpp"
#include "orv_core/terrain/terrain_draw.hpp"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

namespace orv_core::terrain {

// Codes of the terrain walk.
inline constexpr std::uint8_t kCodeTreeConflict = 0;  // a node made under a featured triangle
inline constexpr std::uint8_t kCodeTreeCost = 1;      // the feature tree costs more than 4,096
inline constexpr std::uint8_t kCodeVertices = 1;      // the 1,500th live midpoint
inline constexpr std::uint8_t kCodeEdges = 2;         // the 3,000th live edge
inline constexpr std::uint8_t kCodeDivide = 2;        // a normal or interpolation cannot divide
inline constexpr std::uint8_t kCodeQueueFull = 3;     // the draw queue passed its limit
inline constexpr std::uint8_t kCodeOutsideData = 8;   // a table, map or feature read past its payload
// The emit callback's and the walk steps' "go on".
inline constexpr std::uint8_t kGoOn = 0xFF;

struct Code {
    std::uint8_t value = 0;
};

// A value or a terrain code.
template <class T>
class [[nodiscard]] Coded {
public:
    Coded(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Coded(Code code) : v_(std::in_place_index<1>, code) {}

    bool ok() const { return v_.index() == 0; }
    const T& value() const { assert(ok()); return std::get<0>(v_); }
    T& value() { assert(ok()); return std::get<0>(v_); }
    std::uint8_t code() const { assert(!ok()); return std::get<1>(v_).value; }

private:
    std::variant<T, Code> v_;
};

inline constexpr std::int64_t kNone = -1;
inline constexpr std::size_t kVertexCount = 1512;
inline constexpr std::size_t kEdgeCount = 3000;
inline constexpr std::size_t kCorners = 12;
inline constexpr std::size_t kFaces = 20;
inline constexpr std::size_t kBaseEdges = 30;
inline constexpr std::size_t kLevels = 32;
inline constexpr std::size_t kMapPageSize = 16384;  // 128 x 128 bytes, row-major by v
// The tables the mesh itself reads end here; the emission's colour tables lie below it.
inline constexpr std::size_t kMeshTablesSize = 7467;

// Map coordinates of a height-map layer; a pair addresses a cell when both are below 128.
struct MapCoords {
    std::uint16_t u = 0, v = 0;
    friend bool operator==(const MapCoords&, const MapCoords&) = default;
};

struct Vertex {
    std::int16_t screen_x = 0, screen_y = 0;  // drawing only
    model_math::Vec3 position{};              // camera space; z is the depth ahead
    std::array<std::int32_t, 5> unused{};     // zero in the corners; the mesh does not use them
    std::uint16_t x_code = 0, y_code = 0;     // side of the view: 1, 2, 4, or 8 for behind
    model_math::Vec3 direction{};             // offset from the centre on the undisplaced sphere
    std::array<MapCoords, 2> layer{};         // layer 1 and layer 2 map coordinates
    std::int32_t height = 0;
    std::int32_t clamped = 0;                 // the height limited below at 0
    std::int32_t detail = 0;                  // the level down to which the vertex wants detail

    // Screen y in the high half, screen x in the low half.
    std::uint32_t screen_word() const {
        return std::uint32_t{static_cast<std::uint16_t>(screen_x)} |
               std::uint32_t{static_cast<std::uint16_t>(screen_y)} << 16;
    }
    friend bool operator==(const Vertex&, const Vertex&) = default;
};

// Four words, kNone meaning none.
struct Edge {
    std::int64_t start = kNone;
    std::int64_t first = kNone;     // from start to the midpoint
    std::int64_t midpoint = kNone;
    std::int64_t second = kNone;    // from the other end to the midpoint
    friend bool operator==(const Edge&, const Edge&) = default;
};

// A layer's height map at one subdivision level; page 0 switches the layer off there.
struct LayerPair {
    std::uint8_t page = 0, weight = 0;
    friend bool operator==(const LayerPair&, const LayerPair&) = default;
};

// The columns of a midpoint kind (0..18).
enum class HeightRule : std::uint8_t { None, Noise, Average };
struct MidpointKind {
    bool sphere, coast, relief, sea, layered;
    HeightRule height;
};
// None for a kind outside 0..18.
inline std::optional<MidpointKind> midpoint_kind(std::int32_t kind);

// The hash noise of two heights at a level: symmetric, and 0 for equal heights from
// level 2 on.
inline std::int32_t noise(std::int32_t a, std::int32_t b, std::int32_t level);

// The level down to which a vertex at depth z wants detail: level offset -
// floor(log2(max(z, 1024))), at least 1.
inline std::int32_t wanted_detail(std::int32_t level_offset, std::int32_t z);

// The planet's size as the walks measure it: R, the longest axis, and the start size
// S = R x 21 / 16 with its lowest bit cleared.
struct PlanetSize {
    std::uint32_t radius = 0;
    std::int32_t start = 0;
};
PlanetSize planet_size(const std::array<model_math::Vec3, 3>& axes);

// The length by which the traversal sizes a planet: table_root of the sum of squares,
// on components scaled down to 15 bits, scaled back.
std::uint32_t size_length(const model_math::Vec3& v);

// --- the planet and its feature tree --------------------------------------------------------

struct Planet {
    std::uint32_t kind = 0;                    // selects the kind record at 503 + 48 kind
    std::int32_t seed = 0;
    model_math::Vec3 centre{};                 // camera space
    std::array<model_math::Vec3, 3> axes{};    // camera space, each as long as the radius
    std::int32_t detail_bias = 0;              // added to the level offset
    std::int32_t depth_shift = 0;
};

struct Feature {
    std::int32_t type = 0;                     // a row of the feature types at 335 + 12 type
    std::array<std::uint32_t, 3> corners{};    // packed map coordinates, u in the low half
    friend bool operator==(const Feature&, const Feature&) = default;
};

struct TreeNode {
    std::array<std::int32_t, 2> slots{-1, -1};  // feature numbers; -1 empty
    std::array<std::int32_t, 20> children{};    // -1 none; below the root only 0..3 are used
    TreeNode() { children.fill(-1); }
    friend bool operator==(const TreeNode&, const TreeNode&) = default;
};

// The featured triangles named by a planet's feature data: 16-byte records (key, type,
// three corners' map coordinates) ended by a zero key.
struct Tree {
    std::vector<TreeNode> nodes;   // node 0 is the root; its child f is face f's node
    std::vector<Feature> features;
    std::size_t consumed = 0;      // bytes read, the end key included

    // Codes: 0 for a node under a triangle that holds a feature, 1 when the cost passes
    // 4,096, kCodeOutsideData for a face digit of 20 or more or data without its end key.
    static Coded<Tree> build(std::span<const std::uint8_t> data);
};

struct DrawResult {
    std::size_t consumed = 0;  // feature-data bytes
    bool truncated = false;    // a budget of the mesh ran out; what was emitted stays
    friend bool operator==(const DrawResult&, const DrawResult&) = default;
};

// The height query's answer.
struct Depth {
    std::size_t consumed = 0;
    std::int32_t best = 0;                // min(best so far, the distance found)
    std::int32_t distance = 0x7FFFFFFF;   // the surface's z on the line; 2^31 - 1 for none
    bool truncated = false;
    bool hit = false;
    friend bool operator==(const Depth&, const Depth&) = default;
};

class Terrain;

// Called with the mesh and one leaf; kGoOn goes on, any other value ends the drawing
// with that code.
using EmitFn = std::function<std::uint8_t(Terrain&, const terrain_draw::Emission&)>;

// What the traversal carries down the faces.
struct Walk {
    const Tree* tree = nullptr;
    const EmitFn* emit = nullptr;
    std::int32_t coarse_kind = 0;  // midpoint kind at levels 0..4
    std::int32_t fine_kind = 0;    // levels 5 and deeper
    std::int32_t depth_bias = 0;
    std::int32_t depth_shift = 0;
    bool sea = false;
};

// One triangle of the walk: corners c0, c1, c2 and edges e0 (c0 to c1), e1 (c1 to c2), e2
// (c2 to c0), with its node of the feature tree (-1 none).
struct Triangle {
    std::array<std::uint32_t, 3> corners{};
    std::array<std::int64_t, 3> edges{};
    std::int32_t node = -1;
};

// The answer of `descend` and `split`.
struct Outcome {
    enum Kind : std::uint8_t { GoOn, Error, Exhausted };
    Kind kind = GoOn;
    std::uint8_t code = 0;  // Error: its code; Exhausted: 1 or 2
    static Outcome go_on() { return {GoOn, 0}; }
    static Outcome error(std::uint8_t code) { return {Error, code}; }
    static Outcome exhausted(std::uint8_t code) { return {Exhausted, code}; }
};

class Terrain {
public:
    // A reset mesh over the two payloads, which it borrows for its lifetime.
    static Terrain create(std::span<const std::uint8_t> tables, std::span<const std::uint8_t> maps);

    // Fresh zeroed vertex records, every edge word none, full free lists, both counters 0.
    // Layers, level offset and the drawing flag stay as they are.
    void reset();

    // --- the midpoint rule ---
    // Gives edge `edge` (ends a and b, `opposite` the third corner of the triangle being
    // split) a displaced midpoint and two halves, or refreshes only the layer coordinates
    // of the midpoint it has. kGoOn, or code 1 (vertices), 2 (edges), kCodeOutsideData.
    std::uint8_t midpoint(std::int32_t kind, std::int64_t edge, std::uint32_t a, std::uint32_t b,
                          std::uint32_t opposite, std::int32_t level);
    // Releases an edge with its halves and midpoints, recursively.
    void free_edge(std::int64_t edge);
    void project(Vertex& n) const;
    // The coarse screen position and codes of n from a, b and o; kGoOn or kCodeOutsideData.
    std::uint8_t coarse_coordinates(Vertex& n, const Vertex& a, const Vertex& b, const Vertex& o,
                                    std::int32_t kind) const;
    // kGoOn or kCodeOutsideData (a page past the maps).
    std::uint8_t apply_layers(Vertex& n, std::int32_t level) const;
    void average_layers(Vertex& n, const Vertex& a, const Vertex& b, std::int32_t level) const;
    // The codes of n from its stored screen position, by the coarse rules.
    void classify(Vertex& n) const;

    // --- the drawing traversal (terrain_draw.cpp) ---
    Coded<DrawResult> draw(const Planet& planet, std::span<const std::uint8_t> features, const EmitFn& emit);
    // Sets the face's corner details and codes and applies its features to the shared
    // corner records: once for every face prepared, as the DOS engine does.
    std::uint8_t prepare_face(const Tree& tree, const std::array<std::uint32_t, 3>& corners, std::int32_t node);
    Outcome descend(Walk& walk, const Triangle& t, std::int32_t level, std::int32_t size);
    Outcome split(Walk& walk, const Triangle& t, std::int32_t level, std::int32_t size);

    // --- the height query (terrain_height.cpp) ---
    // Where the line through the centre along z meets the displaced surface. Codes: the
    // feature tree's, 2 when the interpolation cannot divide, kCodeOutsideData. A budget
    // running out is an answer: truncated, nothing found.
    Coded<Depth> distance(std::int32_t seed, std::int32_t best, std::span<const std::uint8_t> features,
                          const model_math::Vec3& centre, const std::array<model_math::Vec3, 3>& axes,
                          std::uint32_t kind, std::int32_t detail_bias);

    // Table words, none when they lie outside the tables. Here, so that the walk's inner
    // loops, which read the tables at every step, have them inline.
    std::optional<std::int32_t> table_i32(std::int64_t offset) const {
        if (offset < 0 || static_cast<std::uint64_t>(offset) + 4 > tables.size()) return std::nullopt;
        return le::i32(tables, static_cast<std::size_t>(offset));
    }
    std::optional<std::uint8_t> table_u8(std::int64_t offset) const {
        if (offset < 0 || static_cast<std::uint64_t>(offset) >= tables.size()) return std::nullopt;
        return tables[static_cast<std::size_t>(offset)];
    }
    // Byte `cell` of map page `page` (1 and up), none outside the maps.
    std::optional<std::uint8_t> map_byte(std::int32_t page, std::uint32_t cell) const;

    std::vector<Vertex> vertices;            // 0..11 the corners, the rest from the free list
    std::vector<Edge> edges;
    std::vector<std::uint16_t> free_vertices;  // stacks: the back is handed out next
    std::vector<std::uint16_t> free_edges;
    std::span<const std::uint8_t> tables;
    std::span<const std::uint8_t> maps;
    std::array<std::array<LayerPair, kLevels>, 2> layers{};
    std::uint32_t midpoints_used = 0;
    std::uint32_t edges_used = 0;            // the 30 base edges included
    std::int32_t level_offset = 0;
    bool drawing = false;

private:
    // The least depths the free stacks have had since the last reset: below them the
    // stacks hold what the reset put there, and no record numbered above what they gave
    // out has been touched. A reset restores only the rest.
    std::size_t vertex_stack_low = 0, edge_stack_low = 0;
    // The second half of a reset: the free stacks filled up again and the counters at 0.
    void restack();

    struct KindWords {
        std::int32_t height_mode = 0, selector = 0;
    };
    struct FaceKinds {
        std::int32_t coarse = 0, fine = 0;  // midpoint kinds, the stored words less one
    };
    struct FeatureType {
        LayerPair pair;
        std::int32_t levels = 0;
    };
    // Reads of the tables; none when a word lies outside them or a face names a corner or
    // edge that does not exist.
    std::optional<KindWords> kind_words(std::uint32_t kind) const;
    std::optional<FaceKinds> face_kinds(std::int32_t selector) const;
    std::optional<FeatureType> feature_type(std::int32_t type) const;
    std::optional<Triangle> face(std::size_t f) const;

    // Takes an edge starting at `start`, the others words none; kNone when the edge budget
    // refuses it (the count stays raised, as in the DOS engine).
    std::int64_t take_edge(std::int64_t start);
    // The corners and base edges of a fresh traversal; kGoOn or a code.
    std::uint8_t place_corners(std::int32_t seed, const model_math::Vec3& centre,
                               const std::array<model_math::Vec3, 3>& axes, std::int32_t height_mode);
    std::uint8_t place_base_edges();
};

}  // namespace orv_core::terrain

// The inline steps of the walks.
#include "orv_core/terrain/terrain_midpoint.hpp"  // IWYU pragma: export
