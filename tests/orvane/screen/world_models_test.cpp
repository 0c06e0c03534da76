// The world pass over a synthetic model front: the DOS engine's distant-object test, the
// discs' model paths, the beams, the effects, the lift and the order and limits of the
// system's objects.
#include "orvane/screen/world_pass.hpp"

#include "orvane/screen/screen.hpp"
#include "support/flight_view/world_front.hpp"
#include "support/player/records.hpp"
#include "support/render/payloads.hpp"
#include "support/screen/frame_probe.hpp"
#include "support/screen/screen_assets.hpp"
#include "support/screen/test_screen.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace orvane::screen {
namespace {

namespace anim = orv_core::model_animation;
namespace fixture = orv_test::screen;
namespace fx = orv_test::model_viewer;
namespace front = orv_test::flight_view;
using camera::ViewMode;
using model_viewer::ModelViewer;
using model_viewer::Shape;
using Values = std::vector<std::optional<unsigned>>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::uint32_t kBlank = 0x00ABCDEF;  // no palette colour
constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int32_t kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kI32Min = std::numeric_limits<std::int32_t>::min();

// Looking along +z from the origin.
const camera::Camera kCamera{};

Screen blank_screen() {
    Screen s = fixture::coded_screen();
    std::fill(s.rgb.begin(), s.rgb.end(), kBlank);
    return s;
}

// Pixels of the 3D view that were drawn.
std::size_t painted(const Screen& s) {
    return static_cast<std::size_t>(
        std::count_if(s.rgb.begin(), s.rgb.begin() + kViewWords, [](std::uint32_t w) { return w != kBlank; }));
}

std::vector<Shape> queued(const Screen& s) {
    std::vector<Shape> out;
    if (s.object_queue)
        for (const auto& entry : *s.object_queue) out.push_back(entry.second);
    return out;
}

// The models whose triangles the queue holds, in queue order, by their colours; '?' for
// any other shape.
std::string queued_models(const Screen& s, const ModelViewer& v,
                          const std::vector<std::pair<char, std::uint16_t>>& colours) {
    std::string out;
    for (const Shape& shape : queued(s)) {
        char c = '?';
        for (const auto& [name, colour] : colours)
            if (front::shape_colour(shape) == v.textures.rgb(colour & 0xFFF)) c = name;
        out.push_back(c);
    }
    return out;
}

// Object-dot entries for 64 models, all with first byte 0 but model `model`'s (an unlit
// red dot, or a lit one, which the dot drawer refuses at the sizes drawn here), and a
// descriptor of `radius` for every model.
void give_dot_entry(ModelViewer& v, std::uint32_t model, std::uint8_t far_class, std::uint8_t dot_class,
                    std::int32_t radius = 40'000, bool lit = false) {
    v.object_dots = *orv_core::model_dot::ObjectDotTables::from_bytes(orv_test::render::object_dot_bytes_valid(64));
    for (auto& entry : v.object_dots->models) entry = {};
    v.object_dots->models[model] = {far_class, dot_class, static_cast<std::uint8_t>(lit ? 0x0F : 0x8F), 0, 0, 0, 0, 0};
    v.descriptors.assign(466, {0, radius});
}

// ---- The DOS engine's distant-object test ----

TEST(DistantObject, FixedPointView) {
    // Eye and position: x 9,700, truncated toward zero, saturated, NaN 0.
    struct UnitCase { double world; std::int64_t want; };
    const UnitCase units[] = {
        {1.5, 14'550}, {-1.5, -14'550}, {1.00005, 9'700}, {-1.00005, -9'700},
        {1e16, kI64Max}, {-1e16, kI64Min}, {kNaN, 0},
    };
    for (const UnitCase& c : units) {
        const camera::Camera cam{{c.world, 0, -c.world}, kIdentityAxes};
        const FixedView v = fixed_view(cam, {0, c.world, 0});
        EXPECT_EQ(v.camera.position.x, c.want) << c.world;
        EXPECT_EQ(v.camera.position.z, c.want == kI64Min ? kI64Max : c.want == kI64Max ? kI64Min : -c.want) << c.world;
        EXPECT_EQ(v.object.position.y, c.want) << c.world;
    }
    // Axes: x 2,147,483,648.0 clamp-truncated to 32 bits, never rounded.
    struct AxisCase { double entry; std::int32_t want; };
    const AxisCase axes[] = {
        {1.0, 0x7FFFFFFF}, {-1.0, kI32Min}, {0.5, 0x40000000}, {-0.5, -0x40000000},
        {0.7, 1'503'238'553},  // 1,503,238,553.6
        {-0.7, -1'503'238'553}, {2.0, kI32Max}, {-2.0, kI32Min}, {kNaN, 0},
    };
    for (std::size_t i = 0; i < 9; ++i) {
        const AxisCase& c = axes[i];
        camera::Camera cam;
        cam.axes[i / 3][i % 3] = c.entry;
        EXPECT_EQ(fixed_view(cam, {}).camera.rows[i], c.want) << c.entry;
    }
    // The object itself: upright, every other field 0.
    const FixedView v = fixed_view(kCamera, {1, 2, 3});
    EXPECT_EQ(v.object.rows, orv_core::model_math::kIdentity);
    EXPECT_EQ(v.object.size_exponent, 0);
    EXPECT_EQ(v.object.globals, anim::SetupObject{}.globals);
    EXPECT_EQ(v.object.position.x, 9'700);
    EXPECT_EQ(v.object.position.z, 29'100);
}

TEST(DistantObject, DrawsModel) {
    // The hull at 100 units ahead is 970,000 DOS units away: distance class 6.
    struct Case {
        const char* name;
        std::function<void(ModelViewer&)> tables;
        std::uint32_t model;
        Vec3 position;
        bool model_left;  // the caller still draws the full model
        bool dot;         // a dot was drawn
    };
    const auto entry = [](std::uint8_t far_class, std::uint8_t dot_class, bool lit = false) {
        return [=](ModelViewer& v) { give_dot_entry(v, front::kHull, far_class, dot_class, 40'000, lit); };
    };
    const Case cases[] = {
        {"no object-dot tables", [](ModelViewer&) {}, front::kHull, {0, 0, 100}, true, false},
        {"first byte 0", [](ModelViewer& v) { give_dot_entry(v, 1, 40, 6); }, front::kHull, {0, 0, 100}, true, false},
        {"no such model", [](ModelViewer& v) { give_dot_entry(v, 21, 40, 6); }, 21, {0, 0, 100}, true, false},
        {"beyond the descriptors",
         [](ModelViewer& v) {
             give_dot_entry(v, front::kHull, 40, 6);
             v.descriptors.resize(front::kHull);
         },
         front::kHull, {0, 0, 100}, true, false},
        {"beyond the object-dot entries",
         [](ModelViewer& v) {
             give_dot_entry(v, front::kHull, 40, 6);
             v.object_dots->models.resize(front::kHull);
         },
         front::kHull, {0, 0, 100}, true, false},
        {"class 0: too far", entry(6, 0), front::kHull, {0, 0, 100}, false, false},
        {"class 1: behind the camera", entry(40, 0), front::kHull, {0, 0, -100}, false, false},
        {"class 3: the full model", entry(40, 7), front::kHull, {0, 0, 100}, true, false},
        {"class 2: a dot", entry(40, 6), front::kHull, {0, 0, 100}, false, true},
        {"class 2: a dot beside the view", entry(40, 6), front::kHull, {90, 0, 100}, false, false},
        {"class 2: the dot drawer's message", entry(40, 6, true), front::kHull, {0, 0, 100}, true, false},
    };
    for (const Case& c : cases) {
        ModelViewer v = front::world_front();
        c.tables(v);
        Screen s = blank_screen();
        EXPECT_EQ(s.f1680_draws_model(v, kCamera, c.position, c.model), c.model_left) << c.name;
        EXPECT_EQ(painted(s) > 0, c.dot) << c.name;
        if (c.dot) { EXPECT_NE(s.rgb[79 * 320 + 160], kBlank) << c.name; }
    }
}

// ---- Discs drawn through their models ----

constexpr std::uint32_t kDiscModel = 30;
constexpr std::uint32_t kDiscSeed = 0x0005'0003;  // shown by the probe as 3 and 5

// Model 30 at scale 12 shows the disc's surface word (globals 2 and 3); the planet model 5
// has a surface of radius 2^20 and the terrain to draw it.
ModelViewer disc_front() {
    fx::TestModel probe = front::global_probe(kDiscModel, {2, 3}, {{{60, 0}, {0, 60}, {-60, 0}}});
    probe.scale = 12;
    ModelViewer v = front::world_front({probe, fx::planet_model(5, 0)});
    v.terrain = fx::terrain_payloads();
    return v;
}

TEST(DiscModels, TheDosEnginesTest) {
    // The disc at 100 ahead (distance class 6) or beside the view at (500, 0, 400), where
    // its flat form (radius 390) would still show.
    struct Case {
        const char* name;
        Vec3 position;
        double radius;
        std::uint8_t far_class, dot_class;
        bool lit;
        std::size_t shapes;  // queued: the dot's runs or the model's triangles
        Values values;       // the model's globals 2 and 3
        bool flat;           // the flat disc was drawn
        std::uint32_t surface_seed;
    };
    const Case cases[] = {
        {"class 0: nothing", {0, 0, 100}, 10, 6, 0, false, 0, {}, false, 0},
        {"class 1: nothing", {500, 0, 400}, 390, 40, 0, false, 0, {}, false, 0},
        {"class 3: the model at the set-up's place", {0, 0, 100}, 10, 40, 7, false, 2, {3, 5}, false, kDiscSeed},
        {"class 2: the message passes on to the flat disc", {0, 0, 100}, 10, 40, 6, true, 0, {}, true, 0},
    };
    for (const Case& c : cases) {
        ModelViewer v = disc_front();
        give_dot_entry(v, kDiscModel, c.far_class, c.dot_class, 10, c.lit);
        Screen s = blank_screen();
        s.object_queue.emplace();
        s.discs = {Disc{.position = c.position, .radius = c.radius, .model = DiscModel{kDiscModel, kDiscSeed},
                        .lit_colour = 12, .dark_colour = 12, .is_star = true}};
        s.draw_discs(kCamera, &v);
        const auto shapes = queued(s);
        EXPECT_EQ(shapes.size(), c.shapes) << c.name;
        if (!c.values.empty()) { EXPECT_EQ(front::probe_values(v, shapes), c.values) << c.name; }
        EXPECT_EQ(fixture::count(s.rgb, fixture::colour(12)) > 0, c.flat) << c.name;
        EXPECT_EQ(v.surface_seed, c.surface_seed) << c.name;
    }

    // Class 2: the dot alone.
    // Its radius 10 << the model's scale 12 at 970,000 ahead: a dot about 11 pixels round.
    ModelViewer v = disc_front();
    give_dot_entry(v, kDiscModel, 40, 6, 10);
    Screen s = blank_screen();
    s.discs = {Disc{.position = {0, 0, 100}, .radius = 10, .model = DiscModel{kDiscModel, kDiscSeed},
                    .lit_colour = 12, .dark_colour = 12, .is_star = true}};
    s.draw_discs(kCamera, &v);
    EXPECT_NE(s.rgb[79 * 320 + 160], kBlank);
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(12)), 0u);
    EXPECT_EQ(v.surface_seed, 0u);
}

TEST(DiscModels, TheScaledModel) {
    // The planet model's surface is 2^20 model units round: a disc of radius 128 at depth
    // 384 is drawn 3 surface radii ahead, about 85 pixels round the view's centre.
    struct Case {
        const char* name;
        std::uint32_t model;
        double depth;
        std::optional<double> record_scale;  // of model 5
        double width;                        // of the drawn planet, in pixels; 0 for none
        bool flat;
    };
    const double fitting = 9'700.0 / 8'192;  // 9,700 / fitting is about extent / radius
    const Case cases[] = {
        {"extent / radius", 5, 384, std::nullopt, 171, false},
        {"the record scale", 5, 384, fitting, 171, false},
        {"half the record scale: twice as far", 5, 384, fitting / 2, 85, false},
        // 1e10 model units ahead: fitted into the view space, and too small to show.
        {"beyond the render road's reach", 5, 1e6, std::nullopt, 0, false},
        {"a model without a surface: the flat disc", kDiscModel, 384, std::nullopt, 0, true},
    };
    std::optional<int> unscaled;
    for (const Case& c : cases) {
        ModelViewer v = disc_front();
        if (c.record_scale) {
            v.record_scales.assign(6, 1.0);
            v.record_scales[5] = *c.record_scale;
        }
        Screen s = blank_screen();
        s.discs = {Disc{.position = {0, 0, c.depth},
                        .radius = 128, .model = DiscModel{c.model, kDiscSeed},
                        .lit_colour = 12, .dark_colour = 12, .is_star = true}};
        s.draw_discs(kCamera, &v);
        EXPECT_EQ(fixture::count(s.rgb, fixture::colour(12)) > 0, c.flat) << c.name;
        EXPECT_EQ(v.surface_seed, c.model == 5 ? kDiscSeed : 0u) << c.name;
        if (c.flat) continue;
        int x0 = 320, x1 = -1;
        for (int y = 0; y < 158; ++y)
            for (int x = 0; x < 320; ++x)
                if (s.rgb[static_cast<std::size_t>(y * 320 + x)] != kBlank) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                }
        const int width = x1 < 0 ? 0 : x1 - x0 + 1;
        EXPECT_NEAR(width, c.width, c.width * 0.1) << c.name;  // the terrain's rim is uneven
        if (!c.record_scale && c.depth == 384) unscaled = width;
        if (c.record_scale == fitting) { EXPECT_EQ(unscaled, width) << c.name; }
    }
}

// ---- Beams ----

TEST(Beams, ModelGlobals) {
    // The beam model shows globals 4 (the colour code) and 37 (the beam word).
    ModelViewer v = front::world_front({front::global_probe(kBeamModel, {4, 37})});
    struct Case { const char* name; std::uint8_t mount; bool own; std::uint8_t colour; Values want; };
    const Case cases[] = {
        {"front laser", 0, false, 7, {1, 6}},
        {"rear laser", 1, false, 7, {2, 6}},
        {"top turret laser", 2, false, 7, {3, 6}},
        {"no bottom turret laser", 3, false, 7, {0, 6}},
        {"the beam's own colour", 3, true, 5, {5, 6}},
    };
    for (const Case& c : cases) {
        Screen s = blank_screen();
        s.lasers = {1, 2, 3, 0};
        combat::Beam beam{.origin = {0, 0, 200}, .axes = kIdentityAxes, .mount = c.mount, .beam_word = 0x0E,
                          .own_colour = c.own, .colour = c.colour};
        const auto frame = s.render_beam(v, 0, beam, kCamera);
        ASSERT_TRUE(frame.has_value()) << c.name;
        EXPECT_EQ(front::probe_values(v, frame->shapes), c.want) << c.name;
    }
}

// ---- Effects ----

TEST(Effects, FromEffect) {
    ModelViewer v = front::world_front([] {
        fx::TestModel scaled = fx::triangle_model(60, 0x2F00, {{{1, 0}, {0, 1}, {-1, 0}}});
        scaled.scale = 5;
        return std::vector{scaled};
    }());
    orv_core::effects::Effect base;
    base.model = 60;
    base.position = {9'700, -19'400, 4'850};
    base.forward = {0, 0, 1};
    base.up = {0, 1, 0};
    base.timer = 33;
    base.size = 7;
    struct Case {
        const char* name;
        std::function<void(orv_core::effects::Effect&)> change;
        bool with_front;
        bool use_scale;
        std::uint32_t scale_key;
        std::uint16_t size;
    };
    using orv_core::effects::Kind;
    const Case cases[] = {
        {"a spark", [](auto&) {}, true, false, 0, 7},
        {"an explosion draws at full size", [](auto& e) { e.kind = Kind::Explosion; }, true, false, 0, 0xFFFF},
        {"a cloud", [](auto& e) { e.kind = Kind::Cloud; }, true, false, 0, 7},
        {"a scale step", [](auto& e) { e.shift = 3; }, true, true, 8, 7},
        {"a scale step below 0", [](auto& e) { e.shift = -9; }, true, true, 0, 7},
        {"a scale step without the model", [](auto& e) { e.shift = 3; e.model = 61; }, true, false, 0, 7},
        {"a scale step without a model front", [](auto& e) { e.shift = 3; }, false, false, 0, 7},
    };
    for (const Case& c : cases) {
        orv_core::effects::Effect e = base;
        c.change(e);
        const SystemEffect r = SystemEffect::from_effect(c.with_front ? &v : nullptr, e, 9'700);
        EXPECT_EQ(r.use_scale, c.use_scale) << c.name;
        EXPECT_EQ(r.scale_key, c.scale_key) << c.name;
        EXPECT_EQ(r.size, c.size) << c.name;
        EXPECT_EQ(r.position, (Vec3{1, -2, 0.5})) << c.name;
        EXPECT_EQ(r.axes, e.axes()) << c.name;
        EXPECT_EQ(r.model, e.model) << c.name;
        EXPECT_EQ(r.timer, 33) << c.name;
    }
}

TEST(Effects, DustPlacement) {
    const double below = std::nextafter(std::ldexp(1.0, 29), 0.0);  // just below 2^29
    struct Case { const char* name; Vec3 p; std::int64_t s; std::uint32_t key; DustPlacement want; };
    const Case cases[] = {
        {"near: halved by the key's excess", {0, 0, 0.5}, 4, 6, {{0, 0, 0.125}, 4, 0}},
        {"a key below the model's: a view value", {8, 0, 0}, 4, 2, {{8, 0, 0}, 2, 2}},
        {"m = 1", {0, -1, 0}, 0, 0, {{0, -1, 0}, 0, 0}},
        {"just below 2^29", {0, 0, below}, 4, 4, {{0, 0, below}, 4, 0}},
        {"2^29: one halving", {0, std::ldexp(1.0, 29), 0}, 4, 4, {{0, std::ldexp(1.0, 28), 0}, 3, 1}},
        {"2^31: three halvings", {0, 0, -std::ldexp(1.0, 31)}, 4, 4, {{0, 0, -std::ldexp(1.0, 28)}, 1, 3}},
        {"the scale key held at 0", {std::ldexp(1.0, 33), 0, 0}, 2, 0, {{std::ldexp(1.0, 28), 0, 0}, 0, 7}},
        {"far and a large key", {0, 0, std::ldexp(1.0, 30)}, 1, 5, {{0, 0, std::ldexp(1.0, 26)}, 1, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(dust_placement(c.p, c.s, c.key), c.want) << c.name;
}

// Model 109 (dust) and model 61 (a spark) as plain triangles.
ModelViewer effect_front() {
    return front::world_front({fx::triangle_model(kDustModel, 0x2F0F, {{{40, 0}, {0, 40}, {-40, 0}}}),
                               fx::triangle_model(61, 0x2888, {{{40, 0}, {0, 40}, {-40, 0}}})});
}

TEST(Effects, DustOnlyWhileAliveAndAskedFor) {
    struct Case { const char* name; bool dead; std::uint8_t world_flag; std::string want; };
    const Case cases[] = {
        {"alive, dust on", false, 1, "DS"},
        {"dead", true, 1, "S"},
        {"dust off", false, 0, "S"},
    };
    for (const Case& c : cases) {
        ModelViewer v = effect_front();
        Screen s = blank_screen();
        s.world_flag = c.world_flag;
        s.effects = {SystemEffect{.position = {0, 0, 200}, .model = kDustModel},
                     SystemEffect{.position = {0, 0, 100}, .model = 61}};
        flight::Flight f = orv_test::player::system_record({0, 0, 0}, {0, 0, 0});
        if (c.dead) f.death = death::Death{};
        s.object_queue.emplace();
        s.draw_system_effects(f, v, kCamera);
        EXPECT_EQ(queued_models(s, v, {{'D', 0x2F0F}, {'S', 0x2888}}), c.want) << c.name;
        EXPECT_EQ(s.effects.size(), 2u) << c.name;  // the screen's list stays whole
    }
}

TEST(Effects, ModelGlobals) {
    // Global 1 the size when not 0, global 4 the timer.
    ModelViewer v = front::world_front({front::global_probe(61, {1, 4})});
    Screen s = blank_screen();
    s.effects = {SystemEffect{.position = {0, 0, 200}, .model = 61, .timer = 0x0C, .size = 0},
                 SystemEffect{.position = {0, 0, 100}, .model = 61, .timer = 0x0B, .size = 0xFFFF}};
    s.object_queue.emplace();
    s.draw_system_effects(orv_test::player::system_record({0, 0, 0}, {0, 0, 0}), v, kCamera);
    EXPECT_EQ(front::probe_values(v, queued(s)), (Values{0, 4, 7, 3}));
}

TEST(Effects, AFrameWithoutShapesIsDropped) {
    // Model 62: a triangle over a jittered vertex 100 units behind the model's centre, so
    // that its run draws the random generator on.
    fx::TestModel jitter = fx::triangle_model(62, 0x2F0F, {{{0, 0}, {0, 0}, {0, 0}}});
    jitter.vertices = orv_test::render::vertex_records({{0, 40, 0, -100}, {7, 8, 0, 0}, {0, 0, 40, -100}});
    ModelViewer v = front::world_front({jitter});
    struct Case { const char* name; double depth; bool drawn; };
    const Case cases[] = {
        {"in front: drawn, the seed moves on", 200, true},
        {"behind the camera: nothing, the seed kept", 20, false},
    };
    for (const Case& c : cases) {
        Screen s = blank_screen();
        s.seed = 0x1234'5678'9ABC'DEF0;
        s.effects = {SystemEffect{.position = {0, 0, c.depth}, .model = 62}};
        s.object_queue.emplace();
        s.draw_system_effects(orv_test::player::system_record({0, 0, 0}, {0, 0, 0}), v, kCamera);
        EXPECT_EQ(queued(s).empty(), !c.drawn) << c.name;
        EXPECT_EQ(s.seed != 0x1234'5678'9ABC'DEF0, c.drawn) << c.name;
    }
}

// ---- The lift ----

TEST(Lift, ThroughTheModelFront) {
    // Model 63 shows globals 0 to 4; model 64 is a plain triangle.
    ModelViewer v = front::world_front({front::global_probe(63, {0, 1, 2, 3, 4}, {{{4, 0}, {0, 4}, {-4, 0}}}),
                                        fx::triangle_model(64, 0x2444, {{{4, 0}, {0, 4}, {-4, 0}}})});
    for (const bool port : {false, true}) {
        Screen s = blank_screen();
        s.light = Vec3{0, 0, 1};  // never used by the lift
        s.lift = Lift{.objects = {{63, 300, 5, 0}, {64, 400, 0, 0}},
                      .clock = 0x0000'0C00,
                      .surface_seed = 0x0006'0002,
                      .lift_full = true,
                      .surface_port = port};
        s.object_queue.emplace();
        s.draw_lift(v, kCamera, 0x0002'FFFC);  // high half 2, low half -4
        const auto shapes = queued(s);
        ASSERT_EQ(shapes.size(), 6u) << port;
        // Farther first: model 64 (height 400), then the probe: clock >> 10, the word, the
        // surface word's halves, and 1 unless a surface starport.
        EXPECT_EQ(front::probe_values(v, shapes), (Values{std::nullopt, 3, 5, 2, 6, port ? 0u : 1u})) << port;
        // The probe's triangle (4, 0), (0, 4), (-4, 0) at (0, -16, 332) in model units of
        // camera space: its base on row 79 + 256 x 16 / 332 = 91.3, its apex on row 88.3,
        // 3.1 columns either side of the centre.
        const auto& face = std::get<Shape::Face>(shapes[1].value);
        ASSERT_EQ(face.points.size(), 3u);
        EXPECT_EQ(face.points[0], (model_viewer::Point{162, 91})) << port;
        EXPECT_EQ(face.points[1], (model_viewer::Point{160, 89})) << port;
        EXPECT_EQ(face.points[2], (model_viewer::Point{157, 91})) << port;
        ASSERT_TRUE(s.lift.has_value());
        EXPECT_EQ(s.lift->objects[0].depth, 400);
        EXPECT_EQ(s.lift->objects[1].depth, 300);
    }
}

// ---- The system's objects ----

// Stations of model 74 ('A') and 75 ('B') and the player's ship ('S', the hull).
const std::vector<std::pair<char, std::uint16_t>> kStationColours = {{'A', 0x2F00}, {'B', 0x200F}, {'S', 0x20F0}};

TEST(SystemObjects, ThePlayersShipAmongTheStations) {
    struct Case { const char* name; std::vector<double> stations; double ship; bool visible; std::string want; };
    const Case cases[] = {
        {"between", {100, 300}, 200, true, "BSA"},
        {"farther than every station", {100, 300}, 400, true, "SBA"},
        {"nearer than every station", {100, 300}, 50, true, "BAS"},
        {"as near as a station: after it", {100, 300}, 100, true, "BAS"},
        {"no stations", {}, 100, true, "S"},
        {"not visible", {100, 300}, 200, false, "BA"},
        {"equal distances in list order", {200, 200}, 300, true, "SAB"},
        {"a station at no distance at all is passed over", {100, kNaN}, 50, true, "AS"},
    };
    for (const Case& c : cases) {
        ModelViewer v = front::world_front({fx::triangle_model(75, 0x200F, {{{80, 0}, {0, 80}, {-80, 0}}})});
        Screen s = blank_screen();
        for (std::size_t i = 0; i < c.stations.size(); ++i)
            s.stations.push_back(SystemStation{.position = {0, 0, c.stations[i]}, .model = i == 0 ? 74u : 75u});
        flight::Flight f = orv_test::player::system_record({0, 0, c.ship}, {0, 0, 0});
        f.ship = front::kHull;
        s.object_queue.emplace();
        s.queue_system_objects(f, v, kCamera, c.visible);
        EXPECT_EQ(queued_models(s, v, kStationColours), c.want) << c.name;
    }
}

TEST(SystemObjects, ShipsAndMissilesFarFirst) {
    ModelViewer v = front::world_front({fx::triangle_model(76, 0x200F, {{{60, 0}, {0, 60}, {-60, 0}}}),
                                        fx::triangle_model(77, 0x2888, {{{60, 0}, {0, 60}, {-60, 0}}})});
    Screen s = blank_screen();
    s.missiles = {SystemMissile{.position = {0, 0, 200}, .model = 77}};
    s.ships = {SystemShip{.position = {0, 0, 100}, .model = front::kHull},
               SystemShip{.position = {0, 0, 200}, .model = 76}, SystemShip{.position = {0, 0, 300}, .model = 76}};
    s.object_queue.emplace();
    s.draw_system_ships(orv_test::player::system_record({0, 0, 0}, {0, 0, 0}), v, kCamera);
    // 300, then the ship and the missile at 200 in list order (ships first), then 100.
    EXPECT_EQ(queued_models(s, v, {{'H', 0x20F0}, {'T', 0x200F}, {'M', 0x2888}}), "TTMH");
}

TEST(SystemObjects, PositionLimit) {
    // k = 2: 10^9 world units ahead is 2 x 10^9 model units, the last place drawn; there
    // the hull shows as a dot (distance class 30).
    struct Case { const char* name; double depth; bool station; bool drawn; };
    const Case cases[] = {
        {"a ship at the limit", 1e9, false, true},
        {"a ship beyond", 1.0000001e9, false, false},
        {"a station at the limit", 1e9, true, true},
        {"a station beyond", 1.0000001e9, true, false},
    };
    for (const Case& c : cases) {
        ModelViewer v = front::world_front();
        give_dot_entry(v, front::kHull, 40, 1, 23'000'000);
        Screen s = blank_screen();
        const flight::Flight f = orv_test::player::system_record({0, 0, 0}, {0, 0, 0});
        s.object_queue.emplace();
        if (c.station) {
            s.stations = {SystemStation{.position = {0, 0, c.depth}, .model = front::kHull}};
            s.queue_system_objects(f, v, kCamera, false);
        } else {
            s.ships = {SystemShip{.position = {0, 0, c.depth}, .model = front::kHull}};
            s.draw_system_ships(f, v, kCamera);
        }
        const auto shapes = queued(s);
        EXPECT_EQ(!shapes.empty(), c.drawn) << c.name;
        for (const Shape& shape : shapes) EXPECT_TRUE(std::holds_alternative<Shape::Runs>(shape.value)) << c.name;
    }
}

TEST(SystemObjects, WithoutTheReferenceStation) {
    // Without model 74 there is no world scale: only the background stars and the discs.
    const auto world = [](bool objects) {
        ModelViewer v = front::world_front();
        std::erase_if(v.models, [](const model_viewer::ViewerModel& m) { return m.index == kReferenceStation; });
        Screen s = blank_screen();
        s.discs = {Disc{.position = {0, 0, 400}, .radius = 50, .model = std::nullopt, .lit_colour = 12,
                        .dark_colour = 12, .is_star = true}};
        if (objects) {
            s.stations = {SystemStation{.position = {0, 0, 100}, .model = front::kHull}};
            s.ships = {SystemShip{.position = {0, 0, 100}, .model = front::kHull, .flash = true}};
            s.missiles = {SystemMissile{.position = {0, 0, 100}, .model = front::kHull}};
            s.beams = {ShipBeam{.position = {0, 0, 100}, .model = front::kHull}};
            s.effects = {SystemEffect{.position = {0, 0, 100}, .model = front::kHull}};
        }
        flight::Flight f = orv_test::player::system_record({0, 0, 50}, {0, 0, 0});
        f.ship = front::kHull;
        s.draw_world_pass(f, ViewMode::External, &v, kCamera, true, 0);
        EXPECT_TRUE(s.beams.empty());
        return s.rgb;
    };
    const auto bare = world(false);
    EXPECT_GT(fixture::count(bare, fixture::colour(12)), 0u);
    EXPECT_EQ(world(true), bare);
}

TEST(SystemObjects, WorldScale) {
    // k is the first model 74's radius / 40, else none, and the camera then works at
    // 9,700: the cockpit's forward eye word 4 lies 4 x 32,767 / 4,096 / scale ahead.
    std::array<std::uint8_t, 48> block{};
    block[0] = 1;
    block[24] = 4;  // the cockpit eye: forward 4, up 0
    const auto stats = orv_core::ships::ShipStats::from_block(block);
    ASSERT_TRUE(stats.has_value());
    const auto reference = [](ModelViewer& v) {
        return std::find_if(v.models.begin(), v.models.end(),
                            [](const model_viewer::ViewerModel& m) { return m.index == kReferenceStation; });
    };
    struct Case { const char* name; std::function<void(ModelViewer&)> change; std::optional<double> scale; };
    const Case cases[] = {
        {"model 74 of radius 80", [](ModelViewer&) {}, 2.0},
        {"without model 74", [&](ModelViewer& v) { v.models.erase(reference(v)); }, std::nullopt},
        {"its evaluation failed", [&](ModelViewer& v) { reference(v)->radius = orv_core::Error{"no vertices"}; },
         std::nullopt},
        {"a second model 74 is not looked at",
         [&](ModelViewer& v) {
             model_viewer::ViewerModel second = *reference(v);
             second.radius = 400.0;
             v.models.insert(reference(v) + 1, second);
         },
         2.0},
    };
    for (const Case& c : cases) {
        ModelViewer v = front::world_front();
        c.change(v);
        v.ship_stats.assign(466, std::nullopt);
        v.ship_stats[front::kHull] = *stats;
        EXPECT_EQ(model_scale(&v), c.scale) << c.name;
        flight::Flight f = orv_test::player::system_record({0, 0, 30}, {0, 0, 0});
        f.ship = front::kHull;
        const double want = 30 + 4 * 32767.0 / 4096.0 / c.scale.value_or(9'700);
        EXPECT_DOUBLE_EQ(Screen::view_camera(f, ViewRecord{}, &v).eye[2], want) << c.name;
    }
}

TEST(SystemObjects, BeamAtTheFallbackScale) {
    // Without model 74 the beam is placed at 9,700 model units per world unit: the beam
    // model (10 units round, scale 10) 10 world units ahead spans 256 x 10,240 / 97,000 =
    // 27 pixels either side of the centre.
    fx::TestModel beam_model = fx::triangle_model(kBeamModel, 0x200F, {{{10, 0}, {0, 10}, {-10, 0}}});
    beam_model.scale = 10;
    ModelViewer v = front::world_front({beam_model});
    std::erase_if(v.models, [](const model_viewer::ViewerModel& m) { return m.index == kReferenceStation; });
    Screen s = blank_screen();
    const auto frame = s.render_beam(v, 0, combat::Beam{.origin = {0, 0, 10}, .axes = kIdentityAxes}, kCamera);
    ASSERT_TRUE(frame.has_value());
    ASSERT_EQ(frame->shapes.size(), 1u);
    const auto& face = std::get<Shape::Face>(frame->shapes[0].value);
    EXPECT_EQ(face.points, (std::vector<model_viewer::Point>{{187, 79}, {160, 52}, {133, 79}}));
}

}  // namespace
}  // namespace orvane::screen
