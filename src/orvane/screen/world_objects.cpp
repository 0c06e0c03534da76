// The flight view's drawers of single objects: the DOS engine's distant-object test, the
// stars, planets and moons, one laser beam and the player's own ship, all in the frame's
// camera; and the numbers they hand the models.
#include "orvane/screen/world_pass.hpp"

#include "orvane/screen/screen.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/render/model.hpp"
#include "orv_core/render/model_execute.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

namespace orvane::screen {
namespace {

using orv_core::decimal::to_i32_saturating;
using orv_core::decimal::to_i64_saturating;
namespace anim = orv_core::model_animation;

// Distances pass through three scales here: world units, DOS units for the engine's distance test,
// and the models' own units. A coordinate of 2.5 world units is 24,250 DOS units.
constexpr double kDosUnits = 9'700;             // DOS position units per world unit
constexpr double kOneFixed = 2'147'483'648.0;   // 1.0 in the DOS engine's 1.31 axes
// A camera-space point (x, y, z) lands on screen at 160 + 256 x / z across and 79 - 256 y / z
// down, so (10, 5, 100) falls at 185.6, 66.2.
constexpr double kFocal = 256, kCentreX = 160, kCentreY = 79;
constexpr double kDotRadius = 1.2;              // a flat disc below this projected radius is one pixel
constexpr double kViewLimit = 1e9;              // the scaled model path keeps positions within this
constexpr std::uint64_t kDiscRandom = orv_core::model::kJitterSeed;

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec3 scaled(const Vec3& v, double k) { return {v[0] * k, v[1] * k, v[2] * k}; }

// The object-dot entry as the model front takes it.
model_viewer::DotEntry dot_entry(const std::array<std::uint8_t, 8>& e) {
    // Bytes 2 to 4 give their low four bits as three colours, and the top bit of byte 2 is a
    // separate flag: 0x8F there means colour 15 with the flag set.
    return {e[0], e[1],
            {static_cast<std::uint8_t>(e[2] & 15), static_cast<std::uint8_t>(e[3] & 15),
             static_cast<std::uint8_t>(e[4] & 15)},
            (e[2] & 0x80) != 0};
}

// A disc model's instance: the planet-surface word in globals 2 and 3, the fixed random
// word, every other global and local 0.
model_viewer::Instance disc_instance(std::uint32_t surface_seed) {
    model_viewer::Instance instance;
    // The seed goes in as two 16-bit halves, the low one first: 0x12345678 puts 0x5678 in global 2
    // and 0x1234 in global 3.
    instance.globals[2] = static_cast<std::uint16_t>(surface_seed & 0xFFFF);
    instance.globals[3] = static_cast<std::uint16_t>(surface_seed >> 16);
    // A constant rather than the running seed: discs neither read nor advance the seed that ships,
    // stations and effects pass along.
    instance.random = kDiscRandom;
    return instance;
}

}  // namespace

// Row i of the result is the object's axis i measured along the three camera axes. An object
// aligned with an orthonormal camera therefore gets the identity.
Axes object_rotation(const Axes& a, const camera::Camera& camera) {
    Axes r{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) r[i][j] = dot(a[i], camera.axes[j]);
    return r;
}

// Turns a direction into camera axes without subtracting the eye, so it suits light and axis
// vectors. Positions go through camera_coordinates instead.
Vec3 camera_turn(const camera::Camera& camera, const Vec3& v) {
    return {dot(camera.axes[0], v), dot(camera.axes[1], v), dot(camera.axes[2], v)};
}

// Converts nine 1.31 fixed-point numbers, row by row, to floats: 0x40000000 becomes 0.5. Without a
// matrix the object stays unrotated.
Axes float_axes(const std::optional<orv_core::model_math::Rows>& rows) {
    if (!rows) return kIdentityAxes;
    Axes a{};
    for (std::size_t i = 0; i < 9; ++i) a[i / 3][i % 3] = (*rows)[i] / kOneFixed;
    return a;
}

// The time word advances by 994/1024 per tick, so 1,024 ticks give 994. Only bits 10 to 25 of the
// product survive, which is why cutting it to 32 bits first loses nothing; the word wraps after
// about 67,514 ticks.
std::uint16_t time_word(std::uint64_t ticks) {
    const auto product = static_cast<std::uint32_t>(ticks * 994);
    return static_cast<std::uint16_t>(product >> 10);
}

// Scales the ship's forward or reverse thrust by the throttle and returns the signed result as its
// 16-bit pattern. Without statistics a full throttle of 1 counts as 4095 and reverse gives 0.
std::uint16_t thrust_word(double thrust, const std::optional<orv_core::ships::ShipStats>& stats) {
    std::int32_t value = 0;
    if (stats) {
        // The reverse word is applied as stored: ships whose statistics keep it negative
        // get a negative word in reverse.
        const double t = std::isnan(thrust) ? 0.0 : std::clamp(thrust, -1.0, 1.0);
        // The minus sign cancels the one in t, so the stored reverse word keeps its own sign: -200
        // at a throttle of -0.5 gives -100, returned as 0xFF9C.
        const double word = t < 0 ? -static_cast<double>(stats->reverse_thrust()) : static_cast<double>(stats->forward_thrust());
        value = std::clamp(to_i32_saturating(word * t), -32768, 32767);
    } else {
        // The throttle has no upper clamp on this branch, so the result is held to what 16
        // unsigned bits can carry.
        value = std::clamp(to_i32_saturating(std::max(thrust, 0.0) * 4095), 0, 65535);
    }
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFF);
}

// Restates the eye, the camera axes and one position in the integer units of the distance test.
// The object's rows stay the identity, so its real orientation plays no part in the test.
FixedView fixed_view(const camera::Camera& camera, const Vec3& position) {
    const auto units = [](const Vec3& v) {
        return anim::Vec64{to_i64_saturating(v[0] * kDosUnits), to_i64_saturating(v[1] * kDosUnits),
                           to_i64_saturating(v[2] * kDosUnits)};
    };
    FixedView view;
    view.object.position = units(position);
    view.object.rows = orv_core::model_math::kIdentity;
    view.camera.position = units(camera.eye);
    // An axis component of exactly 1.0 would become 2^31, one more than a signed 32-bit number
    // holds, hence the saturating conversion.
    for (std::size_t i = 0; i < 9; ++i)
        view.camera.rows[i] = to_i32_saturating(camera.axes[i / 3][i % 3] * kOneFixed);
    return view;
}

// Runs the distant-object test for one model. The result holds one of four cases: TooFar,
// OutOfView, a Dot to draw in place of the model, or an Instance with the scaled view record.
anim::ObjectSetup f1680_body(const camera::Camera& camera, const Vec3& position,
                             const model_viewer::ObjectDescriptor& descriptor) {
    const FixedView view = fixed_view(camera, position);
    const anim::ModelRange range{static_cast<std::int32_t>(descriptor.scale), descriptor.descriptor.distance_base,
                                 descriptor.descriptor.radius, descriptor.first, descriptor.second};
    return anim::setup_object(view.object, view.camera, range, {}, {});
}

// The ship word packs two signed halves in steps of 8 units, the low one moving the object in
// depth and the high one in height. With 0x00020001 an object of depth 100 lands at (0, -16, 92).
Vec3 lift_position(const orv_core::lift::Object& object, std::uint32_t ship_word) {
    const auto lo = static_cast<std::int16_t>(ship_word & 0xFFFF);
    const auto hi = static_cast<std::int16_t>(ship_word >> 16);
    return {0, -8.0 * hi, static_cast<double>(object.depth) - 8.0 * lo};
}

// The scene's own light, when set, is turned into camera axes and reversed; the viewer's lighting
// direction is turned but keeps its sign.
Vec3 Screen::world_light(const model_viewer::ModelViewer& viewer, const camera::Camera& camera) const {
    if (light) return scaled(camera_turn(camera, *light), -1);
    return camera_turn(camera, viewer.lighting.unit_direction());
}

// Renders one model and draws it, then keeps the random word the frame ended with as the seed for
// the next object. Draw order therefore affects later objects' random words.
bool Screen::render_model(model_viewer::ModelViewer& viewer, std::uint32_t model,
                          std::optional<std::uint32_t> scale_key, std::int32_t value, const Axes& rotation,
                          const Vec3& position, const Vec3& light_vector, const model_viewer::Instance& instance,
                          bool drop_empty) {
    auto frame = viewer.render_scene_with_scale_key(model, scale_key, value, rotation, position, light_vector, instance);
    // A failed frame, or an empty one when drop_empty is set, leaves the seed as it was and
    // reports false.
    if (!frame || (drop_empty && frame->shapes.empty())) return false;
    seed = frame->random;
    draw_frame(viewer, *frame);
    return true;
}

// Tells the caller whether to render the full model. False means the object is settled: its dot
// was drawn, or it is too far, out of view or has nothing to show.
bool Screen::f1680_draws_model(model_viewer::ModelViewer& viewer, const camera::Camera& camera, const Vec3& position,
                               std::uint32_t model) {
    const auto descriptor = viewer.object_descriptor(model);
    // Without a descriptor the test has no ranges to work with, so the full model is used.
    if (!descriptor) return true;
    const anim::ObjectSetup setup = f1680_body(camera, position, *descriptor);
    if (std::holds_alternative<anim::Instance>(setup)) return true;
    const auto* dot = std::get_if<anim::Dot>(&setup);
    if (dot == nullptr || !viewer.object_descriptor(model) || !dot->screen) return false;
    const auto frame = viewer.object_dot_frame(dot_entry(viewer.object_dots->models[model]),
                                               static_cast<std::int32_t>(*dot->screen), dot->radius, dot->depth);
    // An empty outer optional means the dot could not be made, and the model takes over. An empty
    // inner one means there is no dot to draw, which still settles the object.
    if (!frame) return true;
    if (*frame) draw_frame(viewer, **frame);
    return false;
}

// Draws the discs in painter's order, so nearer ones cover farther ones. Each tries its model
// first and falls back to the flat disc when draw_disc_model returns false or there is no viewer.
void Screen::draw_discs(const camera::Camera& camera, model_viewer::ModelViewer* viewer) {
    // Copies with their depth keys, farthest first (total order of floats; equal keys
    // keep the list order).
    std::vector<std::pair<double, Disc>> order;
    order.reserve(discs.size());
    for (const Disc& disc : discs) order.emplace_back(camera_coordinates(camera, disc.position)[2], disc);
    // A plain comparison would break the sort's ordering rules if a depth were NaN; strong_order
    // ranks every float value.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return std::strong_order(a.first, b.first) > 0; });
    for (const auto& [depth, disc] : order) {
        if (viewer != nullptr && disc.model && draw_disc_model(disc, camera, *viewer)) continue;
        draw_flat_disc(disc, camera, depth);
    }
}

// Paths A (the DOS engine's dot or model) and B (the model scaled into the view space):
// true when the disc's turn is over, drawn or not.
bool Screen::draw_disc_model(const Disc& disc, const camera::Camera& camera, model_viewer::ModelViewer& viewer) {
    const std::uint32_t model = disc.model->index;
    const Axes rotation = object_rotation(disc.axes, camera);
    const Vec3 sun = camera_turn(camera, disc.sun_direction);
    if (const auto descriptor = viewer.object_descriptor(model)) {
        const anim::ObjectSetup setup = f1680_body(camera, disc.position, *descriptor);
        // These two results end the disc's turn with nothing drawn; returning false would put a
        // flat disc in its place.
        if (std::holds_alternative<anim::TooFar>(setup) || std::holds_alternative<anim::OutOfView>(setup)) return true;
        if (const auto* dot = std::get_if<anim::Dot>(&setup)) {
            if (!viewer.object_descriptor(model) || !dot->screen) return true;
            const auto frame = viewer.object_dot_frame(dot_entry(viewer.object_dots->models[model]),
                                                       static_cast<std::int32_t>(*dot->screen), dot->radius,
                                                       dot->depth);
            // If the dot cannot be made, control leaves this block and path B tries the scaled
            // model.
            if (frame) {
                if (*frame) draw_frame(viewer, **frame);
                return true;
            }
        } else {
            const auto& record = std::get<anim::Instance>(setup).record;
            // The seed is set on the viewer as well as in the instance, before rendering, and
            // stays there until another disc replaces it.
            viewer.surface_seed = disc.model->surface_seed;
            const Vec3 position{double(record.view.origin.x), double(record.view.origin.y),
                                double(record.view.origin.z)};
            // The record's origin already carries the view's scaling, so its shifts must go along
            // with it. The size shift is floored at 0 because a negative one would turn into a
            // huge unsigned number.
            const auto frame = viewer.render_scene_with_instance_scale(
                model, static_cast<std::uint32_t>(std::max(record.view.size_shift, 0)), record.view.depth_shift,
                rotation, position, sun, disc_instance(disc.model->surface_seed));
            if (frame) {
                draw_frame(viewer, *frame);
                return true;
            }
        }
    }

    // Path B.
    if (viewer.find(model) == nullptr) return false;
    const double extent = viewer.probe_surface_extent(model);
    // Written as a negated comparison so that a NaN extent is refused along with zero and negative
    // ones, before it is used as a scale.
    if (!(extent > 0)) return false;
    // Model units per world unit. With no record scale the factor makes the model's surface extent
    // match the disc's radius: extent 1,000 and radius 20 give 50.
    const double f = model < viewer.record_scales.size() ? kDosUnits / viewer.record_scales[model] : extent / disc.radius;
    const Vec3 p = scaled(camera_coordinates(camera, disc.position), f);
    viewer.surface_seed = disc.model->surface_seed;
    const std::int32_t value = model < viewer.descriptors.size() ? viewer.descriptors[model].distance_base : 0;
    // g tells how far the largest coordinate exceeds the view limit, or the extent exceeds 2^24,
    // and is at least 1, so a disc within both limits keeps its size.
    const double g = std::max({std::abs(p[0]) / kViewLimit, std::abs(p[1]) / kViewLimit, std::abs(p[2]) / kViewLimit,
                               extent * std::ldexp(1.0, -24), 1.0});
    // Rounding up to a power of two brings the position under the limit: a coordinate of 5e9 gives
    // g = 5, n = 3 and s = 1/8, so it becomes 6.25e8. At most 16 halvings are made.
    const int n = static_cast<int>(std::min(std::ceil(std::log2(g)), 16.0));
    const double s = std::ldexp(1.0, -n);
    Axes r = rotation;
    // Rotation and position shrink by the same factor about the eye, which leaves the projected
    // picture unchanged. Scaling only one would change the disc's apparent size.
    for (auto& row : r) row = scaled(row, s);
    const auto frame =
        viewer.render_scene_with_instance(model, r, scaled(p, s), sun, disc_instance(disc.model->surface_seed), value);
    if (!frame) return false;
    draw_frame(viewer, *frame);
    return true;
}

// Path C: the flat disc, one colour for a star, lit and dark halves for the others.
void Screen::draw_flat_disc(const Disc& disc, const camera::Camera& camera, double z) {
    // Nothing is drawn for a centre too near or behind the eye, or no deeper than the radius. The
    // negated tests also reject NaN, and a valid z keeps the division below in range.
    if (!(z > kNearestDepth) || !(z > disc.radius)) return;
    const Vec3 c = camera_coordinates(camera, disc.position);
    const double s = kFocal / z;
    const double r = disc.radius * s;
    const double xc = kCentreX + s * c[0], yc = kCentreY - s * c[1];
    const std::uint32_t lit = palette[disc.lit_colour & 0x7F], dark = palette[disc.dark_colour & 0x7F];
    // A disc this small becomes one lit pixel, with no dark half: radius 2 at depth 1,024 projects
    // to 0.5.
    if (r < kDotRadius) {
        const std::int32_t x = to_i32_saturating(xc), y = to_i32_saturating(yc);
        if (x >= 0 && x < kWidth && y >= 0 && y < kViewHeight) rgb[static_cast<std::size_t>(y * kWidth + x)] = lit;
        return;
    }
    const Vec3 l = camera_turn(camera, disc.sun_direction);
    // Rows are clipped to the view before the loop. A near disc can project far beyond it, so the
    // bounds saturate and are kept in 64 bits.
    const std::int64_t first = std::max<std::int64_t>(to_i64_saturating(std::floor(yc - r)), 0);
    const std::int64_t last = std::min<std::int64_t>(to_i64_saturating(std::ceil(yc + r)), kViewHeight - 1);
    for (std::int64_t row = first; row <= last; ++row) {
        // Measured at the pixel row's centre in units of the radius, and growing downward. Rows
        // whose centre misses the circle are skipped, which also keeps the square root below real.
        const double v = (static_cast<double>(row) + 0.5 - yc) / r;
        if (!(std::abs(v) <= 1)) continue;
        const double h = r * std::sqrt(1 - v * v);
        const std::int64_t x0 = std::max<std::int64_t>(to_i64_saturating(std::round(xc - h)), 0);
        const std::int64_t x1 = std::min<std::int64_t>(to_i64_saturating(std::round(xc + h)), kWidth - 1);
        for (std::int64_t x = x0; x <= x1; ++x) {
            std::uint32_t value = lit;
            if (!disc.is_star) {
                const double u = (static_cast<double>(x) + 0.5 - xc) / r;
                // The light is dotted with the point (u, -v, w) on a unit sphere; v changes sign
                // because rows run down while camera y runs up. Rounded span ends can lie just
                // outside the circle, hence the floor at 0 under the root. With light (1, 0, 0)
                // pixels right of centre are lit and those left of it dark.
                const double shade = l[0] * u - l[1] * v + l[2] * std::sqrt(std::max(1 - u * u - v * v, 0.0));
                value = shade > 0 ? lit : dark;
            }
            rgb[static_cast<std::size_t>(row * kWidth + x)] = value;
        }
    }
}

// Renders a beam but leaves drawing to the caller, since the fixed sight wants only its colour.
// Without a model scale it uses the fallback, whereas draw_ship gives up.
std::optional<model_viewer::Frame> Screen::render_beam(model_viewer::ModelViewer& viewer, std::uint32_t time,
                                                       const combat::Beam& beam, const camera::Camera& camera) {
    const double k = model_scale(&viewer).value_or(kFallbackScale);
    model_viewer::Instance instance;
    instance.globals[0] = time_word(time);
    // A beam carrying its own colour ignores the mount. Otherwise the colour comes from the laser
    // at that mount, or is 0 when the mount is beyond the list.
    instance.globals[4] = beam.own_colour ? beam.colour : (beam.mount < lasers.size() ? lasers[beam.mount] : 0);
    instance.globals[37] = beam.beam_word;
    instance.locals = orv_core::model_animation::top_level_locals(viewer.lighting.shades);
    instance.random = seed;
    auto frame = viewer.render_scene_with_scale_key(kBeamModel, std::nullopt, 0, object_rotation(beam.axes, camera),
                                                    scaled(camera_coordinates(camera, beam.origin), k),
                                                    world_light(viewer, camera), instance);
    if (!frame) return std::nullopt;
    // The seed moves on as soon as the frame exists, even if the caller never draws it.
    seed = frame->random;
    return std::move(*frame);
}

// Draws the player's ship from either its full axes or its two angles, and draws nothing until a
// model scale is known.
void Screen::draw_ship(model_viewer::ModelViewer& viewer, const flight::Flight& flight, const camera::Camera& camera) {
    const auto k = model_scale(&viewer);
    if (!k) return;
    Axes axes;
    if (flight.axes) {
        axes = *flight.axes;
    } else {
        const double a = flight.yaw, b = flight.pitch;
        // Axes from yaw and pitch alone, with no roll. Both angles 0 give the identity; a quarter
        // turn of yaw points the third axis along +x and the first along -z.
        axes = {{{std::cos(a), 0, -std::sin(a)},
                 {-std::sin(a) * std::sin(b), std::cos(b), -std::cos(a) * std::sin(b)},
                 {std::sin(a) * std::cos(b), std::sin(b), std::cos(a) * std::cos(b)}}};
    }
    std::optional<orv_core::ships::ShipStats> stats;
    // A ship number beyond the table leaves the statistics empty, and thrust_word then uses its
    // 4095 scale.
    if (flight.ship < viewer.ship_stats.size()) stats = viewer.ship_stats[flight.ship];
    model_viewer::Instance instance;
    instance.globals[0] = time_word(flight.ticks);
    instance.globals[1] = flight.gear;
    instance.globals[15] = thrust_word(flight.thrust, stats);
    instance.locals = orv_core::model_animation::top_level_locals(viewer.lighting.shades);
    instance.random = seed;
    render_model(viewer, flight.ship, std::nullopt, 0, object_rotation(axes, camera),
                 scaled(camera_coordinates(camera, flight.position), *k), world_light(viewer, camera), instance);
}

}  // namespace orvane::screen
