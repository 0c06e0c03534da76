#include "orv_core/world/sysgen.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/sha256.hpp"
#include "orv_core/world/names.hpp"
#include "orv_core/world/sector.hpp"
#include "orv_core/world/soft_float.hpp"
#include "support/world/galaxy_blob.hpp"
#include "support/world/names_text.hpp"
#include "support/world/sysgen_tables.hpp"
#include "support/world/system_block.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace orv_core::sysgen {
namespace {

using orv_test::world::add_sysgen_tables;
using orv_test::world::GalaxyBlob;
using orv_test::world::kInsertMark;
using orv_test::world::kTypicalClasses;
using orv_test::world::MassClassRow;
using orv_test::world::NamesText;
using orv_test::world::SystemBlock;

constexpr std::uint32_t kSystem = 0x03FFE001;  // record 0 of a SystemBlock

// The system tables and the name text of a test, kept alive with the tables that borrow them.
class World {
public:
    explicit World(const SystemBlock& block, const NamesText& text = NamesText{})
        : block_(block.bytes()), text_(text.bytes()), systems_(*galaxy::Tables::from_bytes(block_)),
          names_(*names::Names::from_bytes(text_)) {}
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const galaxy::Tables& systems() const { return systems_; }
    const names::Names& names() const { return names_; }
    Generator generator(bool with_names = true) const {
        auto g = Generator::create(systems_);
        if (with_names) g.set_names(names_);
        return g;
    }

private:
    std::vector<std::uint8_t> block_;
    std::vector<std::uint8_t> text_;
    galaxy::Tables systems_;
    names::Names names_;
};

SystemBlock typical_block() {
    SystemBlock b(329);
    add_sysgen_tables(b);
    return b;
}

// Every mass below a star's falls into class `i` (classes before it take mass 0 only);
// stars keep their typical classes.
SystemBlock one_planet_class(std::uint32_t i, MassClassRow row, std::uint32_t star_luminosity = 0) {
    SystemBlock b = typical_block();
    for (std::uint32_t k = 0; k < 6; ++k) b.mass_class(k, {1, 1, 120, 0x100, 0, 0});
    row.threshold = 17000001;
    b.mass_class(i, row);
    for (std::uint32_t k = 6; k < 23; ++k) {
        auto star = kTypicalClasses[k];
        star.luminosity = star_luminosity;
        b.mass_class(k, star);
    }
    return b;
}

Params params(std::uint32_t seed, std::uint32_t start_mass, std::uint32_t multiplicity, std::uint32_t tech = 0,
              std::uint32_t id = kSystem) {
    Params p;
    p.seed = seed;
    p.start_mass = start_mass;
    p.multiplicity = multiplicity;
    p.tech_level = tech;
    p.id = id;
    std::memcpy(p.name.data(), "Sys", 3);
    return p;
}

// A mass as the orbit step stores it.
std::uint32_t soft_float_mass(std::uint32_t mass) { return soft_float::add_exponent(soft_float::normalise(mass), 63); }

std::uint32_t generate_ok(Generator& g, const Params& p) {
    const auto count = g.generate(p);
    EXPECT_TRUE(count.ok()) << count.error().text;
    return count.ok() ? *count : 0;
}

TEST(Sysgen, SystemStepAddsTheNewSecondWord) {
    RandomState s{1, 0};
    system_step(s);
    EXPECT_EQ(s.b, 32u);  // rotl(1, 5)
    EXPECT_EQ(s.a, 41u);  // rotl(1, 3) + 1 + 32
}

TEST(Sysgen, ParamsFor) {
    GalaxyBlob blob;
    // Special sector 0 lies at (100, 8000) and holds stars 0..2.
    blob.special_star(0, {1, 5, -3, 7, 0, 0x5A02});  // mass entry 2, fraction 0x58, single
    blob.special_star(1, {1, 0, 0, 0, 0, 0x0383});   // bit 7: hand-made, three companions
    blob.start_mass(2, 100000000).start_mass(3, 300000000);
    const auto strings_text = orv_test::world::system_strings();
    const auto strings = *sector::Strings::from_bytes(strings_text);
    const auto sectors = *sector::Tables::from_bytes(blob.bytes());
    SystemBlock b = typical_block();
    const std::uint32_t id0 = 100 | (8000u << 13);
    b.record(0).id = id0;
    b.record(0).tech_level = 77;
    const World world(b);

    const auto p = params_for(id0, sectors, world.systems(), strings);
    ASSERT_TRUE(p.has_value());
    // gx 0x00648E00, (yo 0xFD << 25) | 8000 = 0xFA001F40, z = 512 * 5 - 511.
    EXPECT_EQ(p->seed, 0x7A64A53Fu);
    // The start mass takes the fraction from the type word's high byte (0x5A & 0xF8).
    EXPECT_EQ(p->start_mass, sectors.start_mass(2, 0x5A));
    EXPECT_NE(p->start_mass, sectors.start_mass(2, 0x00));
    EXPECT_EQ(p->multiplicity, 2u);  // 0x5A & 7
    EXPECT_EQ(p->id, id0);
    EXPECT_EQ(p->tech_level, 77u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p->name.data())), "S0");

    const auto handmade = params_for(id0 | (1u << 26), sectors, world.systems(), strings);
    ASSERT_TRUE(handmade.has_value());
    EXPECT_EQ(handmade->seed, 0u);
    EXPECT_EQ(handmade->multiplicity, 3u);
    EXPECT_EQ(handmade->start_mass, sectors.start_mass(3, 0x03));

    EXPECT_FALSE(params_for(id0 | (3u << 26), sectors, world.systems(), strings).has_value());  // 3 stars
}

TEST(Sysgen, TheSixtyFirstBodyIsRefused) {
    const World world(typical_block());
    auto g = world.generator(false);
    for (std::uint32_t i = 0; i < Generator::kMaxBodies; ++i) {
        const auto made = g.body(50, 0, 0, 0, "Sys");
        ASSERT_TRUE(made.ok()) << made.error().text;
        EXPECT_EQ(*made, kTypicalClasses[0].first_orbit) << i;
    }
    const auto refused = g.body(50, 0, 0, 0, "Sys");
    ASSERT_TRUE(refused.ok());
    EXPECT_EQ(*refused, 0xFFFF);
    EXPECT_EQ(g.body_count(), 60u);
    EXPECT_TRUE(g.record(60).ends_list());  // untouched
}

TEST(Sysgen, StationsAndStarportsStopAtEighteen) {
    // Every planet and moon is a gas giant of class 3 at 300 K; tech level 255 gives each
    // a starport and a station.
    const World world(one_planet_class(3, {0, 14, 125, 0x100, 300, 0}));
    auto g = world.generator();
    std::uint32_t worlds = 0;
    const std::uint32_t count = generate_ok(g, params(0x9E3779B9, 300000000, 0, 255));
    std::uint32_t ports = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (g.record(i).body_type() >= body_record::kFirstStation) ++ports;
        if (g.record(i).body_type() == 14) ++worlds;
    }
    EXPECT_GT(worlds, 9u);  // room for more than 18
    EXPECT_EQ(ports, 18u);
    EXPECT_EQ(g.ports_made(), 18u);
    EXPECT_EQ(g.stations_made(), 9u);
}

// Strings that show the kind of each generated name: kinds 6..10 and 16, 17 each pick
// their own single string.
NamesText kind_names() {
    NamesText t;
    for (std::uint32_t k : {6u, 7u, 8u, 9u, 10u, 16u, 17u}) {
        t.header[k] = 300 + k;
        t.header[k + 12] = 1;
        t.strings[300 + k] = orv_core::format("kind{}", k);
    }
    return t;
}

TEST(Sysgen, AllegianceClassThreeNames) {
    // Habitable small rocky worlds (tag 884 at 260 K, tech level 200): world names of
    // kind 8, a starport of kind 6 and a station of kind 7.
    struct Case {
        std::uint16_t class_word;
        const char *world, *port, *station;
    };
    const Case kCases[] = {
        {0, "kind8", "kind6", "kind7"},
        {2 << 6, "kind8", "kind6", "kind7"},
        {3 << 6, "kind16", "kind17", "kind17"},
    };
    for (const auto& c : kCases) {
        SystemBlock b = one_planet_class(4, {0, 4, 121, 0xFFFF, 240, 0});
        b.record(0).class_word = c.class_word;
        const World world(b, kind_names());
        auto g = world.generator();
        const std::uint32_t count = generate_ok(g, params(0x12345678, 300000000, 0, 200));
        std::uint32_t seen = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint16_t type = g.record(i).body_type();
            const char* want = type == 9 ? c.world : type == 35 ? c.port : type >= 32 ? c.station : nullptr;
            if (want == nullptr) continue;
            EXPECT_EQ(g.name_of(i), want) << "class word " << c.class_word << ", body " << i;
            ++seen;
        }
        EXPECT_GE(seen, 3u);
    }
}

TEST(Sysgen, MoonsOfANamedWorldGetGeneratedNames) {
    NamesText text;
    text.header[10] = 310;
    text.header[22] = 3;  // kind 10 draws from "s310", "s311" and "s312" by the seed
    const World world(typical_block(), text);
    auto g = world.generator();
    // A star, two worlds (the first given a generated name) and a moon of each. Nothing
    // here steps the generator's words.
    ASSERT_TRUE(g.body(200000000, 0, 0, 0, "Sys").ok());
    ASSERT_TRUE(g.body(500, 1, 0x10000, 0x100, "Sys").ok());
    ASSERT_TRUE(g.body(500, 1, 0x10000, 0x200, "Sys").ok());
    ASSERT_TRUE(g.name(1, 8).ok());
    const std::uint32_t b = g.state().b;
    ASSERT_TRUE(g.body(50, 2, 0x10000, 0x80, "Sys").ok());
    ASSERT_TRUE(g.body(50, 3, 0x10000, 0x80, "Sys").ok());
    EXPECT_EQ(g.record(3).seed(), b);
    EXPECT_EQ(g.name_of(3), *world.names().generate(10, b));
    EXPECT_EQ(g.name_of(2), "Sys 2");
    EXPECT_EQ(g.name_of(4), "Sys 23");  // numbered: the parent's name and the next child number
}

TEST(Sysgen, RockyWorldsByTemperature) {
    // One body of class 5 (rocky planets by temperature) with no heat from a parent, at
    // tech level 0.
    struct Case {
        std::uint16_t base;
        std::uint16_t type, model, temperature;
    };
    const Case kCases[] = {
        {65, 4, 121, 85},    // small rocky: T + 20
        {66, 7, 124, 88},    // cool world: T + 22
        {123, 7, 124, 145},
        {124, 4, 121, 144},  // small rocky again
        {169, 4, 121, 189},
        {170, 6, 123, 195},  // temperate dry: T + 25
        {215, 6, 123, 240},
        {314, 12, 123, 314 + 8000 / 2},  // hot world: T + mass / 2
    };
    for (const auto& c : kCases) {
        const World world(one_planet_class(5, {0, 5, 122, 0x100, c.base, 0}));
        auto g = world.generator(false);
        ASSERT_TRUE(g.body(8000, 0, 0, 0, "Sys").ok());
        EXPECT_EQ(g.record(0).body_type(), c.type) << c.base;
        EXPECT_EQ(g.record(0).model(), c.model) << c.base;
        EXPECT_EQ(g.record(0).temperature(), c.temperature) << c.base;
    }
}

TEST(Sysgen, PairOrCloseCompanion) {
    struct Case {
        std::uint32_t start_mass;
        bool barycentre;
    };
    const Case kCases[] = {
        {169999999, true},
        {170000000, false},
        {174999999, false},
        {175000000, true},
    };
    const World world(typical_block());
    for (const auto& c : kCases) {
        auto g = world.generator();
        ASSERT_GE(generate_ok(g, params(0x2468ACE0, c.start_mass, 1)), 2u);
        const auto first = g.record(0);
        const auto second = g.record(1);
        if (c.barycentre) {
            EXPECT_EQ(first.body_type(), 0u) << c.start_mass;
            EXPECT_EQ(first.model(), 23u);
            EXPECT_EQ(g.name_of(0), "Sys A,B");
            EXPECT_EQ(g.name_of(1), "Sys A");
            EXPECT_EQ(g.name_of(2), "Sys B");
        } else {
            EXPECT_NE(first.body_type(), 0u) << c.start_mass;
            EXPECT_EQ(first.parent(), 0u);
            EXPECT_EQ(first.mass(), soft_float_mass(c.start_mass));
            EXPECT_EQ(second.parent(), 1u);
            EXPECT_EQ(second.mass(), soft_float_mass(c.start_mass >> 2));
            EXPECT_EQ(g.name_of(0), "Sys ");
            EXPECT_EQ(g.name_of(1), "Sys B");  // the second star named
        }
    }
}

TEST(Sysgen, StarsOfABarycentre) {
    const World world(typical_block());
    for (const std::uint32_t multiplicity : {1u, 2u, 5u}) {
        auto g = world.generator();
        ASSERT_GE(generate_ok(g, params(0x600DCAFE, 300000000, multiplicity)), 3u);
        const auto bary = g.record(0);
        const auto a = g.record(1);
        const auto b = g.record(2);
        EXPECT_EQ(bary.body_type(), 0u);
        EXPECT_EQ(a.parent(), 1u);
        EXPECT_EQ(b.parent(), 1u);
        EXPECT_EQ(a.orbit_radius(), b.orbit_radius()) << multiplicity;
        EXPECT_EQ(a.orbit_period(), b.orbit_period()) << multiplicity;
        EXPECT_EQ(a.orbit_phase(), 0u);
        EXPECT_EQ(b.orbit_phase(), 0x7FFFu);
        EXPECT_EQ(bary.luminosity(), a.luminosity() + b.luminosity());
    }
}

TEST(Sysgen, PlanetsAreTheSameWithAndWithoutMoons) {
    // With a first child orbit of 0xFFFF no planet has moons; the planets themselves
    // must not change, since each recursion restores the generator's words.
    SystemBlock moonless = typical_block();
    for (std::uint32_t k = 0; k < 6; ++k) {
        auto row = kTypicalClasses[k];
        row.first_orbit = 0xFFFF;
        moonless.mass_class(k, row);
    }
    const World with(typical_block());
    const World without(moonless);
    for (const std::uint32_t seed : {0xCC623AF3u, 0xBE1E08BBu, 0xA195A44Bu}) {
        auto g1 = with.generator();
        auto g2 = without.generator();
        const std::uint32_t n1 = generate_ok(g1, params(seed, 200000000, 0, 150));
        const std::uint32_t n2 = generate_ok(g2, params(seed, 200000000, 0, 150));
        std::vector<std::vector<std::uint8_t>> planets1, planets2;
        std::uint32_t moons = 0;
        for (std::uint32_t i = 1; i < n1; ++i) {
            const auto r = g1.record(i);
            if (r.parent() == 1) planets1.emplace_back(r.bytes().begin(), r.bytes().end());
            else if (r.body_type() < body_record::kFirstStation) ++moons;
        }
        for (std::uint32_t i = 1; i < n2; ++i) {
            const auto r = g2.record(i);
            if (r.parent() == 1) planets2.emplace_back(r.bytes().begin(), r.bytes().end());
            else EXPECT_GE(r.body_type(), body_record::kFirstStation) << "a moon without moons, body " << i;
        }
        EXPECT_GT(moons, 0u) << std::hex << seed;
        EXPECT_GT(planets1.size(), 1u);
        EXPECT_EQ(planets1, planets2) << std::hex << seed;
    }
}

TEST(Sysgen, ASmallSingleStarIsNamedAsAStar) {
    // 4.112 names a body as a star above 16,999,999; a parentless body below that has no
    // parent name to take, and is named as a star too.
    const World world(typical_block());
    for (const std::uint32_t start : {16999999u, 17000000u, 17000001u}) {
        auto g = world.generator();
        ASSERT_GE(generate_ok(g, params(0x13572468, start, 0)), 1u);
        EXPECT_EQ(g.name_of(0), "Sys ") << start;
        EXPECT_EQ(g.record(0).parent(), 0u);
    }
}

TEST(Sysgen, NameOfRunsOnPastAFullName) {
    NamesText text;
    for (std::uint32_t i = 89; i <= 226; ++i) text.strings[i] = std::string(40, 'n');  // kind 4: one string
    const World world(typical_block(), text);
    auto g = world.generator();
    ASSERT_TRUE(g.body(0x12345, 0, 0, 0, "Sys").ok());
    ASSERT_TRUE(g.body(0x12345, 0, 0, 0, "Sys").ok());
    ASSERT_TRUE(g.name(0, 4).ok());
    ASSERT_TRUE(g.name(1, 4).ok());
    ASSERT_NE(g.record(1).bytes()[0], 0);  // record 1's mass word goes on after body 0's name
    ASSERT_EQ(g.record(2).bytes()[0], 0);

    EXPECT_EQ(g.name_of(1), std::string(30, 'n'));
    const std::string first = g.name_of(0);
    EXPECT_GT(first.size(), 30u);
    EXPECT_EQ(first.substr(0, 30), std::string(30, 'n'));
    EXPECT_EQ(g.name_of(Generator::kRecords), "");
}

TEST(Sysgen, WriteOrderOfTheNameBytes) {
    NamesText text;
    for (std::uint32_t i = 89; i <= 226; ++i) text.strings[i] = std::string(40, 'n');  // kind 4: one string
    const World world(typical_block(), text);
    auto g = world.generator();
    // The body step writes the name first (cut at byte 67); the orbit step then writes
    // bytes 62, 63 and 66..67 over it, and nothing writes 64..65.
    ASSERT_TRUE(g.body(200000000, 0, 0, 0, std::string(40, 'x')).ok());
    const auto bytes = g.record(0).bytes();
    for (std::size_t i = 38; i < 62; ++i) EXPECT_EQ(bytes[i], 'x') << i;
    EXPECT_EQ(bytes[62], 0);  // spin exponent
    EXPECT_EQ(bytes[63], 0);  // naming style
    EXPECT_EQ(bytes[64], 'x');
    EXPECT_EQ(bytes[65], 'x');
    EXPECT_EQ(bytes[66], 0);  // tilt
    EXPECT_EQ(bytes[67], 0);
    EXPECT_EQ(g.name_of(0), std::string(24, 'x'));
    // A name step after it sets bit 7 of byte 63 and then writes its name over all 30 bytes.
    ASSERT_TRUE(g.name(0, 4).ok());
    for (std::size_t i = 38; i < 68; ++i) EXPECT_EQ(bytes[i], 'n') << i;
}

TEST(Sysgen, SetWordSetsTheModel) {
    const World world(typical_block());
    auto g = world.generator();
    generate_ok(g, params(0x9E3779B9, 200000000, 0));
    EXPECT_TRUE(g.set_word(1, 0xBEEF));
    EXPECT_EQ(g.record(1).model(), 0xBEEFu);
    EXPECT_FALSE(g.set_word(Generator::kRecords, 1));
}

// Dense tables: every planet and moon is a class-3 world at 300 K with close orbits, and
// tech level 255 gives each a starport and a station.
SystemBlock crowded_block() {
    SystemBlock b = typical_block();
    for (std::uint32_t i = 0; i < 23; ++i) {
        auto row = kTypicalClasses[i];
        row.first_orbit = 0x40;
        if (i < 6) row = {1, 1, 120, 0x40, 300, 0};
        b.mass_class(i, row);
    }
    return b.mass_class(3, {17000001, 14, 125, 0x40, 300, 0});
}

TEST(Sysgen, TheBodyBufferHoldsEightyRecords) {
    const World world(crowded_block());
    struct Case {
        std::uint32_t seed, start_mass, multiplicity;
        std::uint32_t want;  // 0: refused
    };
    const Case kCases[] = {
        {0x0A1A7FB6, 300102000, 2, 79},  // 79 bodies and the zero word
        {0xBA721F9A, 300362000, 4, 0},   // 80 bodies: no room for the zero word
        {0xF7AC9AFC, 300220000, 6, 0},   // runs out while making bodies
    };
    for (const auto& c : kCases) {
        auto g = world.generator();
        const auto count = g.generate(params(c.seed, c.start_mass, c.multiplicity, 255));
        if (c.want != 0) {
            ASSERT_TRUE(count.ok()) << count.error().text;
            EXPECT_EQ(*count, c.want);
            EXPECT_TRUE(g.record(c.want).ends_list());
        } else {
            ASSERT_FALSE(count.ok()) << std::hex << c.seed;
            EXPECT_EQ(count.error().text,
                      "Star system 0x03ffe001 has more bodies than the 80 records of the body buffer.");
            EXPECT_EQ(g.body_count(), 0u);
            EXPECT_TRUE(g.record(0).ends_list());
        }
    }
}

TEST(Sysgen, APlanetWalkThatCannotMoveOutwardEnds) {
    // A multiple star whose first planet orbit is 0: (B' >> 8) & 0xFF is 0 when the sum
    // of the seed and the start mass has bits 3..10 clear.
    const World typical(typical_block());
    auto g = typical.generator();
    const std::uint32_t count = generate_ok(g, params(0x40000000u - 200000000u, 200000000, 3));
    EXPECT_EQ(count, 3u);  // the barycentre and its two stars
    EXPECT_EQ(g.record(0).body_type(), 0u);
    EXPECT_TRUE(g.record(3).ends_list());

    // Bodies whose children start at orbit 1: a small spacing seed never moves them on.
    SystemBlock b = typical_block();
    for (std::uint32_t k = 0; k < 6; ++k) {
        auto row = kTypicalClasses[k];
        row.first_orbit = 1;
        b.mass_class(k, row);
    }
    const World crawling(b);
    auto h = crawling.generator();
    EXPECT_GT(generate_ok(h, params(0x9E3779B9, 200000000, 0)), 1u);
}

TEST(Sysgen, AMassNoClassTakesIsRefused) {
    // Every word from the thresholds to the end of the block is 1: only a mass of 0 has
    // a class, and the scan would run past the block.
    SystemBlock b = typical_block();
    for (std::uint32_t address = 18676; address <= 20980; address += 4) b.dos_u32(address, 1);
    const World world(b);
    auto g = world.generator();
    const auto count = g.generate(params(1, 200000000, 0));
    ASSERT_FALSE(count.ok());
    EXPECT_EQ(count.error().text, "Star system 0x03ffe001: the system tables have no mass class for a mass of 200000000.");
}

// A galaxy whose special sector 0 holds a single, a binary and a multiple star.
struct Galaxy {
    static constexpr std::uint32_t kSector = 100 | (8000u << 13);
    std::vector<std::uint8_t> blob;
    std::vector<std::uint8_t> strings_text;

    Galaxy() {
        GalaxyBlob g;
        g.special_star(0, {1, 3, 10, -20, 0, 0x500A});  // single, mass entry 10
        g.special_star(1, {1, -3, -40, 33, 0, 0x2109});  // binary, mass entry 9
        g.special_star(2, {1, 0, 5, 5, 0, 0xC408});      // four companions, mass entry 8
        g.start_mass(8, 150000000).start_mass(9, 250000000).start_mass(10, 200000000).start_mass(11, 400000000);
        blob = g.bytes();
        strings_text = orv_test::world::system_strings();
    }
};

SystemBlock scenario_block() {
    SystemBlock b = typical_block();
    for (std::uint32_t s = 0; s < 3; ++s) {
        b.record(s).id = Galaxy::kSector | (s << 26);
        b.record(s).tech_level = static_cast<std::uint8_t>(60 + 70 * s);
    }
    return b;
}

NamesText scenario_names() {
    NamesText t;
    for (std::uint32_t k = 6; k <= 17; ++k) {
        t.header[k] = 290 + 4 * (k - 6);
        t.header[k + 12] = 4;
    }
    for (std::uint32_t i = 290; i < 340; ++i) t.strings[i] = orv_core::format("N{}{}x", i, kInsertMark);
    return t;
}

// The fields a generation writes for every body, compared; left out are the bytes no
// step writes (24..27, 64..65), a name's bytes after its NUL, the orbit phase and period
// of a body without an orbit, and a barycentre's temperature (its heat is added to what
// the record held).
void expect_same_written_fields(body_record::View a, body_record::View b, std::uint32_t i) {
    EXPECT_EQ(a.mass(), b.mass()) << i;
    EXPECT_EQ(a.seed(), b.seed()) << i;
    EXPECT_EQ(a.parent(), b.parent()) << i;
    EXPECT_EQ(a.body_type(), b.body_type()) << i;
    EXPECT_EQ(a.model(), b.model()) << i;
    EXPECT_EQ(a.orbit_radius(), b.orbit_radius()) << i;
    if (a.orbit_radius() != 0) {
        EXPECT_EQ(a.orbit_phase(), b.orbit_phase()) << i;
        EXPECT_EQ(a.orbit_period(), b.orbit_period()) << i;
    }
    EXPECT_EQ(a.luminosity(), b.luminosity()) << i;
    EXPECT_EQ(a.aux_word(), b.aux_word()) << i;
    EXPECT_EQ(a.orbit_longitude(), b.orbit_longitude()) << i;
    if (a.body_type() != body_record::kBarycentre) {
        EXPECT_EQ(a.temperature(), b.temperature()) << i;
    }
    const auto name_of = [](body_record::View r) {
        const auto n = r.name();
        return std::string(n.begin(), std::find(n.begin(), n.end(), std::uint8_t{0}));
    };
    EXPECT_EQ(name_of(a), name_of(b)) << i;
    EXPECT_EQ(a.word58(), b.word58()) << i;
    EXPECT_EQ(a.word60(), b.word60()) << i;
    EXPECT_EQ(a.spin_exponent(), b.spin_exponent()) << i;
    EXPECT_EQ(a.name_style(), b.name_style()) << i;
    EXPECT_EQ(a.tilt(), b.tilt()) << i;
}

TEST(Sysgen, GeneratedSystems) {
    const Galaxy galaxy;
    const auto sectors = *sector::Tables::from_bytes(galaxy.blob);
    const auto strings = *sector::Strings::from_bytes(galaxy.strings_text);
    const World world(scenario_block(), scenario_names());

    std::vector<Params> systems;
    for (std::uint32_t s = 0; s < 3; ++s) {
        const auto p = params_for(Galaxy::kSector | (s << 26), sectors, world.systems(), strings);
        ASSERT_TRUE(p.has_value()) << s;
        systems.push_back(*p);
    }
    EXPECT_EQ(systems[0].multiplicity, 0u);
    EXPECT_EQ(systems[1].multiplicity, 1u);
    EXPECT_EQ(systems[2].multiplicity, 4u);

    std::vector<std::uint8_t> fresh_buffers;
    std::vector<std::uint32_t> counts;
    for (std::uint32_t s = 0; s < 3; ++s) {
        auto g = world.generator();
        const std::uint32_t count = generate_ok(g, systems[s]);
        counts.push_back(count);
        EXPECT_GT(count, 5u) << s;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint16_t parent = g.record(i).parent();
            EXPECT_LT(parent, i + 1) << "system " << s << ", body " << i;  // an earlier body, 1-based
            EXPECT_FALSE(g.record(i).ends_list()) << s << ", " << i;
        }
        EXPECT_TRUE(g.record(count).ends_list()) << s;
        EXPECT_EQ(g.name_of(0).substr(0, 2), orv_core::format("S{}", s));
        fresh_buffers.insert(fresh_buffers.end(), g.buffer().begin(), g.buffer().end());
    }

    // One generator reused for all three, the multiple star first, gives the same bodies.
    auto reused = world.generator();
    for (const std::uint32_t s : {2u, 0u, 1u, 2u}) {
        ASSERT_EQ(generate_ok(reused, systems[s]), counts[s]);
        const auto fresh = std::span<const std::uint8_t>(fresh_buffers).subspan(s * Generator::kRecords * 68,
                                                                                 Generator::kRecords * 68);
        for (std::uint32_t i = 0; i < counts[s]; ++i)
            expect_same_written_fields(reused.record(i), body_record::at(fresh, i), i);
        EXPECT_TRUE(reused.record(counts[s]).ends_list());
    }

    // Guards the generated bodies against unintended change.
    EXPECT_EQ(sha256::hex(sha256::digest(fresh_buffers)),
              "d05f6df26aee19a11ad2a8ba32b28ea45fdfca61ef503ed000aa6665915d90ac");
}

}  // namespace
}  // namespace orv_core::sysgen
