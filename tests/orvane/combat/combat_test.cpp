#include "orvane/combat/beam.hpp"
#include "orvane/combat/combat.hpp"

#include "orvane/flight/flight.hpp"
#include "support/player/records.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace orvane::combat {
namespace {

using Vec3 = std::array<double, 3>;

void expect_near(const Vec3& got, const Vec3& want, const std::string& what) {
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << what << " [" << i << "]";
}

// A ship turned so that its rows are not the world's: right +y, up +z, forward +x.
flight::Flight turned_ship() {
    flight::Flight f = orv_test::player::in_flight();
    f.position = {1, 2, 3};
    f.axes = flight::Axes{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
    return f;
}

TEST(Combat, FirstMissile) {
    Combat c;
    EXPECT_EQ(c.first_missile(), std::nullopt);
    c.missiles[9] = 0x23;
    EXPECT_EQ(c.first_missile(), (Pylon{10, 0x23}));
    c.missiles[2] = 0x05;
    EXPECT_EQ(c.first_missile(), (Pylon{3, 0x05}));
}

TEST(Combat, SelectAccelerationAddsASecond) {
    struct Case { std::uint32_t level, pending, want; };
    constexpr Case kCases[] = {
        {0, 100, 100}, {5, 100, 100}, {1, 100, 49'810}, {4, 100, 49'810}, {2, 0xFFFFFFFF, 49'709},
    };
    for (const Case& c : kCases) {
        Combat combat;
        combat.pending_events = c.pending;
        combat.select_acceleration(c.level);
        EXPECT_EQ(combat.pending_events, c.want) << c.level;
    }
}

TEST(Combat, FireGoesThroughTheLaserRules) {
    Combat c;
    c.lasers = {0x08, 0x10, 0x18, 0x20};
    c.energy = 1'000'000;
    c.heat = 100;

    Combat before = c;
    const auto refused = c.fire(4, 994);
    ASSERT_TRUE(std::holds_alternative<orv_core::laser::Refusal>(refused));
    EXPECT_EQ(std::get<orv_core::laser::Refusal>(refused), orv_core::laser::Refusal::NoLaser);
    EXPECT_EQ(c, before);

    for (std::size_t mount = 0; mount < 4; ++mount) {
        c = before;
        orv_core::laser::State want{before.refire, before.heat, before.energy};
        const auto expected = orv_core::laser::fire(before.lasers[mount], want, 994);
        EXPECT_EQ(c.fire(mount, 994), expected) << mount;
        EXPECT_EQ((orv_core::laser::State{c.refire, c.heat, c.energy}), want) << mount;
    }
}

TEST(Combat, MountAxes) {
    const flight::Flight f = turned_ship();
    const Axes ship = *f.axes;
    for (std::uint8_t view : {0, 4, 5, 6, 7, 200}) EXPECT_EQ(mount_axes(f, view, 0x12345678), ship) << int{view};
    // The rear mount negates only the forward row.
    EXPECT_EQ(mount_axes(f, 1, 0), (Axes{ship[0], ship[1], Vec3{-1, 0, 0}}));
    for (std::uint8_t view : {2, 3}) EXPECT_EQ(mount_axes(f, view, 0), ship) << int{view};

    // A quarter turn of azimuth points the turret along the ship's right row; a quarter
    // turn of elevation then points it down the ship's up row.
    const Axes right = mount_axes(f, 2, 0x4000);
    expect_near(right[2], ship[0], "azimuth forward");
    expect_near(right[0], {-1, 0, 0}, "azimuth right");
    const Axes down = mount_axes(f, 3, 0x40000000);
    expect_near(down[2], {0, 0, -1}, "elevation forward");
    expect_near(down[1], ship[2], "elevation up");
}

TEST(Combat, BeamFromTheViewsMount) {
    const flight::Flight f = turned_ship();
    const Beam bare = beam(f, std::nullopt, 1, 0);
    EXPECT_EQ(bare.origin, f.position);
    EXPECT_EQ(bare.mount, 1);
    EXPECT_EQ(bare.beam_word, 0xFFFF);
    EXPECT_EQ(bare.beam_flag, 0);
    EXPECT_FALSE(bare.own_colour);

    // Gun words: forward offset low, up offset high, in DOS position units (8 / 9,700 a
    // record unit each).
    const auto stats = orv_test::player::hull(1000, -100, 10, {0xFFFF'0000u | 970u, 0x0000'FC3Eu, 97u << 16, 0});
    constexpr double k = 8.0 / 9700.0;
    struct Case { std::uint8_t view; Vec3 want; std::uint8_t mount; };
    const Case cases[] = {
        {0, {1 + 970 * k, 2, 3 - k}, 0},
        {1, {1 - 962 * k, 2, 3}, 1},
        {2, {1, 2, 3 + 97 * k}, 2},
        {3, {1, 2, 3}, 3},
        {4, {1 + 970 * k, 2, 3 - k}, 0},
        {6, {1 + 970 * k, 2, 3 - k}, 0},
    };
    for (const Case& c : cases) {
        // Whatever the turret's angles, the offset follows the ship's rows.
        const Beam b = beam(f, stats, c.view, 0x40004000);
        expect_near(b.origin, c.want, "view " + std::to_string(c.view));
        EXPECT_EQ(b.mount, c.mount) << int{c.view};
        EXPECT_EQ(b.axes, mount_axes(f, c.view, 0x40004000)) << int{c.view};
    }
}

}  // namespace
}  // namespace orvane::combat
