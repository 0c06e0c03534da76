/*
 * Checks the two choices behind a planet capture: which body to aim at and where to stand while
 * looking at it. The first test gives capture_planet_target a small system, a reference point and
 * an optional name, and expects an index into the system's bodies or nothing. The second gives
 * three_radii_position a body and a reference point and compares the place it returns. Both walk a
 * table of cases whose label is printed with a failure.
 */
#include "orvane/capture/flight_captures.hpp"

#include "support/navigation/live_world.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace orvane {
namespace {

using navigation::Kind;
using orv_test::navigation::body;
using orv_test::navigation::navigator_of;

// A star, a far planet "Orlen", a near planet "Tisvar", a moon "ORLEN" nearer than its
// namesake and a station, seen from the origin.
navigation::Navigator system() {
    // The order of this list fixes the indices expected below: Orlen is 1, Tisvar 2 and the moon
    // 3. A body inserted before them shifts the wanted values.
    return navigator_of({
        body({.kind = Kind::Star, .position = {0, 0, 0}, .name = "Caspe"}),
        body({.kind = Kind::Planet, .position = {9'000'000'000, 0, 0}, .name = "Orlen"}),
        body({.kind = Kind::Planet, .position = {0, 2'000'000'000, 0}, .name = "Tisvar"}),
        body({.kind = Kind::Moon, .position = {0, 0, -5'000'000'000}, .name = "ORLEN"}),
        body({.kind = Kind::Station, .position = {0, 0, 1'000'000}, .name = "orlen"}),
    });
}

TEST(FlightCaptures, ThePlanetCaptureTarget) {
    const navigation::Navigator nav = system();
    // From the origin Tisvar, 2,000,000,000 away, beats Orlen at 9,000,000,000. From x =
    // 8,000,000,000 Orlen is 1,000,000,000 away and Tisvar about 8,246,000,000, so the answer
    // changes.
    const struct Case {
        const char* label;
        navigation::Triple64 reference;
        std::optional<std::string_view> wanted;
        std::optional<std::size_t> want;
    } cases[] = {
        {"any planet: the nearest", {0, 0, 0}, std::nullopt, 2},
        {"any planet seen from elsewhere", {8'000'000'000, 0, 0}, std::nullopt, 1},
        {"by name, letter case ignored, moons too, stations never", {0, 0, 0}, "orLEN", 3},
        {"by name seen from elsewhere", {8'000'000'000, 0, 0}, "Orlen", 1},
        {"a name no body has", {0, 0, 0}, "Keswith", std::nullopt},
        {"a star's name", {0, 0, 0}, "Caspe", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(capture_planet_target(nav, c.reference, c.wanted), c.want) << c.label;

    // On a tie the first listed wins.
    const navigation::Navigator twins = navigator_of({body({.position = {0, 0, 7}, .name = "A"}),
                                                      body({.position = {0, 0, -7}, .name = "B"})});
    EXPECT_EQ(capture_planet_target(twins, {0, 0, 0}, std::nullopt), 0u);
    // With no bodies there is nothing to choose, and the result is empty rather than index 0.
    EXPECT_EQ(capture_planet_target(navigator_of({}), {0, 0, 0}, std::nullopt), std::nullopt);
}

TEST(FlightCaptures, ThreeRadiiOut) {
    const struct Case {
        const char* label;
        Kind kind;
        navigation::Triple64 position;
        std::int64_t radius;
        navigation::Triple64 reference;
        // The body's centre moved by R towards the reference point: for the small planet
        // 1,000,000,000 - 97,500,000 = 902,500,000.
        std::array<double, 3> want;  // position words
    } cases[] = {
        // R = max(30,000,000, (15,000,000 + 50,000,000) x 1.5) = 97,500,000.
        {"a small planet", Kind::Planet, {1'000'000'000, 0, 0}, 10'000'000, {0, 0, 0}, {902'500'000, 0, 0}},
        // R = max(600,000,000, 375,000,000).
        {"a large planet", Kind::Planet, {0, -1'000'000'000, 0}, 200'000'000, {0, 0, 0}, {0, -400'000'000, 0}},
        // R = max(30,000,000, 30,000,000) along (3, 4, 0) / 5.
        {"a station", Kind::Station, {0, 0, 0}, 10'000'000, {300'000'000, 400'000'000, 0}, {18'000'000, 24'000'000, 0}},
        // No direction: the body's own centre.
        {"seen from its centre", Kind::Moon, {5, 6, 7}, 1'000'000, {5, 6, 7}, {5, 6, 7}},
    };
    for (const Case& c : cases) {
        const navigation::Body b = body({.kind = c.kind, .position = c.position, .radius = c.radius});
        const std::array<double, 3> at = three_radii_position(b, c.reference);
        // The function answers in units of 9,700 position words, so its result is scaled up before
        // the comparison; the small tolerance absorbs floating-point rounding.
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(at[i] * 9'700.0, c.want[i], 1e-3) << c.label << " axis " << i;
    }
}

}  // namespace
}  // namespace orvane
