/*
 * Tests how navigation's bodies reach the surface and collision code: their conversion for the
 * collision query, the clearance of an external camera, and a surface site built from cached
 * payloads. CameraWorld holds a navigator, a shape book and the terrain payloads together; a test
 * puts bodies into the navigator and asks about a camera and a ship placed in millimetres. The
 * solid model reports contact at every point, so a clear answer near it shows that it was not
 * tested at the camera.
 */
#include "orvane/navigation/surface_sites.hpp"

#include "orv_core/base/little_endian.hpp"
#include "orvane/navigation/navigator.hpp"
#include "support/navigation/live_world.hpp"
#include "support/traffic/pad_table.hpp"
#include "support/navigation/world_cache.hpp"
#include "support/player/landing_world.hpp"
#include "support/terrain/collision_program.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

namespace nav = orvane::navigation;
namespace test = orv_test::navigation;
using nav::Kind;
using nav::Navigator;
using nav::Triple64;

TEST(LandingBody, FieldsFromTheBody) {
    struct Case {
        Kind kind;
        std::uint8_t station, starport;
    };
    // Both port kinds become object type 1, but only the starport sets the starport field; planets
    // and moons set neither.
    constexpr Case kCases[] = {{Kind::Starport, 1, 1}, {Kind::Station, 1, 0}, {Kind::Planet, 0, 0}, {Kind::Moon, 0, 0}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : kCases) {
        nav::Body b = test::body({.kind = c.kind, .position = {1, -2, 3}, .radius = 7'000'000});
        b.second_radius = 6'000'000;
        // Entry 3 supplies the model, entry 4 the hull word (0xFFFFFFF0 read as signed is -16) and
        // entry 5 the mass.
        b.words = {11, 12, 13, 86, 0xFFFFFFF0, 0x12345678};
        b.axes = {{{1.0, -1.0, 0.5}, {nan, 2.0, -2.0}, {0, 1e-12, -0.25}}};
        orv_core::objects::ModelInfo model{};
        model.flags = 0x50;
        model.surface = true;
        const auto r = nav::landing_body(b, model);
        orv_core::frames::Body want{};
        want.position = {1, -2, 3};
        want.radius_a = 7'000'000;
        want.radius_b = 6'000'000;
        want.mass = 0x12345678;
        // Axes are scaled by 2^31 - 1 and cut toward zero: 0.5 gives 1,073,741,823.5, so
        // 1,073,741,823. Values out of range stop at the 32-bit limits, which is why -2.0 ends one
        // lower than -1.0, and a NaN becomes 0.
        want.orientation = {{{2'147'483'647, -2'147'483'647, 1'073'741'823},
                             {0, 2'147'483'647, -2'147'483'647 - 1},
                             {0, 0, -536'870'911}}};
        want.model = 86;
        want.hull_word = -16;
        want.slot = 2;
        want.object_type = c.station;
        want.class_ = 0x85;
        want.starport = c.starport;
        EXPECT_EQ(r, want) << static_cast<int>(c.kind);
    }
}

constexpr std::uint32_t kPortModel = 86;     // a 'V' starport: pads from entry 0
constexpr std::uint32_t kSolidModel = 100;   // every point inside: contact
constexpr std::uint32_t kNoShapeModel = 101;

struct CameraWorld {
    orv_test::player::LandingWorld landing;  // the terrain payloads
    orv_test::terrain::ShapeBook book;
    Navigator n;

    CameraWorld() {
        // The solid model's collision program holds nothing but its end, which counts as contact
        // wherever the point is. The other two models get a record but no shape, so their hulls
        // cannot block the camera.
        book.add_shape(kSolidModel, {{}, {}, orv_test::terrain::CollisionProgram{}.end().bytes(), {}, 0, 0})
            .add_model(kSolidModel, {})
            .add_model(kNoShapeModel, {})
            .add_model(kPortModel, {});
        // Each bay's pad lies 1,000 pad units above the one before, which the held-bay check in
        // AboveThePadPlane depends on.
        n.pads = orv_test::traffic::stepped_pads(40'000, 0, 1'000, -7);
    }
    // The context points at this object's book, so it must not outlive the CameraWorld.
    orv_core::surface::Context context() const { return {&book, landing.tables, landing.maps, 1}; }
    bool clear(const Triple64& camera_mm, const Triple64& ship_mm) const {
        // Flight positions count in units of 9,700 mm; converting here lets the cases give their
        // distances in millimetres.
        const auto flight = [](const Triple64& p) {
            return nav::FlightPoint{static_cast<double>(p[0]) / 9'700.0, static_cast<double>(p[1]) / 9'700.0,
                                    static_cast<double>(p[2]) / 9'700.0};
        };
        return nav::external_camera_is_clear(flight(camera_mm), flight(ship_mm), n, context());
    }
};

TEST(CameraClearance, NoCandidateIsClearWithoutTerrain) {
    Navigator n = test::navigator_of({test::body({.kind = Kind::Planet, .position = {0, 0, 0}, .radius = 1'000'000, .model = kSolidModel}),
                                      test::body({.kind = Kind::Star, .position = {0, 0, 50'000}, .radius = 1'000'000'000, .model = kSolidModel})});
    orv_test::terrain::ShapeBook book;
    book.add_shape(kSolidModel, {{}, {}, orv_test::terrain::CollisionProgram{}.end().bytes(), {}, 0, 0})
        .add_model(kSolidModel, {});
    const orv_core::surface::Context bare{.shapes = &book, .tables = {}, .maps = {}, .detail_bias = 1};
    // 1,000,260 mm from the planet's centre and inside the star: nothing to test.
    const nav::FlightPoint at{0, 1'000'300.0 / 9'700.0, 0};
    // Both bodies are solid, so testing either one would give false. The point lies 1,000,300 mm
    // from the planet's centre, past its radius + 250, and the star is passed over although the
    // point is inside it, so the empty tables and maps do no harm.
    EXPECT_TRUE(nav::external_camera_is_clear(at, at, n, bare));
}

TEST(CameraClearance, SolidHullsAndModelsWithoutShape) {
    struct Case {
        std::uint32_t model;
        std::int64_t y;  // of the camera, the ship beside it
        bool clear;
    };
    constexpr Case kCases[] = {
        {kSolidModel, 1'000'249, false},  // within radius + 250: tested, and inside
        {kSolidModel, 1'000'300, true},   // a candidate for the ship's reach, not tested at the camera
        {kNoShapeModel, 0, true},
    };
    for (const Case& c : kCases) {
        CameraWorld w;
        w.n.bodies = {test::body({.kind = Kind::Planet, .position = {0, 0, 0}, .radius = 1'000'000, .model = c.model})};
        // The ship sits 100 mm nearer the centre than the camera. In the second case it is at
        // 1,000,200, inside the limit of 1,000,250, while the camera at 1,000,300 is outside, and
        // the camera's own distance decides.
        EXPECT_EQ(w.clear({0, c.y, 0}, {0, c.y - 100, 0}), c.clear) << c.model << " " << c.y;
    }
}

TEST(CameraClearance, AboveThePadPlane) {
    // The ship on bay 0's pad of a starport without a shape; a solid planet below whose
    // surface reaches the ship but not the camera, so that only the pad plane decides.
    CameraWorld probe;
    probe.n.bodies = {test::body({.kind = Kind::Starport, .position = {0, 0, 0}, .radius = 100'000'000,
                                  .model = kPortModel, .pads = true})};
    // The port stands at the origin, so the pad's offset is also its position in the world.
    const Triple64 pad = *probe.n.bodies[0].pad_offset(*probe.n.pads, 0, 0, false);
    struct Case {
        std::int64_t above;
        bool clear;
    };
    constexpr Case kCases[] = {{200, false}, {249, false}, {260, true}};
    for (const Case& c : kCases) {
        CameraWorld w;
        w.n.bodies = probe.n.bodies;
        // The centre lies 1,000,400 below the pad, so a camera 200 above the pad is 1,000,600
        // away, beyond the 1,000,250 within which the planet is tested. A refusal therefore comes
        // from the pad plane, whose limit falls between 249 and 260.
        w.n.bodies.push_back(test::body({.kind = Kind::Planet, .position = {pad[0], pad[1] - 1'000'400, pad[2]},
                                         .radius = 1'000'000, .model = kSolidModel}));
        EXPECT_EQ(w.clear({pad[0], pad[1] + c.above, pad[2]}, pad), c.clear) << c.above;
    }

    // The pad of the bay the player holds there: bay n's lies 1,000 n pad units higher,
    // so the camera clear of bay 0's plane is below it.
    CameraWorld held;
    held.n.bodies = probe.n.bodies;
    held.n.bodies.push_back(test::body({.kind = Kind::Planet, .position = {pad[0], pad[1] - 1'000'400, pad[2]},
                                        .radius = 1'000'000, .model = kSolidModel}));
    // The port was copied in before the planet was added, so it is still body 0.
    auto& port = held.n.starport(0);
    // In bay 0 the player's pad plane would be the one tested above, and a camera 260 over it
    // would be clear.
    ASSERT_NE(port.allocate(nav::kPlayerBayKey).bay, 0);
    EXPECT_FALSE(held.clear({pad[0], pad[1] + 260, pad[2]}, pad));
}

TEST(SurfaceSite, NoneWithoutAPayload) {
    const char* const kAssets[] = {"base:world/system-tables", "base:text/names", "base:model/records",
                                   "base:ship/stats", "base:gameplay/tables", "base:math/sine",
                                   "base:terrain/tables", "base:terrain/maps"};
    nav::Entry entry;
    entry.code = 0x02A3D715;
    for (const char* asset : kAssets) {
        // A new cache for each asset means that exactly one payload is missing at a time; a
        // removal must not carry over to the next round.
        test::WorldCache world;
        // The tables get the same code as the entry, so that the two agree and the removed asset
        // is the difference under test.
        world.systems.dos_u32(20496, entry.code);
        auto cache = world.payloads();
        cache.remove(asset);
        EXPECT_EQ(nav::surface_site(cache, entry, 0, 0, 1, {.model = 119, .b = 0, .c = 0}), std::nullopt) << asset;
    }
}

}  // namespace
