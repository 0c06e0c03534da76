/*
 * Runs build_bodies on small invented systems and checks the bodies that come out, then the names
 * and reaches that follow from a body's kind. Each system is a list of generator rows plus object
 * records, joined by slot number. A row's parent is the one-based number of an earlier row, with 0
 * for none, while the parent of a finished body is a zero-based index into the bodies. The two
 * differ further when a row makes no body of its own.
 */
#include "orvane/navigation/body.hpp"

#include "orv_core/world/frames.hpp"
#include "support/navigation/live_world.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

namespace nav = orvane::navigation;
namespace test = orv_test::navigation;
using nav::Kind;
using nav::Triple64;
using test::Generated;
using test::kOne;
using Slotted = std::pair<std::size_t, orv_test::world::RecordBytes>;

nav::BuiltBodies build(const std::vector<Generated>& gen, const std::vector<Slotted>& objects) {
    const auto records = test::generator_records(gen);
    return nav::build_bodies(records, test::object_list(objects));
}

TEST(BodyBuilder, RadiusZeroBecomesTheLeastRadius) {
    const auto built = build({{.parent = 0, .type = 1, .slot = 20, .name = "Hoda"}},
                             {{20, test::object(test::identity(), {}, false, 0)}});
    ASSERT_EQ(built.bodies.size(), 1u);
    // The record's radius of 0 is raised to 1,000,000, and the second radius with it.
    EXPECT_EQ(built.bodies[0].radius, 1'000'000);
    EXPECT_EQ(built.bodies[0].second_radius, 1'000'000);
}

TEST(BodyBuilder, KindFollowsTypeAndParentCode) {
    struct Case { std::uint16_t parent_type; std::uint16_t type; bool with_parent; Kind want; };
    // The first three rows show the parent's part: under a parent of type 5 or 16 the body is a
    // moon, under type 17 a planet. Types 32, 34 and 35 under that same parent are ports instead,
    // so there the body's own type decides.
    const Case kCases[] = {
        {5, 1, true, Kind::Moon},       {16, 3, true, Kind::Moon},      {17, 1, true, Kind::Planet},
        {0, 1, false, Kind::Planet},    {17, 35, true, Kind::Starport}, {17, 32, true, Kind::Station},
        {17, 34, true, Kind::Station},  {0, 31, false, Kind::Star},     {0, 17, false, Kind::Star},
    };
    for (const Case& c : kCases) {
        std::vector<Generated> gen = {{.parent = 0, .type = c.parent_type, .slot = 20, .name = "Vesk"},
                                      {.parent = std::uint16_t(c.with_parent ? 1 : 0), .type = c.type, .slot = 21,
                                       .name = "Orn"}};
        const auto built = build(gen, {{20, test::object(test::identity(), {})}, {21, test::object(test::identity(), {})}});
        ASSERT_FALSE(built.bodies.empty());
        // The row under test is the last one, so its body is at the back. Where the first row has
        // type 0 it makes no body, and the back is then the only one.
        EXPECT_EQ(built.bodies.back().kind, c.want) << c.parent_type << " " << c.type;
    }
}

TEST(BodyBuilder, NameStopsAtZeroOrAfterTwentyFiveBytes) {
    struct Case { std::string name; std::string want; };
    // The invalid byte grows into the three bytes of U+FFFD, so a five-byte name comes out seven
    // bytes long. In the literals the hex escapes end at the r because it is no hex digit; a
    // letter from a to f there would be read into the escape.
    const Case kCases[] = {
        {std::string(30, 'q'), std::string(25, 'q')},
        {"Talmir Deep", "Talmir Deep"},
        {"", ""},
        {"Ka\xFFre", "Ka\xEF\xBF\xBDre"},  // an invalid byte is replaced
    };
    for (const Case& c : kCases) {
        const auto built = build({{.parent = 0, .type = 1, .slot = 20, .name = c.name}},
                                 {{20, test::object(test::identity(), {})}});
        EXPECT_EQ(built.bodies.at(0).name, c.want);
    }
}

// The parent frame turns a quarter round about z, a matrix that is not its own
// transpose: a starport's offset goes through the floating-point turn (rounded), any
// other body's through the DOS engine's fixed point (1,000,000 x (2^31 - 1) / 2^31 comes
// out as 999,999).
TEST(BodyBuilder, StarportsTurnInFloatingPointOthersInFixedPoint) {
    // The first row sends x to y, so an offset of 1,000,000 along x ends up on y: 1,000,000 - 7 =
    // 999,993 for the starport and 999,999 - 7 = 999,992 for the station.
    const nav::Matrix turn = {{{0, kOne, 0}, {-kOne, 0, 0}, {0, 0, kOne}}};
    // A quarter round about x. It does not commute with the turn about z, so the test can tell own
    // times turn from turn times own.
    const nav::Matrix own = {{{kOne, 0, 0}, {0, 0, kOne}, {0, -kOne, 0}}};
    const Triple64 parent_at{5'000'000'000, -7, 3};
    const std::vector<Generated> gen = {
        {.parent = 0, .type = 1, .slot = 20, .name = "Brask"},
        {.parent = 1, .type = 35, .slot = 21, .name = "Brask Down"},
        {.parent = 1, .type = 32, .slot = 22, .name = "Brask High"},
    };
    const auto built = build(gen, {{20, test::object(turn, parent_at)},
                                   {21, test::object(own, {1'000'000, 0, 0}, true)},
                                   {22, test::object(own, {1'000'000, 0, 0}, true)}});
    ASSERT_EQ(built.bodies.size(), 3u);
    EXPECT_EQ(built.bodies[1].position, (Triple64{5'000'000'000, 1'000'000 - 7, 3}));
    EXPECT_EQ(built.bodies[2].position, (Triple64{5'000'000'000, 999'999 - 7, 3}));
    // The starport and the station differ only in how the position is rounded; their frame, parent
    // and matrices follow the same rules.
    for (std::size_t i : {1u, 2u}) {
        const nav::Body& b = built.bodies[i];
        EXPECT_TRUE(b.in_frame);
        // The offset is the parent's position, not the body's own distance from it.
        EXPECT_EQ(b.offset, parent_at);
        EXPECT_EQ(b.parent, 0u);
        EXPECT_EQ(b.local_matrix, own);
        EXPECT_EQ(b.frame_matrix, turn);
        EXPECT_EQ(b.composed_matrix, orv_core::frames::mat_mat_mul(own, turn));
        EXPECT_NE(b.composed_matrix, orv_core::frames::mat_mat_mul(turn, own));
        // The axes are the fixed-point entries divided by 2^31, so the largest entry, 2^31 - 1,
        // comes out just below 1.0.
        EXPECT_DOUBLE_EQ(b.axes[1][2], b.composed_matrix[1][2] / 2147483648.0);
    }
    // Without the turning byte the relative position is only shifted.
    const auto flat = build({gen[0], gen[1]}, {{20, test::object(turn, parent_at)},
                                               {21, test::object(own, {1'000'000, 0, 0}, false)}});
    // The offset stays on x here, 5,000,000,000 + 1,000,000, and the body's own matrix is used
    // without the parent's.
    EXPECT_EQ(flat.bodies[1].position, (Triple64{5'001'000'000, -7, 3}));
    EXPECT_FALSE(flat.bodies[1].in_frame);
    EXPECT_EQ(flat.bodies[1].composed_matrix, own);
}

TEST(BodyBuilder, TypeZeroPlacesButMakesNoBody) {
    const auto built = build({{.parent = 0, .type = 17, .slot = 20, .name = "Sun"},
                              {.parent = 1, .type = 0, .slot = 21, .name = "pair"},
                              {.parent = 2, .type = 1, .slot = 22, .name = "Idrun"}},
                             {{20, test::object(test::identity(), {100, 0, 0})},
                              {21, test::object(test::identity(), {0, 20, 0})},
                              {22, test::object(test::identity(), {0, 0, 3})}});
    ASSERT_EQ(built.bodies.size(), 2u);
    // The positions add up along the chain of rows: 100 from the sun, 20 from the row of type 0
    // and 3 from the body itself.
    EXPECT_EQ(built.bodies[1].position, (Triple64{100, 20, 3}));
    // The parent skips the row without a body and is the sun at index 0, but the offset on the
    // next line still includes that row's 20.
    EXPECT_EQ(built.bodies[1].parent, 0u);
    EXPECT_EQ(built.bodies[1].offset, (Triple64{100, 20, 0}));
    EXPECT_EQ(built.bodies[0].offset, std::nullopt);
}

// Each carried word from its own offset of a patterned record.
TEST(BodyBuilder, WordsComeFromTheirOffsets) {
    orv_test::world::RecordBytes station;
    station.pattern(3);
    orv_test::world::RecordBytes planet;
    planet.pattern(3);
    const auto built = build({{.parent = 0, .type = 33, .slot = 30, .name = "Orrin Ring"},
                              {.parent = 0, .type = 2, .slot = 31, .name = "Orrin"}},
                             {{30, station}, {31, planet}});
    ASSERT_EQ(built.bodies.size(), 2u);
    const nav::Body& s = built.bodies[0];
    // The fourth word, from offset 130, is out of sequence and is the same one model() returns.
    const std::size_t kWordOffsets[] = {140, 144, 148, 130, 160, 164};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(s.words[i], station.read(kWordOffsets[i], 4)) << kWordOffsets[i];
    EXPECT_EQ(s.model(), station.read(130, 4));
    EXPECT_EQ(s.port_kind, station.read(206, 2));
    EXPECT_EQ(s.word_340, station.read(224, 2));
    EXPECT_EQ(s.word_282, station.read(166, 2));
    EXPECT_EQ(s.flags, station.read(332, 1));
    // The flag bit is 0x40 of the same byte at offset 332 that flags carries whole.
    EXPECT_EQ(s.flag_bit, (station.read(332, 1) & 0x40) != 0);
    EXPECT_EQ(s.port_byte, station.read(200, 1));
    EXPECT_EQ(s.object_type, 33);
    EXPECT_EQ(s.slot, 30u);
    // Both records hold the same pattern, yet the planet's port byte is 0 while the station's is
    // read from offset 200.
    EXPECT_EQ(built.bodies[1].port_byte, 0);
    EXPECT_EQ(built.objects.image, test::object_list(std::vector<Slotted>{{30, station}, {31, planet}}).image);
}

TEST(BodyBuilder, KindsPrintAndReach) {
    const std::pair<Kind, std::string_view> kNames[] = {
        {Kind::Star, "Star"}, {Kind::Planet, "Planet"}, {Kind::Moon, "Moon"},
        {Kind::Station, "Station"}, {Kind::Starport, "Starport"},
    };
    for (const auto& [kind, name] : kNames) EXPECT_EQ(nav::kind_name(kind), name);
    // The reaches exclude kinds: a moon has no port reach and a star no world reach, and both give
    // nullopt rather than 0.
    EXPECT_EQ(nav::port_reach(test::body({.kind = Kind::Station, .radius = 9'000'000})), 200'000'000);
    EXPECT_EQ(nav::port_reach(test::body({.kind = Kind::Moon})), std::nullopt);
    EXPECT_EQ(nav::world_reach(test::body({.kind = Kind::Moon, .radius = 3'000'000})), 150'000'000);
    EXPECT_EQ(nav::world_reach(test::body({.kind = Kind::Star})), std::nullopt);
}

}  // namespace
