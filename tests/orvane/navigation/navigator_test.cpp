/*
 * Pins down how a Navigator is built and which tables each step needs, on synthetic payloads. The
 * rules for the home station and the arrival point run on short body lists written in the tests,
 * with no payloads. Whole navigators come from two entries, `create` and `for_new_game`, while
 * body generation is also called directly through `system_with_list` and `bodies_since`. Failures
 * are compared by their exact text, so the wording of an error is part of what is held fixed.
 */
#include "orvane/navigation/navigator.hpp"

#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/npc/persisted.hpp"
#include "orvane/navigation/entries.hpp"
#include "support/navigation/world_cache.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using namespace orvane::navigation;
using orv_test::navigation::Payloads;
using orv_test::navigation::WorldCache;

// The system of start type 3, a hand-made system of the special-system block: a star, a
// planet and an orbital station (slot 112, 3 bays) in the synthetic tables.
constexpr std::uint32_t kHandmade = 0x02A3D715;

// A world whose base list is that hand-made system and the four test systems, which
// take dense sectors around it.
WorldCache handmade_world() {
    WorldCache w;
    w.systems.dos_u32(20496, kHandmade);
    w.galaxy.fill_density(255);
    return w;
}

// Builds a body from just the fields the placement rules below are tested on; the rest, such as
// `slot` and `port_kind`, keep the defaults of `Body`.
Body body(Kind kind, Triple64 position, std::int64_t radius, std::string name = "b") {
    Body b;
    b.kind = kind;
    b.position = position;
    b.radius = radius;
    b.name = std::move(name);
    return b;
}

// FNV-1a over the fields that the generation and the entry makers decide.
struct Digest {
    std::uint64_t h = 0xcbf29ce484222325ull;
    // Takes the value as eight bytes, lowest first, by shifting, so the digest is the same
    // whatever the byte order of the host.
    void add(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 0x100000001b3ull;
        }
    }
    // Each character goes through the integer overload and so feeds eight bytes, seven of them
    // zero. Hashing one byte per character would change the expected digest.
    void add(const std::string& s) {
        // `unsigned char` keeps a byte above 127 from being sign-extended to 64 bits on hosts
        // where `char` is signed.
        for (unsigned char c : s) add(std::uint64_t{c});
    }
};

// The digest depends on the order of the entries and bodies as well as on the order of the fields
// here. Adding, dropping or moving a field changes the number expected in DeveloperStart, even
// when the generation is unchanged.
std::uint64_t digest_of(const Navigator& nav) {
    Digest d;
    for (const Entry& e : nav.entries) {
        d.add(e.name);
        d.add(e.code);
        // The cast to 32 bits comes first, so a negative value enters as its 32-bit pattern with
        // the upper half zero.
        d.add(static_cast<std::uint32_t>(e.seed));
        d.add(static_cast<std::uint32_t>(e.star_mass));
        d.add(e.tech);
    }
    for (const Body& b : nav.bodies) {
        d.add(b.name);
        d.add(static_cast<std::uint64_t>(b.kind));
        d.add(b.slot);
        for (auto c : b.position) d.add(static_cast<std::uint64_t>(c));
        d.add(static_cast<std::uint64_t>(b.radius));
        d.add(b.port_kind);
    }
    return d.h;
}

// The ratio is a station's distance from a planet or moon over that body's radius. In the first
// case the planet's radius is 1000, so the stations score 8 and 5 and the second one, index 2,
// wins. In the moon case both stations score 9 against the planet, but the first is 100 from a
// moon of radius 100, a ratio of 1, and wins by that.
TEST(NavigatorConstruction, HomeStationRule) {
    const Triple64 o{0, 0, 0};
    struct Case {
        const char* label;
        std::vector<Body> bodies;
        // An index into the whole body list, not among the stations; nullopt where the list holds
        // neither a station nor a starport.
        std::optional<std::size_t> want;
    };
    const Case cases[] = {
        {"the least ratio below 10",
         {body(Kind::Planet, o, 1000), body(Kind::Station, {8000, 0, 0}, 1), body(Kind::Station, {5000, 0, 0}, 1)}, 2},
        {"the first of equals",
         {body(Kind::Planet, o, 1000), body(Kind::Station, {5000, 0, 0}, 1), body(Kind::Station, {0, 5000, 0}, 1)}, 1},
        {"a moon counts",
         {body(Kind::Planet, o, 1000), body(Kind::Station, {9000, 0, 0}, 1), body(Kind::Moon, {9000, 100, 0}, 100),
          body(Kind::Station, {0, 9000, 0}, 1)},
         1},
        {"10 radii is too far: the first station",
         {body(Kind::Starport, o, 1), body(Kind::Planet, o, 1000), body(Kind::Station, {10000, 0, 0}, 1),
          body(Kind::Station, {0, 20000, 0}, 1)},
         2},
        {"a radius below 2 counts as 1",
         {body(Kind::Planet, o, 0), body(Kind::Station, {20, 0, 0}, 1), body(Kind::Station, {9, 0, 0}, 1)}, 2},
        {"no station: the first starport", {body(Kind::Star, o, 1), body(Kind::Starport, o, 1)}, 1},
        {"no port at all", {body(Kind::Star, o, 1), body(Kind::Planet, o, 1)}, std::nullopt},
    };
    // The limit is strict: 9 radii qualifies and exactly 10 does not. When no station qualifies,
    // the first station is still taken before a starport that stands earlier in the list.
    for (const Case& c : cases) EXPECT_EQ(home_station(c.bodies), c.want) << c.label;
}

// The point lies straight down the z axis from the chosen body, with x and y unchanged. The first
// planet is chosen even when a star precedes it; without planets, the first body decides. The
// planet and star figures both fit 200000000 plus six radii: a radius of 6000000 gives 236000000,
// and 1000000 gives 206000000. The station's offset is much shorter.
TEST(NavigatorConstruction, ArrivalPoints) {
    struct Case {
        const char* label;
        std::vector<Body> bodies;
        std::optional<Triple64> want;
    };
    const Case cases[] = {
        {"below the first planet",
         {body(Kind::Star, {5, 5, 5}, 9000000), body(Kind::Planet, {1, 2, 3}, 6000000), body(Kind::Planet, {}, 1)},
         Triple64{1, 2, 3 - 236000000}},
        {"a first station without planets", {body(Kind::Station, {0, 0, 0}, 1000000), body(Kind::Star, {}, 1)},
         Triple64{0, 0, -80000000}},
        {"a first star without planets", {body(Kind::Star, {0, 0, 0}, 1000000)}, Triple64{0, 0, -206000000}},
        {"no bodies", {}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(arrival_point(c.bodies), c.want) << c.label;
}

TEST(NavigatorConstruction, DeveloperStart) {
    const auto cache = handmade_world().payloads();
    // `create` takes no start type. It docks at the station without building an object list,
    // whereas `for_new_game` is expected to leave one.
    const auto nav = Navigator::create(cache);
    ASSERT_TRUE(nav.ok()) << nav.error().text;
    // No "Sol": the first entry, the hand-made system.
    ASSERT_EQ(nav->entries.size(), 5u);
    EXPECT_EQ(nav->system_index, 0u);
    EXPECT_EQ(nav->entries[0].code, kHandmade);
    EXPECT_EQ(nav->entries[4].name, "Test-4");
    EXPECT_EQ(nav->entries[0].tech, allegiance_and_tech(cache, kHandmade).second);
    // Without this, the comparison above would also pass if both sides had come out as zero.
    EXPECT_NE(nav->entries[0].tech, 0u);
    ASSERT_EQ(nav->bodies.size(), 3u);
    EXPECT_EQ(nav->bodies[2].kind, Kind::Station);
    EXPECT_EQ(nav->docked, std::optional<std::size_t>(2));
    EXPECT_FALSE(nav->object_list.has_value());
    EXPECT_EQ(nav->random, (orv_core::RandomState{0x12345678, 0x456789ab}));
    EXPECT_EQ(nav->traffic_random,
              (orv_core::RandomState{kHandmade ^ 0x6d5f1b00u, orv_core::fixed::rotl32(kHandmade, 13) ^ 0x00d05700u}));
    EXPECT_EQ(nav->altitude, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(nav->clock, 0.0);
    EXPECT_EQ(nav->view, View::Closed);
    EXPECT_TRUE(nav->pads.has_value());
    EXPECT_FALSE(nav->market_bytes.empty());
    EXPECT_FALSE(nav->galaxy_bytes.empty());
    EXPECT_FALSE(nav->system_bytes.empty());
    // Covers names, seeds, star masses, positions and radii that are not checked one by one above.
    // A mismatch says that something in the generation moved, but not which field.
    EXPECT_EQ(digest_of(*nav), 6422830466269875233ull) << "digest of the entries and bodies";
}

// The order of the checks matters too. Type 0 normally fails on its port slot, yet without the
// system strings it must report those instead, so that table is looked for before the port.
TEST(NavigatorConstruction, NewGameFailures) {
    struct Case {
        const char* label;
        std::uint8_t start_type;
        // Null where the payloads stay complete and the start type alone causes the failure.
        const char* remove;
        const char* want;
    };
    const Case cases[] = {
        {"start type 6", 6, nullptr, "Unsupported source start type 6."},
        {"type 1 outside the list", 1, nullptr, "start system 0x6a49717 is not in the galaxy table"},
        {"type 2 outside the list", 2, nullptr, "start system 0x2a49718 is not in the galaxy table"},
        {"type 0's system has no port in its slot", 0, nullptr, "Gateway has no starport in slot 0x6a"},
        {"type 4 is type 0", 4, nullptr, "Gateway has no starport in slot 0x6a"},
        {"no galaxy tables", 3, "base:world/galaxy-tables", "no galaxy tables (cache v21)"},
        {"no system strings", 0, "base:text/system-strings", "no system strings (cache v22)"},
        {"no pad tables", 3, "base:gameplay/pads", "no pad tables (cache v26)"},
        {"no model records", 3, "base:model/records", "no model records"},
        {"no sine table", 3, "base:math/sine", "no sine table"},
        {"no terrain maps", 3, "base:terrain/maps", "no terrain maps"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so a table removed by one case is present again in the next.
        auto cache = handmade_world().payloads();
        if (c.remove != nullptr) cache.remove(c.remove);
        const auto nav = Navigator::for_new_game(cache, c.start_type);
        ASSERT_FALSE(nav.ok()) << c.label;
        EXPECT_EQ(nav.error().text, c.want) << c.label;
    }
}

// Type 3 is the start that succeeds in this world, because its system is the hand-made one and its
// port sits in the slot the start names.
TEST(NavigatorConstruction, NewGameOfStartTypeThree) {
    const auto cache = handmade_world().payloads();
    const auto nav = Navigator::for_new_game(cache, 3);
    ASSERT_TRUE(nav.ok()) << nav.error().text;
    EXPECT_EQ(nav->entries[nav->system_index].code, kHandmade);
    ASSERT_EQ(nav->docked, std::optional<std::size_t>(2));
    const Body& port = nav->bodies[2];
    EXPECT_EQ(port.slot, 112u);
    ASSERT_TRUE(nav->new_game.has_value());
    const NewGameState& start = *nav->new_game;
    // No bay: the seat is the port's own position.
    EXPECT_EQ(start.seat, port.position);
    EXPECT_EQ(start.bay, 0u);
    EXPECT_EQ(start.ship, 38u);
    EXPECT_EQ(start.cash, 1000);
    EXPECT_EQ(start.cargo, 0) << "no cargo space less 32, at least 0";
    EXPECT_EQ(start.acceleration, 994u);
    EXPECT_EQ(start.start_type, 3u);
    EXPECT_EQ(start.player_state, 42u);
    EXPECT_EQ(start.player_index, 111u);
    EXPECT_FALSE(start.bought);
    EXPECT_EQ(nav->player_at, port.position);
    // The clock, the start clock and the world epoch all agree, so no time has passed yet in the
    // new system; the calendar still counts this as day 0.
    EXPECT_EQ(nav->clock, kStartClock);
    EXPECT_EQ(nav->start_clock, kStartClock);
    EXPECT_EQ(nav->world_epoch, kStartClock);
    EXPECT_EQ(nav->calendar_day, 0u);
    // The port has a traffic record even though this start is given no bay.
    EXPECT_TRUE(nav->traffic.contains(2));
    EXPECT_TRUE(nav->object_list.has_value());
    EXPECT_EQ(nav->altitude, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(nav->legal.fines[1], 700000u);
    EXPECT_EQ(nav->legal.fines[2], 700000u);
    EXPECT_EQ(nav->legal.fines[0], 0u);
}

}  // namespace

namespace {

// Removes one table at a time and expects the error to name exactly that table, so none may be
// silently replaced by a default.
TEST(NavigatorConstruction, BodyGenerationNeedsEveryTable) {
    struct Case {
        const char* asset;
        const char* want;
    };
    const Case cases[] = {
        {"base:world/system-tables", "no system tables"}, {"base:text/names", "no name text"},
        {"base:model/records", "no model records"},       {"base:ship/stats", "no ship statistics"},
        {"base:gameplay/tables", "no gameplay tables"},   {"base:math/sine", "no sine table"},
        {"base:terrain/tables", "no terrain tables"},     {"base:terrain/maps", "no terrain maps"},
    };
    // Only the code is filled in; the generation must reach its table checks without a name, seed
    // or star mass.
    Entry entry;
    entry.code = kHandmade;
    for (const Case& c : cases) {
        auto cache = handmade_world().payloads();
        cache.remove(c.asset);
        const auto built = system_with_list(cache, entry, 0, 0);
        ASSERT_FALSE(built.ok()) << c.asset;
        EXPECT_EQ(built.error().text, c.want);
    }
    auto cache = handmade_world().payloads();
    // The asset is present but three bytes long, so a check for presence alone would not be
    // enough.
    cache.set("base:math/sine", {1, 2, 3});
    EXPECT_FALSE(system_with_list(cache, entry, 0, 0).ok()) << "a sine table of the wrong size";

    // Equal stamps place once; a later current time moves the bodies on.
    const auto cache_ok = handmade_world().payloads();
    const auto at0 = bodies_since(cache_ok, entry, 0, 0);
    const auto later = bodies_since(cache_ok, entry, 0, std::uint64_t{1} << 32);
    ASSERT_TRUE(at0.ok() && later.ok());
    ASSERT_EQ(at0->size(), later->size());
    EXPECT_NE((*at0)[1].position, (*later)[1].position);
}

// Adds the inputs one by one. With no drive the second value is 0; with a drive but no galaxy
// tables it is the drive class, 2; with both it is the range, where a factor of 3000000 over the
// drive's value of 100 gives 30000. The second value is therefore a range only when the first is
// true.
TEST(NavigatorConstruction, ReachThroughTheNavigator) {
    orv_test::world::GalaxyBlob blob;
    blob.drive(2, {.range_factor = 3000000, .fuel_saving = 0, .third = 0, .drive_word = 0});
    Navigator nav;
    EXPECT_EQ(nav.reach(), (std::pair<bool, std::int32_t>{false, 0}));
    nav.drive = Drive{.drive_class = 2, .value = 100};
    EXPECT_EQ(nav.reach(), (std::pair<bool, std::int32_t>{false, 2})) << "no galaxy tables";
    nav.galaxy_bytes = blob.bytes();
    EXPECT_EQ(nav.reach(), (std::pair<bool, std::int32_t>{true, 30000}));
    EXPECT_TRUE(nav.leg_fuel(1000).has_value());
}

}  // namespace
