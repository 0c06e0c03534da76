/*
 * Builds small synthetic galaxies and compares the map pages made from them with texts, diagram
 * entries and pixels worked out by hand. The tests finish a world before they take its payloads
 * and front, then swap or remove single assets in the payloads to reach the error paths. A packed
 * system id goes through reference() to become the SystemRef that the page builders and
 * Base::create start from. body_page() works on a Base directly, so its tests put their own
 * records into a generated one with base_of(). Where picture_with() is tested, a lambda supplies
 * the star counts and no cache is read.
 */
#include "orvane/map_pages/builders.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/world/body_record.hpp"
#include "orv_core/world/names.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "support/navigation/world_cache.hpp"
#include "support/text/text_tables.hpp"
#include "support/world/galaxy_blob.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace orvane::map_pages {
namespace {

using orv_core::sector::Star;
using orv_test::navigation::Payloads;
using orv_test::navigation::WorldCache;

// Packs x into bits 0..12, y into bits 13..25 and the star number from bit 26 up. Nothing is
// masked, so x and y must stay below 8,192 or they spill into the next field. For example (100,
// 8000, 0) gives 8000 * 8192 + 100 = 65,536,100.
constexpr std::uint32_t code_of(std::uint32_t x, std::uint32_t y, std::uint32_t star) { return x | y << 13 | star << 26; }
// Star 0 of special sector 0, named from the system strings; its own record is record 0.
constexpr std::uint32_t kSystem = code_of(100, 8000, 0);

// Coded-text pieces: argument n as a number, argument n as a further code.
constexpr const char* kArg1 = "\xFF\x30\x01";
constexpr const char* kArg2 = "\xFF\x30\x02";
constexpr const char* kArg3 = "\xFF\x30\x03";
// The last byte does not continue the run 1, 2, 3. The orbit test shows that it prints the fourth
// argument: the seed 0xABCDEF comes out as 11259375.
constexpr const char* kArg4 = "\xFF\x30\x1D";
// The last byte runs from 0x18 for argument 1 to 0x1B for argument 4. The argument's value is then
// taken as a text code and replaced by that text, where kArg1 and its like print the value itself.
std::string code_arg(int n) { return std::string("\xFF\x30") + static_cast<char>(0x18 + n - 1); }

// A system of nine bodies whose sixth has a surface starport; it lies in sector (100, 8000).
WorldCache world_with_system() {
    WorldCache world;
    world.galaxy.special_star(0, Star{.attribute = 9, .height = 0, .y_offset = 0, .x_offset = 10, .extra = 0, .type = 2})
        .start_mass(2, 100'000'000)
        .start_mass(3, 300'000'000);
    // A reference, so the writes below land in the world that is returned.
    auto& record = world.systems.record(0);
    // The id ties this record to the star. The excluded-sector test changes it so that the system
    // is no longer listed.
    record.id = kSystem;
    record.tech_level = 60;
    record.population = 7;
    return world;
}

// The 267 system strings "S0" .. "S266", with some replaced by code.
class Strings {
public:
    Strings() {
        // The filler texts carry their own index, so an expected "S207" tells which string was
        // looked up.
        for (int i = 0; i < 267; ++i) list_.push_back(orv_core::format("S{}", i));
    }
    // Returns the object itself so that replacements can be chained.
    Strings& set(std::uint32_t code, std::string text) {
        // The low nine bits are a string number counted from 1: 0x84A0 has 160 there and replaces
        // index 159. Number 0 wraps below zero and numbers above 267 lie past the end, and at()
        // throws for both.
        list_.at((code & 0x1FF) - 1) = std::move(text);
        return *this;
    }
    const std::vector<std::string>& list() const { return list_; }

private:
    std::vector<std::string> list_;
};

// Makes the viewer the builders take their system strings from. Passing nullopt leaves
// viewer.galaxy empty, which is how the tests reach the errors about lacking strings.
model_viewer::ModelViewer front_with(const WorldCache& world, const std::optional<Strings>& strings) {
    auto viewer = std::move(
        *model_viewer::ModelViewer::from_models({model_viewer::ViewerModel::create(172, 2, 0, {}, {}, {}, 2)}, {}));
    // The galaxy bytes and the strings go in together, so a front without strings has no galaxy
    // bytes either.
    if (strings) viewer.galaxy.emplace(world.galaxy.bytes(), orv_test::world::system_strings(strings->list()));
    return viewer;
}

// Undoes code_of() and looks the star up in the cache's own galaxy tables, so position and type
// agree with what the builders read. The payload is dereferenced unchecked: call this while the
// galaxy tables are still in the cache. A star number the sector does not have makes at() throw.
SystemRef reference(const Payloads& cache, std::uint32_t id) {
    const auto tables = orv_core::sector::Tables::from_bytes(*cache.payload("base:world/galaxy-tables"));
    const std::uint32_t x = id & 0x1FFF, y = (id >> 13) & 0x1FFF;
    const Star star = tables->stars(x, y).at(id >> 26);
    return {.position = orv_core::sector::galactic_position(x, y, star), .id = id, .word = star.type};
}

PageText text(std::string t, std::int32_t x, std::int32_t y, std::int32_t wrap, std::uint8_t colour) {
    return {.text = std::move(t), .x = x, .y = y, .wrap = wrap, .colour = colour};
}

// Message 0x8A05 (table 5, string 5) is "Far Reach".
std::vector<std::uint8_t> messages_bytes() {
    // Message numbers count from 0, unlike system string numbers, so five fillers come before
    // number 5.
    return orv_test::text::message_tables({{5, {"m0", "m1", "m2", "m3", "m4", "Far Reach"}}});
}

// Bits 9..14 of a code choose the table and the low nine bits the string. 0x84A0 has 2 in the
// table bits and goes to the system strings; 0x8A05 has 5 there and needs message table 5. A text
// that cannot be found gives nullopt, not an error.
TEST(MapPagesTexts, CodesGoToSystemStringsOrMessages) {
    const WorldCache world;
    const auto front = front_with(world, Strings().set(0x84A0, "Ports"));
    const auto bytes = messages_bytes();
    const auto messages = orv_core::message_strings::Messages::from_bytes(bytes);
    ASSERT_TRUE(messages.ok());
    struct Case {
        std::uint32_t code;
        bool with_messages;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {0x84A0, true, "Ports"},
        {0x84A0, false, "Ports"},      // system strings need no message tables
        {0x04A0, false, "Ports"},      // only bits 9..14 decide
        {0x8A05, true, "Far Reach"},
        {0x8A05, false, std::nullopt},
        {0x8A06, true, std::nullopt},  // past the table
        {0x8400, true, std::nullopt},  // system string number 0 does not exist
    };
    for (const Case& c : cases)
        EXPECT_EQ(stored_text(front, c.with_messages ? &*messages : nullptr, c.code), c.want) << std::hex << c.code;
}

TEST(MapPagesUnexplored, OneTextWithoutASystem) {
    WorldCache world;
    // The unexplored text names a message, which comes from the cache's tables.
    const std::string coded = std::string("Uncharted: \xFF\x8A\x05 ") + kArg1;
    // Inside coded text the nested code follows 0xFF with its high byte first, so FF 8A 05 refers
    // to 0x8A05. The number piece after it shows what argument 1 is when there is no system: 0.
    const auto front = front_with(world, Strings().set(0x84B3, coded));
    auto cache = world.payloads();
    cache.set("base:text/messages", messages_bytes());

    const auto page = description(cache, front, std::nullopt);
    ASSERT_TRUE(page.ok()) << page.error().text;
    EXPECT_EQ(*page, (Page{.entries = {}, .texts = {text("Uncharted: Far Reach 0", 10, 95, 300, 18)}, .picture = {}}));

    // Without message tables the nested message is left out, not an error.
    cache.remove("base:text/messages");
    const auto bare = description(cache, front, std::nullopt);
    ASSERT_TRUE(bare.ok());
    // Two spaces remain, one from before the dropped code and one from after it.
    EXPECT_EQ(bare->texts.at(0).text, "Uncharted:  0");

    // The page's own text is required, so its absence is an error, while a message nested in it
    // may be absent.
    const auto no_strings = front_with(world, std::nullopt);
    const auto missing = description(cache, no_strings, std::nullopt);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text, "The system strings lack 0x84b3.");
}

TEST(MapPagesUnexplored, SystemInAnExcludedSectorHasOnlyTheDescription) {
    WorldCache world = world_with_system();
    world.systems.record(0).id = code_of(100, 8000, 1);  // a listed system is explored wherever it lies
    // The mask drops the star number and keeps x and y, since a whole sector is excluded and not a
    // single star.
    world.systems.excluded(2, kSystem & 0x3FFFFFF);
    const auto front = front_with(world, Strings().set(0x84B3, "No survey"));
    const auto cache = world.payloads();
    const SystemRef system = reference(cache, kSystem);

    const auto page = description(cache, front, system);
    ASSERT_TRUE(page.ok()) << page.error().text;
    EXPECT_EQ(*page, (Page{.entries = {}, .texts = {text("No survey", 10, 95, 300, 18)}, .picture = {}}));

    // Gives a name for each index it is asked for, so the empty economy page below comes from the
    // unexplored system and not from missing names.
    const auto none = [](std::size_t) -> std::optional<std::string> { return "x"; };
    // These three succeed with an empty optional: an unexplored system has no such page, which is
    // different from a failure to build one.
    const auto p = people(cache, front, system);
    const auto e = economy(cache, front, system, none);
    const auto b = body_info(cache, front, system, 0);
    ASSERT_TRUE(p.ok() && e.ok() && b.ok());
    EXPECT_FALSE(p->has_value());
    EXPECT_FALSE(e->has_value());
    EXPECT_FALSE(b->has_value());
}

// Reads the Base that the pages are made from: one name and one record of kSize bytes per body,
// with the diagram laid out from those same records. The payloads hold no message tables here, so
// messages stays empty without an error.
TEST(MapPagesBase, GeneratedSystem) {
    const WorldCache world = world_with_system();
    const auto cache = world.payloads();
    const auto front = front_with(world, Strings());
    const auto base = Base::create(cache, front, reference(cache, kSystem));
    ASSERT_TRUE(base.ok()) << base.error().text;
    EXPECT_TRUE(base->explored);
    EXPECT_EQ(base->entry.code, kSystem);
    EXPECT_FALSE(base->messages.has_value());
    ASSERT_EQ(base->names.size(), 9u);
    EXPECT_EQ(base->records.size(), 9 * orv_core::body_record::kSize);
    EXPECT_EQ(base->names[0], "S0 ");
    EXPECT_EQ(base->diagram, orv_core::map_diagram::layout(base->records));
    EXPECT_EQ(base->count, 1u);  // one starport
    // Indices count from 0, so this record comes right after the sixth body, at index 5. The body
    // page relies on that order when it lists ports.
    EXPECT_EQ(orv_core::body_record::at(base->records, 6).body_type(), orv_core::body_record::kStarport);
}

TEST(MapPagesBase, Errors) {
    struct Case {
        const char* asset;
        std::optional<std::vector<std::uint8_t>> bytes;  // none: removed
        // "ok" expects success, an empty string expects the error text of the names parser itself,
        // and other values are compared literally.
        std::string want;
    };
    const Case cases[] = {
        // The map entry reads the system tables first, so its own text is the one seen.
        {"base:world/system-tables", std::nullopt, "no system tables"},
        {"base:world/galaxy-tables", std::nullopt, "no galaxy tables (cache v21)"},
        {"base:text/names", std::nullopt, "The cache lacks the names."},
        {"base:text/names", std::vector<std::uint8_t>{1, 2, 3}, ""},
        {"base:text/messages", std::vector<std::uint8_t>{0xEE}, "ok"},  // refused tables are left out
    };
    const WorldCache world = world_with_system();
    const auto front = front_with(world, Strings());
    for (const Case& c : cases) {
        // Taken anew for each case, so that a removed asset is back for the next one.
        auto cache = world.payloads();
        // Has to come before the cache is changed, because reference() reads the galaxy tables
        // that one of the cases removes.
        const SystemRef system = reference(cache, kSystem);
        if (c.bytes)
            cache.set(c.asset, *c.bytes);
        else
            cache.remove(c.asset);
        const auto base = Base::create(cache, front, system);
        if (c.want == "ok") {
            ASSERT_TRUE(base.ok()) << c.asset;
            EXPECT_FALSE(base->messages.has_value());
            continue;
        }
        ASSERT_FALSE(base.ok()) << c.asset;
        if (c.want.empty()) {
            // Parses the same bad bytes directly, so the test shows that the parser's text is
            // passed on unchanged without repeating it here.
            const auto own = orv_core::names::Names::from_bytes(*c.bytes);
            ASSERT_FALSE(own.ok());
            EXPECT_EQ(base.error().text, own.error().text);
        } else {
            EXPECT_EQ(base.error().text, c.want) << c.asset;
        }
    }
}

// The count text is required and comes first; the special text follows ten pixels lower, wrapped
// at 300 and in another colour. Argument 1 is the starport count in both, hence "Ports: 1" and
// "Hub of 1".
TEST(MapPagesDescription, CountTextAndSpecialText) {
    WorldCache world = world_with_system();
    // Bytes 50..53 of the record: the special text's code, here a message.
    world.systems.record(0).tail = {0, 0, 0, 0, 0x05, 0x8A, 0, 0};
    // The record stores the special code low byte first, 05 8A for 0x8A05, the reverse of the
    // order used inside coded text.
    const auto front = front_with(world, Strings().set(0x84A0, std::string("Ports: ") + kArg1));
    auto cache = world.payloads();
    cache.set("base:text/messages", orv_test::text::message_tables({{5, {"m0", "m1", "m2", "m3", "m4", std::string("Hub of ") + kArg1}}}));
    const SystemRef system = reference(cache, kSystem);

    const auto page = description(cache, front, system);
    ASSERT_TRUE(page.ok()) << page.error().text;
    // Built separately to get the expected diagram, as the page should carry the same entries.
    const auto base = Base::create(cache, front, system);
    ASSERT_TRUE(base.ok());
    EXPECT_EQ(*page, (Page{.entries = base->diagram,
                           .texts = {text("Ports: 1", 10, 95, 0, 18), text("Hub of 1", 10, 105, 300, 17)},
                           .picture = {}}));
    // Without this the comparison above would also pass if both diagrams were empty.
    EXPECT_FALSE(page->entries.empty());

    // A special code without stored bytes adds nothing.
    cache.remove("base:text/messages");
    const auto plain = description(cache, front, system);
    ASSERT_TRUE(plain.ok()) << plain.error().text;
    EXPECT_EQ(plain->texts, std::vector<PageText>{text("Ports: 1", 10, 95, 0, 18)});

    // The special text may be left out, but the count text may not: without system strings the
    // page fails and names the code.
    const auto no_strings = front_with(world, std::nullopt);
    const auto missing = description(cache, no_strings, system);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text, "The system strings lack 0x84a0.");
}

TEST(MapPagesPeople, ClassAndPopulationCodesAndSectorPosition) {
    WorldCache world = world_with_system();
    world.systems.record(0).class_word = 0x0085;  // c & 63 = 5, c >> 6 = 2; population 7
    // The bars keep the four arguments apart, so a swapped or missing one shows in the result.
    const std::string first = code_arg(1) + "|" + code_arg(2) + "|" + code_arg(3) + "|" + code_arg(4);
    // The first two numbers are signed distances from sector (5,912, 5,412), the same centre as in
    // the picture tests: 100 - 5,912 = -5,812 and 8,000 - 5,412 = 2,588.
    const std::string second = std::string(kArg1) + "," + kArg2 + "," + kArg3;
    const auto front = front_with(world, Strings().set(0x84B5, first).set(0x84B6, second));
    const auto cache = world.payloads();

    const auto page = people(cache, front, reference(cache, kSystem));
    ASSERT_TRUE(page.ok()) << page.error().text;
    ASSERT_TRUE(page->has_value());
    // 0x84D0, 0x84C0, 0x84B9, 0x84E2 are system strings 207, 191, 184 and 225; the sector
    // (100, 8000) lies at (-5812, 2588) from the settled centre.
    EXPECT_EQ((*page)->texts, (std::vector<PageText>{text("S207|S191|S184|S225", 40, 99, 0, 18),
                                                     text("-5812,2588,0", 40, 139, 0, 18)}));
    EXPECT_FALSE((*page)->entries.empty());
}

TEST(MapPagesEconomy, HeadingsThenTheSystemsStockColumns) {
    WorldCache world = world_with_system();
    auto& stock = world.systems.record(0).stock;
    // Each stock byte picks a column, and each column counts its own rows from y = 69 in steps of
    // 9. So the three bytes of 0x05 fill y = 69, 78 and 87 in the column at x = 2, while the first
    // three goods each open another column at 69. The byte 0x02 is not listed.
    stock[0] = 0x8D;
    stock[1] = 0x0D;
    stock[2] = 0x03;
    stock[3] = 0x02;
    stock[4] = stock[5] = stock[6] = 0x05;
    const auto front = front_with(world, Strings().set(0x84B4, "Sold  Bought"));
    const auto cache = world.payloads();
    // Names whatever index it is asked for, so a good absent from the page was left out because of
    // its byte. "Good 32" lies beyond the 31 stock bytes and comes from a fixed byte that follows
    // them.
    const auto names = [](std::size_t i) -> std::optional<std::string> { return "Good " + std::to_string(i); };

    const auto page = economy(cache, front, reference(cache, kSystem), names);
    ASSERT_TRUE(page.ok()) << page.error().text;
    ASSERT_TRUE(page->has_value());
    EXPECT_EQ((*page)->texts, (std::vector<PageText>{
                                  text("Sold  Bought", 2, 59, 0, 15),
                                  text("Good 0", 256, 69, 0, 18),
                                  text("Good 1", 128, 69, 0, 18),
                                  text("Good 2", 65, 69, 0, 18),
                                  text("Good 4", 2, 69, 0, 18),
                                  text("Good 5", 2, 78, 0, 18),
                                  text("Good 6", 2, 87, 0, 18),
                                  text("Good 32", 128, 78, 0, 18),
                              }));
}

// --- the body page over records written for the test ---------------------------------

struct Body {
    std::uint16_t type = 4;
    std::uint16_t parent = 1;
    // Not zero by default, because a record whose first word is 0 ends the list of ports. The body
    // named "Shut" sets it to 0 for that purpose.
    std::uint32_t mass = 0x0040'4000;
    std::uint32_t radius = 0;
    // While this is 0 the page has neither a period text nor an orbit text.
    std::uint32_t period = 0;
    std::uint16_t aux = 0;
    std::uint16_t longitude = 0;
    std::uint32_t seed = 0;
    std::uint16_t temperature = 0;
    std::string name;
};

// A base of the generated system with its records and names replaced by `bodies`.
Base base_of(const Payloads& cache, const model_viewer::ModelViewer& front, const std::vector<Body>& bodies) {
    // Records and names are replaced, but the diagram, messages and the rest stay those of the
    // generated system. Tests may therefore compare entries with base.diagram, but the diagram
    // does not describe the bodies passed in.
    auto base = std::move(*Base::create(cache, front, reference(cache, kSystem)));
    // Sized before the loop because r below writes through a view into this buffer, which a later
    // resize could move. Zero filling also clears the fields that Body does not have.
    base.records.assign(bodies.size() * orv_core::body_record::kSize, 0);
    base.names.clear();
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const Body& b = bodies[i];
        const auto r = orv_core::body_record::at(std::span<std::uint8_t>(base.records), i);
        r.set_body_type(b.type);
        r.set_parent(b.parent);
        r.set_mass(b.mass);
        r.set_orbit_radius(b.radius);
        r.set_orbit_period(b.period);
        r.set_aux_word(b.aux);
        r.set_orbit_longitude(b.longitude);
        r.set_seed(b.seed);
        r.set_temperature(b.temperature);
        // One name per record, in the same order, since the page finds both by the same index.
        base.names.push_back(b.name);
    }
    return base;
}

// Gives each body text its own wording, so a result shows which code was chosen. The kind of body
// is the text at 0x8476 plus the type: type 33 uses 0x8497. The period texts print argument 2, so
// a value passed in the wrong place would show.
Strings body_strings() {
    return Strings()
        .set(0x84A1, std::string(kArg1) + "K " + kArg2)
        .set(0x84A2, std::string("orbit ") + kArg1 + " " + kArg2 + " " + kArg3 + " " + kArg4)
        .set(0x84A3, std::string("pair ") + kArg1)
        .set(0x84A4, std::string("days ") + kArg2)
        .set(0x84A5, std::string("months ") + kArg2)
        .set(0x84A6, std::string("years ") + kArg2)
        .set(0x84A7, "no ports")
        .set(0x8476 + 4, "rocky world")
        .set(0x8476 + 5, "yellow star")
        .set(0x8476 + 33, "orbital station");
}

// Packs a number as a mantissa in the low word and an exponent in the high word. The mantissa goes
// through an unsigned 16-bit type first, or the sign of a negative one would fill the exponent:
// soft(-2, 83) is 0x0053FFFE.
constexpr std::uint32_t soft(std::int16_t mantissa, std::int16_t exponent) {
    return static_cast<std::uint16_t>(mantissa) | static_cast<std::uint32_t>(static_cast<std::uint16_t>(exponent)) << 16;
}

// Ports are gathered from the records right after the body and joined with commas, up to the first
// record that is not a port or starts with a zero word. The name line sits highest on the page, at
// y = 95, yet is last in the list, so the order of the expected texts matters. A station has its
// name at y = 125 and no temperature or port text.
TEST(MapPagesBodyInfo, StarTextsAndTheirPorts) {
    const WorldCache world = world_with_system();
    const auto cache = world.payloads();
    const auto front = front_with(world, body_strings());
    // The temperature is stored 273 higher than it is shown: 5800 - 273 = 5527.
    const Body sun{.type = 5, .parent = 0, .mass = soft(0x4000, 83), .temperature = 5800, .name = "Ivrel"};
    const Body port{.type = 35, .parent = 1, .name = "Keld Port"};
    const Body dock{.type = 35, .parent = 1, .name = "Arnash Dock"};
    const Body ended{.type = 35, .parent = 1, .mass = 0, .name = "Shut"};
    const Body rock{.type = 4, .parent = 1, .name = "Tobb"};
    const Body ring{.type = 33, .parent = 1, .name = "Halden Ring"};

    struct Case {
        const char* what;
        std::vector<Body> bodies;
        std::size_t index;
        std::vector<PageText> want;
    };
    const Case cases[] = {
        {"ports follow", {sun, port, dock, rock}, 0,
         {text("5527K 87732", 10, 105, 0, 18), text("Keld Port,Arnash Dock", 82, 125, 0, 18),
          text("Ivrel: yellow star", 10, 95, 0, 18)}},
        {"a record whose first word is 0 ends the ports", {sun, port, ended, dock}, 0,
         {text("5527K 87732", 10, 105, 0, 18), text("Keld Port", 82, 125, 0, 18),
          text("Ivrel: yellow star", 10, 95, 0, 18)}},
        {"a planet follows", {sun, rock}, 0,
         {text("5527K 87732", 10, 105, 0, 18), text("no ports", 82, 125, 0, 18),
          text("Ivrel: yellow star", 10, 95, 0, 18)}},
        // The DOS engine reads the record after the last body; here it counts as absent.
        {"the last body", {rock, sun}, 1,
         {text("5527K 87732", 10, 105, 0, 18), text("no ports", 82, 125, 0, 18),
          text("Ivrel: yellow star", 10, 95, 0, 18)}},
        // Types 1..31 are stars, planets and moons alike: a planet with its starports.
        {"a planet", {sun, rock, port}, 1,
         {text("-273K 0", 10, 105, 0, 18), text("Keld Port", 82, 125, 0, 18), text("Tobb: rocky world", 10, 95, 0, 18)}},
        {"a station", {sun, ring}, 1, {text("Halden Ring: orbital station", 10, 125, 0, 18)}},
    };
    for (const Case& c : cases) {
        const Base base = base_of(cache, front, c.bodies);
        const auto page = body_page(base, c.index);
        ASSERT_TRUE(page.ok()) << c.what << ": " << page.error().text;
        ASSERT_TRUE(page->has_value()) << c.what;
        EXPECT_EQ((*page)->texts, c.want) << c.what;
        // The page takes over the diagram stored in the base and does not lay out the records
        // again.
        EXPECT_EQ((*page)->entries, base.diagram) << c.what;
    }
}

// The mantissa is shifted by the exponent less 15 and then scaled by about 0.1673, dropping the
// fraction. With exponent 20, 0x4000 becomes 524,288 and prints 87732; with exponent 10 it becomes
// 512 and prints 85. The mantissa -2 shifted left by 5 is 0xFFFFFFC0, 63 short of all ones, so its
// result is just below that of the capped case.
TEST(MapPagesBodyInfo, StarMassConversion) {
    const WorldCache world = world_with_system();
    const auto cache = world.payloads();
    const auto front = front_with(world, body_strings());
    struct Case {
        std::uint32_t mass;
        const char* want;  // temperature 300 less 273, then the scaled mass
    };
    const Case cases[] = {
        {soft(0x4000, 83), "27K 87732"},        // exponent 20 over the bias: shifted left by 5
        {soft(0x4000, 73), "27K 85"},           // exponent 10: shifted right by 5
        {soft(0x4000, 103), "27K 718700543"},   // exponent above 32: all ones
        {soft(-2, 83), "27K 718700533"},        // a negative mantissa shifts as an unsigned word
    };
    for (const Case& c : cases) {
        const Base base = base_of(cache, front, {Body{.type = 5, .parent = 0, .mass = c.mass, .temperature = 300, .name = "Ivrel"}});
        const auto page = body_page(base, 0);
        ASSERT_TRUE(page.ok() && page->has_value());
        EXPECT_EQ((*page)->texts.at(0).text, c.want) << std::hex << c.mass;
    }
}

// The mantissa is multiplied by the unit's factor over 32,768 and then shifted by the exponent
// less 15. For days 0x4000 gives 9,320, and 9,320 >> 8 = 36; for months 12,427 >> 7 = 97; for
// years 10,895 << 4 = 174,320. The negative case shifts 0xFFFFDB97 right by 8 without its sign,
// which leaves 0xFFFFDB = 16,777,179.
TEST(MapPagesBodyInfo, PeriodUnits) {
    const WorldCache world = world_with_system();
    const auto cache = world.payloads();
    const auto front = front_with(world, body_strings());
    struct Case {
        std::uint32_t period;
        const char* want;
    };
    const Case cases[] = {
        {soft(0x4000, 18), "days 36"},            // x 18,641 -> 9320, exponent 7
        {soft(-0x4000, 18), "days 16777179"},     // -9321, shifted as an unsigned word
        {soft(0x4000, 24), "months 97"},          // x 24,855 -> 12427, exponent 8
        {soft(0x4000, 40), "years 174320"},       // x 21,791 -> 10895, exponent 19
    };
    for (const Case& c : cases) {
        const Base base = base_of(cache, front, {Body{.type = 33, .parent = 0, .period = c.period, .name = "Halden Ring"}});
        const auto page = body_page(base, 0);
        ASSERT_TRUE(page.ok() && page->has_value());
        // Period, orbit and name, in that order; the size is checked first so that the index below
        // is valid.
        ASSERT_EQ((*page)->texts.size(), 3u);
        EXPECT_EQ((*page)->texts[0], text(c.want, 82, 135, 0, 18));
    }
}

// A parent number p counts from 1 and means record p - 1. The pair text is used when that record
// has type 0 and index - 2 < p, and it shows twice the radius: 2 * 481,696 = 963,392. The
// difference is negative for index 1 (-1 < 1), so it must not wrap as an unsigned value.
TEST(MapPagesBodyInfo, OrbitAroundAPairDoublesTheRadius) {
    const WorldCache world = world_with_system();
    const auto cache = world.payloads();
    const auto front = front_with(world, body_strings());
    // Has to be nonzero, or the page would have no orbit text to look at.
    const std::uint32_t period = soft(0x4000, 18);
    const Body centre{.type = 0, .parent = 0, .name = "Centre"};
    const auto orbiting = [&](std::uint16_t parent) {
        // The values differ so that each argument can be recognised: aux prints as it is,
        // longitude 0x8000, half of the 16-bit range, prints as 1800, and the seed prints in
        // decimal.
        return Body{.type = 33, .parent = parent, .radius = soft(0x4000, 57), .period = period, .aux = 1234,
                    .longitude = 0x8000, .seed = 0xABCDEF, .name = "Tobb"};
    };
    struct Case {
        const char* what;
        std::vector<Body> bodies;
        std::size_t index;
        const char* want;
    };
    // The parent in the first case has type 33. What matters is that its type is not 0.
    const Case cases[] = {
        {"around a star", {orbiting(0), orbiting(1)}, 1, "orbit 481696 1234 1800 11259375"},
        {"around a barycentre", {centre, orbiting(1)}, 1, "pair 963392"},
        {"index - 2 < p: 2 - 2 < 1", {centre, orbiting(1), orbiting(1)}, 2, "pair 963392"},
        {"index - 2 < p fails: 3 - 2 < 1", {centre, orbiting(1), orbiting(1), orbiting(1)}, 3,
         "orbit 481696 1234 1800 11259375"},
        // The DOS engine reads record p - 1 whatever p is; outside the list it is absent.
        {"p past the end", {centre, orbiting(40)}, 1, "orbit 481696 1234 1800 11259375"},
    };
    for (const Case& c : cases) {
        const Base base = base_of(cache, front, c.bodies);
        const auto page = body_page(base, c.index);
        ASSERT_TRUE(page.ok()) << c.what << ": " << page.error().text;
        ASSERT_TRUE(page->has_value()) << c.what;
        ASSERT_EQ((*page)->texts.size(), 3u) << c.what;
        EXPECT_EQ((*page)->texts[1], text(c.want, 10, 135, 0, 18)) << c.what;
    }
}

// Fixes the order of the five texts when none is left out: temperature and mass, ports, period,
// orbit, name. The star is at index 1 with parent 1 of type 0, so its orbit uses the pair text.
TEST(MapPagesBodyInfo, AStarInAPairHasEveryText) {
    const WorldCache world = world_with_system();
    const auto cache = world.payloads();
    const auto front = front_with(world, body_strings());
    const Body centre{.type = 0, .parent = 0, .name = "Centre"};
    const Body star{.type = 5, .parent = 1, .mass = soft(0x4000, 73), .radius = soft(0x4000, 57),
                    .period = soft(0x4000, 24), .temperature = 273, .name = "Ivrel B"};
    const auto page = body_page(base_of(cache, front, {centre, star}), 1);
    ASSERT_TRUE(page.ok() && page->has_value());
    EXPECT_EQ((*page)->texts, (std::vector<PageText>{text("0K 85", 10, 105, 0, 18), text("no ports", 82, 125, 0, 18),
                                                     text("months 97", 82, 135, 0, 18), text("pair 963392", 10, 135, 0, 18),
                                                     text("Ivrel B: yellow star", 10, 95, 0, 18)}));
}

TEST(MapPagesBodyInfo, IndexAndMissingTexts) {
    const WorldCache world = world_with_system();
    const auto cache = world.payloads();
    const SystemRef system = reference(cache, kSystem);
    const auto front = front_with(world, Strings());

    const auto last = body_info(cache, front, system, 8);
    ASSERT_TRUE(last.ok()) << last.error().text;
    EXPECT_TRUE(last->has_value());
    // An index past the last body gives an empty result and not an error.
    const auto past = body_info(cache, front, system, 9);  // the body count
    ASSERT_TRUE(past.ok());
    EXPECT_FALSE(past->has_value());

    // Each text of the page names its code when it is missing: a star needs 0x84a1 first.
    const auto no_strings = front_with(world, std::nullopt);
    const auto star = body_info(cache, no_strings, system, 0);
    ASSERT_FALSE(star.ok());
    EXPECT_EQ(star.error().text, "The system strings lack 0x84a1.");
    // The base can be made without system strings; the error appears when the page asks for a
    // text. With a period set, the period text is built before the name line, so its code is the
    // one reported.
    const Base base = base_of(cache, no_strings, {Body{.type = 33, .parent = 0, .period = soft(0x4000, 40), .name = "Tobb"}});
    const auto planet = body_page(base, 0);
    ASSERT_FALSE(planet.ok());
    EXPECT_EQ(planet.error().text, "The system strings lack 0x84a6.");
    // Without a period the first text needed is the kind of body, 0x8476 + 33 = 0x8497.
    const Base bare = base_of(cache, no_strings, {Body{.type = 33, .parent = 0, .name = "Tobb"}});
    const auto kind = body_page(bare, 0);
    ASSERT_FALSE(kind.ok());
    EXPECT_EQ(kind.error().text, "The system strings lack 0x8497.");
}

// --- the galaxy picture ------------------------------------------------------------------

constexpr std::int32_t kCentreX = 5'912 << 16;
// Both centres hold the sector number in the high word and a fraction, here 0, in the low word.
constexpr std::int32_t kCentreY = 5'412 << 16;

// The picture has 320 columns and 158 rows, 50,560 pixels stored row by row from the top. Column
// 159 of row 78 is the centre sector at scale 1, and y falls as the row number grows, so row 0 is
// y = 5,412 + 78 = 5,490.
TEST(MapPagesPicture, PixelsSampleTheStarCountsThroughTheRamp) {
    const WorldCache world;
    const auto front = front_with(world, Strings());
    // Star counts along row 0 at scale 1: x = 5,753 + column, y = 5,490.
    const std::pair<std::int32_t, std::uint8_t> ramp[] = {{0, 0},   {1, 1},   {7, 1},   {8, 2},    {12, 3},
                                                          {35, 9},  {47, 13}, {51, 14}, {55, 14},  {56, 15},
                                                          {63, 15}, {900, 15}, {-1, 0}};
    // One level is noted per call, which shows below that the count is asked for once per pixel
    // and that scale 0 is passed on as level 1.
    std::vector<std::uint32_t> levels;
    const StarCount stars = [&](std::uint32_t x, std::uint32_t y, std::uint32_t level) -> std::uint32_t {
        levels.push_back(level);
        if (y != 5'490 || x < 5'753 || x >= 5'753 + std::size(ramp)) return 0;
        // The ramp works on the count divided by 1,024. It stops at colour 15, and the entry -1
        // becomes a count with its top bit set, which is drawn as 0.
        return static_cast<std::uint32_t>(ramp[x - 5'753].first * 1024);
    };
    const Page page = picture_with(stars, front, nullptr, kCentreX, kCentreY, 0);
    ASSERT_TRUE(page.picture.has_value());
    ASSERT_EQ(page.picture->size(), 50'560u);
    for (std::size_t c = 0; c < std::size(ramp); ++c)
        EXPECT_EQ((*page.picture)[c], ramp[c].second) << "count " << ramp[c].first;
    EXPECT_EQ(levels.size(), 50'560u);
    EXPECT_EQ(levels.front(), 1u);
    EXPECT_TRUE(page.entries.empty());

    // Scale 0 and 1 draw alike.
    levels.clear();
    EXPECT_EQ(picture_with(stars, front, nullptr, kCentreX, kCentreY, 1), page);
}

// With h as half the scale rounded down, x = centre - 159 * scale - h + scale * column. At scale 2
// around sector (0, -1) the first x is -318 - 1 = -319, which wraps to 65,217, and the last is
// -319 + 638 = 319. The last y is 2 * (78 - 157) - 1 + 1 = -158, or 65,378.
TEST(MapPagesPicture, CornerSectorsAtEachScale) {
    const WorldCache world;
    const auto front = front_with(world, Strings());
    struct Case {
        std::int32_t gx, gy;
        std::uint32_t scale;
        std::uint32_t top_left_x, top_left_y, bottom_right_x, bottom_right_y;
    };
    const Case cases[] = {
        {kCentreX, kCentreY, 1, 5'753, 5'490, 6'072, 5'333},
        // h = 1: x = 5,912 - 477 - 1 + 3c, y = 3 (78 - r) + 5,412 + 1.
        {kCentreX, kCentreY, 3, 5'434, 5'647, 6'391, 5'176},
        // Sector numbers wrap as 16-bit words; the centre's sector is taken arithmetically.
        {0, -(1 << 16), 2, 65'217, 156, 319, 65'378},
    };
    for (const Case& c : cases) {
        // Keeps the sectors in call order, so front and back are the top left and bottom right
        // pixels only while the picture is drawn row by row.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;
        const StarCount stars = [&](std::uint32_t x, std::uint32_t y, std::uint32_t level) -> std::uint32_t {
            EXPECT_EQ(level, c.scale);
            seen.emplace_back(x, y);
            return 0;
        };
        (void)picture_with(stars, front, nullptr, c.gx, c.gy, c.scale);
        ASSERT_EQ(seen.size(), 50'560u);
        EXPECT_EQ(seen.front(), std::make_pair(c.top_left_x, c.top_left_y)) << c.scale;
        EXPECT_EQ(seen.back(), std::make_pair(c.bottom_right_x, c.bottom_right_y)) << c.scale;
    }
}

// A name stands at x = 162 plus the distance to the region divided by the scale, and at y = 76
// minus the same for y, because y grows upwards in the galaxy and downwards on the page. From
// sector 4,257 the region at 4,096 is 161 to the left, which gives x = 1, the last place where it
// is shown.
TEST(MapPagesPicture, RegionNamesByLevelAndBounds) {
    const WorldCache world;
    const auto front = front_with(world, Strings());
    // The names do not depend on the star counts, so an empty galaxy is enough.
    const StarCount empty = [](std::uint32_t, std::uint32_t, std::uint32_t) { return 0u; };
    struct Case {
        std::int32_t gx, gy;
        std::uint32_t scale;
        std::vector<PageText> want;
    };
    const auto name = [](const char* t, std::int32_t x, std::int32_t y) { return text(t, x, y, 0, 16); };
    const Case cases[] = {
        // Level 4 rows are shown at scale 4 (0x8462 at (-36, -21) from the centre) ...
        {kCentreX, kCentreY, 4,
         {name("S0", 162, 76), name("S96", 162, 57), name("S88", 185, 75), name("S97", 126, 55),
          name("S171", 170, 68)}},
        // ... and hidden from 5.
        {kCentreX, kCentreY, 5, {name("S0", 162, 76), name("S96", 162, 61), name("S88", 180, 75)}},
        // 0x84AB at (4,096, 1,280), far from every other region: -161 <= dx <= 148 and
        // -75 <= dy <= 73 are shown, one sector further is not.
        {(4'096 + 161) << 16, 1'280 << 16, 1, {name("S170", 1, 76)}},
        {(4'096 + 162) << 16, 1'280 << 16, 1, {}},
        {(4'096 - 148) << 16, 1'280 << 16, 1, {name("S170", 310, 76)}},
        {(4'096 - 149) << 16, 1'280 << 16, 1, {}},
        {4'096 << 16, (1'280 - 75) << 16, 1, {name("S170", 162, 1)}},
        {4'096 << 16, (1'280 - 76) << 16, 1, {}},
        {4'096 << 16, (1'280 + 73) << 16, 1, {name("S170", 162, 149)}},
        {4'096 << 16, (1'280 + 74) << 16, 1, {}},
        // Division truncates toward zero: -7 / 4 is -1, and 7 / 4 is 1.
        {(4'096 + 7) << 16, (1'280 - 7) << 16, 4, {name("S170", 161, 75)}},
    };
    for (const Case& c : cases) {
        const Page page = picture_with(empty, front, nullptr, c.gx, c.gy, c.scale);
        EXPECT_EQ(page.texts, c.want) << (c.gx >> 16) << "," << (c.gy >> 16) << " at " << c.scale;
    }

    // A region whose text is missing is left out; here every system string is.
    const auto no_strings = front_with(world, std::nullopt);
    EXPECT_TRUE(picture_with(empty, no_strings, nullptr, kCentreX, kCentreY, 4).texts.empty());
}

// Runs picture() itself, which reads the galaxy tables from the cache. Bad tables give the
// parser's own text, and absent ones a message that differs from the one Base::create gives for
// the same asset.
TEST(MapPagesPicture, FromTheCache) {
    WorldCache world;
    // Comes before the payloads are taken, so that the density is in the bytes the picture reads.
    world.galaxy.fill_density(200);
    const auto front = front_with(world, Strings());
    auto cache = world.payloads();
    const auto page = picture(cache, front, kCentreX, kCentreY, 16);
    ASSERT_TRUE(page.ok()) << page.error().text;
    ASSERT_TRUE(page->picture.has_value());
    EXPECT_EQ(page->picture->size(), 50'560u);
    EXPECT_NE((*page->picture)[0], 0u);  // a dense galaxy is not black

    cache.set("base:world/galaxy-tables", {1, 2, 3});
    const auto broken = picture(cache, front, kCentreX, kCentreY, 16);
    ASSERT_FALSE(broken.ok());
    const std::vector<std::uint8_t> bad{1, 2, 3};
    EXPECT_EQ(broken.error().text, orv_core::sector::Tables::from_bytes(bad).error().text);
    cache.remove("base:world/galaxy-tables");
    const auto missing = picture(cache, front, kCentreX, kCentreY, 16);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text, "The cache lacks the galaxy tables.");
}

}  // namespace
}  // namespace orvane::map_pages
