/*
 * Checks the placing of the view. Camera::create turns a flight record, the view inputs, optional
 * ship statistics and a scale into an eye point and three axis rows, and the first tests compare
 * these for the view modes, the combat view and the death reference. ExternalCamera keeps a
 * distance and two angles, which step moves by the keys held and the milliseconds passed;
 * step_checked does the same but asks a callback whether each position is clear. Positions are
 * compared within a small tolerance, the integer state of the external camera exactly.
 */
#include "orvane/camera/camera.hpp"

#include "orvane/flight/flight.hpp"
#include "support/player/records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

namespace orvane::camera {
namespace {

constexpr double kEps = 1e-12;

void expect_near(const Vec3& got, const Vec3& want, const char* what) {
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], kEps) << what << " [" << i << "]";
}

// Statistics whose eye words are the placement (bytes 24..27) and the turret words
// (bytes 40..43 and 44..47): each a forward low half and an up high half.
orv_core::ships::ShipStats eyes(std::uint32_t cockpit, std::uint32_t top, std::uint32_t bottom) {
    std::array<std::uint8_t, 48> block{};
    // The result of from_block is dereferenced without a check below. This byte keeps the block
    // from being all zero, which would count as having no statistics, whatever the three words
    // are.
    block[0] = 1;
    const auto put = [&](std::size_t at, std::uint32_t w) {
        // The words are stored low byte first, so 0x00020004 becomes 04 00 02 00: the forward half
        // 4 comes before the up half 2.
        for (std::size_t i = 0; i < 4; ++i) block[at + i] = static_cast<std::uint8_t>(w >> (8 * i));
    };
    put(24, cockpit);
    put(40, top);
    put(44, bottom);
    return *orv_core::ships::ShipStats::from_block(block);
}

flight::Flight at_rest() {
    flight::Flight f = orv_test::player::in_flight();
    f.position = {10, 20, 30};
    return f;
}

// One offset unit in record units at scale 4,096: 32,767 / 4,096 / 4,096.
constexpr double kUnit = 32767.0 / 4096.0 / 4096.0;

TEST(Camera, EyeAndRowsByViewMode) {
    // The bottom word has 0xFFFF as its upper half, which is -1 as a signed number. With the 62
    // taken off this gives the -63 units expected for that turret, just as the top one gives 1 +
    // 62 = 63.
    const auto stats = eyes(0x0002'0004, 0x0001'0003, 0xFFFF'0005);  // cockpit up 2 forward 4, ...
    struct Case {
        const char* name;
        ViewInputs inputs;
        std::optional<orv_core::ships::ShipStats> stats;
        Vec3 eye;
        Axes axes;
    };
    // The rows are right, up and forward, and a ship at rest is aligned with the world. The rear
    // view is a half turn about the up axis, so right and forward both change sign.
    const Axes ship = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // Angles count 65,536 to a full turn, so the azimuth 16,384 is a quarter. In the external case
    // a distance of -256 * 4,096 at scale 4,096 moves the eye back by one record unit, from 30 to
    // 29.
    const Case cases[] = {
        {"front without statistics: the ship's position", {}, std::nullopt, {10, 20, 30}, ship},
        {"front", {}, stats, {10, 20 + 2 * kUnit, 30 + 4 * kUnit}, ship},
        {"rear: the forward offset reversed", {.mode = ViewMode::Rear}, stats, {10, 20 + 2 * kUnit, 30 - 4 * kUnit},
         {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}},
        {"top turret: 62 above its word", {.mode = ViewMode::TopTurret}, stats, {10, 20 + 63 * kUnit, 30 + 3 * kUnit},
         ship},
        {"bottom turret: 62 below", {.mode = ViewMode::BottomTurret}, stats, {10, 20 - 63 * kUnit, 30 + 5 * kUnit},
         ship},
        {"turret without statistics", {.mode = ViewMode::TopTurret}, std::nullopt, {10, 20, 30}, ship},
        {"turret turned a quarter", {.mode = ViewMode::TopTurret, .turret_azimuth = 16384}, std::nullopt, {10, 20, 30},
         {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}}},
        {"external behind the ship", {.mode = ViewMode::External, .external = {-256 * 4096, 0, 0}}, std::nullopt,
         {10, 20, 29}, ship},
        {"missile without its camera: the front", {.mode = ViewMode::Missile}, stats,
         {10, 20 + 2 * kUnit, 30 + 4 * kUnit}, ship},
        {"missile camera",
         {.mode = ViewMode::Missile, .missile = MissileCamera{{1, 2, 3}, ship, 8, -8}},
         stats, {1, 2 - 8 * kUnit, 3 + 8 * kUnit}, ship},
    };
    for (const Case& c : cases) {
        const Camera cam = Camera::create(at_rest(), c.inputs, c.stats, 4096);
        expect_near(cam.eye, c.eye, c.name);
        for (std::size_t r = 0; r < 3; ++r) expect_near(cam.axes[r], c.axes[r], c.name);
    }
}

TEST(Camera, CombatTiltsDownAndBacksOffByZoom) {
    // The bits above the low 16 are dropped: 0x10001 becomes 1, and the expected distance below is
    // that for a zoom of 1.
    ViewInputs in{.mode = ViewMode::Combat, .combat_zoom = 0x10001};  // taken as the signed 16-bit 1
    const Camera cam = Camera::create(at_rest(), in, std::nullopt, 4096);
    // Cosine and sine of the downward tilt, about 14 degrees; the forward row therefore has a
    // negative y.
    const double c = 0.9702869634726569, k = 0.24195703857298922;
    expect_near(cam.axes[1], {0, c, k}, "up");
    expect_near(cam.axes[2], {0, -k, c}, "forward");
    // The eye moves along the tilted forward row by d = -0.078125. Going back along a line that
    // points down also lifts it: y becomes about 20.0189 and z about 29.9242.
    const double d = -40.0 * 8 / 4096;
    expect_near(cam.eye, {10, 20 - k * d, 30 + c * d}, "eye");
}

TEST(Camera, PoseFromYawPitchAndTheDeathReference) {
    flight::Flight f = at_rest();
    f.yaw = std::acos(-1) / 2;  // a quarter turn: forward is +x
    const Camera turned = Camera::create(f, {}, std::nullopt, 9700);
    // The cosine of the rounded quarter turn is a tiny number and not quite 0, so the expected
    // value is computed in the same way.
    expect_near(turned.axes[2], {1, 0, std::cos(f.yaw)}, "forward");

    f.death = death::Death{};
    // The record keeps its position and its quarter turn, but once a reference is present the eye
    // and the axes are taken from it.
    f.death->reference = death::CameraReference{{5, 6, 7}, {}, {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}};
    const Camera reference = Camera::create(f, {}, std::nullopt, 9700);
    expect_near(reference.eye, {5, 6, 7}, "eye");
    expect_near(reference.axes[0], {0, 1, 0}, "right");
}

// The keys held this frame: yaw +, yaw -, pitch +, pitch -, zoom out, zoom in.
OrbitKeys held(std::initializer_list<std::pair<std::size_t, std::uint32_t>> keys) {
    OrbitKeys out{};
    for (const auto& [key, count] : keys) out[key] = {true, count};
    return out;
}

TEST(ExternalCamera, Step) {
    // This is -(2^31 - 1), one above the lowest 32-bit number. Zooming out ends there when the sum
    // would pass -2^31, as in -2,147,480,000 - 17,408 = -2,147,497,408.
    constexpr std::int32_t kFar = -2'147'483'647;
    struct Case {
        const char* label;
        ExternalCamera from;
        OrbitKeys keys;
        std::uint32_t ms;
        std::int32_t limit;
        ExternalCamera want;
    };
    // Yaw wraps at 65,536, so 0 - 46 gives 65,490. The speed stops growing with the time held: 70
    // and 500 frames both move 1,118. Zooming in from -20,000 would reach -2,592 but is held at
    // -10,000, the negated limit. Negating the lowest 32-bit number would overflow, so the largest
    // one is used. Both distance keys together return to the default distance, -12,582,912.
    const Case cases[] = {
        {"nothing held", {}, {}, 20, 1000, {}},
        {"yaw, held once", {}, held({{0, 1}}), 20, 1000, {.yaw = 46}},
        {"yaw, held 70 frames", {}, held({{0, 70}}), 20, 1000, {.yaw = 1118}},
        {"held longer moves no faster", {}, held({{0, 500}}), 20, 1000, {.yaw = 1118}},
        {"yaw minus wraps", {}, held({{1, 1}}), 20, 1000, {.yaw = 65490}},
        {"both yaw keys snap to 0", {.yaw = 900}, held({{0, 5}, {1, 5}}), 20, 1000, {.yaw = 0}},
        {"pitch", {.pitch = 100}, held({{3, 1}}), 20, 1000, {.pitch = 54}},
        {"zoom out by a move under 64 from 0", {.distance = 0}, held({{4, 1}}), 20, 1000, {.distance = kFar}},
        {"zoom out by a move under 64", {}, held({{4, 1}}), 20, 1000, {}},
        {"zoom out, held 70 frames", {}, held({{4, 70}}), 20, 1000, {.distance = -12'582'912 - 17'408}},
        {"zoom out wraps past -2^31", {.distance = -2'147'480'000}, held({{4, 70}}), 20, 1000, {.distance = kFar}},
        {"zoom in", {}, held({{5, 70}}), 20, 1000, {.distance = -12'582'912 + 17'408}},
        {"zoom in stops at -limit", {.distance = -20'000}, held({{5, 70}}), 20, 10'000, {.distance = -10'000}},
        {"a negative limit saturates", {.distance = 2'147'480'000}, held({{5, 70}}), 20, std::numeric_limits<std::int32_t>::min(),
         {.distance = 2'147'483'647}},
        {"both distance keys reset", {.distance = -5}, held({{4, 1}, {5, 1}}), 20, 1000, {}},
        {"no time", {}, held({{0, 70}, {4, 70}}), 0, 1000, {}},
    };
    for (const Case& c : cases) {
        ExternalCamera cam = c.from;
        cam.step(c.keys, c.ms, c.limit);
        EXPECT_EQ(cam, c.want) << c.label;
    }
}

TEST(ExternalCamera, CheckedStepTakesWhatStaysClear) {
    const OrbitKeys keys = held({{0, 70}, {2, 70}, {4, 70}});
    // What all three keys give when nothing is in the way; the cases below expect this or parts of
    // it.
    const ExternalCamera moved{.distance = -12'582'912 - 17'408, .yaw = 1118, .pitch = 1118};

    int calls = 0;
    ExternalCamera cam;
    // The comma expression counts the call and then answers true. When the whole move is clear it
    // is taken after that single question, with no trial of the separate parts.
    cam.step_checked(keys, 20, 1000, [&](const ExternalCamera&) { return ++calls, true; });
    EXPECT_EQ(cam, moved);
    EXPECT_EQ(calls, 1);

    // Only the yaw would hit terrain: the pitch and distance of the same frame are taken.
    cam = ExternalCamera{};
    // The whole move is refused because its yaw is 1,118. The parts are then tried one by one: the
    // yaw fails, the pitch and the distance pass.
    cam.step_checked(keys, 20, 1000, [](const ExternalCamera& c) { return c.yaw == 0; });
    EXPECT_EQ(cam, (ExternalCamera{.distance = moved.distance, .yaw = 0, .pitch = moved.pitch}));

    // Each change is tried on top of those taken: with the pitch taken, the distance is not
    // clear, though it would be alone.
    cam = ExternalCamera{};
    // This callback shows the order of the trials: the pitch is accepted while the distance still
    // has its default, and the distance is refused because the pitch is no longer 0. With the
    // distance tried first the result would be the other way round.
    cam.step_checked(keys, 20, 1000,
                     [](const ExternalCamera& c) { return c.yaw == 0 && (c.pitch == 0 || c.distance == -12'582'912); });
    EXPECT_EQ(cam, (ExternalCamera{.yaw = 0, .pitch = moved.pitch}));

    cam = ExternalCamera{};
    // No position but the starting one is clear, so the whole move and each part are refused and
    // the camera stays where it was.
    cam.step_checked(keys, 20, 1000, [](const ExternalCamera& c) { return c == ExternalCamera{}; });
    EXPECT_EQ(cam, ExternalCamera{});

    calls = 0;
    cam.step_checked(OrbitKeys{}, 20, 1000, [&](const ExternalCamera&) { return ++calls, true; });
    EXPECT_EQ(calls, 0) << "nothing moved, nothing tested";
}

}  // namespace
}  // namespace orvane::camera
