// Landing-body records and the external camera's clearance. Surface sites are placed by
// the system pipeline they share with the body generation (system_bodies.cpp).
#include "orvane/navigation/surface_sites.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/npc/vector_math.hpp"
#include "orv_core/terrain/terrain.hpp"
#include "orvane/navigation/navigator.hpp"

#include <cmath>
#include <vector>

namespace orvane::navigation {

namespace vm = orv_core::vector_math;
namespace surface = orv_core::surface;
using orv_core::decimal::round_saturating;
using orv_core::decimal::to_saturating;

namespace {

constexpr double kFlightUnit = 9'700.0;   // millimetres in a flight-model unit
// Serves both as the least height over a pad and as the margin added to body radii in the distance
// tests.
constexpr double kPadClearance = 250.0;   // millimetres above the pad plane

// Rounds to whole millimetres: 2.5 units become 24,250. Coordinates beyond 64 bits are clamped
// instead of overflowing.
Triple64 to_world(const FlightPoint& p) {
    return {round_saturating<std::int64_t>(p[0] * kFlightUnit), round_saturating<std::int64_t>(p[1] * kFlightUnit),
            round_saturating<std::int64_t>(p[2] * kFlightUnit)};
}

// A body that passed the first distance test, with its hull and shape kept for the contact test.
// The index refers to the navigator's body list, which must not change in between.
struct Candidate {
    std::size_t index = 0;
    surface::Hull hull;
    surface::Shape shape;
};

}  // namespace

orv_core::frames::Body landing_body(const Body& body, const orv_core::objects::ModelInfo& model) {
    orv_core::frames::Body out{};
    out.position = body.position;
    out.radius_a = body.radius;
    out.radius_b = body.second_radius;
    out.mass = body.words[5];
    // Axis components are scaled by 2^31 - 1, so 1.0 maps to the largest 32-bit value, and one
    // slightly above 1.0 through rounding is clamped there instead of turning negative.
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            out.orientation[r][c] = to_saturating<std::int32_t>(body.axes[r][c] * 2'147'483'647.0);
    out.model = body.words[3];
    out.hull_word = static_cast<std::int32_t>(body.words[4]);
    out.slot = 2;
    // A station and a starport both get 1 here; the starport field below tells them apart.
    out.object_type = is_port(body.kind) ? 1 : 0;
    out.class_ = model.class_byte();
    out.starport = body.kind == Kind::Starport ? 1 : 0;
    return out;
}

// Tests run from cheap to costly: bodies within reach, then the pad plane of the nearest starport,
// then hull and terrain contact. The first failure answers false, and passing them all answers
// true.
bool external_camera_is_clear(const FlightPoint& camera, const FlightPoint& ship, const Navigator& navigator,
                              const surface::Context& context) {
    const Triple64 s = to_world(ship);
    const double d = std::hypot(camera[0] - ship[0], camera[1] - ship[1], camera[2] - ship[2]) * kFlightUnit;
    const std::vector<Body>& bodies = navigator.bodies;

    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const Body& b = bodies[i];
        if (b.kind == Kind::Star || !context.shapes) continue;
        // The camera is d from the ship, so a body can only touch it if the ship lies within
        // radius + d of the centre, plus the margin. For a radius of 50,000 mm and a camera 2
        // units away, that is 50,000 + 19,400 + 250 = 69,650 mm. The negated comparison also skips
        // a distance that is not a number.
        if (!(vm::distance(b.position, s) <= static_cast<double>(b.radius) + d + kPadClearance)) continue;
        const auto info = context.shapes->model(b.model());
        if (!info) continue;
        auto shape = context.shapes->shape(b.model());
        if (!shape) continue;
        candidates.push_back({i, surface::Hull::from_body(landing_body(b, *info)), *shape});
    }
    // Without a shape library no candidate is ever added, so this return also guards the
    // dereference of context.shapes further down.
    if (candidates.empty()) return true;

    // The pad plane of the starport the ship is beside: the pad of the bay the player
    // holds there, else bay 0's.
    std::optional<std::size_t> port;
    double port_distance = 0;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        if (bodies[i].kind != Kind::Starport) continue;
        const double to_port = vm::distance(bodies[i].position, s);
        if (!(to_port <= static_cast<double>(bodies[i].radius) + d)) continue;
        // The strict comparison keeps the earlier body when two starports are equally near.
        if (!port || to_port < port_distance) {
            port = i;
            port_distance = to_port;
        }
    }
    if (port && navigator.pads) {
        const Body& b = bodies[*port];
        const auto record = navigator.traffic.find(*port);
        const std::uint16_t bay = record == navigator.traffic.end()
                                      ? std::uint16_t{0}
                                      : record->second.bay_of(kPlayerBayKey).value_or(0);
        // Without a pad offset the plane test is skipped and the contact tests below decide.
        if (const auto offset = b.pad_offset(*navigator.pads, bay, 0, false)) {
            const Triple64 pad = plus(b.position, *offset);
            // The height is the camera's offset from the pad projected on the port's second axis,
            // in flight units. At 0.02 units (194 mm) the camera is too low, at 0.03 (291 mm) it
            // passes.
            double height = 0;
            for (std::size_t k = 0; k < 3; ++k)
                height += b.axes[1][k] * (camera[k] - static_cast<double>(pad[k]) / kFlightUnit);
            if (height < kPadClearance / kFlightUnit) return false;
        }
    }

    auto terrain = orv_core::terrain::Terrain::create(context.tables, context.maps);
    surface::Scene scene{.terrain = terrain, .shapes = *context.shapes, .detail_bias = context.detail_bias};
    const Triple64 c = to_world(camera);
    // The camera takes part as a default hull with an empty shape, so it adds no model of its own
    // to the test.
    const surface::Hull point{};
    const surface::Shape no_shape{};
    for (const Candidate& candidate : candidates) {
        const Body& b = bodies[candidate.index];
        // The first pass measured from the ship with d added; this one measures from the camera
        // itself and drops bodies it is not close to.
        if (!(vm::distance(b.position, c) <= static_cast<double>(b.radius) + kPadClearance)) continue;
        // A fresh state for each candidate keeps one body's test from affecting the next.
        surface::HitState state{};
        // The camera relative to the body's centre. Wrapping subtraction avoids signed overflow
        // for positions far apart.
        const Triple64 offset{orv_core::fixed::wrapping_sub(c[0], b.position[0]),
                              orv_core::fixed::wrapping_sub(c[1], b.position[1]),
                              orv_core::fixed::wrapping_sub(c[2], b.position[2])};
        // An answer of 0 or 2 counts as contact, while 1 or 0x100000000 does not.
        const std::uint64_t answer = scene.hit(state, point, no_shape, candidate.hull, candidate.shape, offset);
        // Contact: the lowest bit and the upper half clear (errors carry bit 0).
        if ((answer & 1) == 0 && (answer >> 32) == 0) return false;
    }
    return true;
}

}  // namespace orvane::navigation
