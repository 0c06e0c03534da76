// The flight view's world pass: the background stars, the discs, the system's stations,
// ships, missiles, beams and effects through the object queue (or the prototype flight's
// station), then the lift scene and the player's laser, each in painter's order.
#include "orvane/screen/world_pass.hpp"

#include "orvane/screen/screen.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model.hpp"
#include "orv_core/render/model_execute.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

namespace orvane::screen {
namespace {

namespace anim = orv_core::model_animation;
using orv_core::decimal::to_i32_saturating;

constexpr double kDosUnits = 9'700;
constexpr double kPositionLimit = 2'000'000'000;  // a model farther out in camera space is not drawn
constexpr double kStarFieldDepth = 8192;
// A gun offset of 100 is 800 DOS units, or about 0.082 world units.
constexpr double kGunStep = 8.0 / kDosUnits;      // a gun offset half counts 8 DOS units
constexpr double kFocal = 256, kCentreX = 160, kCentreY = 79;
// Bounds the projected coordinates, so that a corner just past the nearest depth cannot send a
// line far off the picture.
constexpr double kWireLimit = 2000;               // a wireframe end projecting beyond is not drawn
constexpr std::uint8_t kWireColour = 12, kSlotColour = 18, kSightColour = 95;
constexpr std::int32_t kSightColumn = 160, kSightTop = 79, kSightBottom = 156;
constexpr std::uint8_t kPrototypeSpin = 10;       // the prototype station's spin exponent
constexpr std::array<std::uint32_t, 2> kSurfaceValue = {1, 1};

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 scaled(const Vec3& v, double k) { return {v[0] * k, v[1] * k, v[2] * k}; }
Vec3 add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
double distance(const Vec3& a, const Vec3& b) {
    const Vec3 d{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(dot(d, d));
}

// Row i of S A is the sum over j of S[i][j] Aj.
Axes product(const Axes& s, const Axes& a) {
    Axes out{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) out[i] = add(out[i], scaled(a[j], s[i][j]));
    return out;
}

// Whether no component of a camera-space position lies beyond the limit (a NaN does).
bool within_limit(const Vec3& p) {
    return std::all_of(p.begin(), p.end(), [](double c) { return std::abs(c) <= kPositionLimit; });
}

model_viewer::Instance model_instance(const model_viewer::ModelViewer& viewer, std::uint64_t random) {
    model_viewer::Instance instance;
    instance.locals = anim::top_level_locals(viewer.lighting.shades);
    instance.random = random;
    return instance;
}

// Farthest first by distance from the eye, equal distances in list order.
template <typename T>
void sort_far_first(std::vector<T>& items, const Vec3& eye) {
    std::vector<std::pair<double, T>> keyed;
    keyed.reserve(items.size());
    // The distance is computed before the item is moved, because std::move is only a cast here and
    // the pair's constructor does the moving. Keeping the keys also saves recomputing them in the
    // sort.
    for (T& item : items) keyed.emplace_back(distance(eye, item.position), std::move(item));
    // strong_order gives even a NaN distance a fixed rank, which the sort needs, and the stable
    // sort keeps equal distances in list order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return std::strong_order(a.first, b.first) > 0; });
    for (std::size_t i = 0; i < items.size(); ++i) items[i] = std::move(keyed[i].second);
}

}  // namespace

// Converts a simulation effect into what draw_system_effects needs. The divisor turns the effect's
// position units into the flight view's.
SystemEffect SystemEffect::from_effect(const model_viewer::ModelViewer* viewer, const orv_core::effects::Effect& effect,
                                       double divisor) {
    SystemEffect out;
    // A scale key is made only when the effect has a shift and its model is known; otherwise
    // use_scale keeps its default and the effect is rendered without a key.
    if (viewer != nullptr && effect.shift != 0) {
        if (const model_viewer::ViewerModel* model = viewer->find(effect.model)) {
            out.use_scale = true;
            // The sum is taken in 64 bits and floored at 0 before becoming unsigned: shift -3 with
            // model scale 10 gives 7, with model scale 2 it gives 0.
            out.scale_key = static_cast<std::uint32_t>(std::max<std::int64_t>(effect.shift + std::int64_t{model->scale}, 0));
        }
    }
    for (std::size_t i = 0; i < 3; ++i) out.position[i] = static_cast<double>(effect.position[i]) / divisor;
    out.axes = effect.axes();
    out.model = effect.model;
    out.timer = effect.timer;
    // Explosions get the largest 16-bit size whatever the effect's own size field says.
    out.size = effect.kind == orv_core::effects::Kind::Explosion ? 0xFFFF : effect.size;
    return out;
}

// Splits a dust cloud's scaling among three places: halvings of the position, a scale key and a
// view value. Here s is the dust model's own scale and scale_key the effect's.
DustPlacement dust_placement(const Vec3& position, std::int64_t s, std::uint32_t scale_key) {
    // Dust far out is brought into the view space by halving its position, the halvings
    // beyond its scale key going into the view value. The exponent of m is read exactly
    // (a float logarithm rounds up just below a power of two).
    const double m = std::max({std::abs(position[0]), std::abs(position[1]), std::abs(position[2])});
    // e counts the halvings needed to bring the largest coordinate below 2^29, so 2^30 gives 2.
    // Below 1 the exponent is not read, since zero has no usable one.
    const std::int64_t e = m >= 1 ? std::max<std::int64_t>(std::int64_t{std::ilogb(m)} - 28, 0) : 0;
    // d is what the effect's key leaves after the model's scale and the forced halvings. Positive,
    // it adds halvings; negative, it lowers the key and raises the view value.
    const std::int64_t d = std::int64_t{scale_key} - s - e;
    // Halvings past the float range leave 0 all the same.
    const auto halvings = static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(d, 0) + e, 4096));
    // With m = 2^30 and s = 10, a key of 13 gives d = 1: three halvings, key 10, value 0. A key of
    // 10 gives d = -2: two halvings, key 8, value 2.
    return {scaled(position, std::ldexp(1.0, -halvings)),
            static_cast<std::uint32_t>(std::clamp<std::int64_t>(s + std::min<std::int64_t>(d, 0), 0, 0xFFFFFFFF)),
            static_cast<std::int32_t>(std::min<std::int64_t>(std::max<std::int64_t>(-d, 0), 0x7FFFFFFF))};
}

// Draws one frame's world from back to front. space_colour carries over between frames: the star
// field reads the previous frame's value, then the discs decide the new one. Shapes queued for a
// system flight are flushed before the lift and the laser, which therefore lie on top.
void Screen::draw_world_pass(const flight::Flight& flight, camera::ViewMode view, model_viewer::ModelViewer* viewer,
                             const camera::Camera& camera, bool outside, std::uint32_t ship_word) {
    if (!outside) {
        // An inside view draws no discs, so a sky colour from an earlier frame must not linger.
        space_colour.reset();
    } else {
        // Background stars, unless the last frame's surface set a sky colour.
        if (viewer != nullptr && backdrop != 0 && !space_colour) {
            const auto star = std::find_if(discs.begin(), discs.end(), [](const Disc& d) { return d.is_star; });
            // The star field turns with the first star in the list. Without one the camera's own
            // axes are used, and the field stands still in the view.
            const Axes rotation = object_rotation(star != discs.end() ? star->axes : camera.axes, camera);
            // (0, 0, 8192) in camera space, as M (8192 M2).
            const Vec3 position = scaled(camera_turn(camera, camera.axes[2]), kStarFieldDepth);
            model_viewer::Instance instance = model_instance(*viewer, orv_core::model::kJitterSeed);
            instance.surface_value = kSurfaceValue;
            if (auto frame = viewer->render_scene_with_scale_key(kStarFieldModel, std::nullopt, 0, rotation, position,
                                                                 viewer->lighting.unit_direction(), instance))
                draw_frame(*viewer, *frame);
        }
        if (viewer != nullptr) {
            // Cleared before the discs are drawn, so that a colour found afterwards belongs to
            // this frame.
            viewer->background.reset();
            // The queue opens after the star field and before the discs, and only for a system
            // flight.
            if (flight.system_flight) object_queue.emplace();
        }
        draw_discs(camera, viewer);
        // Cleared only now, because the star field above still needed the previous frame's value.
        space_colour.reset();
        if (viewer != nullptr && viewer->background) {
            const auto& c = *viewer->background;
            space_colour = std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
        }
    }

    // The player's ship is hidden in the front view and after death.
    const bool ship_visible = view != camera::ViewMode::Front && !flight.death;
    if (flight.system_flight && viewer != nullptr && outside) {
        queue_system_objects(flight, *viewer, camera, ship_visible);
        // Both calls dereference the model scale unchecked, so this test must come first.
        if (model_scale(viewer)) {
            draw_system_ships(flight, *viewer, camera);
            draw_system_effects(flight, *viewer, camera);
        }
    }
    if (viewer != nullptr) flush_object_queue(*viewer);
    // Closes the queue on every path, so the prototype flight, the lift and the laser below do not
    // find it open.
    object_queue.reset();

    if (!flight.system_flight && outside) {
        bool ship_drawn = false;
        // The prototype station sits at the world origin, so the eye's distance from the origin is
        // its distance from the station. A ship farther away is drawn before the station, a nearer
        // one after it.
        if (ship_visible && viewer != nullptr &&
            distance(camera.eye, flight.position) > std::sqrt(dot(camera.eye, camera.eye))) {
            draw_ship(*viewer, flight, camera);
            ship_drawn = true;
        }
        const bool station = viewer != nullptr && draw_prototype_station(flight, *viewer, camera);
        if (ship_visible && viewer != nullptr && !ship_drawn) draw_ship(*viewer, flight, camera);
        // The wireframe stands in when there is no viewer, no model scale or no rendered frame.
        if (!station) draw_wireframe_station(flight, camera);
    }

    if (viewer != nullptr && lift) draw_lift(*viewer, camera, ship_word);
    draw_player_laser(flight, view, viewer, camera);
    // The shots of this frame are used up whether or not they were drawn.
    beams.clear();
}

// Draws the stations farthest first and fits the player's ship in among them by distance. The
// random word passes from object to object, so this order also decides which seed each one gets.
void Screen::queue_system_objects(const flight::Flight& flight, model_viewer::ModelViewer& viewer,
                                  const camera::Camera& camera, bool ship_visible) {
    const auto k = model_scale(&viewer);
    std::vector<SystemStation> list = stations;
    sort_far_first(list, camera.eye);
    const double ship_distance = distance(camera.eye, flight.position);
    // A hidden ship counts as already drawn, so neither the loop nor the call after it draws one.
    bool ship_done = !ship_visible;
    for (const SystemStation& station : list) {
        // The ship goes in just before the first station nearer than itself. If no station is
        // nearer, it is drawn last, after the loop.
        if (!ship_done && distance(camera.eye, station.position) < ship_distance) {
            draw_ship(viewer, flight, camera);
            ship_done = true;
        }
        if (!k) continue;
        const Vec3 p = scaled(camera_coordinates(camera, station.position), *k);
        // The limit comes first, so a station beyond it gets not even a dot. f1680_draws_model may
        // draw that dot itself, and the full model follows only when it returns true.
        if (!within_limit(p) || !f1680_draws_model(viewer, camera, station.position, station.model)) continue;
        const anim::OrbitalRotation spin{0, static_cast<std::int8_t>(station.spin), 1};
        // The spin for this clock is applied in the station's own axes. If no matrix comes back,
        // float_axes supplies the identity and the station keeps its stored orientation.
        const Axes axes = product(float_axes(spin.matrix(viewer.sine, station.clock)), station.axes);
        model_viewer::Instance instance = model_instance(viewer, seed);
        instance.globals[0] = static_cast<std::uint16_t>(station.clock >> 10);
        instance.globals[1] = static_cast<std::uint16_t>(station.door);
        instance.globals[2] = static_cast<std::uint16_t>(station.surface_seed & 0xFFFF);
        instance.globals[3] = static_cast<std::uint16_t>(station.surface_seed >> 16);
        render_model(viewer, station.model, std::nullopt, 0, object_rotation(axes, camera), p, world_light(viewer, camera),
                     instance);
    }
    if (!ship_done) draw_ship(viewer, flight, camera);
}

// Draws ships and missiles farthest first, then this frame's beams. The caller must have checked
// that a model scale exists.
void Screen::draw_system_ships(const flight::Flight& flight, model_viewer::ModelViewer& viewer,
                               const camera::Camera& camera) {
    const double k = *model_scale(&viewer);
    const Vec3 light_vector = world_light(viewer, camera);
    const std::uint16_t time = time_word(flight.ticks);

    std::vector<SystemShip> list = ships;
    // Missiles join the list as ships with both flags false, so one sort places them correctly
    // among the ships.
    for (const SystemMissile& m : missiles) list.push_back({m.position, m.axes, m.model, false, false});
    sort_far_first(list, camera.eye);
    for (const SystemShip& ship : list) {
        const Vec3 p = scaled(camera_coordinates(camera, ship.position), k);
        if (!within_limit(p)) continue;
        const Axes rotation = object_rotation(ship.axes, camera);
        // A destroyed ship has no hull to draw and skips the distance test, but can still show its
        // flash below.
        if (!ship.destroyed) {
            // When the test settles an intact ship as a dot or nothing, its flash is skipped too.
            if (!f1680_draws_model(viewer, camera, ship.position, ship.model)) continue;
            model_viewer::Instance instance = model_instance(viewer, seed);
            instance.globals[0] = time;
            render_model(viewer, ship.model, std::nullopt, 0, rotation, p, light_vector, instance);
        }
        if (ship.flash) {
            model_viewer::Instance instance = model_instance(viewer, seed);
            instance.globals[0] = time;
            std::optional<std::uint32_t> key;
            // The flash takes the hull's scale as its key, so its size follows the ship it belongs
            // to. For an unknown hull no key is passed.
            if (const model_viewer::ViewerModel* hull = viewer.find(ship.model)) key = hull->scale;
            render_model(viewer, kFlashModel, key, 0, rotation, p, light_vector, instance);
        }
    }

    // The exchange empties the member while the loop works on its own list. draw_world_pass clears
    // it again for frames that never get here.
    for (const ShipBeam& shot : std::exchange(beams, {})) {
        std::uint32_t gun = 0;
        if (shot.model < viewer.ship_stats.size() && viewer.ship_stats[shot.model])
            gun = viewer.ship_stats[shot.model]->gun_offset;
        // The gun offset packs two signed halves, height in the high one and forward distance in
        // the low one. 0x000A0064 means 10 and 100 steps, about 0.008 and 0.082 world units.
        // Without statistics the beam starts at the ship's position.
        const double h = static_cast<std::int16_t>(gun >> 16) * kGunStep;
        const double l = static_cast<std::int16_t>(gun & 0xFFFF) * kGunStep;
        combat::Beam beam;
        beam.origin = add(shot.position, add(scaled(shot.axes[1], h), scaled(shot.axes[2], l)));
        beam.axes = shot.axes;
        beam.mount = 0;
        beam.beam_word = shot.word;
        // The shot brings its own colour, so render_beam does not look up the player's laser at
        // mount 0.
        beam.own_colour = true;
        beam.colour = shot.colour;
        if (!within_limit(scaled(camera_coordinates(camera, beam.origin), k))) continue;
        if (const auto frame = render_beam(viewer, static_cast<std::uint32_t>(flight.ticks), beam, camera))
            draw_frame(viewer, *frame);
    }
}

// Draws the effects farthest first, each with the timer and size its model animates by. As with
// the ships, the caller must have checked the model scale.
void Screen::draw_system_effects(const flight::Flight& flight, model_viewer::ModelViewer& viewer,
                                 const camera::Camera& camera) {
    const double k = *model_scale(&viewer);
    const Vec3 light_vector = world_light(viewer, camera);
    std::vector<SystemEffect> list = effects;
    // Dust is removed from the copied list after the player's death or while world_flag is 0; the
    // member keeps it for later frames.
    if (flight.death || world_flag == 0)
        std::erase_if(list, [](const SystemEffect& e) { return e.model == kDustModel; });
    sort_far_first(list, camera.eye);
    const model_viewer::ViewerModel* dust = viewer.find(kDustModel);
    for (const SystemEffect& effect : list) {
        Vec3 p = scaled(camera_coordinates(camera, effect.position), k);
        std::optional<std::uint32_t> key;
        std::int32_t value = 0;
        if (effect.use_scale) key = effect.scale_key;
        // Dust is brought closer before the limit test below, so a far cloud that would fail at
        // its plain position can still be drawn.
        if (effect.model == kDustModel && effect.use_scale) {
            const DustPlacement placed =
                dust_placement(p, dust != nullptr ? std::int64_t{dust->scale} : std::int64_t{effect.scale_key},
                               effect.scale_key);
            p = placed.position;
            key = placed.scale_key;
            value = placed.value;
        }
        if (!within_limit(p)) continue;
        model_viewer::Instance instance = model_instance(viewer, seed);
        instance.globals[0] = time_word(flight.ticks);
        // A size of 0 leaves global 1 as model_instance set it, and explosions, whose size is
        // 0xFFFF, pass this test.
        if (effect.size != 0) instance.globals[1] = effect.size;
        instance.globals[4] = effect.timer;
        if (effect.model == kDustModel) instance.surface_value = kSurfaceValue;
        // The last argument drops a frame without shapes, so an effect that shows nothing does not
        // advance the seed.
        render_model(viewer, effect.model, key, value, object_rotation(effect.axes, camera), p, light_vector, instance, true);
    }
}

// Draws the queued shapes of the different objects as one list, greatest key first, so that parts
// of one object can lie between parts of another. Without an open queue it does nothing.
void Screen::flush_object_queue(const model_viewer::ModelViewer& viewer) {
    if (!object_queue) return;
    // The queue is taken out and closed before drawing, so nothing drawn from here on finds it
    // open.
    auto queue = std::move(*object_queue);
    object_queue.reset();
    // Equal keys keep the order in which they were queued, so the order of the drawing calls still
    // decides ties.
    std::stable_sort(queue.begin(), queue.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<model_viewer::Shape> shapes;
    shapes.reserve(queue.size());
    for (auto& entry : queue) shapes.push_back(std::move(entry.second));
    // The model engine's view height is held to the frame, so a larger or negative value cannot
    // reach the drawing.
    draw_shapes_in(viewer, shapes, std::clamp(orv_core::model_execute::view_height(), 0, kHeight));
}

// Draws the lift scene over the finished world. The scene is moved out of the member while its
// objects are rendered and put back at the end, so it survives to the next frame with its objects
// in sorted order.
void Screen::draw_lift(model_viewer::ModelViewer& viewer, const camera::Camera& camera, std::uint32_t ship_word) {
    Lift scene = std::move(*lift);
    lift.reset();
    std::stable_sort(scene.objects.begin(), scene.objects.end(),
                     [](const auto& a, const auto& b) { return a.depth > b.depth; });
    // The lift uses the viewer's lighting direction even when the scene has a light of its own,
    // unlike world_light.
    const Vec3 light_vector = camera_turn(camera, viewer.lighting.unit_direction());
    for (const orv_core::lift::Object& object : scene.objects) {
        model_viewer::Instance instance = model_instance(viewer, seed);
        instance.globals[0] = static_cast<std::uint16_t>(scene.clock >> 10);
        instance.globals[1] = object.animation;
        instance.globals[2] = static_cast<std::uint16_t>(scene.surface_seed & 0xFFFF);
        instance.globals[3] = static_cast<std::uint16_t>(scene.surface_seed >> 16);
        instance.globals[4] = scene.surface_port ? 0 : 1;
        // Neither the rotation nor the position passes through the camera: the lift is laid out
        // directly in view space and stays put when the camera turns.
        render_model(viewer, object.model, std::nullopt, 0,
                     float_axes(anim::build_yzt(viewer.sine, 0, object.angle)), lift_position(object, ship_word),
                     light_vector, instance);
    }
    lift = std::move(scene);
}

// Draws the station model at the world origin with a spin taken from the flight's ticks. False
// tells draw_world_pass to draw the wireframe instead.
bool Screen::draw_prototype_station(const flight::Flight& flight, model_viewer::ModelViewer& viewer,
                                    const camera::Camera& camera) {
    const auto k = model_scale(&viewer);
    if (!k) return false;
    // The same tick product as time_word, shifted by half the 32-bit range. Wrapping is intended:
    // past the top the clock continues from 0.
    const auto clock = orv_core::fixed::wrapping_add(static_cast<std::uint32_t>(flight.ticks * 994), 0x80000000u);
    const anim::OrbitalRotation spin{0, kPrototypeSpin, 1};
    model_viewer::Instance instance = model_instance(viewer, seed);
    instance.globals[0] = time_word(flight.ticks);
    return render_model(viewer, kReferenceStation, std::nullopt, 0,
                        object_rotation(float_axes(spin.matrix(viewer.sine, clock)), camera),
                        scaled(camera_coordinates(camera, {0, 0, 0}), *k), world_light(viewer, camera), instance);
}

// The prototype's station without a model: a 80-unit cube and its docking slot.
void Screen::draw_wireframe_station(const flight::Flight& flight, const camera::Camera& camera) {
    static constexpr std::array<Vec3, 8> kCube = {{{-40, -40, -40}, {40, -40, -40}, {40, 40, -40}, {-40, 40, -40},
                                                    {-40, -40, 40}, {40, -40, 40}, {40, 40, 40}, {-40, 40, 40}}};
    static constexpr std::array<std::pair<int, int>, 12> kEdges = {
        {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}};
    static constexpr std::array<Vec3, 4> kSlot = {{{-14, -12, -41}, {14, -12, -41}, {14, 12, -41}, {-14, 12, -41}}};
    // Yields no point for a corner at or behind the nearest depth, or projected too far out. The
    // negated comparisons make a NaN fail as well.
    const auto project = [&](const Vec3& p) -> std::optional<Point> {
        const Vec3 c = camera_coordinates(camera, p);
        if (!(c[2] > kNearestDepth)) return std::nullopt;
        const double x = kCentreX + kFocal * c[0] / c[2], y = kCentreY - kFocal * c[1] / c[2];
        if (!(std::abs(x) <= kWireLimit) || !(std::abs(y) <= kWireLimit)) return std::nullopt;
        return Point{to_i32_saturating(x), to_i32_saturating(y)};
    };
    const auto edge = [&](const Vec3& a, const Vec3& b, std::uint32_t value) {
        const auto pa = project(a), pb = project(b);
        // An edge needs both its ends: it is dropped whole, not cut at the nearest depth, so a
        // close station loses lines.
        if (pa && pb) line_value(rgb, *pa, *pb, value);
    };
    for (const auto& [a, b] : kEdges) edge(kCube[a], kCube[b], palette[kWireColour]);
    // The slot changes from colour 18 to 17 once docking is requested. Its corners lie at z = -41,
    // one unit in front of the cube face at -40.
    const std::uint32_t slot = palette[kSlotColour - (flight.docking_requested ? 1 : 0)];
    // The remainder closes the outline by joining the last corner, 3, back to corner 0.
    for (std::size_t i = 0; i < kSlot.size(); ++i) edge(kSlot[i], kSlot[(i + 1) % kSlot.size()], slot);
}

// Shows the player's shot either as a fixed sight line or as the beam model. It runs last in the
// world pass, so it covers everything drawn before, and the missile view shows neither.
void Screen::draw_player_laser(const flight::Flight& flight, camera::ViewMode view, model_viewer::ModelViewer* viewer,
                               const camera::Camera& camera) {
    if (!player_beam || view == camera::ViewMode::Missile) return;
    // The sight needs both a view numbered below 4 and the setting turned on; otherwise the beam
    // itself is drawn.
    if (static_cast<int>(view) < 4 && laser_sight != 0) {
        // The fixed sight: a line up the view's centre column in the beam's own colour.
        std::uint32_t value = palette[kSightColour];
        if (viewer != nullptr) {
            // This frame is rendered only for its colour and never drawn, yet it still advances
            // the seed. The first line shape supplies the colour; without one the palette's entry
            // 95 stays.
            if (const auto frame = render_beam(*viewer, static_cast<std::uint32_t>(flight.ticks), *player_beam, camera)) {
                for (const model_viewer::Shape& shape : frame->shapes) {
                    if (const auto* line = std::get_if<model_viewer::Shape::Line>(&shape.value)) {
                        value = std::uint32_t{line->colour.red} << 16 | std::uint32_t{line->colour.green} << 8 |
                                line->colour.blue;
                        break;
                    }
                }
            }
        }
        // Writes 78 pixels, rows 156 up to 79 of column 160, straight into the picture. These
        // fixed bounds lie inside the view, so no clipping is needed.
        for (std::int32_t y = kSightBottom; y >= kSightTop; --y)
            rgb[static_cast<std::size_t>(y * kWidth + kSightColumn)] = value;
        return;
    }
    if (viewer != nullptr) {
        if (const auto frame = render_beam(*viewer, static_cast<std::uint32_t>(flight.ticks), *player_beam, camera))
            draw_frame(*viewer, *frame);
    }
}

}  // namespace orvane::screen
