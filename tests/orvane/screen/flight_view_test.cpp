// The flight view as the composer draws it: which overlays run by view, dying, the world
// outside and the velocity-markers switch; the velocity and retrograde markers; and whole
// frames of the prototype and system flight.
#include "orvane/screen/screen.hpp"

#include "support/player/records.hpp"
#include "support/screen/frame_probe.hpp"
#include "support/screen/screen_assets.hpp"
#include "support/screen/test_screen.hpp"

#include <gtest/gtest.h>

namespace orvane::screen {
namespace {

namespace fixture = orv_test::screen;
using camera::ViewMode;
using fixture::Box;

constexpr std::uint32_t kRetro = 0xF0A030;

std::uint32_t at(const Screen& s, int x, int y) { return s.rgb[static_cast<std::size_t>(y * 320 + x)]; }
std::string text_at(const Screen& s, int x, int y, std::uint8_t colour) {
    return fixture::read_text(s.rgb, x, y, fixture::colour(colour));
}

// In system flight at the origin looking along +z, in an empty system.
flight::Flight player(const Vec3& velocity, bool dying) {
    flight::Flight f = orv_test::player::system_record({0, 0, 0}, velocity);
    if (dying) f.death = death::Death{death::DeathPhase::Exploding};
    return f;
}

// What one flight frame drew of the overlays that the gating decides.
struct Drawn {
    bool readouts = false, labels = false, target = false, speed = false, velocity = false, retrograde = false,
         tracker = false, charging = false;
    bool operator==(const Drawn&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Drawn& d) {
    return os << "readouts " << d.readouts << " labels " << d.labels << " target " << d.target << " speed "
              << d.speed << " velocity " << d.velocity << " retrograde " << d.retrograde << " tracker " << d.tracker
              << " charging " << d.charging;
}

// One frame with every gated overlay asked for, its probes placed by the frame's camera;
// `ahead` sets the ship moving along the camera's forward row, else against it; `places`
// puts the places list over the frame.
Screen flight_frame(ViewMode view, bool dying, bool outside, bool markers, bool ahead, bool places) {
    ViewRecord record;
    record.view = view;
    record.labels = true;
    const camera::Camera cam = Screen::view_camera(player({}, dying), record, nullptr);
    const auto along = [&](double forward, double right) {
        Vec3 p = cam.eye;
        for (std::size_t i = 0; i < 3; ++i) p[i] += forward * cam.axes[2][i] + right * cam.axes[0][i];
        return p;
    };
    Screen s = fixture::coded_screen();
    s.readouts = {{"RD", "", "", along(100, 0), 0}};  // projects to (160, 79): lines from (152, 88)
    s.body_labels = {{"LB", along(100, -50)}};        // projects to (32, 79): text at (36, 75)
    s.target_name = "TN";
    s.velocity_markers = markers ? 1 : 0;
    s.tracker = Tracker{"TR", "", false};
    s.charging = 3.5;
    if (!outside) s.lift = Lift{.lift_full = false};
    s.places_list = places;
    Vec3 velocity = cam.axes[2];
    if (!ahead) velocity = {-velocity[0], -velocity[1], -velocity[2]};
    s.draw(player(velocity, dying), record, nullptr);
    EXPECT_FALSE(s.tracker.has_value());
    EXPECT_FALSE(s.charging.has_value());
    return s;
}

Drawn drawn(ViewMode view, bool dying, bool outside, bool markers, bool places) {
    const Screen ahead = flight_frame(view, dying, outside, markers, true, places);
    const Screen back = flight_frame(view, dying, outside, markers, false, places);
    Drawn d;
    d.readouts = text_at(ahead, 152, 88, 95) == "RD";
    d.labels = text_at(ahead, 36, 75, 15) == "LB";
    d.target = text_at(ahead, 235, 1, 15) == "TN";
    d.speed = text_at(ahead, 2, 149, 15).starts_with("Act:");
    // The velocity bitmap (colours 64 and 98) with its corner 19 left of and 18 above the
    // view centre.
    d.velocity = at(ahead, 141, 61) == fixture::colour(64) && at(ahead, 142, 61) == fixture::colour(98);
    d.retrograde = at(back, 165, 79) == kRetro;
    d.tracker = fixture::count(ahead.rgb, fixture::colour(17), {0, 0, 319, 11}) > 0;
    // The countdown's glow round x 160 from row 126.
    const std::uint32_t view_colour = at(ahead, 120, 120);
    d.charging = fixture::count(ahead.rgb, view_colour, {120, 126, 200, 146}) < 81u * 21u;
    return d;
}

TEST(FlightView, OverlayGating) {
    struct Case {
        const char* name;
        ViewMode view;
        bool dying, outside, markers;
        Drawn want;
        bool places = false;
    };
    // readouts, labels, target (step 9), speed line, velocity, retrograde, tracker, charging
    const Case cases[] = {
        {"front", ViewMode::Front, false, true, false, {false, true, true, true, true, false, true, true}},
        {"front with markers", ViewMode::Front, false, true, true, {false, true, true, true, true, true, true, true}},
        {"rear", ViewMode::Rear, false, true, false, {false, true, true, true, false, false, true, true}},
        {"rear with markers", ViewMode::Rear, false, true, true, {false, true, true, true, true, true, true, true}},
        {"turret with markers", ViewMode::BottomTurret, false, true, true,
         {false, true, true, true, true, true, true, true}},
        {"external with markers", ViewMode::External, false, true, true,
         {false, true, true, true, false, false, true, true}},
        {"combat", ViewMode::Combat, false, true, false, {true, false, true, true, false, false, true, true}},
        // Over the page kept under the lift: no texts nor sights of the view.
        {"combat in the lift", ViewMode::Combat, false, false, false,
         {false, false, false, false, false, false, false, true}},
        {"front in the lift", ViewMode::Front, false, false, false,
         {false, false, false, false, false, false, false, true}},
        // Under the places list: no texts of the view; its sights stay.
        {"front under the places list", ViewMode::Front, false, true, true,
         {false, false, false, false, true, true, false, true}, true},
        {"combat under the places list", ViewMode::Combat, false, true, false,
         {false, false, false, false, false, false, false, true}, true},
        {"missile: no tracker, no player lines", ViewMode::Missile, false, true, true,
         {false, true, true, false, false, false, false, true}},
        {"dying", ViewMode::Front, true, true, true, {false, true, false, false, false, false, false, false}},
        {"dying in combat", ViewMode::Combat, true, true, false, {true, false, false, false, false, false, false, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(drawn(c.view, c.dying, c.outside, c.markers, c.places), c.want) << c.name;
}

TEST(FlightView, ArrivalIsTakenEveryFrame) {
    Screen s = fixture::coded_screen();
    s.arrival = std::pair{0.5, 10.0};
    s.draw(player({}, true), ViewRecord{}, nullptr);  // dying, and taken all the same
    EXPECT_FALSE(s.arrival.has_value());
}

TEST(FlightView, MarkerBounds) {
    struct Case { Vec3 velocity; std::optional<std::pair<int, int>> place; };
    const Case cases[] = {
        {{0, 0, 0}, std::pair{160, 79}},            // at rest: the view centre, the bitmap at (141, 61)
        {{-145.0 / 256, 0, 1}, std::pair{15, 79}},  // px 15
        {{-146.0 / 256, 0, 1}, std::nullopt},       // px 14
        {{145.0 / 256, 0, 1}, std::pair{305, 79}},
        {{146.0 / 256, 0, 1}, std::nullopt},        // px 306
        {{0, 64.0 / 256, 1}, std::pair{160, 15}},
        {{0, -64.0 / 256, 1}, std::pair{160, 143}},
        {{0, -65.0 / 256, 1}, std::nullopt},        // py 144
        {{0, 0, -1}, std::nullopt},                 // backward
    };
    for (const Case& c : cases) {
        Screen s = fixture::coded_screen();
        std::fill(s.rgb.begin(), s.rgb.end(), 0u);
        // A 40 x 40 bitmap of colour 98, so that a corner off the frame still shows.
        s.secondary[98] = *indexed::IndexedImage::create(40, 40, 0, 0, false, std::vector<std::uint8_t>(1600, 98));
        s.draw_velocity_marker(player(c.velocity, false), camera::Camera{});
        const auto box = fixture::drawn(s.rgb, fixture::colour(98));
        if (c.place) {
            const int x0 = c.place->first - 19, y0 = c.place->second - 18;
            EXPECT_EQ(box, (Box{std::max(x0, 0), std::max(y0, 0), std::min(x0 + 39, 319), y0 + 39}))
                << c.velocity[0] << "," << c.velocity[1];
        } else {
            EXPECT_EQ(box, std::nullopt) << c.velocity[0] << "," << c.velocity[1];
        }
    }
}

TEST(FlightView, RetrogradeMarker) {
    Screen s = fixture::coded_screen();
    std::fill(s.rgb.begin(), s.rgb.end(), 0u);
    s.draw_retrograde_marker(s.rgb, player({0, 0, 0}, false), camera::Camera{});
    EXPECT_EQ(fixture::count(s.rgb, kRetro), 0u);  // at rest: nothing, the 1e-9 rule first

    s.draw_retrograde_marker(s.rgb, player({0, 0, -1}, false), camera::Camera{});
    EXPECT_EQ(fixture::drawn(s.rgb, kRetro), (Box{155, 74, 165, 84}));  // ring 5 round (160, 79)
    EXPECT_EQ(at(s, 163, 82), kRetro);  // the cross
    EXPECT_EQ(at(s, 157, 82), kRetro);
    EXPECT_EQ(at(s, 160, 73), 0x101010u);  // the dark ring of radius 6
}

}  // namespace
}  // namespace orvane::screen
