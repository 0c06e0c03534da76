/*
 * Checks the mining rules from the text tables up to the player's action. The survey tests step a
 * copy of the random generator beside assess, so they pin both the assessment and the number of
 * draws it takes. The action tests build a world with mining_world, a ship with miner and machines
 * on the ground with placed, then compare the messages with what changed in the hold, the loadout
 * and the list of placed machines. A machine within reach is emptied or picked up first; otherwise
 * the ship must be landed and carry a machine to deploy. The last test covers the rows that list
 * placed and carried machines.
 */
#include "orvane/actions/mining.hpp"

#include "orv_content/cache/archive.hpp"
#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/world/market.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/navigation/navigator.hpp"
#include "support/navigation/live_world.hpp"
#include "support/install/installation_cache.hpp"
#include "support/player/records.hpp"
#include "support/world/market_tables.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

using orv_core::mining::Machine;
using orv_core::physics::Triple64;
using Lines = std::vector<std::string>;
namespace nav = orv_test::navigation;

// The code of the only system in the navigator's entries. Placed machines carry it too, and a
// machine with another code is ignored.
constexpr std::uint32_t kSystem = 0x04002345;
constexpr Triple64 kPlanetCentre{1'000'000'000, 0, 0};
// Exactly one planet radius (6,000,000) from the centre along y, so a machine deployed here gets
// the offset {0, 6'000'000, 0}.
constexpr Triple64 kOnTheGround{1'000'000'000, 6'000'000, 0};

TEST(MiningTexts, LabelsAndCommodities) {
    struct Case {
        std::uint8_t find;
        const char* label;
        std::uint16_t commodity;
    };
    // The commodity changes at finds 3, 6 and 8, and from 8 upwards it stays 16. Finds 28 and 255
    // have no label but still give a commodity, so an empty label does not mean there is nothing
    // to load.
    const Case kCases[] = {
        {0, "Unsuitable", 0},
        {1, "Mined Out", 0},
        {2, "Water Rich", 0},
        {3, "Low in Minerals", 18},
        {5, "Mineral Rich", 18},
        {6, "Metal Seam", 15},
        {7, "Metal Rich", 15},
        {8, "Precious Metals", 16},
        {9, "Target Set to Mining Machine", 16},
        {27, "rocky but contains some precious metals. Starting mining", 16},
        {28, "", 16},
        {255, "", 16},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(find_label(c.find), c.label) << int(c.find);
        EXPECT_EQ(find_commodity(c.find), c.commodity) << int(c.find);
    }
    // Codes outside the table give empty text instead of failing: 0xA200 is one below "In Cargo
    // Bay", and 0xA21E is one above 0xA21D, the highest message the survey table uses.
    EXPECT_EQ(mining_text(0xA200), "");
    EXPECT_EQ(mining_text(0xA201), "In Cargo Bay");
    EXPECT_EQ(mining_text(0xA211), "MB4 Mining Assessment: Surface (at %d^C) is %s.");
    EXPECT_EQ(mining_text(0xA21E), "");
    EXPECT_EQ(mining_text(0x11FF), "");
}

// The survey table's rows by index, as (id, find, reserve).
constexpr Assessment kSurvey[27] = {
    {0xA217, 1, 0},  {0xA218, 3, 3},  {0xA218, 3, 5},  {0xA218, 3, 7},  {0xA219, 4, 10}, {0xA219, 4, 12},
    {0xA219, 4, 17}, {0xA21A, 5, 25}, {0xA21A, 5, 30}, {0xA21A, 5, 37}, {0xA21B, 6, 4},  {0xA21B, 6, 5},
    {0xA21B, 6, 6},  {0xA21B, 6, 7},  {0xA21C, 7, 15}, {0xA21C, 7, 23}, {0xA21C, 7, 35}, {0xA21D, 8, 1},
    {0xA21D, 8, 1},  {0xA21D, 8, 2},  {0xA21D, 8, 2},  {0xA21D, 8, 2},  {0xA21D, 8, 3},  {0xA21D, 8, 4},
    {0xA21D, 8, 5},  {0xA21D, 8, 6},  {0xA21D, 8, 7},
};

// A generator whose XOR step gives a first word with bit 0 as wanted.
orv_core::RandomState random_with_bit(bool set) {
    // There is no upper limit: the search ends at the first seed whose draw has the wanted bit.
    for (std::uint32_t seed = 1;; ++seed) {
        orv_core::RandomState r{seed, 0x9E3779B9u};
        // Only the copy is stepped. The returned state is still unused, so the first draw made by
        // assess is the one tested here.
        orv_core::RandomState probe = r;
        if (((probe.xor_step() & 1) != 0) == set) return r;
    }
}

// The cases fix the order of the checks. Temperature comes first: 49 K is too cold even for model
// 125. The model comes next: 126 at 100 K is a water world although bit 0 is set. Only then does a
// set bit 0 give ice, from 50 K to 262 K, and whatever is left goes to the survey table.
TEST(MiningSurvey, TemperatureAndModelDecideFirst) {
    struct Case {
        const char* label;
        std::int16_t temperature;
        std::uint32_t model;
        bool bit;
        std::optional<Assessment> want;  // none: the survey table
    };
    const Case kCases[] = {
        {"too hot", 474, 0, true, Assessment{0xA212, 0, 0}},
        {"473 K is surveyed", 473, 0, true, std::nullopt},
        {"too cold", 49, 125, true, Assessment{0xA213, 0, 0}},
        {"50 K is surveyed", 50, 0, false, std::nullopt},
        {"50 K: water ice", 50, 0, true, Assessment{0xA215, 2, 0}},
        {"negative kelvin is cold", -5, 0, false, Assessment{0xA213, 0, 0}},
        {"sulphur world", 300, 122, true, Assessment{0xA214, 0, 0}},
        {"model 123 is surveyed", 300, 123, true, std::nullopt},
        {"model 124 is surveyed", 300, 124, true, std::nullopt},
        {"water world 125", 300, 125, true, Assessment{0xA216, 0, 255}},
        {"water world 126", 100, 126, true, Assessment{0xA216, 0, 255}},
        {"ice world 127", 300, 127, false, Assessment{0xA215, 2, 255}},
        {"water world 128", 300, 128, true, Assessment{0xA216, 0, 255}},
        {"water world 129", 300, 129, true, Assessment{0xA216, 0, 255}},
        {"model 130 is surveyed", 300, 130, true, std::nullopt},
        {"262 K with bit 0: ice", 262, 0, true, Assessment{0xA215, 2, 0}},
        {"263 K is surveyed", 263, 0, true, std::nullopt},
    };
    for (const Case& c : kCases) {
        orv_core::RandomState r = random_with_bit(c.bit);
        // The first draw is expected in every case, even when temperature or model alone settles
        // the result, so later random results do not depend on which branch was taken.
        orv_core::RandomState want_random = r;
        (void)want_random.xor_step();
        Assessment want{};
        if (c.want) {
            want = *c.want;
        } else {
            // Only a surveyed surface takes this second draw. A pick of 32768 gives x = 32768 * 16
            // >> 16 = 8, and 8 * 8 >> 5 = 2 selects row 2, find 3 with reserve 5.
            const std::uint32_t pick = want_random.pick_step();
            const std::uint32_t x = (pick * 8 * 2) >> 16;  // tech level 5, surface word 0
            want = kSurvey[(x * x) >> 5];
        }
        EXPECT_EQ(assess(c.temperature, c.model, 0, 5, r), want) << c.label;
        EXPECT_EQ(r, want_random) << c.label;
    }
}

// The scale is a tech level factor times a surface factor. The first falls from 10 for no level or
// level 0 to 9, 8, 6 and finally 4 at level 27. The second is 2 up to word 28 and 3 from word 29,
// so level 26 with word 65535 gives 6 x 3 = 18.
TEST(MiningSurvey, TechLevelAndSurfaceWordScaleTheSurvey) {
    struct Case {
        std::optional<std::uint32_t> tech;
        std::uint16_t word;
        std::uint32_t scale;  // c x d
    };
    const Case kCases[] = {
        {std::nullopt, 0, 20}, {0, 28, 20}, {0, 29, 30}, {1, 0, 18}, {2, 0, 18}, {3, 0, 16}, {13, 0, 16},
        {14, 0, 12}, {26, 65535, 18}, {27, 28, 8}, {27, 29, 12}, {255, 0, 8},
    };
    // Keeps the sweep from passing on poor rows alone. The largest scale, 30, allows x up to 29,
    // and 29 * 29 >> 5 = 26 is the table's last row, so the scale and the table size must be
    // changed together.
    std::uint32_t highest = 0;
    for (const Case& c : kCases) {
        for (std::uint32_t seed = 0; seed < 400; ++seed) {
            orv_core::RandomState r{seed * 0x01000193u, seed ^ 0xA5A5A5A5u};
            orv_core::RandomState want_random = r;
            (void)want_random.xor_step();
            const std::uint32_t x = (want_random.pick_step() * c.scale) >> 16;
            // 300 K with model 0 is above the ice range and has no fixed result, so the table is
            // reached whatever bit 0 of the first draw is.
            const Assessment got = assess(300, 0, c.word, c.tech, r);
            EXPECT_EQ(got, kSurvey[(x * x) >> 5]) << seed;
            EXPECT_EQ(r, want_random);
            // At scale 8 the best x is 7, and 49 >> 5 = 1, so the highest tech level on a low
            // surface word finds either nothing or the smallest reserve, 3.
            if (c.tech == 27u && c.word == 28) {
                EXPECT_LE(x, 7u);
                EXPECT_TRUE(got == kSurvey[0] || got == kSurvey[1]);
            }
            highest = std::max(highest, (x * x) >> 5);
        }
    }
    EXPECT_GE(highest, 20u);  // the seeds reach the precious metals
}

// A system of one planet (300 K, surface word 5) with a surface starport on it and an
// orbital station without a parent.
navigation::Navigator mining_world() {
    navigation::Body planet = nav::body({.kind = navigation::Kind::Planet, .position = kPlanetCentre,
                                         .radius = 6'000'000, .name = "Thessaly Minor"});
    // Used as kelvin: the assessment message shows 300 as 27^C.
    planet.word_340 = 300;
    planet.surface_word = 5;
    navigation::Body port = nav::body({.kind = navigation::Kind::Starport, .position = kOnTheGround, .name = "Ferro Dock"});
    // The index of the planet in the list below. Through it, landing at the port counts as being
    // on the planet, so the order of the bodies matters.
    port.parent = 0;
    navigation::Body station = nav::body({.kind = navigation::Kind::Station, .position = {0, 0, 0}, .name = "Hub Arden"});
    navigation::Navigator n = nav::navigator_of({planet, port, station});
    n.entries = {navigation::Entry{.name = "Quessa", .code = kSystem}};
    n.system_index = 0;
    n.random = {0x13579BDF, 0x2468ACE0};
    n.start_clock = navigation::kStartClock;
    // Three whole days after the start, which is where the day 3 of a newly deployed machine comes
    // from.
    n.clock = navigation::kStartClock + 3 * 86400.0;
    return n;
}

flight::Flight miner(std::size_t machines) {
    flight::Flight f = orv_test::player::in_flight();
    f.hold.assign(38, 0);
    // Codes run from 200 in slot order, so a test can tell which machine was moved. A slot of 0 is
    // empty, and the loadout has ten slots, so machines must not exceed 10.
    for (std::size_t i = 0; i < machines; ++i) f.loadout.mining[i] = static_cast<std::uint8_t>(200 + i);
    return f;
}

// Stands at kOnTheGround once the planet's centre is added to the offset, so a ship there is at
// distance zero from it.
Machine placed(std::uint8_t hopper, std::uint8_t find) {
    return Machine{.code = 201, .system = kSystem, .system_name = "Quessa", .planet = "Thessaly Minor",
                   .offset = {0, 6'000'000, 0}, .hopper = hopper, .reserve = 9, .find = find, .day = 1};
}

TEST(MiningAction, NowhereToMine) {
    struct Case {
        const char* label;
        std::optional<std::size_t> landed;
        std::size_t machines;
        Lines want;
    };
    // Index 2 is the station and 7 is beyond the three bodies. The last case is landed on the
    // planet, so only the missing machine can stop it.
    const Case kCases[] = {
        {"in flight", std::nullopt, 2, {"There is nowhere here to mine."}},
        {"a station without a parent", 2, 2, {"There is nowhere here to mine."}},
        {"a landed index past the bodies", 7, 2, {"There is nowhere here to mine."}},
        {"no machine carried", 0, 0, {"No mining machine in the cargo bay."}},
    };
    for (const Case& c : kCases) {
        navigation::Navigator n = mining_world();
        if (c.landed) n.landed = navigation::Landed{.index = *c.landed, .state = 0};
        flight::Flight f = miner(c.machines);
        // Copies of the flight and the generator show that a refusal changes nothing and uses up
        // no random draw.
        const flight::Flight before = f;
        const orv_core::RandomState random = n.random;
        EXPECT_EQ(mining_action_with(n, {.capacity = 50, .in_hold = 0, .tech_level = 4, .tables = nullptr}, f, kOnTheGround),
                  c.want)
            << c.label;
        EXPECT_EQ(f, before) << c.label;
        EXPECT_EQ(n.random, random) << c.label;
    }
}

// Landing on the planet (0) and at its starport (1) must give the same machine, named after the
// planet and not the port.
TEST(MiningAction, DeployOnThePlanetOrItsStarport) {
    for (std::size_t landed : {std::size_t{0}, std::size_t{1}}) {
        navigation::Navigator n = mining_world();
        n.landed = navigation::Landed{.index = landed, .state = 46};
        flight::Flight f = miner(3);

        // A copy of the navigator's generator predicts the survey. It matches only if the action
        // draws from n.random and makes no draw of its own beside those of assess.
        orv_core::RandomState r = n.random;
        const Assessment found = assess(300, 0, 5, 4, r);
        const Lines messages =
            mining_action_with(n, {.capacity = 50, .in_hold = 0, .tech_level = 4, .tables = nullptr}, f, kOnTheGround);
        EXPECT_EQ(messages, (Lines{"Deploying MB4 Mining Machine",
                                   "MB4 Mining Assessment: Surface (at 27^C) is " + std::string(mining_text(found.message)) + "."}));
        EXPECT_EQ(n.random, r);
        // The last carried machine, 202, is the one deployed, and its slot goes back to 0.
        EXPECT_EQ(f.loadout.mining, (std::array<std::uint8_t, 10>{200, 201}));
        ASSERT_EQ(f.mining.size(), 1u);
        EXPECT_EQ(f.mining[0], (Machine{.code = 202, .system = kSystem, .system_name = "Quessa", .planet = "Thessaly Minor",
                                        .offset = {0, 6'000'000, 0}, .hopper = 0, .reserve = found.reserve,
                                        .find = found.find, .day = 3}));
    }
}

// The survey result does not stop a deployment: at 500 K the machine still leaves the loadout and
// is placed with find 0.
TEST(MiningAction, ATooHotPlanetStillTakesTheMachine) {
    navigation::Navigator n = mining_world();
    n.bodies[0].word_340 = 500;
    n.landed = navigation::Landed{.index = 0, .state = 0};
    flight::Flight f = miner(1);
    EXPECT_EQ(mining_action_with(n, {.capacity = 50, .in_hold = 0, .tech_level = std::nullopt, .tables = nullptr}, f,
                                 kOnTheGround),
              (Lines{"Deploying MB4 Mining Machine",
                     "MB4 Mining Assessment: Surface (at 227^C) is too hot for mining with an MB4."}));
    ASSERT_EQ(f.mining.size(), 1u);
    EXPECT_EQ(f.mining[0].find, 0);
    EXPECT_EQ(f.loadout.mining_count(), 0u);
}

TEST(MiningAction, LoadingTheHopper) {
    // Must outlive every use of tables, which is read through a pointer in each case below.
    const std::vector<std::uint8_t> market_bytes = orv_test::world::MarketTables().bytes();
    const auto tables = orv_core::market::Tables::from_bytes(market_bytes);  // borrows the bytes
    ASSERT_TRUE(tables.ok());
    struct Case {
        const char* label;
        std::uint8_t hopper;
        std::uint8_t find;
        std::int32_t capacity, in_hold;
        bool names;
        std::size_t hold_slots;
        std::uint16_t held;
        const char* want;
        std::uint8_t want_hopper;
        std::uint16_t want_held;
    };
    // The load is the smaller of the hopper and the free space: with 20 t in the hopper and 100 -
    // 90 = 10 t free, 10 t move and 10 t stay. An overfull hold counts as no free space, not as a
    // negative load. Without tables the message gives the commodity's number in place of its name.
    const Case kCases[] = {
        {"all of it", 20, 4, 100, 10, true, 38, 0, "Loading 20t of Good 18", 0, 20},
        {"part of it", 20, 4, 100, 90, true, 38, 5, "Loading 10t of Good 18. Hopper not empty - Cargo Bay Full.", 10, 15},
        {"a full hold", 20, 7, 100, 100, false, 38, 0, "Loading 0t of 15. Hopper not empty - Cargo Bay Full.", 20, 0},
        {"an overfull hold", 20, 8, 100, 140, false, 38, 0, "Loading 0t of 16. Hopper not empty - Cargo Bay Full.", 20, 0},
        {"a short hold grows to 38", 3, 0, 100, 0, true, 0, 0, "Loading 3t of Good 0", 0, 3},
        {"the slot stops at 65,535", 200, 6, 1000, 0, true, 38, 65500, "Loading 200t of Good 15", 0, 65535},
    };
    for (const Case& c : kCases) {
        navigation::Navigator n = mining_world();
        n.landed = navigation::Landed{.index = 0, .state = 0};
        flight::Flight f = miner(1);
        f.hold.assign(c.hold_slots, 0);
        const std::uint16_t commodity = find_commodity(c.find);
        // The case with no slots must skip this write, which would be out of range; there the
        // action itself has to grow the hold.
        if (c.hold_slots) f.hold[commodity] = c.held;
        // The first machine's hopper is empty, so if its system were not compared it would be
        // picked up instead of the second one being unloaded.
        f.mining = {placed(0, 3), placed(c.hopper, c.find)};
        f.mining[0].system = kSystem + 1;  // another system's machine is passed over
        // The ship is 400,000 and 900,000 units from the machine on two axes, about 985,000 in a
        // straight line. That is within the 1,000,000 reach, though the sum of the two would not
        // be.
        EXPECT_EQ(mining_action_with(n, {.capacity = c.capacity, .in_hold = c.in_hold, .tech_level = 4,
                                         .tables = c.names ? &*tables : nullptr},
                                     f, {1'000'000'000, 6'400'000, 900'000}),
                  Lines{c.want})
            << c.label;
        ASSERT_EQ(f.hold.size(), 38u) << c.label;
        // A hold slot is 16 bits wide and saturates: 65,500 + 200 stops at 65,535, while the
        // hopper is still emptied and the message still says 200t.
        EXPECT_EQ(f.hold[commodity], c.want_held) << c.label;
        EXPECT_EQ(f.mining[1].hopper, c.want_hopper) << c.label;
        // One press does one thing: after loading, the machine stays on the ground and the carried
        // one is not deployed.
        EXPECT_EQ(f.loadout.mining_count(), 1u) << c.label;
    }
}

// Picking a machine up needs both 30 t of free space and an empty mining slot. If either is
// missing the machine stays where it is, under the same message.
TEST(MiningAction, RecoveringAnEmptyMachine) {
    struct Case {
        const char* label;
        std::int32_t free;
        std::size_t carried;
        const char* want;
        bool recovered;
    };
    const Case kCases[] = {
        {"30 t free", 30, 3, "Mining Machine Hopper Empty -Loading", true},
        {"29 t free", 29, 3, "Your cargo hold is full.", false},
        {"every mining slot taken", 500, 10, "Your cargo hold is full.", false},
    };
    for (const Case& c : kCases) {
        // No landed body is set: a machine within reach is dealt with before the landing is
        // checked.
        navigation::Navigator n = mining_world();
        flight::Flight f = miner(c.carried);
        f.mining = {placed(0, 5)};
        const std::uint32_t carried = f.loadout.mining_count();
        EXPECT_EQ(mining_action_with(n, {.capacity = 40 + c.free, .in_hold = 40, .tech_level = 4, .tables = nullptr}, f,
                                     kOnTheGround),
                  Lines{c.want})
            << c.label;
        EXPECT_EQ(f.mining.empty(), c.recovered) << c.label;
        EXPECT_EQ(f.loadout.mining_count(), carried + (c.recovered ? 1 : 0)) << c.label;
        if (c.recovered) {
            // The machine keeps its code and goes into the first empty slot, index 3 when three
            // are carried.
            EXPECT_EQ(f.loadout.mining[c.carried], 201) << c.label;
        }
    }
}

// The reach includes its limit: 1,000,000 units is within it and 1,000,001 is not. A machine
// beyond it is left untouched and does not block a new deployment.
TEST(MiningAction, AMachineOutOfReachLetsAnotherBeDeployed) {
    navigation::Navigator n = mining_world();
    n.landed = navigation::Landed{.index = 0, .state = 0};
    flight::Flight f = miner(1);
    f.mining = {placed(5, 5)};
    f.mining[0].offset = {0, 6'000'000, 1'000'001};  // just over 1,000,000 units from the ship
    const Lines messages =
        mining_action_with(n, {.capacity = 50, .in_hold = 0, .tech_level = 4, .tables = nullptr}, f, kOnTheGround);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Deploying MB4 Mining Machine");
    EXPECT_EQ(f.mining.size(), 2u);
    EXPECT_EQ(f.mining[0].hopper, 5);

    // The list now also holds the machine just deployed, empty and at the ship's own position. The
    // message shows that the first machine in reach is served, not the nearest, since an empty one
    // would have been picked up.
    f.mining[0].offset = {0, 6'000'000, 1'000'000};  // within reach
    EXPECT_EQ(mining_action_with(n, {.capacity = 50, .in_hold = 0, .tech_level = 4, .tables = nullptr}, f, kOnTheGround),
              Lines{"Loading 5t of 18"});
}

using Row = std::array<std::string, 4>;
std::vector<Row> texts(const std::vector<screen::MiningRow>& rows) {
    std::vector<Row> out;
    for (const screen::MiningRow& r : rows) out.push_back({r.status, r.system_name, r.planet, r.hopper});
    return out;
}

TEST(MiningAction, TheCacheNamesWhatIsLoaded) {
    const auto& image = orv_test::install::installation_cache(orv_test::exe::Release::Floppy);
    if (!image.ok()) GTEST_SKIP() << "no synthetic installation";
    const auto read = orv_content::read(*image);
    ASSERT_TRUE(read.ok());
    const orv_content::CacheLookup cache(*read);
    const auto bytes = cache.payload("base:market/tables");
    ASSERT_TRUE(bytes);
    const auto tables = orv_core::market::Tables::from_bytes(*bytes);
    ASSERT_TRUE(tables.ok());
    const auto name = tables->name(18);
    ASSERT_TRUE(name);

    navigation::Navigator n = mining_world();
    flight::Flight f = miner(0);
    f.mining = {placed(5, 3)};  // low in minerals: commodity 18
    // This form works out capacity and tables from the flight and the cache, where
    // mining_action_with is handed them.
    const Lines said = mining_action(n, cache, f, kOnTheGround);
    // However much the cache's hull leaves room for, the name is the market table's.
    const std::uint16_t loaded = f.hold[18];
    // However the load is split, nothing is lost: the tonnes moved and the tonnes left add up to
    // the 5 in the hopper.
    EXPECT_EQ(loaded + f.mining[0].hopper, 5);
    const std::string full = f.mining[0].hopper > 0 ? ". Hopper not empty - Cargo Bay Full." : "";
    EXPECT_EQ(said, (Lines{orv_core::format("Loading {}t of {}", loaded, *name) + full}));
}

TEST(MiningRows, MachinesThenCarriedAtMostTwelve) {
    flight::Flight f = miner(0);
    f.mining = {placed(12, 9), placed(0, 28)};
    // Empty slots between carried machines give no row, so these four slots add two.
    f.loadout.mining = {0, 200, 0, 201};
    EXPECT_EQ(texts(mining_rows(f)), (std::vector<Row>{
                                  {"Target Set to Mining Machine", "Quessa", "Thessaly Minor", "12t"},
                                  {"", "Quessa", "Thessaly Minor", "0t"},
                                  {"In Cargo Bay", "-", "-", ""},
                                  {"In Cargo Bay", "-", "-", ""},
                              }));

    // 11 placed and 3 carried would make 14 rows. The cut at 12 keeps every placed machine,
    // leaving row 11 for the first carried one.
    f.mining.assign(11, placed(1, 2));
    f.loadout.mining = {200, 201, 202};
    const auto rows = mining_rows(f);
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[10].status, "Water Rich");
    EXPECT_EQ(rows[11].status, "In Cargo Bay");
    EXPECT_TRUE(mining_rows(miner(0)).empty());
}

}  // namespace
}  // namespace orvane
