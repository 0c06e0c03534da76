#include "orvane/maps/course.hpp"
#include "orvane/maps/course_limits.hpp"

#include "map_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

namespace {

using orv_core::sector::Position;
using orvane::course::Candidate;
using orvane::course::CourseError;
using orvane::course::Stop;
namespace course = orvane::course;

constexpr std::int32_t kSector = 65536;

// A hand-built neighbour graph: each stop lists the candidates it reaches.
struct Graph {
    std::map<std::uint32_t, std::vector<Candidate>> edges;
    void link(const Stop& from, const Stop& to, std::int64_t penalty = 0) { edges[from.id].push_back({to, penalty}); }
    course::Neighbours neighbours() const {
        return [this](const Stop& s) {
            const auto found = edges.find(s.id);
            return found == edges.end() ? std::vector<Candidate>{} : found->second;
        };
    }
};

const course::LegFuel kOneTonne = [](std::int32_t) { return std::optional<std::int32_t>(1); };

std::vector<std::uint32_t> ids(const course::Outcome& outcome) {
    std::vector<std::uint32_t> out;
    if (const auto* stops = std::get_if<std::vector<Stop>>(&outcome))
        for (const Stop& s : *stops) out.push_back(s.id);
    return out;
}

Stop at(std::uint32_t id, double sx, double sy) {
    return {id, Position{static_cast<std::int32_t>(sx * kSector), static_cast<std::int32_t>(sy * kSector), 0}};
}

TEST(CourseSearch, ShortCases) {
    Graph g;
    const Stop a = at(1, 0, 0), b = at(2, 1, 0);
    EXPECT_EQ(ids(course::plot(a, {1, b.position}, 10, 40, g.neighbours(), kOneTonne)), std::vector<std::uint32_t>{})
        << "the same id is an empty course before any range test";
    EXPECT_TRUE(std::holds_alternative<std::vector<Stop>>(course::plot(a, {1, b.position}, 10, 40, g.neighbours(), kOneTonne)));
    EXPECT_EQ(ids(course::plot(a, b, 900, 40, g.neighbours(), kOneTonne)), std::vector<std::uint32_t>{2})
        << "a star in reach is reached without a search";
    EXPECT_EQ(std::get<CourseError>(course::plot(a, b, 300, 40, g.neighbours(), kOneTonne)).text(),
              "No course: no chain of stars within your drive's range reaches it.");
}

// Every preference of the search on its own small graph: from A at the origin to D three
// sectors along x, with a range of 2.5 sectors (so at least two jumps).
TEST(CourseSearch, Preferences) {
    const std::int32_t range = orv_core::sector::distance({0, 0, 0}, {5 * kSector / 2, 0, 0});
    const Stop a = at(1, 0, 0), d = at(9, 3, 0);
    {
        // Three short legs against two long ones at a tonne each: fewer jumps win.
        Graph g;
        const Stop b = at(2, 1, 0), c = at(3, 2, 0), e = at(4, 1.5, 1);
        g.link(a, b), g.link(b, c), g.link(c, d), g.link(a, e), g.link(e, d);
        EXPECT_EQ(ids(course::plot(a, d, range, 40, g.neighbours(), kOneTonne)), (std::vector<std::uint32_t>{4, 9}));
    }
    {
        // Mirror images at equal distance: the uninhabited one (3000) loses though its id is lower.
        Graph g;
        const Stop p = at(2, 1.5, 0.5), q = at(3, 1.5, -0.5);
        g.link(a, p, 3000), g.link(a, q, 0), g.link(p, d), g.link(q, d);
        EXPECT_EQ(ids(course::plot(a, d, range, 40, g.neighbours(), kOneTonne)), (std::vector<std::uint32_t>{3, 9}));
    }
    {
        // Equal costs both ways: the destination keeps the parent that reached it first
        // (the lower id, expanded first).
        Graph g;
        const Stop p = at(2, 1.5, 0.5), q = at(3, 1.5, -0.5);
        g.link(a, q), g.link(a, p), g.link(q, d), g.link(p, d);
        EXPECT_EQ(ids(course::plot(a, d, range, 40, g.neighbours(), kOneTonne)), (std::vector<std::uint32_t>{2, 9}));
    }
    {
        // The destination's own penalty never counts: the straight path wins although its
        // list gives the destination a penalty of 5000.
        Graph g;
        const Stop straight = at(2, 1.5, 0), bent = at(3, 1.5, 0.4);
        g.link(a, straight), g.link(a, bent), g.link(straight, d, 5000), g.link(bent, d, 0);
        EXPECT_EQ(ids(course::plot(a, d, range, 40, g.neighbours(), kOneTonne)), (std::vector<std::uint32_t>{2, 9}));
    }
    {
        // Fuel first: three legs of two tonnes beat two legs of five.
        Graph g;
        const Stop b = at(2, 1, 0), c = at(3, 2, 0), e = at(4, 1.5, 1);
        g.link(a, b), g.link(b, c), g.link(c, d), g.link(a, e), g.link(e, d);
        const course::LegFuel by_length = [&](std::int32_t dist) {
            return std::optional<std::int32_t>(dist > orv_core::sector::distance({0, 0, 0}, {kSector, 0, 0}) + 10 ? 5 : 2);
        };
        EXPECT_EQ(ids(course::plot(a, d, range, 40, g.neighbours(), by_length)), (std::vector<std::uint32_t>{2, 3, 9}));
    }
}

TEST(CourseSearch, JumpsNeeded) {
    struct Case {
        Position a, b;
        std::int32_t range;
        std::int64_t want;
    };
    const std::int32_t w = orv_core::sector::distance({0, 0, 0}, {kSector, 0, 0});
    const std::int32_t w3 = orv_core::sector::distance({0, 0, 0}, {3 * kSector, 0, 0});
    const Case cases[] = {
        {{5, 5, 5}, {5, 5, 5}, 100, 1},         // one position still needs a jump
        {{0, 0, 0}, {kSector, 0, 0}, 0, -1},    // no drive
        {{0, 0, 0}, {kSector, 0, 0}, -5, -1},
        {{0, 0, 0}, {kSector, 0, 0}, w, 1},
        {{0, 0, 0}, {kSector, 0, 0}, w - 1, 2},
        {{0, 0, 0}, {3 * kSector, 0, 0}, (w3 + 2) / 3, 3},
        {{0, 0, 0}, {3 * kSector, 0, 0}, (w3 + 2) / 3 - 1, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(course::jumps_needed(c.a, c.b, c.range), c.want) << c.range << " " << c.b.x;
}

TEST(CourseSearch, Penalties) {
    orv_test::maps::Systems systems;
    struct Row {
        std::uint8_t population;
        std::uint8_t danger;
        std::int64_t want;
    };
    const Row rows[] = {{0, 0, 3000}, {0, 5, 3000}, {1, 0, 0}, {1, 1, 400}, {2, 2, 400},
                        {1, 3, 800},  {1, 4, 800},  {1, 5, 1200}, {1, 200, 1200}};
    for (std::uint32_t i = 0; i < std::size(rows); ++i) {
        auto& r = systems.block.record(i);
        r.id = 0x100 + i;
        r.population = rows[i].population;
        r.details6[0] = rows[i].danger;  // record byte 6
        r.danger = 9;                    // byte 12, the market's danger: not the one read
    }
    const auto* tables = systems.get();
    for (std::uint32_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(course::penalty(tables, 0x100 + i), rows[i].want) << i;
    EXPECT_EQ(course::penalty(nullptr, 0x100), 0);
}

TEST(CourseSearch, NeighbourWindow) {
    orv_test::maps::Galaxy galaxy;
    {
        course::Galaxy view(galaxy.stars(), nullptr, 800);  // n = 1
        (void)view.near({0, Position{0x8000, 0x8000, 0}});
        EXPECT_TRUE(view.looked_at(65535, 65535)) << "sector 0's window wraps to 65535";
        EXPECT_TRUE(view.looked_at(65535, 1));
        EXPECT_TRUE(view.looked_at(1, 1));
        EXPECT_FALSE(view.looked_at(2, 0));
        EXPECT_FALSE(view.looked_at(65534, 0));
    }
    {
        course::Galaxy view(galaxy.stars(), nullptr, 1'000'000);  // n clamped to 12
        (void)view.near({0, Position{0x8000, 0x8000, 0}});
        EXPECT_TRUE(view.looked_at(12, 12));
        EXPECT_TRUE(view.looked_at(65524, 65524));
        EXPECT_FALSE(view.looked_at(13, 0));
    }
    {
        // Star 0 of special sector 1: its own sector's other stars (distance 0) and the
        // stars of the sectors either side, x-major, never itself.
        const std::int32_t range = orv_core::sector::distance({0, 0, 0}, {kSector, 0, 0});
        course::Galaxy view(galaxy.stars(), nullptr, range);
        std::vector<std::uint32_t> got;
        for (const Candidate& c : view.near(galaxy.stop(1, 0))) got.push_back(c.stop.id);
        const std::vector<std::uint32_t> want = {galaxy.stop(0, 0).id, galaxy.stop(0, 1).id, galaxy.stop(0, 2).id,
                                                 galaxy.stop(1, 1).id, galaxy.stop(1, 2).id, galaxy.stop(2, 0).id,
                                                 galaxy.stop(2, 1).id, galaxy.stop(2, 2).id};
        EXPECT_EQ(got, want);
    }
}

// A star on the corner of its sector nearest the start, exactly at the range, is in reach.
TEST(CourseSearch, NeighbourOnASectorCorner) {
    orv_test::maps::Galaxy galaxy;
    galaxy.blob->special_key(5, 101, 8001);
    galaxy.blob->special_star(orv_test::maps::first_star(5),
                              {.attribute = 9, .height = 0, .y_offset = -64, .x_offset = -64, .extra = 0, .type = 0});
    const Stop from = galaxy.stop(0, 0);  // the centre of sector (100, 8000)
    const auto list = galaxy.stars().stars(101, 8001);
    const Stop corner = course::stop_of(101, 8001, 0, list.at(0));
    ASSERT_EQ(corner.position.x, 101 * kSector);
    const std::int32_t range = orv_core::sector::distance(from.position, corner.position);
    course::Galaxy view(galaxy.stars(), nullptr, range);
    const auto near = view.near(from);
    EXPECT_TRUE(std::any_of(near.begin(), near.end(), [&](const Candidate& c) { return c.stop.id == corner.id; }));
}

// The stars in reach on a dense galaxy, against every star of the window checked one by
// one: sectors left out as wholly beyond the range must hold none in reach.
TEST(CourseSearch, NeighboursOnADenseGalaxy) {
    orv_test::maps::Galaxy galaxy;
    galaxy.blob->fill_density(255);
    const auto& stars = galaxy.stars();
    const std::int32_t w = orv_core::sector::distance({0, 0, 0}, {kSector, 0, 0});
    for (const std::int32_t range : {300, w - 1, 2 * w + 100, 11 * w + 50}) {
        for (const auto& [sx, sy, i] : {std::array<std::uint32_t, 3>{4000, 4000, 0}, {4000, 4001, 7}, {6100, 3900, 61}}) {
            const Stop from = course::stop_of(sx, sy, i, stars.stars(sx, sy).at(i));
            const std::int32_t n = std::clamp(range / w + 1, 1, 12);
            std::vector<std::uint32_t> want;
            for (std::int32_t dx = -n; dx <= n; ++dx)
                for (std::int32_t dy = -n; dy <= n; ++dy) {
                    const auto x = static_cast<std::uint32_t>(static_cast<std::int32_t>(sx) + dx);
                    const auto y = static_cast<std::uint32_t>(static_cast<std::int32_t>(sy) + dy);
                    const auto list = stars.stars(x, y);
                    for (std::uint32_t k = 0; k < list.size(); ++k) {
                        const Stop s = course::stop_of(x, y, k, list[k]);
                        if (s.id != from.id && orv_core::sector::distance(from.position, s.position) <= range)
                            want.push_back(s.id);
                    }
                }
            course::Galaxy view(stars, nullptr, range);
            std::vector<std::uint32_t> got;
            for (const Candidate& c : view.near(from)) got.push_back(c.stop.id);
            EXPECT_EQ(got, want) << range << " from " << sx << "," << sy;
            EXPECT_FALSE(want.empty());
        }
    }
}

TEST(CourseSearch, InGalaxy) {
    orv_test::maps::Galaxy galaxy;
    const Stop from = galaxy.stop(0, 0);
    const std::int32_t range = orv_core::sector::distance({0, 0, 0}, {kSector + kSector / 16, 0, 0});
    std::uint32_t fuel_calls = 0;
    const course::LegFuel counted = [&](std::int32_t) {
        ++fuel_calls;
        return std::optional<std::int32_t>(1);
    };

    // Five sectors along the row: one stop per sector, each the star with the lowest id.
    EXPECT_EQ(ids(course::plot_in_galaxy(galaxy.stars(), nullptr, from, galaxy.stop(5, 0), range, counted)),
              (std::vector<std::uint32_t>{galaxy.stop(1, 0).id, galaxy.stop(2, 0).id, galaxy.stop(3, 0).id,
                                          galaxy.stop(4, 0).id, galaxy.stop(5, 0).id}));
    EXPECT_GT(fuel_calls, 0u);

    // 41 jumps by the straight line: refused without a search.
    const Stop far = galaxy.stop(45, 0);
    const std::int32_t d = orv_core::sector::distance(from.position, far.position);
    const std::int32_t tight = (d + 40) / 41;
    ASSERT_EQ(course::jumps_needed(from.position, far.position, tight), 41);
    fuel_calls = 0;
    const auto refused = course::plot_in_galaxy(galaxy.stars(), nullptr, from, far, tight, counted);
    ASSERT_TRUE(std::holds_alternative<CourseError>(refused));
    EXPECT_EQ(std::get<CourseError>(refused).text(), "Too far to plot: at least 41 jumps (40 at most).");
    EXPECT_EQ(fuel_calls, 0u);

    // A lone star ten sectors off the row: no chain reaches it.
    galaxy.blob->special_key(48, 100, 8010);
    galaxy.tables.reset();
    const auto list = galaxy.stars().stars(100, 8010);
    ASSERT_FALSE(list.empty());
    const Stop island = course::stop_of(100, 8010, 0, list[0]);
    EXPECT_EQ(std::get<CourseError>(course::plot_in_galaxy(galaxy.stars(), nullptr, from, island, range, counted)),
              (CourseError{CourseError::Kind::NoCourse, 0, 0}));
}

}  // namespace

namespace {

// The galaxy search against the plain search over the same neighbour lists, on a galaxy
// of 62 stars in every sector: the same course or the same failure for each row, with
// penalties, fuel that grows with the distance or has gaps, small jump and expansion
// limits (past the cap the plain search drains its open set and may still return the
// destination), a destination whose given position is not its star's, and a start in
// sector 0 whose window wraps.
TEST(CourseSearch, TheGalaxySearchChoosesAsThePlainSearch) {
    orv_test::maps::Galaxy galaxy;
    galaxy.blob->fill_density(255);
    const auto& stars = galaxy.stars();
    const std::int32_t w = orv_core::sector::distance({0, 0, 0}, {kSector, 0, 0});

    // Listed systems among the stars round (4000, 4000): uninhabited, safe and dangerous
    // ones; every other star reads default record 0, inhabited and safe.
    orv_test::maps::Systems systems;
    systems.block.default_record(0).population = 1;
    for (std::uint32_t i = 0; i < 300; ++i) {
        auto& r = systems.block.record(i);
        r.id = course::system_id(3996 + i % 9, 3996 + (i / 9) % 9, (i * 7) % 62);
        r.population = static_cast<std::uint8_t>(i % 3);
        r.details6[0] = static_cast<std::uint8_t>(i % 7);
    }
    const auto* tables = systems.get();

    enum class Fuel { OneTonne, ByDistance, Gaps };
    const auto fuel_of = [w](Fuel f) -> course::LegFuel {
        switch (f) {
            case Fuel::OneTonne: return kOneTonne;
            case Fuel::ByDistance: return [w](std::int32_t d) { return std::optional<std::int32_t>(d * 3 / w + 1); };
            case Fuel::Gaps:
                return [](std::int32_t d) -> std::optional<std::int32_t> {
                    if (d % 7 == 3) return std::nullopt;
                    return d % 5 == 0 ? 3 : d / 900 - 1;  // 0 and -1 count as a tonne
                };
        }
        return kOneTonne;
    };
    struct Case {
        std::array<std::uint32_t, 3> from, to;  // sector x, y, star index
        std::int32_t range;
        Fuel fuel;
        bool penalties;
        course::Limits limits;
        std::int32_t shift = 0;  // added to the destination's given x
    };
    const Case cases[] = {
        {{4000, 4000, 0}, {4006, 3997, 5}, w / 2, Fuel::OneTonne, false, {}},
        {{4000, 4000, 0}, {4006, 3997, 5}, w / 2, Fuel::OneTonne, true, {}},
        {{4000, 4000, 9}, {3993, 4004, 40}, w + 77, Fuel::OneTonne, true, {}},
        {{4000, 4000, 9}, {3993, 4004, 40}, w + 77, Fuel::ByDistance, true, {}},
        {{4000, 4000, 61}, {4005, 4005, 12}, 3 * w / 2, Fuel::Gaps, false, {}},
        {{4000, 4000, 61}, {4005, 4005, 12}, 3 * w / 2, Fuel::Gaps, true, {}},
        {{4000, 4000, 3}, {4008, 4001, 3}, 2 * w + 300, Fuel::ByDistance, false, {}},
        // Past the cap: the destination still comes out in the first two, not in the last.
        {{4000, 4000, 19}, {3999, 4002, 34}, 920, Fuel::ByDistance, false, {40, 175}},
        {{4000, 4000, 14}, {4002, 4000, 12}, 1008, Fuel::ByDistance, false, {40, 114}},
        {{4000, 4000, 15}, {4006, 3998, 15}, 706, Fuel::ByDistance, false, {40, 186}},
        // Two jumps allowed where the straight line needs two.
        {{4000, 4000, 0}, {4003, 4000, 0}, 1250, Fuel::OneTonne, false, {2, 60'000}},
        {{4000, 4000, 0}, {4006, 3997, 5}, w / 2, Fuel::OneTonne, true, {}, 3 * kSector},
        {{0, 4000, 7}, {5, 4003, 7}, w + 200, Fuel::OneTonne, false, {}},
        {{4000, 0, 7}, {3996, 4, 20}, w + 200, Fuel::ByDistance, true, {}},
    };
    std::size_t courses = 0;
    for (const Case& c : cases) {
        const Stop from = course::stop_of(c.from[0], c.from[1], c.from[2], stars.stars(c.from[0], c.from[1]).at(c.from[2]));
        Stop to = course::stop_of(c.to[0], c.to[1], c.to[2], stars.stars(c.to[0], c.to[1]).at(c.to[2]));
        to.position.x += c.shift;
        const auto* penalties = c.penalties ? tables : nullptr;
        const course::LegFuel fuel = fuel_of(c.fuel);
        std::uint64_t expanded = 0;
        const course::Outcome got = course::plot_in_galaxy(stars, penalties, from, to, c.range, fuel, c.limits, &expanded);
        course::Galaxy view(stars, penalties, c.range);
        const course::Outcome want = course::plot(
            from, to, c.range, c.limits.max_jumps, [&](const Stop& s) { return view.near(s); }, fuel,
            c.limits.max_expansions);
        EXPECT_EQ(got, want) << "from " << c.from[0] << "," << c.from[1] << " to " << c.to[0] << "," << c.to[1]
                             << " range " << c.range;
        EXPECT_LE(expanded, c.limits.max_expansions);
        courses += std::holds_alternative<std::vector<Stop>>(want) ? 1 : 0;
    }
    EXPECT_GE(courses, 10u) << "most rows find a course";
}

// Two stops of equal cost on the way: the one expanded first (the lower id) stays the
// destination's parent in both searches, whichever side of the row it lies on.
TEST(CourseSearch, TheGalaxySearchKeepsTheFirstOfEqualParents) {
    for (const std::int8_t side : {std::int8_t{10}, std::int8_t{-10}}) {
        orv_test::maps::Galaxy galaxy;
        // Sector 1's stars 0 and 1 mirror each other across the row; its star 2 is moved
        // out of reach.
        const std::uint32_t s = orv_test::maps::first_star(1);
        galaxy.blob->special_star(s, {.attribute = 9, .height = 0, .y_offset = side, .x_offset = 0, .extra = 0, .type = 0});
        galaxy.blob->special_star(s + 1,
                                  {.attribute = 9, .height = 0, .y_offset = static_cast<std::int8_t>(-side), .x_offset = 0, .extra = 0, .type = 0});
        galaxy.blob->special_star(s + 2, {.attribute = 9, .height = 100, .y_offset = 60, .x_offset = 0, .extra = 0, .type = 0});
        const Stop from = galaxy.stop(0, 0), to = galaxy.stop(2, 0);
        const Stop a = galaxy.stop(1, 0), b = galaxy.stop(1, 1);
        ASSERT_EQ(orv_core::sector::distance(from.position, a.position), orv_core::sector::distance(from.position, b.position));
        ASSERT_EQ(orv_core::sector::distance(a.position, to.position), orv_core::sector::distance(b.position, to.position));
        const std::int32_t range = 1000;
        const auto got = course::plot_in_galaxy(galaxy.stars(), nullptr, from, to, range, kOneTonne);
        EXPECT_EQ(ids(got), (std::vector<std::uint32_t>{a.id, to.id})) << int{side};
        course::Galaxy view(galaxy.stars(), nullptr, range);
        EXPECT_EQ(got, course::plot(from, to, range, 40, [&](const Stop& x) { return view.near(x); }, kOneTonne));
    }
}

}  // namespace
