// The planet's feature tree and the drawing traversal of the terrain mesh: the corners
// and base edges that every walk starts from (the height query shares them), the faces
// prepared with their features, and the depth-first descent that culls, emits leaves or
// splits each triangle into four.
#include "orv_core/terrain/terrain.hpp"

#include "orv_core/base/little_endian.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model_depth.hpp"

#include <algorithm>

namespace orv_core::terrain {

using namespace orv_core::fixed;
using model_math::Vec3;

namespace {

constexpr std::int64_t kRejectFlags = 15;     // + 4 n, n the OR of three codes
// The pages are single bytes at +0 and +4 of a 12-byte row; only the level count at +8 is a full
// word.
constexpr std::int64_t kFeatureTypes = 335;   // + 12 type: map page, weight page (+4), levels (+8)
constexpr std::int64_t kKindRecords = 503;    // + 48 kind: height mode, selector (+8)
// The two kind tables start 16 bytes apart, so fine entry 4 is the same word as coarse entry 0.
// Adding 8 to a selector steps over one block of four from each: fine entry 8 lies at 1207, just
// after coarse entry 3.
constexpr std::int64_t kFineKinds = 1175;     // + 4 selector: midpoint kind + 1, levels 5 and up
constexpr std::int64_t kCoarseKinds = 1191;   // + 4 selector: levels 0..4
// The mesh records lie end to end: 12 corners of 12 bytes fill 6603 up to 6747, and 20 faces of 24
// bytes fill 6747 up to 7227.
constexpr std::int64_t kCornerUnits = 6603;   // + 12 i: unit vector of corner i
constexpr std::int64_t kFaceRecords = 6747;   // + 24 f: three corners, three base edges
constexpr std::int64_t kBaseEdgeStarts = 7227;  // + 8 e: start corner

using mesh_detail::kNear;
using mesh_detail::kShortDepth;
constexpr std::uint32_t kScreenReach = 7936;
// The budget counts 88 for the empty tree, 24 per added node and 16 per stored feature.
constexpr std::size_t kTreeCost = 4096;
constexpr std::int32_t kLatitudeHeights = 2;  // the height mode that takes corner heights from latitude

// The low half of the word is the first coordinate, the high half the second.
MapCoords unpack(std::uint32_t packed) {
    return {static_cast<std::uint16_t>(packed), static_cast<std::uint16_t>(packed >> 16)};
}

}  // namespace

// --- the feature tree ---------------------------------------------------------------------

Coded<Tree> Tree::build(std::span<const std::uint8_t> data) {
    // Nodes link to each other by index, not by pointer, since the vector may move its elements as
    // it grows. Node 0 is the root, and its children are the faces.
    Tree tree;
    tree.nodes.emplace_back();
    std::size_t cost = 88;
    for (std::size_t at = 0;; at += 16) {
        // The end key needs only its own two bytes, so the full 16 are demanded only once the key
        // is known to be nonzero.
        if (at + 2 > data.size()) return Code{kCodeOutsideData};  // no end key
        const auto key = le::u16(data, at);
        if (key == 0) {
            tree.consumed = at + 2;
            return tree;
        }
        if (at + 16 > data.size()) return Code{kCodeOutsideData};
        const Feature feature{static_cast<std::int16_t>(le::u16(data, at + 2)),
                              {le::u32(data, at + 4), le::u32(data, at + 8), le::u32(data, at + 12)}};

        // The highest set bit p is a marker; below it five bits give the face, then a pair
        // of bits per level; a bit left over is ignored. Keys below 32 name the root.
        std::size_t node = 0;
        // Key 142 is binary 1 00011 10: p is 7, which gives two digits, so the path is face (142
        // >> 2) & 31 = 3 and then child 142 & 3 = 2. With p = 6 there is only the face digit, and
        // bit 0 is the one left over.
        if (key >= 32) {
            const std::uint32_t p = highest_bit(std::uint32_t{key});
            const std::uint32_t digits = (p - 3) / 2;
            for (std::uint32_t d = 0; d < digits; ++d) {
                const std::uint32_t child =
                    d == 0 ? (key >> (p - 5)) & 31u : (key >> (p - 5 - 2 * d)) & 3u;
                // Only the face digit can fail here, since five bits reach 31; the later two-bit
                // digits stay within 0..3.
                if (child >= kFaces) return Code{kCodeOutsideData};
                std::int32_t link = tree.nodes[node].children[child];
                // A node that already holds a feature cannot gain a new child, so the order of the
                // records matters: a deeper key must come before the key of its ancestor. Going
                // through a child that already exists is allowed.
                if (link < 0) {
                    const auto& slots = tree.nodes[node].slots;
                    if (slots[0] >= 0 || slots[1] >= 0) return Code{kCodeTreeConflict};
                    link = static_cast<std::int32_t>(tree.nodes.size());
                    tree.nodes[node].children[child] = link;
                    tree.nodes.emplace_back();
                    cost += 24;
                }
                node = static_cast<std::size_t>(link);
            }
        }
        auto& slots = tree.nodes[node].slots;
        // Slots fill in order, slot 0 first. When both are taken, a further feature for the same
        // node is dropped, is not stored and costs nothing.
        for (std::int32_t& slot : slots) {
            if (slot >= 0) continue;
            slot = static_cast<std::int32_t>(tree.features.size());
            tree.features.push_back(feature);
            cost += 16;
            break;
        }
        if (cost > kTreeCost) return Code{kCodeTreeCost};
    }
}

// --- the walk's start ------------------------------------------------------------------------

std::uint8_t Terrain::place_corners(std::int32_t seed, const Vec3& centre, const std::array<Vec3, 3>& axes,
                                    std::int32_t height_mode) {
    // The seed is carried as unsigned so that its additions wrap modulo 2^32.
    std::uint32_t s = static_cast<std::uint32_t>(seed);
    for (std::size_t i = 0; i < kCorners; ++i) {
        std::array<std::int32_t, 3> unit{};
        for (std::size_t k = 0; k < 3; ++k) {
            const std::optional<std::int32_t> word = table_i32(kCornerUnits + 12 * std::int64_t(i) + 4 * std::int64_t(k));
            if (!word) return kCodeOutsideData;
            unit[k] = *word;
        }
        // One component of the corner in eye space: the unit vector's three 1.31 fractions weight
        // the three axes, so the length of the axes sets the size of the planet.
        auto component = [&](std::int32_t Vec3::*c) {
            return wrapping_add(wrapping_add(mul_1_31(unit[0], axes[0].*c), mul_1_31(unit[1], axes[1].*c)),
                                mul_1_31(unit[2], axes[2].*c));
        };
        Vertex& v = vertices[i];
        v.direction = {component(&Vec3::x), component(&Vec3::y), component(&Vec3::z)};
        v.position = {wrapping_add(centre.x, v.direction.x), wrapping_add(centre.y, v.direction.y),
                      wrapping_add(centre.z, v.direction.z)};
        // A corner nearer than kNear gets no screen position here. descend() keeps to that by
        // dropping or splitting any triangle with such a corner before it reads screen
        // coordinates.
        if (drawing && v.position.z >= kNear) {
            const Vec3& p = v.position;
            std::int32_t x, y;
            // Both branches work out 256 * x / z. A short depth scales the numerator up to keep
            // precision; a large one scales the divisor down, because the shift by 8 could push
            // high bits of x out of the word.
            if (p.z <= kShortDepth) {
                x = div_trunc(shl32(p.x, 8), p.z);
                y = div_trunc(shl32(p.y, 8), p.z);
            } else {
                x = div_trunc(p.x, sar32(p.z, 8));
                y = div_trunc(p.y, sar32(p.z, 8));
            }
            // The view axis lands on (160, 79), and screen y grows downwards while eye y grows
            // upwards.
            std::int32_t sx = wrapping_add(x, 160), sy = wrapping_sub(79, y);
            // Both coordinates are halved together, which roughly keeps their ratio, until they
            // fit 16 bits. The OR is at least as large as either magnitude, so testing it bounds
            // both: (10000, 100) has the OR 10100 and becomes (5000, 50).
            while ((unsigned_abs(sx) | unsigned_abs(sy)) > kScreenReach) {
                sx = sar32(sx, 1);
                sy = sar32(sy, 1);
            }
            v.screen_x = static_cast<std::int16_t>(sx);
            v.screen_y = static_cast<std::int16_t>(sy);
        }
        // The state runs on from corner to corner, so each seeded height depends on the seed and
        // on the corner's place in the order. The shift by 4 keeps seeded heights within 2^27 of
        // zero, while the latitude form gives 0 up to 2^27 - 1.
        s = s + rotl32(rotl32(s, 5) + s, 16);
        v.height = height_mode == kLatitudeHeights ? wrapping_add(sar32(unit[1], 5), 1 << 26)
                                                   : sar32(static_cast<std::int32_t>(s), 4);
    }
    return kGoOn;
}

// face() uses the table's edge numbers directly as indices and the ids returned here are not kept,
// so this relies on running straight after reset(), with the edges taken in table order.
std::uint8_t Terrain::place_base_edges() {
    for (std::size_t e = 0; e < kBaseEdges; ++e) {
        const std::optional<std::int32_t> start = table_i32(kBaseEdgeStarts + 8 * std::int64_t(e));
        if (!start || *start < 0 || *start >= static_cast<std::int32_t>(kCorners)) return kCodeOutsideData;
        if (take_edge(*start) == kNone) return kCodeEdges;
    }
    return kGoOn;
}

// Every index is checked against its pool, so callers can use the corners and edges without
// further tests. The node is not set here; draw() fills it in from the tree.
std::optional<Triangle> Terrain::face(std::size_t f) const {
    Triangle t;
    for (std::size_t k = 0; k < 6; ++k) {
        const std::optional<std::int32_t> word = table_i32(kFaceRecords + 24 * std::int64_t(f) + 4 * std::int64_t(k));
        const auto limit = static_cast<std::int32_t>(k < 3 ? kCorners : kBaseEdges);
        if (!word || *word < 0 || *word >= limit) return std::nullopt;
        if (k < 3)
            t.corners[k] = static_cast<std::uint32_t>(*word);
        else
            t.edges[k - 3] = *word;
    }
    return t;
}

std::optional<Terrain::KindWords> Terrain::kind_words(std::uint32_t kind) const {
    const std::int64_t at = kKindRecords + 48 * std::int64_t{kind};
    const std::optional<std::int32_t> mode = table_i32(at), selector = table_i32(at + 8);
    if (!mode || !selector) return std::nullopt;
    return KindWords{*mode, *selector};
}

// The table stores each kind plus one, so an entry of 0 comes out as -1.
std::optional<Terrain::FaceKinds> Terrain::face_kinds(std::int32_t selector) const {
    const std::optional<std::int32_t> fine = table_i32(kFineKinds + 4 * std::int64_t{selector});
    const std::optional<std::int32_t> coarse = table_i32(kCoarseKinds + 4 * std::int64_t{selector});
    if (!fine || !coarse) return std::nullopt;
    return FaceKinds{wrapping_sub(*coarse, 1), wrapping_sub(*fine, 1)};
}

std::optional<Terrain::FeatureType> Terrain::feature_type(std::int32_t type) const {
    const std::int64_t row = kFeatureTypes + 12 * std::int64_t{type};
    const std::optional<std::uint8_t> page = table_u8(row), weight = table_u8(row + 4);
    const std::optional<std::int32_t> levels = table_i32(row + 8);
    if (!page || !weight || !levels) return std::nullopt;
    return FeatureType{{*page, *weight}, *levels};
}

// The longest axis is the radius. The start size is 21/16 of it, rounded down to an even number: a
// radius of 100 gives 131 and then 130. The product is made in 64 bits so that a large radius
// cannot overflow.
PlanetSize planet_size(const std::array<Vec3, 3>& axes) {
    const std::uint32_t r = std::max({size_length(axes[0]), size_length(axes[1]), size_length(axes[2])});
    return {r, static_cast<std::int32_t>(static_cast<std::uint32_t>(std::uint64_t{r} * 21 / 16) & ~1u)};
}

namespace {

// Sizes of zero or below are treated as 1, so the logarithm is never asked of a word with no set
// bit.
std::int32_t log2_of_size(std::int32_t s) {
    return static_cast<std::int32_t>(highest_bit(static_cast<std::uint32_t>(std::max(s, 1))));
}

}  // namespace

// --- drawing --------------------------------------------------------------------------------

Coded<DrawResult> Terrain::draw(const Planet& planet, std::span<const std::uint8_t> features, const EmitFn& emit) {
    drawing = true;
    Coded<Tree> built = Tree::build(features);
    if (!built.ok()) return Code{built.code()};
    const Tree& tree = built.value();

    const PlanetSize sizes = planet_size(planet.axes);
    const std::uint64_t r = sizes.radius;
    const std::uint64_t d = size_length(planet.centre);
    // The distance is measured from the planet's centre. With a radius of 1600, up to 1700 gives
    // -1, 1701 to 1800 gives 0 and anything farther gives 1.
    const std::int32_t adjust = d <= r + r / 16 ? -1 : d > r + r / 8 ? 1 : 0;
    level_offset = wrapping_add(wrapping_add(planet.detail_bias, log2_of_size(sizes.start)), adjust);

    reset();
    const std::optional<KindWords> kind = kind_words(planet.kind);
    if (!kind) return Code{kCodeOutsideData};
    if (const std::uint8_t code = place_corners(planet.seed, planet.centre, planet.axes, kind->height_mode);
        code != kGoOn)
        return Code{code};
    if (const std::uint8_t code = place_base_edges(); code != kGoOn) {
        // Running out of edges is reported as a result with its flag set, not as an error, so the
        // caller still learns how many feature bytes were consumed.
        if (code == kCodeEdges) return DrawResult{tree.consumed, true};
        return Code{code};
    }

    const bool near = std::int64_t{planet.centre.z} <= 2 * std::int64_t{sizes.radius};
    // The kind selector is built in steps: plus 2 for a near planet, then plus 8 for a face that
    // has a node in the feature tree. Selector 1 becomes 3 when near, and 11 on a face with
    // features.
    const std::int32_t base = wrapping_add(kind->selector, near ? 2 : 0);
    Walk walk;
    walk.tree = &tree;
    walk.emit = &emit;
    // The sea test uses the selector as read from the table, before the near and feature steps are
    // added: 9 gives a sea, 3 does not.
    walk.sea = (kind->selector < 0 || kind->selector > 7) && (kind->selector & 1) != 0;
    walk.depth_shift = planet.depth_shift;
    // The bias shrinks with the planet's depth shift; a shift of 4 leaves 31,250,000. It is added
    // to the first corner's z when a leaf's sort key is made.
    walk.depth_bias = sar32(500000000, static_cast<std::uint32_t>(planet.depth_shift));

    for (std::size_t f = 0; f < kFaces; ++f) {
        std::optional<Triangle> triangle = face(f);
        if (!triangle) return Code{kCodeOutsideData};
        triangle->node = tree.nodes[0].children[f];
        const std::optional<FaceKinds> kinds = face_kinds(wrapping_add(base, triangle->node >= 0 ? 8 : 0));
        if (!kinds) return Code{kCodeOutsideData};
        walk.coarse_kind = kinds->coarse;
        walk.fine_kind = kinds->fine;
        // Each face is prepared just before its own descent. Corners are shared, so a face sees
        // the heights left by the faces before it but not those of the faces after it.
        if (const std::uint8_t code = prepare_face(tree, triangle->corners, triangle->node); code != kGoOn)
            return Code{code};
        const Outcome out = descend(walk, *triangle, 0, sizes.start);
        // Exhaustion ends the whole drawing, not just this face; leaves already emitted stay
        // emitted.
        if (out.kind == Outcome::Exhausted) return DrawResult{tree.consumed, true};
        if (out.kind == Outcome::Error) return Code{out.code};
    }
    return DrawResult{tree.consumed, false};
}

// Refreshes the three corners for the current view, then lets the face's features reshape their
// heights. With both slots filled, slot 1 works on the height that slot 0 left.
std::uint8_t Terrain::prepare_face(const Tree& tree, const std::array<std::uint32_t, 3>& corners, std::int32_t node) {
    for (std::uint32_t c : corners) {
        Vertex& v = vertices[c];
        v.detail = wanted_detail(level_offset, v.position.z);
        classify(v);
    }
    if (node >= 0) {
        for (std::int32_t slot : tree.nodes[static_cast<std::size_t>(node)].slots) {
            if (slot < 0) continue;
            const Feature& feature = tree.features[static_cast<std::size_t>(slot)];
            const std::optional<FeatureType> type = feature_type(feature.type);
            if (!type) return kCodeOutsideData;
            const std::uint8_t page = type->pair.page, weight = type->pair.weight;
            for (std::size_t k = 0; k < 3; ++k) {
                const MapCoords at = unpack(feature.corners[k]);
                // Coordinates outside the 128 by 128 map leave this corner's height as it was.
                // Inside, u = 5 and v = 2 read cell 261.
                if (at.u >= 128 || at.v >= 128) continue;
                const std::uint32_t cell = std::uint32_t{at.v} * 128 + at.u;
                Vertex& v = vertices[corners[k]];
                // A weight of 128 keeps the old height and the signed map byte adds steps of 2^21.
                // A height of 6,400,000 with weight 128 and map byte 3 gives 50,000 * 128 +
                // 6,291,456 = 12,691,456. With weight page 0 the old height counts for only 1/128.
                std::int32_t h = sar32(v.height, 7);
                if (weight != 0) {
                    const std::optional<std::uint8_t> w = map_byte(weight, cell);
                    if (!w) return kCodeOutsideData;
                    h = wrapping_mul(h, std::int32_t{*w});
                }
                const std::optional<std::uint8_t> m = map_byte(page, cell);
                if (!m) return kCodeOutsideData;
                // The shared corner record changes for every face prepared that names it.
                v.height = wrapping_add(h, shl32(std::int32_t{static_cast<std::int8_t>(*m)}, 21));
            }
        }
    }
    // Taken after the features, so it reflects the final height; anything below zero is held at
    // zero.
    for (std::uint32_t c : corners) vertices[c].clamped = std::max(vertices[c].height, 0);
    return kGoOn;
}

// Decides the fate of one triangle: dropped, emitted as a leaf, or handed to split(), which calls
// back here for its four children. A dropped triangle returns go_on like a drawn one, so only
// exhaustion and errors stop the walk.
Outcome Terrain::descend(Walk& walk, const Triangle& t, std::int32_t level, std::int32_t size) {
    const Vertex& v0 = vertices[t.corners[0]];
    const Vertex& v1 = vertices[t.corners[1]];
    const Vertex& v2 = vertices[t.corners[2]];
    const std::array<const Vertex*, 3> v{&v0, &v1, &v2};

    // The margin is how far the triangle may reach from corner 0, the only corner the first tests
    // look at. From level 10 an eighth of the corners' height span is added, scaled by the
    // corner's direction, because size halves at each level while the span need not.
    std::int32_t margin = size;
    if (level >= 10) {
        const std::int32_t high = std::max({v0.clamped, v1.clamped, v2.clamped});
        const std::int32_t low = std::min({v0.clamped, v1.clamped, v2.clamped});
        const Vec3& d = v0.direction;
        const std::int32_t reach =
            wrapping_add(wrapping_add(wrapping_abs(d.x), wrapping_abs(d.y)), wrapping_abs(d.z));
        margin = wrapping_add(margin, low32(mul_wide(sar32(wrapping_sub(high, low), 3), reach) >> 31));
    }
    // The tests below are joined with | and &, not || and &&: their answers follow the
    // terrain, not a pattern, and one branch on the joined answer is mispredicted less
    // often than a branch for each.
    const Vec3& p0 = v0.position;
    const std::int32_t reach_z = wrapping_add(p0.z, margin);
    const bool near_side_behind = reach_z < kNear;
    // A point with |x| equal to z projects 256 pixels from the centre, well past the edge at 160,
    // so this bound is generous. With z = 2000 and margin 1000, an x of 4500 is dropped and an x
    // of 4000 is kept.
    const bool off_sideways = wrapping_sub(wrapping_abs(p0.x), margin) > reach_z;
    const bool off_vertically = wrapping_sub(wrapping_abs(p0.y), margin) > reach_z;
    if (near_side_behind | off_sideways | off_vertically) return Outcome::go_on();

    int low_count = 0;
    for (const Vertex* c : v) low_count += c->height <= 0 ? 1 : 0;
    // A triangle with one or two corners at or below zero crosses the shore. It counts as one
    // level coarser than it is, so the detail and area tests let it split once more.
    const bool straddles = walk.sea && low_count > 0 && low_count < 3;
    const std::int32_t effective = straddles ? wrapping_sub(level, 1) : level;

    bool any_near = false;
    for (const Vertex* c : v) any_near = any_near || c->position.z < kNear;
    if (any_near) {
        // Near triangles never reach the level limit below, so this size test is what ends their
        // recursion: starting from 4000, they split at 4000, 2000, 1000 and 500 and are dropped at
        // 250.
        if (size < 500) return Outcome::go_on();
        auto all = [&](auto test) { return test(*v[0]) && test(*v[1]) && test(*v[2]); };
        auto z_reach = [](const Vertex& c) { return std::int64_t{wrapping_abs(c.position.z)}; };
        // The triangle is dropped only if all three corners lie beyond the same side; corners
        // beyond different sides may still span the view.
        if (all([&](const Vertex& c) { return std::int64_t{c.position.x} > z_reach(c); }) ||
            all([&](const Vertex& c) { return std::int64_t{c.position.x} < -z_reach(c); }) ||
            all([&](const Vertex& c) { return std::int64_t{c.position.y} > z_reach(c); }) ||
            all([&](const Vertex& c) { return std::int64_t{c.position.y} < -z_reach(c); }))
            return Outcome::go_on();
        return split(walk, t, level, size);
    }

    // Twice the signed screen area, positive when the corners run counterclockwise as seen. (0,0),
    // (0,10), (10,0) give 100.
    const std::int64_t area = std::int64_t{v0.screen_x - v1.screen_x} * (v2.screen_y - v0.screen_y) +
                              std::int64_t{v1.screen_y - v0.screen_y} * (v2.screen_x - v0.screen_x);
    const bool coarse_enough = (effective > v0.detail) & (effective > v1.detail) & (effective > v2.detail);
    // A leaf is reached past level 13, when the level is deeper than every corner wants, or when
    // the triangle covers less than 75 pixels at level 9 or deeper. A negative area does not count
    // as small.
    if ((level > 13) | coarse_enough | ((area >= 0) & (area < 150) & (effective >= 9))) {
        for (const std::uint32_t codes : {std::uint32_t(v0.x_code | v1.x_code | v2.x_code),
                                          std::uint32_t(v0.y_code | v1.y_code | v2.y_code)}) {
            const std::optional<std::int32_t> reject = table_i32(kRejectFlags + 4 * std::int64_t(codes & 0xF));
            if (!reject) return Outcome::error(kCodeOutsideData);
            if (*reject != 0) return Outcome::go_on();
        }
        // Triangles turned away or seen edge-on are dropped, except those crossing the shore,
        // which are emitted whatever the sign of their area.
        if (!straddles && area <= 0) return Outcome::go_on();
        const std::uint32_t key =
            model_depth::key({p0.x, p0.y, wrapping_add(p0.z, walk.depth_bias)}, walk.depth_shift);
        const std::optional<Vec3> n = terrain_draw::normal(v0.position, v1.position, v2.position);
        if (!n) return Outcome::error(kCodeDivide);
        const std::uint8_t answer = (*walk.emit)(*this, terrain_draw::Emission{t.corners, *n, key, level});
        // Any answer but kGoOn stops the whole walk and comes back from draw() as an error code.
        if (answer != kGoOn) return Outcome::error(answer);
        return Outcome::go_on();
    }
    if (level >= 2) return split(walk, t, level, size);

    // Levels 0 and 1: a face turned away from the eye by more than about 51 degrees at
    // every corner is dropped before it is split.
    const std::optional<Vec3> n = terrain_draw::normal(v0.position, v1.position, v2.position);
    if (!n) return Outcome::error(kCodeDivide);
    // Normals have a length near 32768, so this stands for -0.625 at level 0 and -0.3125 at level
    // 1.
    const std::int32_t threshold = sar32(-20480, static_cast<std::uint32_t>(level));
    for (const Vertex* c : v) {
        std::int32_t x = c->position.x, y = c->position.y;
        auto z = static_cast<std::uint32_t>(c->position.z);
        const std::uint32_t top = highest_bit(unsigned_abs(x) | unsigned_abs(y) | z);
        // Brings the position down to 14 bits, so that the dot product with the normal and the sum
        // of squares both fit 32 bits. Only the direction matters, as the limit scales with the
        // same shortened length.
        if (top >= 13) {
            x = sar32(x, top - 13);
            y = sar32(y, top - 13);
            z >>= top - 13;
        }
        const auto zs = static_cast<std::int32_t>(z);
        const std::int32_t dot =
            wrapping_add(wrapping_add(wrapping_mul(x, n->x), wrapping_mul(y, n->y)), wrapping_mul(zs, n->z));
        const auto squares = static_cast<std::uint32_t>(std::int64_t{x} * x + std::int64_t{y} * y + std::int64_t{zs} * zs);
        const std::int32_t limit = wrapping_mul(threshold, static_cast<std::int32_t>(model_math::table_root(squares)));
        // One corner passing is enough to split; the face is dropped only when all three fail.
        if (limit <= dot) return split(walk, t, level, size);
    }
    return Outcome::go_on();
}

// Edge k of a triangle joins corner k to corner k + 1, wrapping round to 0, and the children built
// here keep that rule. Feature state is set before the midpoints are made and undone after the
// fourth child. An early return leaves it in place, and draw() then ends the walk.
Outcome Terrain::split(Walk& walk, const Triangle& t, std::int32_t level, std::int32_t size) {
    // What one feature layer needs to be undone: its range of levels and the map coordinates the
    // corners held before.
    struct Saved {
        std::size_t layer = 0;
        std::int32_t from = 0, to = 0;
        std::array<MapCoords, 3> coords{};
    };
    std::array<Saved, 2> saved{};
    std::size_t saved_count = 0;
    const Tree& tree = *walk.tree;
    if (t.node >= 0) {
        const auto& slots = tree.nodes[static_cast<std::size_t>(t.node)].slots;
        for (std::size_t layer = 0; layer < 2; ++layer) {
            if (slots[layer] < 0) continue;
            const Feature& feature = tree.features[static_cast<std::size_t>(slots[layer])];
            const std::optional<FeatureType> type = feature_type(feature.type);
            if (!type) return Outcome::error(kCodeOutsideData);
            Saved& s = saved[saved_count++];
            s.layer = layer;
            s.from = level;
            // Only the levels below 32 exist.
            s.to = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{level} + type->levels, level, kLevels));
            for (std::int32_t l = s.from; l < s.to; ++l) layers[layer][static_cast<std::size_t>(l)] = type->pair;
            for (std::size_t k = 0; k < 3; ++k) {
                Vertex& c = vertices[t.corners[k]];
                s.coords[k] = c.layer[layer];
                c.layer[layer] = unpack(feature.corners[k]);
            }
        }
    }

    const std::int32_t kind = level <= 4 ? walk.coarse_kind : walk.fine_kind;
    const auto [c0, c1, c2] = t.corners;
    const auto [e0, e1, e2] = t.edges;
    // Each edge with its ends and the opposite corner, in the DOS engine's order.
    std::uint8_t code = midpoint(kind, e1, c1, c2, c0, level);
    if (code == kGoOn) code = midpoint(kind, e2, c2, c0, c1, level);
    if (code == kGoOn) code = midpoint(kind, e0, c0, c1, c2, level);
    // Only a full vertex or edge pool counts as exhaustion; other codes are errors.
    if (code == kCodeVertices || code == kCodeEdges) return Outcome::exhausted(code);
    if (code != kGoOn) return Outcome::error(code);
    auto mid = [&](std::int64_t e) { return edges[static_cast<std::size_t>(e)].midpoint; };
    const std::int64_t m0 = mid(e0), m1 = mid(e1), m2 = mid(e2);
    // The inner edges J, K and N, taken in that order.
    const std::int64_t j = take_edge(m1);
    if (j == kNone) return Outcome::exhausted(kCodeEdges);
    const std::int64_t k = take_edge(m2);
    if (k == kNone) return Outcome::exhausted(kCodeEdges);
    const std::int64_t n = take_edge(m0);
    if (n == kNone) return Outcome::exhausted(kCodeEdges);
    // Neighbouring triangles may run along a shared edge in opposite directions, so the half is
    // chosen by the corner it touches, not by position. The first half is the one at the edge's
    // start corner.
    auto half = [&](std::int64_t e, std::uint32_t v) {
        const Edge& r = edges[static_cast<std::size_t>(e)];
        const std::int64_t first = r.first, second = r.second;
        return r.start == v ? first : second;
    };
    auto child_node = [&](std::size_t c) -> std::int32_t {
        return t.node >= 0 ? tree.nodes[static_cast<std::size_t>(t.node)].children[c] : -1;
    };
    auto u = [](std::int64_t v) { return static_cast<std::uint32_t>(v); };
    const std::array<Triangle, 4> children{
        Triangle{{c0, u(m0), u(m2)}, {half(e0, c0), n, half(e2, c0)}, child_node(0)},
        Triangle{{c1, u(m1), u(m0)}, {half(e1, c1), j, half(e0, c1)}, child_node(1)},
        Triangle{{c2, u(m2), u(m1)}, {half(e2, c2), k, half(e1, c2)}, child_node(2)},
        Triangle{{u(m1), u(m2), u(m0)}, {k, n, j}, child_node(3)},
    };
    // The four calls written out: a loop's exit branch, with a whole subtree walked
    // between its tests, was mispredicted at nearly every split.
    const std::int32_t child_level = wrapping_add(level, 1), child_size = sar32(size, 1);
    if (const Outcome out = descend(walk, children[0], child_level, child_size); out.kind != Outcome::GoOn) return out;
    if (const Outcome out = descend(walk, children[1], child_level, child_size); out.kind != Outcome::GoOn) return out;
    if (const Outcome out = descend(walk, children[2], child_level, child_size); out.kind != Outcome::GoOn) return out;
    if (const Outcome out = descend(walk, children[3], child_level, child_size); out.kind != Outcome::GoOn) return out;

    for (std::size_t i = 0; i < saved_count; ++i) {
        const Saved& s = saved[i];
        for (std::int32_t l = s.from; l < s.to; ++l) layers[s.layer][static_cast<std::size_t>(l)] = {};
        for (std::size_t c = 0; c < 3; ++c) vertices[t.corners[c]].layer[s.layer] = s.coords[c];
    }
    // Only the inner edges are released, as no triangle outside this one uses them. The outer
    // three came from the caller and may still serve a neighbour.
    free_edge(j);
    free_edge(k);
    free_edge(n);
    return Outcome::go_on();
}

}  // namespace orv_core::terrain

namespace orv_core::terrain_draw {

using namespace orv_core::fixed;
using model_math::Vec3;

// The cross product of the two sides leaving p0, scaled to a length just under 32768. Swapping p1
// and p2 flips its sign, so corner order matters.
std::optional<Vec3> normal(const Vec3& p0, const Vec3& p1, const Vec3& p2) {
    auto scaled = [](Vec3 v) {
        const std::uint32_t top = highest_bit(unsigned_abs(v.x) | unsigned_abs(v.y) | unsigned_abs(v.z));
        // Each side is cut to 7 bits on its own, which changes its length but hardly its
        // direction. Cross components then stay within 2^15, so their squares sum to less than
        // 2^32 and the later shift by 15 fits in 32 bits.
        if (top >= 7) {
            const std::uint32_t s = top - 6;
            v = {sar32(v.x, s), sar32(v.y, s), sar32(v.z, s)};
        }
        return v;
    };
    const Vec3 a = scaled({wrapping_sub(p1.x, p0.x), wrapping_sub(p1.y, p0.y), wrapping_sub(p1.z, p0.z)});
    const Vec3 b = scaled({wrapping_sub(p2.x, p0.x), wrapping_sub(p2.y, p0.y), wrapping_sub(p2.z, p0.z)});
    const Vec3 n{wrapping_sub(wrapping_mul(a.y, b.z), wrapping_mul(a.z, b.y)),
                 wrapping_sub(wrapping_mul(a.z, b.x), wrapping_mul(a.x, b.z)),
                 wrapping_sub(wrapping_mul(a.x, b.y), wrapping_mul(a.y, b.x))};
    const auto squares = static_cast<std::uint32_t>(std::int64_t{n.x} * n.x + std::int64_t{n.y} * n.y +
                                                    std::int64_t{n.z} * n.z);
    // The root of 32 bits is below 2^16: r is 1..65,536, and a 32-bit dividend over it
    // always gives a 32-bit quotient, so the division is made in 32 bits (the faster one).
    const std::uint32_t r = model_math::table_root(squares) + 1;
    if (r == 0 || r > 0x10000) return std::nullopt;
    const auto divisor = static_cast<std::int32_t>(r);
    return Vec3{shl32(n.x, 15) / divisor, shl32(n.y, 15) / divisor, shl32(n.z, 15) / divisor};
}

}  // namespace orv_core::terrain_draw
