/*
 * Builds scenes of the enhanced map and checks their parts: route line and status, star dots and
 * labels, hover panel, home pointer, grid and mission marks. A fixture holds a galaxy, a map and
 * fake navigator services; a test adjusts these, makes a context from them and passes map and
 * context to scene(). The route check decides the leg flags and the status line, and the pointer
 * decides what the panel shows. Expected window points come from the map's own projection, so they
 * follow its scale and centre.
 */
#include "orvane/maps/enhanced_map.hpp"

#include "map_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orv_core::hyperspace::Plan;
using orv_core::sector::Position;
using orvane::enhanced_map::EnhancedMap;
using orvane::enhanced_map::SceneContext;
using orvane::enhanced_map::Waypoint;
using orvane::navigation::RouteCheck;
using orvane::navigation::RouteLeg;
using orvane::navigation::RouteProblem;
using orvane::screen::ColouredText;
namespace enhanced_map = orvane::enhanced_map;

constexpr std::int32_t kSector = 65536;

// A negative reached means that the jump fails. The fuel need then tells why: zero or more is a
// lack of fuel, negative is out of range.
Plan plan(std::int32_t reached, std::int32_t fuel) {
    Plan p;
    p.reached = reached;
    p.fuel_need = fuel;
    return p;
}

// Distances are whole hundredths of a light year, and the padding keeps two decimals: 802 gives
// "8.02 ly" and 1005 gives "10.05 ly".
std::string ly(std::int32_t d) {
    const std::string cents = std::to_string(d % 100);
    return std::to_string(d / 100) + "." + (cents.size() < 2 ? "0" : "") + cents + " ly";
}

// A map on star 0 of special sector 2 (the current system) with stand-in navigator
// services: every jump in reach costs `leg` tonnes, the route check answers `check`.
struct SceneFixture {
    // Declared before the map, whose initialiser already asks it for a stop; members are
    // initialised in the order of declaration.
    orv_test::maps::Galaxy galaxy;
    EnhancedMap map{galaxy.stop(2, 0).position, 1000};
    std::variant<RouteCheck, RouteProblem> check = RouteCheck{};
    std::optional<Plan> report = plan(1, 2);
    // A copy of the legs from each route check, so that a test can see how often the check ran and
    // with what.
    std::vector<std::vector<RouteLeg>> checked;

    SceneFixture() { map.current_id = galaxy.stop(2, 0).id; }

    // The services capture the fixture by pointer, so a context mustn't outlive it. In return, a
    // later change to report or check is seen by a context made earlier.
    SceneContext context(const orv_core::galaxy::Tables* systems = nullptr) {
        return SceneContext{
            .date = "3-Mar-3251 10:00:00",
            .stars = galaxy.stars(),
            .systems = systems,
            .names = orv_test::maps::kest_name,
            .text = [](std::uint16_t) { return std::optional<std::string>{}; },
            .jump_report = [this](std::int32_t) { return report; },
            .check_route =
                [this](std::span<const RouteLeg> legs) {
                    // The span only views the caller's legs, so they are copied for later
                    // comparison.
                    checked.emplace_back(legs.begin(), legs.end());
                    return check;
                },
            .leg_fuel = [](std::int32_t) { return std::optional<std::int32_t>(2); },
            .pointer = std::nullopt,
            .fuel_in_hold = 7,
        };
    }
    // Appends star 0 of each sector to the route; a test that wants another route on the same map
    // clears the old one first.
    void route(std::initializer_list<std::uint32_t> sectors) {
        for (std::uint32_t k : sectors) map.route.push_back({galaxy.stop(k, 0).id, galaxy.stop(k, 0).position, false});
    }
    // The window point of special sector k's stars.
    orvane::screen::Point point(std::uint32_t k) {
        return map.project(galaxy.stop(k, 0).position.x, galaxy.stop(k, 0).position.y);
    }
};

TEST(RouteScene, StatusLineAndLegs) {
    SceneFixture f;
    f.route({3});
    f.check = RouteCheck{.distances = {802}, .seconds = 0, .fuel_used = 3, .fuel_aboard = 20};
    auto s = enhanced_map::scene(f.map, f.context());
    ASSERT_TRUE(s.galaxy.danger_line.has_value());
    // The figures come from the route check's answer: 802 hundredths and 3 of 20 tonnes.
    EXPECT_EQ(s.galaxy.danger_line->text, "Course OK: 1 jump, 8.02 ly, 3 of 20 t fuel. H to jump");
    EXPECT_EQ(s.galaxy.danger_line->colour, 0x11);
    // The line starts at the current system in sector 2, so one leg has two points but one flag.
    EXPECT_EQ(s.galaxy.route_points, (std::vector<orvane::screen::Point>{f.point(2), f.point(3)}));
    EXPECT_EQ(s.galaxy.route_flags, std::vector<std::uint8_t>{1});
    // Building one scene asks for one route check, and the current system isn't among the legs
    // handed over.
    ASSERT_EQ(f.checked.size(), 1u);
    EXPECT_EQ(f.checked[0], (std::vector<RouteLeg>{{f.galaxy.stop(3, 0).id, f.galaxy.stop(3, 0).position}}));

    f.map.route.clear();
    f.route({3, 4, 5});
    // The total is 802 + 802 + 1000 = 2604, shown as 26.04 ly. Using 6 of 5 tonnes is still
    // reported as a flyable course, and the refuel points show where the fuel runs short.
    f.check = RouteCheck{.distances = {802, 802, 1000}, .seconds = 0, .fuel_used = 6, .fuel_aboard = 5};
    f.report = plan(1, 2);
    s = enhanced_map::scene(f.map, f.context());
    EXPECT_EQ(s.galaxy.danger_line->text, "Course OK: 3 jumps, 26.04 ly, 6 of 5 t fuel. H to jump");
    // Fuel left after each stop (no system tables: every stop counts as unpopulated):
    // 3 after the first (the next leg needs 2), 1 after the second, -1 after the last.
    EXPECT_EQ(s.galaxy.refuel_points, (std::vector<orvane::screen::Point>{f.point(4), f.point(5)}));

    struct Case {
        RouteProblem problem;
        std::vector<std::uint8_t> flags;
        std::string status;
    };
    // Legs before the failing one keep flag 1 and the failing leg and those after it get 0; a
    // problem that names leg 0 clears none. In the fuel case the status adds up three legs at 2
    // tonnes and reads 7 from fuel_in_hold, so the problem's own 2 and 1 don't appear.
    const Case cases[] = {
        {{RouteProblem::Kind::LegFuel, 2, 3, 2, 1}, {1, 0, 0},
         "Cannot fly this course yet: it needs 6 t of fuel, the hold has 7 t"},
        {{RouteProblem::Kind::OutOfReach, 3, 3, 1000, 900}, {1, 1, 0},
         "Cannot fly this course: Leg 3 of 3 is 10.00 ly but your drive reaches 9.00 ly."},
        {{RouteProblem::Kind::NoDriveData, 0, 0, 0, 0}, {1, 1, 1},
         "Cannot fly this course: No hyperdrive data for this ship or system."},
    };
    for (const Case& c : cases) {
        f.check = c.problem;
        s = enhanced_map::scene(f.map, f.context());
        EXPECT_EQ(s.galaxy.route_flags, c.flags) << c.status;
        EXPECT_EQ(s.galaxy.danger_line->text, c.status);
        EXPECT_EQ(s.galaxy.danger_line->colour, 0x10);
        EXPECT_TRUE(s.galaxy.refuel_points.empty());
    }

    f.map.route.clear();
    s = enhanced_map::scene(f.map, f.context());
    EXPECT_FALSE(s.galaxy.danger_line.has_value()) << "no status line without a route";
}

TEST(RouteScene, DotsAndLabels) {
    // Without system tables: every dot 0x0F; only route stops, the selected and the
    // hovered star are named.
    {
        SceneFixture f;
        f.route({3});
        f.map.selected = enhanced_map::Star{f.galaxy.stop(1, 1).position, f.galaxy.stop(1, 1).id, 0};
        auto context = f.context();
        context.pointer = f.point(2);
        const auto s = enhanced_map::scene(f.map, context);
        // At the starting scale a sector is 128 pixels wide, so a 320-pixel window shows the
        // centres of sectors 1 to 3, at x 32, 160 and 288, with three stars each.
        ASSERT_EQ(s.galaxy.stars.size(), 9u);
        for (const auto& dot : s.galaxy.stars) EXPECT_EQ(dot.colour, 0x0F);
        std::vector<std::string> labels;
        for (const auto& l : s.galaxy.star_labels) labels.push_back(l.text);
        // Labels follow the order of the dots. The selected star is index 1 of its sector, hence
        // the "b", and a route stop has its number in front.
        EXPECT_EQ(labels, (std::vector<std::string>{"Kest 1b", "Kest 2", "1 Kest 3"}));
        EXPECT_EQ(s.galaxy.selection.selected, 1);
        // The marker is at the pointer's star in sector 2, not at map.selected in sector 1.
        EXPECT_EQ(s.galaxy.selection.x, f.point(2).x);
    }
    // With them: populated stars are coloured by allegiance and named from 1/1024 on.
    orv_test::maps::Galaxy stars;
    orv_test::maps::Systems systems;
    // Class word and expected dot colour. The bits from 6 up choose it: 1, 2 and 3 have colours of
    // their own, while 0 and 7, from 0x1C0, share 0x5F.
    const std::pair<std::uint16_t, std::uint8_t> classes[] = {
        {0x00, 0x5F}, {0x40, 0x10}, {0x80, 0x43}, {0xC0, 0x11}, {0x1C0, 0x5F}};
    for (std::uint32_t k = 0; k < std::size(classes); ++k) {
        auto& r = systems.block.record(k);
        r.id = stars.stop(k, 0).id;
        r.population = 4;
        r.class_word = classes[k].first;
    }
    const auto* tables = systems.get();
    // 1/1024 is the limit for naming populated stars, and 0.99/1024 lies just under it. Both
    // scales show the same five sectors, so the colours agree and only the labels go.
    for (const double scale : {1.0 / 1024, 0.99 / 1024}) {
        SceneFixture f;
        f.map.scale = scale;
        const auto s = enhanced_map::scene(f.map, f.context(tables));
        std::vector<std::uint8_t> colours;
        // Sectors below 19 have three stars each, so a step of 3 picks star 0, the one with a
        // record.
        for (std::size_t i = 0; i < s.galaxy.stars.size(); i += 3) colours.push_back(s.galaxy.stars[i].colour);
        EXPECT_EQ(colours, (std::vector<std::uint8_t>{0x5F, 0x10, 0x43, 0x11, 0x5F})) << scale;
        EXPECT_EQ(s.galaxy.stars[1].colour, 0x0F) << "an unlisted star is unpopulated";
        EXPECT_EQ(s.galaxy.star_labels.size(), scale >= 1.0 / 1024 ? 5u : 0u) << scale;
    }
}

TEST(RouteScene, HoverLines) {
    orv_test::maps::Galaxy stars;
    orv_test::maps::Systems systems;
    // One value for each danger level, in the order of the expected lines: 0 safe, 2 low, 4
    // moderate, 7 high.
    const std::uint8_t dangers[] = {0, 2, 4, 7};
    for (std::uint32_t k = 0; k < 4; ++k) {
        auto& r = systems.block.record(k);
        r.id = stars.stop(k + 3, 0).id;
        r.population = 3;
        r.class_word = 0x41;
        r.details6[0] = dangers[k];
        r.tail = {0x00, 0x85};  // description text 0x8500
    }
    // The population stays zero, but the record has a description, which has to appear without the
    // class and danger lines.
    systems.block.record(4).id = stars.stop(7, 0).id;  // unpopulated
    systems.block.record(4).tail = {0x00, 0x85};
    const auto* tables = systems.get();

    SceneFixture f;
    f.map.scale = 1.0 / 4096;  // sectors 32 pixels apart
    f.report = std::nullopt;   // no jump line
    auto context = f.context(tables);
    std::vector<std::int32_t> seen_words;
    context.text = [&](std::uint16_t code) -> std::optional<std::string> {
        // Covers the clean-up of a panel text: 0xFD and the byte after it become a space, a
        // carriage return starts a new line, outer blanks are trimmed and a blank line is dropped.
        // Two lines remain.
        if (code == 0x84B5) return std::string("Class\xFD\x10world\r  \r Pop \xFF\x30\x04 \n");
        // In a description the carriage return becomes a space, so it takes up one panel line.
        if (code == 0x8500) return std::string(" A quiet\rworld ");
        return std::nullopt;
    };
    const struct {
        std::uint32_t k;
        std::vector<ColouredText> want_tail;
    } cases[] = {
        {3, {{"Danger: Safe", 0x11}}},
        {4, {{"Danger: Low", 0x12}}},
        {5, {{"Danger: Moderate", 0x58}}},
        {6, {{"Danger: High", 0x10}}},
    };
    const auto text_of = [](const std::vector<ColouredText>& lines) {
        std::vector<std::pair<std::string, std::uint8_t>> out;
        for (const auto& l : lines) out.emplace_back(l.text, l.colour);
        return out;
    };
    for (const auto& c : cases) {
        context.pointer = f.point(c.k);
        const auto s = enhanced_map::scene(f.map, context);
        const std::int32_t d = orv_core::sector::distance(f.map.current, f.galaxy.stop(c.k, 0).position);
        const auto got = text_of(s.galaxy.panel);
        // Name with distance, population, two class lines, danger and description.
        ASSERT_EQ(got.size(), 6u) << c.k;
        EXPECT_EQ(got[0], std::make_pair("Kest " + std::to_string(c.k) + "  " + ly(d), std::uint8_t{0x0F}));
        EXPECT_EQ(got[1], std::make_pair(std::string("Populated"), std::uint8_t{0x11}));
        EXPECT_EQ(got[2], std::make_pair(std::string("Class world"), std::uint8_t{0x0F}));
        // Argument 1 of 0x84B5 is 0x84CB + (class & 0x3F); 0x3004 prints it with one decimal.
        EXPECT_EQ(got[3], std::make_pair(std::string("Pop 3399.6"), std::uint8_t{0x0F}));
        EXPECT_EQ(got[4], std::make_pair(c.want_tail[0].text, c.want_tail[0].colour));
        EXPECT_EQ(got[5], std::make_pair(std::string("A quiet world"), std::uint8_t{0x0F}));
    }
    context.pointer = f.point(7);
    const auto s = enhanced_map::scene(f.map, context);
    const auto got = text_of(s.galaxy.panel);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1], std::make_pair(std::string("Unpopulated"), std::uint8_t{0x10}));
    EXPECT_EQ(got[2], std::make_pair(std::string("A quiet world"), std::uint8_t{0x0F}));
}

TEST(RouteScene, JumpLine) {
    using K = RouteProblem::Kind;
    struct Case {
        const char* label;
        std::optional<Plan> report;
        std::variant<RouteCheck, RouteProblem> check;
        std::int32_t range;
        std::optional<ColouredText> want;
    };
    // The pointer is on sector 6 and the route ends in sector 3. The report covers the direct jump
    // from that end, and the check covers the route with the jump added. If the jump is out of
    // range a course is sought: at range 1000 it takes one sector of 802 per jump, so 3 jumps and
    // 6 tonnes, and at range 300 there is none. "need 8t" counts the leg already on the route too:
    // 4 legs at 2 tonnes.
    const Case cases[] = {
        {"affordable", plan(500, 3), RouteCheck{}, 1000, ColouredText{"Fuel Required: 3t", 0x0F}},
        {"affordable alone, not after the route", plan(500, 3), RouteProblem{K::LegFuel, 2, 2, 9, 1}, 1000,
         ColouredText{"Insufficient Fuel (9t required)", 0x10}},
        {"in range, too little fuel", plan(-1, 4), RouteCheck{}, 1000,
         ColouredText{"Insufficient Fuel (4t required)", 0x10}},
        {"no report", std::nullopt, RouteCheck{}, 1000, std::nullopt},
        {"a course", plan(-1, -1), RouteCheck{}, 1000, ColouredText{"Course: 3 jumps, 6t of fuel", 0x0F}},
        {"a course that lacks fuel", plan(-1, -1), RouteProblem{K::LegFuel, 2, 4, 2, 1}, 1000,
         ColouredText{"Out of range: need 8t, have 7t", 0x10}},
        {"a course that fails otherwise", plan(-1, -1), RouteProblem{K::NoDriveData, 0, 0, 0, 0}, 1000,
         ColouredText{"Out of range", 0x10}},
        {"no course", plan(-1, -1), RouteCheck{}, 300, ColouredText{"Out of range: no course", 0x10}},
    };
    for (const Case& c : cases) {
        SceneFixture f;
        // Sector 6 is four sectors from the centre, so 128 pixels, which keeps it inside the
        // window.
        f.map.scale = 1.0 / 2048;  // sectors 32 pixels apart
        f.route({3});
        f.map.range = c.range;
        f.report = c.report;
        f.check = c.check;
        auto context = f.context();
        context.pointer = f.point(6);  // three sectors beyond the route's end
        const auto s = enhanced_map::scene(f.map, context);
        std::optional<ColouredText> last;
        // Without system tables the panel's first line is just the star's name and distance, so a
        // second line, if there is one, is the jump line.
        if (s.galaxy.panel.size() > 1) last = s.galaxy.panel.back();
        ASSERT_EQ(last.has_value(), c.want.has_value()) << c.label;
        if (c.want) {
            EXPECT_EQ(last->text, c.want->text) << c.label;
            EXPECT_EQ(last->colour, c.want->colour) << c.label;
        }
    }
    // On the route (3 is its last stop): no jump line; nor at the current system
    // without a route (no distance to jump).
    for (std::uint32_t k : {3u, 4u}) {
        SceneFixture f;
        f.map.scale = 1.0 / 2048;
        f.route({4, 3});
        auto context = f.context();
        context.pointer = f.point(k);
        EXPECT_EQ(enhanced_map::scene(f.map, context).galaxy.panel.size(), 1u) << k;
    }
    SceneFixture f;
    auto context = f.context();
    context.pointer = f.point(2);
    EXPECT_EQ(enhanced_map::scene(f.map, context).galaxy.panel.size(), 1u);
}

TEST(RouteScene, PointersGridAndFixedParts) {
    SceneFixture f;
    const Position here = f.map.current;
    struct Case {
        std::int32_t dx, dy;  // the view's centre minus the current system, in sectors
        enhanced_map::HomePointer want;
    };
    const std::int32_t w = orv_core::sector::distance({0, 0, 0}, {kSector, 0, 0});
    // At 128 pixels a sector, ten sectors are 1,280 pixels, far outside, so the pointer is held at
    // the edge: x 14 or 306, y 30 or 112. It carries the distance from the view's centre, and its
    // last field is true while the system is in view, as at x = 160 - 128 = 32.
    const Case cases[] = {
        {0, 0, {160, 79, 0, true}},
        {-10, 0, {306, 79, orv_core::sector::distance({0, 0, 0}, {10 * kSector, 0, 0}), false}},  // far to the right
        {10, 0, {14, 79, orv_core::sector::distance({0, 0, 0}, {10 * kSector, 0, 0}), false}},
        {0, -10, {160, 30, orv_core::sector::distance({0, 0, 0}, {10 * kSector, 0, 0}), false}},  // far above
        {0, 10, {160, 112, orv_core::sector::distance({0, 0, 0}, {10 * kSector, 0, 0}), false}},
        {1, 0, {32, 79, w, true}},
    };
    for (const Case& c : cases) {
        // Only the view's centre moves; the current system stays where it is, and the pointer
        // leads back to it.
        f.map.centre_x = here.x + c.dx * kSector;
        f.map.centre_y = here.y + c.dy * kSector;
        EXPECT_EQ(f.map.home_pointer(), c.want) << c.dx << "," << c.dy;
    }

    // Grid: at 1/512 a major line every 64 pixels, a minor one every 16; the line of
    // i = -4 at the centre is major although i is negative.
    EnhancedMap grid({-32768, 0, 0}, 0);
    const auto lines = grid.grid_lines();
    // Returns null when there is no such line, so each result is asserted before it is read.
    const auto find = [&](std::int32_t at, std::uint8_t vertical) -> const orvane::screen::GridLine* {
        for (const auto& l : lines)
            if (l.position == at && l.vertical == vertical) return &l;
        return nullptr;
    };
    ASSERT_NE(find(160, 1), nullptr);
    EXPECT_EQ(find(160, 1)->major, 1);
    ASSERT_NE(find(176, 1), nullptr);
    EXPECT_EQ(find(176, 1)->major, 0);
    ASSERT_NE(find(224, 1), nullptr);
    EXPECT_EQ(find(224, 1)->major, 1);
    ASSERT_NE(find(79, 0), nullptr);
    EXPECT_EQ(find(79, 0)->major, 1);
    for (const auto& l : lines) EXPECT_TRUE(l.position >= -1 && l.position <= (l.vertical ? 320 : 158));
    grid.scale = 1.0 / 8192;  // eight sectors between major lines, still 64 pixels
    const auto wide = grid.grid_lines();
    std::size_t majors = 0;
    for (const auto& l : wide) majors += l.vertical && l.major;
    EXPECT_EQ(majors, 5u);

    // The fixed parts.
    EnhancedMap settled({5912 * kSector + 0x8000, 5412 * kSector + 0x8000, 0}, w);
    SceneFixture g;
    // The second fixture lends its stars and services only; the map drawn is the settled one,
    // which has no route.
    auto s = enhanced_map::scene(settled, g.context());
    EXPECT_EQ(s.galaxy.course_line, "Sector: 0,0");
    EXPECT_EQ(s.galaxy.caption, "3-Mar-3251 10:00:00");
    // The range is the distance across one sector, and at 1/512 that is 65,536 / 512 = 128 pixels.
    EXPECT_EQ(s.galaxy.range_circle.radius, 128);
    EXPECT_EQ(s.galaxy.range_circle.x, 160);
    EXPECT_EQ(s.galaxy.key_items.size(), 4u);
    EXPECT_EQ(s.galaxy.key_items[0].text, "Federation");
    EXPECT_EQ(s.galaxy.key_items[0].colour, 0x43);
    EXPECT_EQ(s.galaxy.hints, (std::vector<std::string>{"Click: Add / Remove from route", "Arrows / Right Click Drag: Pan",
                                                        "Hover: Info", "I: System map"}));
    // The sector text follows the view's centre, not the current system, so panning by three
    // sectors changes it.
    settled.centre_x -= 3 * kSector;
    s = enhanced_map::scene(settled, g.context());
    EXPECT_EQ(s.galaxy.course_line, "Sector: -3,0");
}

TEST(RouteScene, MissionMarksAndPlainText) {
    EnhancedMap map({0, 0, 0}, 0);
    const std::vector<std::pair<Position, std::string>> targets = {{{0, 0, 0}, "Mission: Tarvo"},
                                                                   {{-40 * kSector, 0, 0}, "Mission: Quillan"}};
    EXPECT_EQ(enhanced_map::mission_marks(map, targets),
              (std::vector<enhanced_map::MissionMark>{{"Mission: Tarvo", 160, 79, true}, {"Mission: Quillan", 14, 79, false}}));

    struct Case {
        std::string in, want;
    };
    // 0xFD swallows the byte after it and leaves one space, even as the last byte of the text.
    // Line feeds become carriage returns; other control bytes and those from 0x7F up are dropped,
    // so "~", 0x7E, is the last one kept.
    const Case cases[] = {
        {std::string("A\xFDxB"), "A B"},
        {std::string("one\ntwo\rthree"), "one\rtwo\rthree"},
        {std::string("\x01\x05hue\x7F\x80\xFD"), "hue "},
        {std::string("~ ok"), "~ ok"},
    };
    for (const Case& c : cases) EXPECT_EQ(enhanced_map::plain_text(c.in), c.want);
}

}  // namespace
