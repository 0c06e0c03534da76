// The height query of the terrain mesh: the same corners and features as drawing, the face
// that the line through the planet's centre along z crosses, ten levels of descent through
// the one child triangle that holds the line, and the height of the final triangle on it.
#include "orv_core/terrain/terrain.hpp"

#include "orv_core/fixed/wrapping.hpp"

#include <algorithm>
#include <bit>

namespace orv_core::terrain {

using namespace orv_core::fixed;
using model_math::Vec3;

namespace {

constexpr std::int32_t kDescentLevels = 10;

// Taken relative to the planet's centre, so the line is the point (0, 0). The 64-bit fields let
// inside multiply two 32-bit differences without overflow.
struct Offset {
    std::int64_t x = 0, y = 0;
};

Offset offset_of(const Vertex& v, const Vec3& centre) {
    return {wrapping_sub(v.position.x, centre.x), wrapping_sub(v.position.y, centre.y)};
}

// p.x q.y >= p.y q.x: the line lies on the inner side of the edge from p to q.
bool inside(const Offset& p, const Offset& q) { return p.x * q.y >= p.y * q.x; }

// The 15-bit fraction N / D of the interpolation; none for the error 2 cases.
std::optional<std::int32_t> fraction(std::int32_t n, std::int32_t d) {
    const std::uint32_t magnitude = unsigned_abs(n);
    // k is how far n can move left below its sign bit, at most 15; d gives up the other 15 - k
    // bits. For n = 2^20 and d = 2^21, k is 10, d becomes 65536 and 2^30 / 65536 is 16384, one
    // half.
    const std::int32_t k = std::clamp(std::countl_zero(magnitude) - 1, 0, 15);
    if (magnitude > 65535) {
        d = sar32(d, static_cast<std::uint32_t>(15 - k));
        // With a large numerator a zero divisor becomes 1, even one that was 0 before the shift;
        // only a small numerator reports it as an error.
        if (d == 0) d = 1;
    } else if (d == 0) {
        return std::nullopt;
    }
    const std::int32_t shifted = shl32(n, static_cast<std::uint32_t>(k));
    // This quotient would be 2^31, which does not fit.
    if (shifted == INT32_MIN && d == -1) return std::nullopt;
    return shifted / d;
}

}  // namespace

Coded<Depth> Terrain::distance(std::int32_t seed, std::int32_t best, std::span<const std::uint8_t> features,
                               const Vec3& centre, const std::array<Vec3, 3>& axes, std::uint32_t kind,
                               std::int32_t detail_bias) {
    // Midpoints are classified against the line, never projected.
    drawing = false;
    Coded<Tree> built = Tree::build(features);
    if (!built.ok()) return Code{built.code()};
    const Tree& tree = built.value();
    Depth result{tree.consumed, best, 0x7FFFFFFF, false, false};
    // Running out of vertices or edges is an answer, not an error: this copy, made before any hit,
    // hands the caller's best back unchanged.
    Depth truncated = result;
    truncated.truncated = true;

    const PlanetSize size = planet_size(axes);
    const auto log = static_cast<std::int32_t>(highest_bit(static_cast<std::uint32_t>(std::max(size.start, 1))));
    level_offset = wrapping_sub(wrapping_add(detail_bias, log), 1);

    reset();
    const std::optional<KindWords> words = kind_words(kind);
    if (!words) return Code{kCodeOutsideData};
    if (const std::uint8_t code = place_corners(seed, centre, axes, words->height_mode); code != kGoOn)
        return Code{code};
    if (const std::uint8_t code = place_base_edges(); code != kGoOn) {
        if (code == kCodeEdges) return truncated;
        return Code{code};
    }
    const bool near = std::int64_t{centre.z} <= 2 * std::int64_t{size.radius};
    const std::int32_t base = wrapping_add(words->selector, near ? 2 : 0);

    // The first face in face order whose projection holds the line.
    std::optional<Triangle> found;
    std::int32_t coarse_kind = 0, fine_kind = 0;
    // The loop ends at the first hit, so coarse_kind and fine_kind afterwards belong to the found
    // face.
    for (std::size_t f = 0; f < kFaces && !found; ++f) {
        std::optional<Triangle> triangle = face(f);
        if (!triangle) return Code{kCodeOutsideData};
        Triangle& face = *triangle;
        face.node = tree.nodes[0].children[f];
        const std::optional<FaceKinds> kinds = face_kinds(wrapping_add(base, face.node >= 0 ? 8 : 0));
        if (!kinds) return Code{kCodeOutsideData};
        coarse_kind = kinds->coarse;
        fine_kind = kinds->fine;
        // Prepared faces change the shared corners even when the line misses them.
        if (const std::uint8_t code = prepare_face(tree, face.corners, face.node); code != kGoOn) return Code{code};
        // Offsets are read after prepare_face because it changes the corners. The tests accept one
        // turning sense: (4, 0), (0, 4), (-4, -4) gives 16 each time, while the reverse order
        // gives -16 and fails.
        const Offset a = offset_of(vertices[face.corners[0]], centre);
        const Offset b = offset_of(vertices[face.corners[1]], centre);
        const Offset c = offset_of(vertices[face.corners[2]], centre);
        if (inside(a, b) && inside(b, c) && inside(c, a)) found = face;
    }
    if (!found) return result;

    Triangle t = *found;
    for (std::int32_t g = 0; g < kDescentLevels; ++g) {
        const auto [c0, c1, c2] = t.corners;
        // A triangle whose corners have details 3, 5 and 2 still splits at level 5 but not at
        // level 6.
        if (vertices[c0].detail < g && vertices[c1].detail < g && vertices[c2].detail < g) break;
        if (t.node >= 0) {
            // Layers are set here and not put back: an early end leaves them set.
            const auto& slots = tree.nodes[static_cast<std::size_t>(t.node)].slots;
            for (std::size_t layer = 0; layer < 2; ++layer) {
                if (slots[layer] < 0) continue;
                const Feature& feature = tree.features[static_cast<std::size_t>(slots[layer])];
                const std::optional<FeatureType> type = feature_type(feature.type);
                if (!type) return Code{kCodeOutsideData};
                // Only the levels below 32 exist.
                const std::int64_t to = std::clamp<std::int64_t>(std::int64_t{g} + type->levels, g, kLevels);
                for (std::int64_t l = g; l < to; ++l) layers[layer][static_cast<std::size_t>(l)] = type->pair;
                for (std::size_t k = 0; k < 3; ++k)
                    vertices[t.corners[k]].layer[layer] = {static_cast<std::uint16_t>(feature.corners[k]),
                                                           static_cast<std::uint16_t>(feature.corners[k] >> 16)};
            }
        }
        const std::int32_t kind_now = g < 5 ? coarse_kind : fine_kind;
        const auto [e0, e1, e2] = t.edges;
        // All three edges are split although one child is kept, because choosing it needs every
        // midpoint. Each entry is an edge, its two ends and the corner facing it.
        for (const auto& [edge, a, b, o] : {std::array<std::int64_t, 4>{e1, c1, c2, c0}, std::array<std::int64_t, 4>{e2, c2, c0, c1},
                                            std::array<std::int64_t, 4>{e0, c0, c1, c2}}) {
            const std::uint8_t code = midpoint(kind_now, edge, static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b),
                                               static_cast<std::uint32_t>(o), g);
            if (code == kCodeVertices || code == kCodeEdges) return truncated;
            if (code != kGoOn) return Code{code};
        }
        const auto m0 = static_cast<std::uint32_t>(edges[static_cast<std::size_t>(e0)].midpoint);
        const auto m1 = static_cast<std::uint32_t>(edges[static_cast<std::size_t>(e1)].midpoint);
        const auto m2 = static_cast<std::uint32_t>(edges[static_cast<std::size_t>(e2)].midpoint);
        const Offset p0 = offset_of(vertices[m0], centre), p1 = offset_of(vertices[m1], centre),
                     p2 = offset_of(vertices[m2], centre);
        // Picks the half that touches corner v. The edge may run either way round this triangle,
        // so its start has to be compared.
        auto half = [&](std::int64_t e, std::uint32_t v) {
            const Edge& r = edges[static_cast<std::size_t>(e)];
            return r.start == v ? r.first : r.second;
        };
        std::size_t child;
        Triangle next;
        // The line is already in the parent, so one test against the cut from m0 to m2 decides for
        // the child at c0. Equality passes, so a line exactly on a cut goes to the first child
        // tested.
        if (inside(p0, p2)) {
            child = 0;
            // Only the kept child's inner edges are taken: one for a corner child, three for the
            // middle one.
            const std::int64_t n = take_edge(m0);
            if (n == kNone) return truncated;
            next = {{c0, m0, m2}, {half(e0, c0), n, half(e2, c0)}, -1};
        } else if (inside(p1, p0)) {
            child = 1;
            const std::int64_t j = take_edge(m1);
            if (j == kNone) return truncated;
            next = {{c1, m1, m0}, {half(e1, c1), j, half(e0, c1)}, -1};
        } else if (inside(p2, p1)) {
            child = 2;
            const std::int64_t k = take_edge(m2);
            if (k == kNone) return truncated;
            next = {{c2, m2, m1}, {half(e2, c2), k, half(e1, c2)}, -1};
        } else {
            child = 3;
            const std::int64_t k = take_edge(m2);
            if (k == kNone) return truncated;
            const std::int64_t n = take_edge(m0);
            if (n == kNone) return truncated;
            const std::int64_t j = take_edge(m1);
            if (j == kNone) return truncated;
            // Edge i joins corner i to the next one, as in the corner children: k lies between m1
            // and m2, n between m2 and m0, j between m0 and m1.
            next = {{m1, m2, m0}, {k, n, j}, -1};
        }
        // The feature tree numbers its children as child does; once a branch ends, -1 is carried
        // through the rest of the descent.
        next.node = t.node >= 0 ? tree.nodes[static_cast<std::size_t>(t.node)].children[child] : -1;
        t = next;
    }

    // The height of the final triangle on the line, at 15 fraction bits.
    std::array<Vec3, 3> p{vertices[t.corners[0]].position, vertices[t.corners[1]].position,
                          vertices[t.corners[2]].position};
    std::uint32_t reach = 0;
    for (const Vec3& q : p) reach |= unsigned_abs(q.x) | unsigned_abs(q.y) | unsigned_abs(q.z);
    const std::uint32_t top = highest_bit(reach);
    // With 14-bit coordinates each product in d is at most 2^29 in size, so the sum of three fits
    // 32 bits.
    const std::uint32_t n = top > 13 ? top - 13 : 0;
    for (Vec3& q : p) q = {sar32(q.x, n), sar32(q.y, n), sar32(q.z, n)};
    const auto [x0, y0, z0] = p[0];
    const auto [x1, y1, z1] = p[1];
    const auto [x2, y2, z2] = p[2];
    auto mul = [](std::int32_t a, std::int32_t b) { return wrapping_mul(a, b); };
    auto sum3 = [](std::int32_t a, std::int32_t b, std::int32_t c) { return wrapping_add(wrapping_add(a, b), c); };
    // Solves p0 + u (p1 - p0) + v (p2 - p0) for x = y = 0, where d2 is -d. For (-4, -4), (8, -4),
    // (-4, 8) the quotients are -48 / -144 and 48 / 144, so both fractions are 10922 of 32,768, a
    // third.
    const std::int32_t d = sum3(mul(wrapping_sub(x0, x1), y2), mul(wrapping_sub(x2, x0), y1), mul(wrapping_sub(x1, x2), y0));
    const std::int32_t n1 = wrapping_sub(mul(x0, y2), mul(x2, y0));
    const std::int32_t d2 = sum3(mul(wrapping_sub(x1, x0), y2), mul(wrapping_sub(x0, x2), y1), mul(wrapping_sub(x2, x1), y0));
    const std::int32_t n2 = wrapping_sub(mul(y1, x0), mul(x1, y0));
    const std::optional<std::int32_t> u = fraction(n1, d), v = fraction(n2, d2);
    if (!u || !v) return Code{kCodeDivide};
    std::int32_t h = wrapping_add(mul(*u, wrapping_sub(z1, z0)), mul(*v, wrapping_sub(z2, z0)));
    // h has 15 fraction bits but lost n coordinate bits, so the net shift is 15 - n to the right.
    // From bit 28 of reach upward n is at least 15 and the shift turns left, which keeps both
    // counts from going negative.
    h = reach < (1u << 28) ? sar32(h, 15 - n) : shl32(h, n - 15);
    // The interpolation gives only the rise from corner 0, so that corner's unshifted z is added
    // back.
    result.distance = wrapping_add(h, vertices[t.corners[0]].position.z);
    result.best = std::min(result.best, result.distance);
    result.hit = true;
    layers = {};
    return result;
}

}  // namespace orv_core::terrain
