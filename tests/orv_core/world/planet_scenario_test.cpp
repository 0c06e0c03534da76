// A synthetic system from placement to a planet's draw queue: a barycentre with its pair of
// stars, a planet shaped as a terrain sphere, a station and a starport on the planet; an
// object set on the planet's surface; the planet drawn from above that object.
#include "orv_core/base/little_endian.hpp"
#include "orv_core/terrain/surface.hpp"
#include "orv_core/terrain/terrain_emit.hpp"
#include "orv_core/terrain/terrain_haze.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/object_record.hpp"
#include "orv_core/world/objects.hpp"
#include "support/render/payloads.hpp"
#include "support/terrain/body_list.hpp"
#include "support/terrain/collision_program.hpp"
#include "support/terrain/terrain_tables.hpp"
#include "support/world/model_tables.hpp"
#include "support/world/object_bytes.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace orv_core {
namespace {

using orv_test::terrain::BodyList;
using orv_test::terrain::CollisionProgram;
using orv_test::terrain::FeatureData;
using orv_test::terrain::feature_key;
using orv_test::terrain::Mix;
using orv_test::terrain::ShapeBook;
using orv_test::terrain::TerrainMaps;
using orv_test::terrain::TerrainTables;
using orv_test::world::ModelRecord;
using orv_test::world::ModelTables;
using orv_test::world::RecordBytes;
using model_math::Vec3;

// The table is built on the first call and lives until the program ends, so the placement and both
// draws share one set of sines.
const model_math::SineTable& sine() {
    static const model_math::SineTable table = *model_math::SineTable::from_bytes(orv_test::render::sine_table_bytes());
    return table;
}

constexpr std::uint32_t kPlanetModel = 122, kStarModel = 140, kStationModel = 70, kPortModel = 83, kObjectModel = 30;

// The remainders by 9 in the mixes keep their first and third numbers within 0 to 8, the index
// range of the nine-entry palette. The second and fourth numbers add up to 16 in each mix: 8 and 8
// for the bands, 16 and 0 for the others.
TerrainTables planet_tables() {
    TerrainTables t;
    std::array<std::uint32_t, 9> palette{};
    // Three bytes are packed with the lowest first, so i = 3 gives 5 | 4 << 8 | 3 << 16 =
    // 0x030405.
    for (std::uint32_t i = 0; i < 9; ++i) palette[i] = (i + 2) | (i + 1) << 8 | i << 16;
    t.kind(0, 0, 0, palette);
    for (std::int32_t s : {0, 2, 8, 10}) t.selector(s, 16, 16);  // every column: sphere, coast, relief, sea, layers
    t.feature_type(0, 1, 2, 4);
    for (std::uint32_t r = 0; r < 21; ++r)
        for (std::uint32_t k = 0; k < 7; ++k) t.band(r, k, Mix{(r + k) % 9, 8, (r + 2 * k) % 9, 8});
    for (std::uint32_t i = 0; i < 22; ++i) t.mix22(i, Mix{i % 9, 16, 0, 0});
    for (std::uint32_t i = 0; i < 32; ++i) t.mix32(i, Mix{(i + 3) % 9, 16, 0, 0});
    return t;
}

// Owns every input of the scenario. Contexts and placements made from it refer back to its
// members, so it has to outlive them.
struct System {
    System() {
        block = orv_test::world::block_with_template(329, RecordBytes{}).bytes();
        galaxy.emplace(*galaxy::Tables::from_bytes(block));
        // Scale 16: radius 0x4000 x 2^8 = 2^22, the terrain sphere's 64 x 2^16.
        models.model(kPlanetModel, ModelRecord{16, 0, 0, 1, 0x4000, 0x3000, 0, 0})
            .model(kStarModel, ModelRecord{16, 0, 0, 0, 0x4000, 0x4000, 0, 0})
            .model(kStationModel, ModelRecord{8, 0, 0, 0, 0x4000, 0x4000, 0, 0})
            .model(kPortModel, ModelRecord{8, 0, 0, 0, 0x100, 0x100, 0, 0})
            .model(kObjectModel, ModelRecord{8, 0, 0, 0, 0x100, 0x100, 0, 0});
        // Filled before the shapes, because the planet's collision program below takes these
        // bytes. The draw reads the same stream, so the ground that objects settle on and the
        // ground that is drawn come from one set of features.
        features = FeatureData{}
                       .feature(feature_key(3), 0, {{{10, 10}, {60, 20}, {30, 70}}})
                       .feature(feature_key(7, {2}), 0, {{{0, 0}, {127, 0}, {0, 127}}})
                       .end()
                       .bytes();
        // Three of the records hold 64, each in a different component. With the planet's scale of
        // 16 this is the 64 x 2^16 that matches the radius in its model record.
        const std::vector<std::uint8_t> vertices = orv_test::render::vertex_records(
            {{0, 0, 0, 0}, {0, 64, 0, 0}, {0, 0, 64, 0}, {0, 0, 0, 0}, {0, 0, 0, 64}});
        // Clear above the terrain, a touch below it.
        book.add_shape(kPlanetModel, {vertices, {}, CollisionProgram{}.terrain(0x82, 0, 2, 4, 8, 0, features, 6).any_plane(1, {}).end().bytes(), {}, 16, 0})
            .add_shape(kPortModel, {{}, {}, CollisionProgram{}.end().bytes(), {}, 8, 0})
            .add_shape(kObjectModel, {{}, {}, CollisionProgram{}.end().bytes(), {}, 8, 0});
        TerrainMaps m;
        for (std::uint32_t v = 0; v < 128; ++v)
            for (std::uint32_t u = 0; u < 128; ++u) {
                // The first map holds 0 to 63 and the second 1 to 3, never 0. At u = 10, v = 5
                // they get 85 % 64 = 21 and 1 + 15 % 3 = 1.
                m.cell(1, u, v, static_cast<std::uint8_t>((u * 7 + v * 3) % 64));
                m.cell(2, u, v, static_cast<std::uint8_t>(1 + (u + v) % 3));
            }
        maps = m.bytes();
        list.port_base = 1;
        // A parent is the position of a body in this list, counted from 1, and not its seed: the
        // station and the port name 4, the planet, whose seed is a large number. Moving or
        // inserting a body means renumbering the parents. The two stars share radius and period,
        // and their phases differ by 0x8000, half of a 16-bit range.
        bodies = BodyList{}
                     .body({.seed = 1, .body_type = 0, .name = "Pair"})
                     .body({.seed = 2, .parent = 1, .body_type = 15, .model = kStarModel, .orbit_radius = 0x00304000,
                            .orbit_period = 0x00284000, .name = "Ardent"})
                     .body({.seed = 3, .parent = 1, .body_type = 15, .model = kStarModel, .orbit_radius = 0x00304000,
                            .orbit_phase = 0x8000, .orbit_period = 0x00284000, .name = "Bellow"})
                     .body({.seed = 0x6A09E667, .parent = 2, .body_type = 5, .model = kPlanetModel, .orbit_radius = 0x00384000,
                            .orbit_phase = 0x1234, .orbit_period = 0x00304000, .orbit_longitude = 0x0800, .name = "Cardo",
                            .spin = 4, .tilt = 0x0300})
                     .body({.seed = 5, .parent = 4, .body_type = 32, .model = kStationModel, .orbit_radius = 0x00244000,
                            .orbit_period = 0x00224000, .name = "Cardo High"})
                     .body({.seed = 6, .parent = 4, .body_type = 35, .model = kPortModel, .orbit_phase = 0x2000,
                            .orbit_longitude = 0x1000, .name = "Cardo Port"})
                     .bytes();
    }
    surface::Context context() const { return {&book, tables, maps, 1}; }
    // The context is passed on by pointer, so the caller keeps it alive as long as the placement;
    // the test holds both as locals, the context first.
    objects::Placement placement(const surface::Context* c) const { return {*galaxy, models.models(), sine(), c}; }

    std::vector<std::uint8_t> block;
    // Empty until the constructor has filled the block it is read from.
    std::optional<galaxy::Tables> galaxy;
    ModelTables models;
    ShapeBook book;
    // Built by its initializer, before the constructor body runs.
    std::vector<std::uint8_t> tables = planet_tables().bytes();
    std::vector<std::uint8_t> maps;
    std::vector<std::uint8_t> features;
    std::vector<std::uint8_t> bodies;
    objects::PhysList list;
};

using Matrix3 = std::array<std::array<double, 3>, 3>;

// The planet seen from a camera 1.2 radii above the object, looking at the planet's centre:
// the limb and its atmosphere in view, the near ground in fine depth keys, the far ground
// in coarse ones.
struct View {
    // The planet and its haze carry the same centre and axes in camera space. If one is moved
    // without the other, the atmosphere no longer fits the globe.
    terrain::Planet planet;
    terrain_haze::HazeParameters haze;
};

// The second row of the object's matrix serves as its up direction. Rows are fixed-point numbers
// with 2^31 for 1.0, hence the division, and the result is normalized again to remove rounding.
// The eye is 2.2 radii from the centre along it, and all work is done in doubles until to_camera
// rounds.
View view_from(const objects::Standing& object, const object_record::ObjectRecord& planet, std::int64_t radius) {
    std::array<double, 3> up{};
    for (std::size_t k = 0; k < 3; ++k) up[k] = object.rows[3 + k] / 2147483648.0;
    const double norm = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
    for (double& c : up) c /= norm;
    const double r = static_cast<double>(radius);
    std::array<double, 3> eye{};
    for (std::size_t k = 0; k < 3; ++k) eye[k] = up[k] * 2.2 * r;
    // Camera rows: right, up, forward (toward the centre).
    const std::array<double, 3> f{-up[0], -up[1], -up[2]};
    // The helper must not be nearly parallel to the forward row, or the cross product shrinks
    // towards zero and dividing by its length blows up. Below 0.9 the z axis leaves a length of at
    // least about 0.43; otherwise the x axis is far enough away.
    const std::array<double, 3> helper = std::abs(f[2]) < 0.9 ? std::array<double, 3>{0, 0, 1} : std::array<double, 3>{1, 0, 0};
    auto cross = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    std::array<double, 3> right = cross(helper, f);
    const double rn = std::sqrt(right[0] * right[0] + right[1] * right[1] + right[2] * right[2]);
    for (double& c : right) c /= rn;
    // Both factors are perpendicular and of length one, so this row needs no normalizing.
    const std::array<double, 3> cam_up = cross(f, right);
    const Matrix3 m{right, cam_up, f};
    // Rotates without moving the origin. Positions must therefore be given relative to the eye,
    // while directions such as the axes go in as they are.
    auto to_camera = [&](const std::array<double, 3>& v) {
        Vec3 out;
        std::int32_t* c[3] = {&out.x, &out.y, &out.z};
        for (std::size_t i = 0; i < 3; ++i) *c[i] = static_cast<std::int32_t>(std::lround(m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2]));
        return out;
    };
    View v;
    v.planet.kind = 0;
    v.planet.seed = static_cast<std::int32_t>(planet.seed);
    // The forward row points straight at the centre, so this comes out at about (0, 0, 2.2 r),
    // which for r = 4194304 is z = 9227469.
    v.planet.centre = to_camera({-eye[0], -eye[1], -eye[2]});
    for (std::size_t k = 0; k < 3; ++k) {
        std::array<double, 3> axis{};
        // Each axis is a row of the planet's matrix stretched to the length of the radius, not a
        // unit vector.
        for (std::size_t j = 0; j < 3; ++j) axis[j] = planet.rows[3 * k + j] / 2147483648.0 * r;
        v.planet.axes[k] = to_camera(axis);
    }
    v.planet.depth_shift = 11;
    v.haze.centre = v.planet.centre;
    v.haze.axes = v.planet.axes;
    // The test expects this same number back in the first haze result.
    v.haze.atmosphere = 0x08000000;
    v.haze.step_base = 0x1000;
    v.haze.light = {0, 0, 32768};
    v.haze.atmosphere_colour = {4, 6, 12};
    // Runs from {15, 12, 8} down to {8, 5, 8}; with eight shades neither subtraction drops below
    // zero.
    for (std::uint8_t i = 0; i < 8; ++i) v.haze.shades[i] = {static_cast<std::uint8_t>(15 - i), static_cast<std::uint8_t>(12 - i), 8};
    return v;
}

struct Drawn {
    std::vector<std::uint32_t> words;
    std::vector<terrain_emit::Header> headers;
    terrain_emit::PlanetResult result;
};

// Terrain, sky and queue are made anew for each call, so nothing carries over from one draw to the
// next, and the test can compare two draws word for word. A failed draw is reported but does not
// stop here: the caller then gets the words queued so far with a default result.
Drawn draw(const System& s, const View& v) {
    terrain::Terrain t = terrain::Terrain::create(s.tables, s.maps);
    terrain_emit::SurfaceParameters surface;
    surface.light = v.haze.light;
    surface.shades = v.haze.shades;
    surface.body_colour = {3, 4, 5};
    terrain_haze::Sky sky{0, {0, 0, 8}};
    terrain_emit::Queue queue;
    const terrain::Coded<terrain_emit::PlanetResult> r =
        terrain_emit::draw_planet(t, v.planet, s.features, surface, v.haze, 8, sine(), sky, queue);
    EXPECT_TRUE(r.ok()) << (r.ok() ? 0 : int(r.code()));
    return {queue.words, queue.headers(), r.ok() ? r.value() : terrain_emit::PlanetResult{}};
}

// Gives the length in words, including the first word, of the record that starts at the given
// index. Zero means an unknown kind, which the caller has to stop on.
std::size_t record_length(std::uint32_t first, const std::vector<std::uint32_t>& words, std::size_t at) {
    switch (first) {
        case terrain_emit::kFlatRecord: return 5;
        case terrain_emit::kQuadRecord: return 13;
        case terrain_emit::kQuadBandRecord: return 22;
        case terrain_emit::kSlotsRecord: return 12;
        // This kind has two lengths, and its eighth word tells which one applies.
        case terrain_emit::kBandRecord: return words[at + 7] == 95 ? 25 : 20;
        case terrain_emit::kInnerHazeRecord: return 6;
        default: return 0;
    }
}

TEST(PlanetScenario, FromPlacementToTheDrawQueue) {
    System s;
    const surface::Context context = s.context();
    const objects::Placement placement = s.placement(&context);
    const std::uint64_t epoch = 0x000012C000000000ull;
    EXPECT_TRUE(placement.create(s.list, s.bodies, epoch).empty()) << "the starport settles";
    // Adds one to the upper 32 bits of the time, from 0x12C0 to 0x12C1. The records below are read
    // after this step, so they show the advanced positions.
    placement.advance(s.list, epoch + 0x100000000ull);

    // Slots from 114 down: the barycentre, the stars, the planet, the station, the port.
    const std::uint8_t planet_slot = 111, port_slot = 109;
    EXPECT_EQ(s.list.kind(114), objects::kBarycentre);
    EXPECT_EQ(s.list.kind(planet_slot), objects::kGeneratedBody);
    EXPECT_EQ(s.list.kind(110), objects::kStation);
    EXPECT_EQ(s.list.kind(port_slot), objects::kStarport);
    const object_record::ObjectRecord planet = s.list.record(planet_slot);
    const object_record::ObjectRecord port = s.list.record(port_slot);
    // The parent, given as list position 4, is now a slot number: 114 - 3 = 111.
    EXPECT_EQ(port.parent, planet_slot);
    // The port stands on the terrain: about one radius from the planet's centre.
    const double radius = static_cast<double>(planet.agent.radius_a);
    // 0x4000 x 2^8 is exact in a double, so plain equality is fine. The distances and the view
    // below are scaled by this radius, hence the hard stop.
    ASSERT_EQ(radius, 4194304.0);
    // The planet's own position is not subtracted, since the port's coordinates are relative to
    // its parent.
    const double port_distance = std::hypot(static_cast<double>(port.position[0]), static_cast<double>(port.position[1]),
                                            static_cast<double>(port.position[2]));
    EXPECT_NEAR(port_distance / radius, 1.0, 0.02);

    const std::optional<objects::Standing> object = placement.surface_object(s.list, planet_slot, kObjectModel, 0x3000, 0x0400);
    ASSERT_TRUE(object.has_value());
    const double object_distance = std::hypot(static_cast<double>(object->position[0]), static_cast<double>(object->position[1]),
                                              static_cast<double>(object->position[2]));
    EXPECT_NEAR(object_distance / radius, 1.0, 0.02);

    const View v = view_from(*object, planet, planet.agent.radius_a);
    const Drawn first = draw(s, v);
    EXPECT_FALSE(first.result.walk.truncated);
    // The walk must read the feature stream to its last byte, end mark included.
    EXPECT_EQ(first.result.walk.consumed, s.features.size());
    EXPECT_EQ(first.result.haze[0], 0x08000000);

    // The header chain reaches every entry, and the entries, each a header, a link and
    // records of the six kinds (or one bracket of them), fill the queue.
    std::vector<std::size_t> starts;
    for (const terrain_emit::Header& h : first.headers) starts.push_back(h.index);
    // Sorting puts the entries in queue order, whatever order the headers come in, so that each
    // can be checked against the end of the one before.
    std::sort(starts.begin(), starts.end());
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.front(), 0u);
    std::map<std::uint32_t, int> kinds;
    std::size_t at = 0;
    for (std::size_t e = 0; e < starts.size(); ++e) {
        ASSERT_EQ(at, starts[e]) << "entry " << e;
        const std::uint32_t link = first.words[at + 1];
        // Each entry links back to the one queued before it, and the first holds 0. With a flat
        // record and then a quad record, entries start at 0, 2 + 5 = 7 and 7 + 2 + 13 = 22, and
        // the links are 0, tag | 0 and tag | 7.
        EXPECT_EQ(link, e == 0 ? 0u : (terrain_emit::kLinkTag | static_cast<std::uint32_t>(starts[e - 1]))) << e;
        at += 2;
        const bool bracket = first.words[at] == terrain_emit::kBracketOpen;
        if (bracket) ++at;
        // Without a bracket the flag lets the body run exactly once. With one, the flag starts
        // false and the loop goes on until the closing word, so an empty bracket gives no records.
        for (bool one = !bracket; one || (bracket && first.words[at] != terrain_emit::kBracketClose); one = false) {
            const std::size_t length = record_length(first.words[at], first.words, at);
            // A length of zero would leave the index where it is and, inside a bracket, loop
            // forever.
            ASSERT_NE(length, 0u) << "a record of another kind at word " << at << ": " << std::hex << first.words[at] << " after " << first.words[at - 1] << " entry " << std::dec << e << " of " << starts.size();
            ++kinds[first.words[at]];
            at += length;
        }
        if (bracket) ++at;
    }
    // No words may be left over after the last entry.
    EXPECT_EQ(at, first.words.size());
    const std::set<std::uint32_t> six{terrain_emit::kFlatRecord,     terrain_emit::kQuadRecord, terrain_emit::kQuadBandRecord,
                                      terrain_emit::kSlotsRecord,    terrain_emit::kBandRecord, terrain_emit::kInnerHazeRecord};
    std::set<std::uint32_t> seen;
    for (const auto& [kind, count] : kinds) seen.insert(kind);
    // The scene has to bring out every kind at least once, so a change to the camera, maps or
    // features can fail here although the queue is well formed.
    EXPECT_EQ(seen, six);

    // The same inputs give the same bytes.
    const Drawn second = draw(s, v);
    EXPECT_EQ(second.words, first.words);
}

}  // namespace
}  // namespace orv_core
