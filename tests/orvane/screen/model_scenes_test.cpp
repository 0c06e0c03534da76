// The scenes and panels that draw DOS-game models through the model front: the hand-over
// of a model frame, the planet page scene, the system map's distant-object dots, the
// transit scene and the ship panel's turning hull.
#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/screen/screen.hpp"

#include "orv_core/render/model_animation.hpp"
#include "support/model_viewer/front_assets.hpp"
#include "support/render/payloads.hpp"
#include "support/screen/frame_probe.hpp"
#include "support/screen/screen_assets.hpp"
#include "support/screen/test_screen.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace orvane::screen {
namespace {

namespace fixture = orv_test::screen;
namespace fx = orv_test::model_viewer;
using fixture::Box;
using model_viewer::ModelViewer;
using model_viewer::Rgb;
using model_viewer::Shape;
using Bytes = std::vector<std::uint8_t>;

flight::Flight in_flight() {
    flight::Flight f;
    f.mode = flight::Mode::Flight;
    return f;
}
const flight::Flight kExploding = [] {
    flight::Flight f = in_flight();
    f.death = death::Death{death::DeathPhase::Exploding};
    return f;
}();

std::uint32_t word(Rgb c) { return std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue; }
std::uint32_t at(const Screen& s, int x, int y) { return s.rgb[static_cast<std::size_t>(y * 320 + x)]; }
std::string text_at(const Screen& s, int x, int y, std::uint8_t colour) {
    return fixture::read_text(s.rgb, x, y, fixture::colour(colour));
}

Shape pixel(int x, int y, Rgb colour) { return Shape{Shape::Pixel{{x, y}, colour}}; }

// The box around every pixel of the 3D view that differs from cockpit picture n.
std::optional<Box> changed(const Screen& s, std::uint32_t n, Box region = {0, 0, 319, 157}) {
    const auto cabin = fixture::cabin_words(n);
    std::optional<Box> box;
    for (int y = region.y0; y <= region.y1; ++y)
        for (int x = region.x0; x <= region.x1; ++x) {
            if (at(s, x, y) == cabin[static_cast<std::size_t>(y * 320 + x)]) continue;
            if (!box) box = Box{x, y, x, y};
            box = Box{std::min(box->x0, x), std::min(box->y0, y), std::max(box->x1, x), std::max(box->y1, y)};
        }
    return box;
}

// ---- The hand-over of a model frame ----

TEST(DrawFrame, PaintedAtOnceWithoutAQueue) {
    const ModelViewer v = fx::viewer_of(fx::front_assets({fx::triangle_model(1, 0xF00, {{{0, 1}, {1, 0}, {0, 0}}})}));
    Screen s = fixture::coded_screen();
    model_viewer::Frame frame;
    frame.shapes = {pixel(10, 10, {1, 2, 3}), pixel(11, 10, {4, 5, 6})};
    s.draw_frame(v, frame);
    EXPECT_EQ(at(s, 10, 10), 0x010203u);
    EXPECT_EQ(at(s, 11, 10), 0x040506u);
}

TEST(DrawFrame, QueuedWithTheirKeys) {
    struct Case { std::size_t shapes; std::vector<std::uint32_t> keys; std::vector<std::uint32_t> queued; };
    const Case cases[] = {
        {3, {7}, {7, 7, 7}},
        {3, {}, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}},
        {3, {5, 9}, {5, 9, 9}},
        {2, {1, 2, 3}, {1, 2}},
    };
    const ModelViewer v = fx::viewer_of(fx::front_assets({fx::triangle_model(1, 0xF00, {{{0, 1}, {1, 0}, {0, 0}}})}));
    for (const Case& c : cases) {
        Screen s = fixture::coded_screen();
        const std::vector<std::uint32_t> before = s.rgb;
        s.object_queue.emplace();
        s.object_queue->push_back({42, pixel(0, 0, {9, 9, 9})});
        model_viewer::Frame frame;
        for (std::size_t i = 0; i < c.shapes; ++i) frame.shapes.push_back(pixel(static_cast<int>(i), 5, {1, 1, 1}));
        frame.keys = c.keys;
        s.draw_frame(v, frame);
        EXPECT_EQ(s.rgb, before);  // nothing drawn
        ASSERT_EQ(s.object_queue->size(), c.shapes + 1);
        for (std::size_t i = 0; i < c.shapes; ++i) {
            EXPECT_EQ((*s.object_queue)[i + 1].first, c.queued[i]) << i;
            EXPECT_EQ((*s.object_queue)[i + 1].second, frame.shapes[i]) << i;
        }
    }
}

// ---- The planet page scene ----

struct PlanetScene {
    ModelViewer viewer = fx::viewer_of(fx::front_assets({fx::triangle_model(1, 0xF00, {{{0, 1}, {1, 0}, {0, 0}}})}));
    Screen screen;

    explicit PlanetScene(MapScene scene, std::uint8_t advance = 4, const flight::Flight& player = in_flight())
        : screen(advance == 4 ? fixture::coded_screen() : fixture::solid_screen(advance)) {
        screen.cabin = 2;
        screen.stamp = "Day 1";
        screen.map_scene = std::move(scene);
        screen.draw(player, ViewRecord{}, &viewer);
    }
};

TEST(PlanetScene, BodyNameSubtitleCaptionAndDescription) {
    MapScene scene;
    scene.shapes = {pixel(100, 50, {1, 2, 3})};
    scene.name = "Ulvo";
    scene.subtitle = "Capital";
    scene.caption = "Ulvo";
    scene.description = "A planet.\rRich.";
    PlanetScene p(std::move(scene));
    const Screen& s = p.screen;
    EXPECT_FALSE(s.map_scene.has_value());
    EXPECT_EQ(at(s, 100, 50), 0x010203u);
    EXPECT_EQ(changed(s, 2, {0, 0, 319, 130}), (Box{100, 50, 100, 50}));  // the rest is the cockpit picture
    EXPECT_EQ(text_at(s, 6, 144, 15), "Ulvo");  // ending above the cockpit picture's frame
    EXPECT_EQ(at(s, 6 + 15, 145), fixture::colour(0));  // shadowed
    EXPECT_EQ(text_at(s, 6, 134, 15), "Capital");
    EXPECT_EQ(text_at(s, 195, 164, 17), "Ulvo");
    EXPECT_EQ(at(s, 195 + 15, 165), fixture::colour(fixture::kPanelPixel));  // no shadow
    // Two paragraphs: the first at y 173, the second at 181, without shadow.
    EXPECT_EQ(text_at(s, 195, 173, 15), "A planet.");
    EXPECT_EQ(text_at(s, 195, 181, 15), "Rich.");
    EXPECT_EQ(at(s, 195 + 35, 174), fixture::colour(fixture::kPanelPixel));
    EXPECT_NE(text_at(s, 195, 158, 17), "Day 1");  // the scene ends the frame: no message lines
}

TEST(PlanetScene, DescriptionLayout) {
    struct Case {
        std::string description;
        std::vector<std::pair<int, std::string>> lines;  // y and text
        int end;  // no text from this row on
    };
    const Case cases[] = {
        // Words wrap at 120 pixels; y carries on across paragraphs; an empty paragraph
        // still moves y; a trailing carriage return leaves an empty last line.
        {"one two three four five six seven", {{173, "one two three four five six"}, {181, "seven"}}, 190},
        // An empty paragraph still moves y.
        {"a\r\rb", {{173, "a"}, {189, "b"}}, 198},
        {"a\r", {{173, "a"}}, 182},
        {"Antidisestablishmentarianism-more", {{173, "Antidisestablishmentarianism-mo"}}, 182},
        {"a  b", {{173, "a  b"}}, 182},
    };
    for (const Case& c : cases) {
        PlanetScene p(MapScene{.description = c.description});
        for (const auto& [y, line] : c.lines) {
            EXPECT_EQ(text_at(p.screen, 195, y, 15).substr(0, line.size()), line) << c.description << " at " << y;
        }
        EXPECT_EQ(fixture::count(p.screen.rgb, fixture::colour(15), {195, c.end, 319, 199}), 0u) << c.description;
        if (c.description == "a\r\rb") {
            EXPECT_EQ(fixture::count(p.screen.rgb, fixture::colour(15), {195, 182, 319, 188}), 0u);  // nothing at 181
        }
    }
}

TEST(PlanetScene, WrapLimitAtAdvanceOne) {
    // At advance 1, a 120-byte candidate stays on the line and a 121-byte one wraps.
    struct Case { std::size_t second_word; Box drawn; };
    constexpr Case kCases[] = {{60, {195, 173, 314, 181}}, {61, {195, 173, 255, 189}}};
    for (const Case& c : kCases) {
        PlanetScene p(MapScene{.description = std::string(59, 'a') + " " + std::string(c.second_word, 'b')}, 1);
        EXPECT_EQ(fixture::drawn(p.screen.rgb, fixture::colour(15), {195, 170, 319, 199}), c.drawn) << c.second_word;
    }
}

TEST(PlanetScene, APageInsteadOfTheBody) {
    MapScene scene;
    scene.shapes = {pixel(100, 50, {1, 2, 3})};
    scene.name = "Ulvo";
    scene.subtitle = "Capital";
    scene.caption = "Ulvo";
    scene.description = "Text.";
    scene.page = map_pages::Page{};
    PlanetScene p(std::move(scene));
    EXPECT_EQ(changed(p.screen, 2), std::nullopt);  // the cockpit picture alone
    EXPECT_EQ(text_at(p.screen, 195, 164, 17), "Ulvo");
    EXPECT_EQ(text_at(p.screen, 195, 173, 15), "Text.");
}

TEST(MapScenes, EndTheFrameWithoutTheDyingBlackout) {
    const auto set = std::vector<void (*)(Screen&)>{
        [](Screen& s) { s.map_scene = MapScene{}; },
        [](Screen& s) { s.route_map = EnhancedGalaxy{}; },
        [](Screen& s) { s.system_map = SystemMapScene{}; },
    };
    ModelViewer v = fx::viewer_of(fx::front_assets({fx::triangle_model(1, 0xF00, {{{0, 1}, {1, 0}, {0, 0}}})}));
    for (std::size_t i = 0; i < set.size(); ++i) {
        Screen s = fixture::coded_screen();
        set[i](s);
        s.draw(kExploding, ViewRecord{}, &v);
        EXPECT_EQ(at(s, 319, 199), fixture::colour(fixture::kPanelPixel)) << i;
        EXPECT_EQ(s.output[479 * 640 + 639], fixture::colour(fixture::kPanelPixel)) << i;
    }
}

// ---- The system map's distant-object dots ----

TEST(SystemMapDots, DotsDiscsAndNothing) {
    // The flat disc of radius 4 holds dx² + dy² <= 16 + 4 / 2 = 18: rows dy = 0 and ±1 have
    // 9 pixels, ±2 and ±3 have 7 and ±4 have 3, 61 in all.
    constexpr std::size_t kDiscPixels = 9 + 2 * 9 + 2 * 7 + 2 * 7 + 2 * 3;
    auto assets = fx::front_assets({fx::triangle_model(1, 0xF00, {{{0, 1}, {1, 0}, {0, 0}}})});
    // Entry m holds the bytes m; entry 1 is made an unlit red dot (its third byte's top bit
    // set), while entry 2 stays a lit one, which is refused at the size drawn here.
    Bytes dots = orv_test::render::object_dot_bytes_valid(3);
    const std::size_t entry1 = orv_core::model_dot::ObjectDotTables::kFixedBytes + 8;
    dots[entry1 + 1] = 0;
    dots[entry1 + 2] = 0x8F;
    dots[entry1 + 3] = 0;
    dots[entry1 + 4] = 0;
    assets.push_back(fx::object_dots_asset(dots, 3));
    ModelViewer v = fx::viewer_of(assets);
    const auto packed = [](int x, int y) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(y) << 16 | x); };
    struct Case { const char* what; SystemMapBody body; bool dot; bool disc; };
    const Case cases[] = {
        {"a dot", {1, 1, packed(100, 50), 20, 256, 100, 50, 4, 0, 40}, true, false},
        {"no dot asked for", {0, 1, packed(100, 50), 20, 256, 100, 50, 4, 0, 40}, false, true},
        {"an entry whose first byte is 0", {1, 0, packed(100, 50), 20, 256, 100, 50, 4, 0, 40}, false, true},
        {"past the entries", {1, 3, packed(100, 50), 20, 256, 100, 50, 4, 0, 40}, false, true},
        {"a dot out of sight", {1, 1, packed(2000, 50), 20, 256, 100, 50, 4, 0, 40}, false, false},
        {"a failed dot", {1, 1, 0, 0x800000, -1, 100, 50, 4, 0, 40}, false, true},
        {"a lit dot, refused", {1, 2, packed(100, 50), 20, 256, 100, 50, 4, 0, 40}, false, true},
    };
    for (const Case& c : cases) {
        Screen s = fixture::coded_screen();
        s.system_map = SystemMapScene{{}, {c.body}, {}, {}, "", ""};
        s.draw(in_flight(), ViewRecord{}, &v);
        const auto drawn = changed(s, 0, {80, 30, 120, 70});
        const std::size_t disc_pixels = fixture::count(s.rgb, fixture::colour(40));
        const bool disc = disc_pixels > 0;
        EXPECT_EQ(disc_pixels, c.disc ? kDiscPixels : 0u) << c.what;
        EXPECT_EQ(drawn.has_value() && !disc, c.dot) << c.what;
        if (c.dot) {
            EXPECT_TRUE(drawn->x0 <= 100 && drawn->x1 >= 100 && drawn->y0 <= 50 && drawn->y1 >= 50) << c.what;
            EXPECT_EQ(at(s, 100, 50), 0xF00000u) << c.what;
        }
        if (!c.dot && !c.disc) { EXPECT_EQ(drawn, std::nullopt) << c.what; }
    }
    // Without a model front every body is a disc.
    Screen s = fixture::coded_screen();
    s.system_map = SystemMapScene{{}, {cases[0].body}, {}, {}, "", ""};
    s.draw(in_flight(), ViewRecord{}, nullptr);
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(40)), kDiscPixels);
}

// ---- The transit scene ----

// Model 165 at scale 8: a triangle around the view's centre at the transit's distance.
fx::TestModel transit_model() {
    fx::TestModel m = fx::triangle_model(165, 0xF00, {{{0, 40}, {40, -40}, {-40, -40}}});
    m.scale = 8;
    return m;
}

ModelViewer transit_viewer(bool with_model, bool palettes) {
    auto assets = fx::front_assets({with_model ? transit_model() : fx::triangle_model(1, 0xF00, {{{0, 1}, {1, 0}, {0, 0}}})});
    if (palettes) {
        assets.push_back(fx::fixed_map_asset(Bytes(4096, 0)));
        assets.push_back(fx::low_palette_asset(fixture::palette_bytes()));
    }
    ModelViewer v = fx::viewer_of(assets);
    v.always_colour = 4;  // a built palette with colour 4 in it
    v.begin_registration();
    v.finish_registration();
    return v;
}

bool view_is(const Screen& s, std::uint32_t w) {
    return std::all_of(s.rgb.begin(), s.rgb.begin() + kViewWords, [&](std::uint32_t x) { return x == w; });
}

TEST(Transit, MissingModelLeavesTheBackground) {
    for (bool palettes : {true, false}) {
        ModelViewer v = transit_viewer(false, palettes);
        const auto background = v.palette_rgb(4);
        EXPECT_EQ(background.has_value(), palettes);
        Screen s = fixture::coded_screen();
        s.transit = 3;
        s.draw(in_flight(), ViewRecord{}, &v);
        EXPECT_FALSE(s.transit.has_value());
        EXPECT_EQ(v.always_colour, 4u);
        EXPECT_TRUE(view_is(s, background ? word(*background) : 0u)) << palettes;
    }
}

TEST(Transit, TheModelByItsFrameNumberThenTheTail) {
    ModelViewer v = transit_viewer(true, true);
    const std::uint32_t background = word(*v.palette_rgb(4));
    std::vector<std::uint32_t> first;
    for (int pass = 0; pass < 2; ++pass) {
        Screen s = fixture::coded_screen();
        s.stamp = "Day 1";
        s.mining_rows = std::vector<MiningRow>{};
        s.transit = 7;
        s.draw(in_flight(), ViewRecord{}, &v);
        // The triangle over the centre in one flat colour: 80 units high and wide at scale
        // 2^8, x 0.99 at 84,000 units, is about 58 pixels: the apex is the one pixel (159, 50)
        // and the base runs along row 108 from column 130 to 188, 29 columns either side;
        // about half of its 59 x 59 box is covered. The rest of the view is the background
        // but for the status page's text.
        const std::uint32_t hull = at(s, 160, 79);
        EXPECT_EQ(hull, 0x304040u);
        EXPECT_EQ(fixture::drawn(s.rgb, hull, {0, 50, 319, 50}), (Box{159, 50, 159, 50}));     // the apex
        EXPECT_EQ(fixture::drawn(s.rgb, hull, {0, 108, 319, 108}), (Box{130, 108, 188, 108}));  // the base
        EXPECT_EQ(fixture::drawn(s.rgb, hull, {0, 0, 319, 157}), (Box{130, 50, 188, 108}));
        EXPECT_EQ(fixture::count(s.rgb, hull, {0, 0, 319, 157}), 1'770u);
        EXPECT_EQ(fixture::count(s.rgb, background, {0, 0, 319, 157}), 48'149u);
        EXPECT_EQ(at(s, 10, 10), background);
        EXPECT_EQ(text_at(s, 30, 5, 34), "MINING EQUIPMENT LIST");  // the status pages
        EXPECT_EQ(text_at(s, 195, 158, 17), "Day 1");                // and the message lines
        if (pass == 0)
            first = s.rgb;
        else
            EXPECT_EQ(s.rgb, first);  // the same frame number draws the same picture
    }
}

// ---- The ship panel's hull ----

// Ship statistics blocks 0..21; blocks 20 and 21 view the hull from r = 256.
Bytes stats_blocks() {
    Bytes blocks(48 * 22, 0);
    for (std::size_t b : {20u, 21u}) blocks[48 * b + 13] = 1;
    return blocks;
}

// Model 20 at scale 12: a triangle about 40 pixels across at the panel's distance.
ModelViewer panel_viewer() {
    fx::TestModel m = fx::triangle_model(20, 0xF00, {{{0, 10}, {10, -10}, {-10, -10}}});
    m.scale = 12;
    auto assets = fx::front_assets({m});
    assets.push_back(fx::stats_asset(stats_blocks()));
    return fx::viewer_of(assets);
}

TEST(ShipPanelModel, TheHullTurningBesideTheCentre) {
    ModelViewer v = panel_viewer();
    struct Case { std::uint32_t ship; bool model; };
    constexpr Case kCases[] = {{20, true}, {21, false} /* statistics but no model */, {19, false} /* no statistics */,
                               {500, false}};
    for (const Case& c : kCases) {
        Screen s = fixture::coded_screen();
        s.cabin = 3;
        s.ship_panel.kind = 0;
        s.ship_panel.ship = c.ship;
        s.draw(in_flight(), ViewRecord{}, &v);
        const auto drawn = changed(s, 3);
        EXPECT_EQ(drawn.has_value(), c.model) << c.ship;
        // r = 256: 351 units right, 42 up and 256,000 ahead puts the hull about (250, 68).
        if (drawn) { EXPECT_TRUE(drawn->x0 < 250 && drawn->x1 > 250 && drawn->y0 < 68 && drawn->y1 > 68) << c.ship; }
    }
}

TEST(ShipPanelModel, AnglesAndInstanceOfTheRender) {
    // The panel's picture equals the render road's frame for the angles worked out by hand:
    // one second open gives t = 49,700 and the angles 6,212 and 3,106; the longest open
    // time gives 3,257,139,199.2, whose angles cut to 16 bits are 32,767 and 16,383.
    struct Case { std::uint32_t turn, animation; std::uint16_t gear; std::uint32_t a, b; };
    constexpr Case kCases[] = {{0, 0, 0, 0, 0}, {65'536, 5 << 10, 0xFFFF, 6'212, 3'106}, {0xFFFFFFFF, 0, 7, 32'767, 16'383}};
    ModelViewer v = panel_viewer();
    std::vector<std::uint32_t> unturned;
    for (const Case& c : kCases) {
        Screen s = fixture::coded_screen();
        s.ship_panel.kind = 0;
        s.ship_panel.ship = 20;
        s.ship_panel.turn = c.turn;
        s.ship_panel.animation = c.animation;
        s.ship_panel.gear = c.gear;
        s.draw(in_flight(), ViewRecord{}, &v);

        const auto rows = orv_core::model_animation::build_yzt(v.sine, c.a, c.b);
        model_viewer::Mat3d orientation{};
        for (std::size_t i = 0; i < 9; ++i) orientation[i / 3][i % 3] = rows[i] / 2147483648.0;
        const auto& d = v.lighting.direction;
        const double length = std::sqrt(static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y + static_cast<double>(d.z) * d.z);
        model_viewer::Instance instance;
        instance.globals[0] = static_cast<std::uint16_t>(c.animation >> 10);
        instance.globals[1] = c.gear;
        instance.locals = orv_core::model_animation::top_level_locals(v.default_shades);
        const auto frame = v.render_scene_with_scale_key(20, std::nullopt, 0, orientation, {90'000, 11'000, 256'000},
                                                         {d.x / length, d.y / length, d.z / length}, instance);
        ASSERT_TRUE(frame.ok()) << frame.error().text;
        Screen want = fixture::coded_screen();
        std::copy_n(fixture::cabin_words(0).begin(), kViewWords, want.rgb.begin());
        want.draw_shapes_in(v, frame->shapes, 158);
        EXPECT_TRUE(std::equal(s.rgb.begin(), s.rgb.begin() + kViewWords, want.rgb.begin())) << c.turn;
        if (c.turn == 0) unturned = s.rgb;
        if (c.turn != 0) { EXPECT_FALSE(std::equal(s.rgb.begin(), s.rgb.begin() + kViewWords, unturned.begin())) << c.turn; }
    }
}

}  // namespace
}  // namespace orvane::screen
