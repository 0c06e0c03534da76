/*
 * Checks star systems whose bodies come from a fixed table of rows instead of being grown from a
 * seed. The tests follow the data: first the table's shape, then the record image that handcoded
 * builds from it with the system tables and optional names, then the bodies Generator makes from
 * that image. A layout is a row number in the image, and its bodies run from there to the next end
 * row. A system's id selects its layout. The byte vectors stay in locals because the tables read
 * from them borrow the bytes, so they must outlive every use.
 */
#include "orv_core/world/sysgen.hpp"

#include "orv_core/world/map_diagram.hpp"
#include "orv_core/world/names.hpp"
#include "support/world/names_text.hpp"
#include "support/world/sysgen_tables.hpp"
#include "support/world/system_block.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace orv_core::sysgen {
namespace {

using orv_test::world::add_sysgen_tables;
using orv_test::world::NamesText;
using orv_test::world::SystemBlock;

constexpr std::uint32_t kHandmadeStar = 0x0C00A0F3;  // any id: the seed 0 marks it hand-made

// The id is the only input that differs between callers, so it alone decides which layout a test
// gets.
Params handmade_params(std::uint32_t id) {
    Params p;
    p.seed = 0;
    p.start_mass = 123456789;  // not read on the hand-made path
    p.id = id;
    return p;
}

// Names of the hand-made bodies at their offsets in the rest of the name text.
NamesText handmade_names() {
    NamesText t;
    const auto put = [&](std::size_t offset, std::string_view name) {
        // Growing by one byte more than the name leaves a NUL behind it, since the copy below
        // writes letters only. "Quimb" at 6360 fills up to 6364, its NUL is 6365, and "Landing"
        // can start at 6366.
        if (t.rest.size() < offset + name.size() + 1) t.rest.resize(offset + name.size() + 1, '\0');
        std::copy(name.begin(), name.end(), t.rest.begin() + static_cast<std::ptrdiff_t>(offset));
    };
    put(6333, "Primus");
    put(6360, "Quimb");
    put(6366, "Landing");
    put(7668, "Homestar");
    put(7677, "Hearth");
    put(7686, "Highport");
    return t;
}

TEST(SysgenHandcoded, TableShape) {
    std::size_t counts[4] = {};
    for (const auto& row : handmade_rows()) ++counts[static_cast<int>(row.source)];
    // The four counts add up to 147, so a row that changes its source must move between two of
    // them.
    EXPECT_EQ(counts[static_cast<int>(RowSource::given)], 7u);
    EXPECT_EQ(counts[static_cast<int>(RowSource::derived)], 13u);
    EXPECT_EQ(counts[static_cast<int>(RowSource::stand_in)], 4u);
    EXPECT_EQ(counts[static_cast<int>(RowSource::unknown)], 123u);

    // Rows that close a layout. The loop checks both directions: a listed row must be an end, and
    // an unlisted one must not be. An unknown row never counts as an end, whatever its first
    // column holds.
    constexpr std::uint32_t kEnds[] = {53, 54, 55, 67, 74, 86, 97, 118, 126, 130, 134, 138, 142, 146};
    for (std::uint32_t r = 0; r < kHandmadeRows; ++r) {
        const auto& row = handmade_rows()[r];
        const bool end = std::find(std::begin(kEnds), std::end(kEnds), r) != std::end(kEnds);
        EXPECT_EQ(end, row.source != RowSource::unknown && row.columns[0] == 2) << "row " << r;
    }
    // The copied station and starport records are whole records of their kinds.
    for (const std::uint32_t r : {2u, 12u, 16u, 17u}) EXPECT_EQ(handmade_rows()[r].source, RowSource::stand_in) << r;
}

TEST(SysgenHandcoded, ImageRecords) {
    SystemBlock b(329);
    // The first word has bits above its low half, and 0x12345 << 16 drops them, leaving
    // 0x23450000. The second is large enough to wrap when row 5 steps it, while the first is not,
    // so both cases are covered.
    b.handmade_seeds(0x00012345, 0xABCD9876);
    const auto block = b.bytes();
    const auto systems = *galaxy::Tables::from_bytes(block);
    const HandmadeImage image = handcoded(systems, nullptr);
    const auto rec = [&](std::size_t r) { return body_record::at(std::span<const std::uint8_t>(image), r); };

    // Row 0 takes the first hand-made seed: s1 << 16 | s2 & 0xFFFF.
    EXPECT_EQ(rec(0).seed(), 0x23459876u);
    EXPECT_EQ(rec(0).mass(), 200000001u);
    // Temperatures are held in kelvin: 5800 degrees Celsius becomes 6073.
    EXPECT_EQ(rec(0).temperature(), 5800u + 273u);
    EXPECT_EQ(rec(0).name_style(), 0u);

    // Row 4 carries its own seed, rotated by 16.
    EXPECT_EQ(rec(4).orbit_phase(), 0x4000u);
    // Rotating by 16 swaps the halves, so the row's own seed is 0x12340ABC.
    EXPECT_EQ(rec(4).seed(), 0x0ABC1234u);
    EXPECT_EQ(rec(4).temperature(), 295u);
    EXPECT_EQ(rec(4).mass(), 599u);
    EXPECT_EQ(rec(4).aux_word(), 17u);
    // Parents count from 1, with 0 for none: 1 here is row 0, and the 5 expected for row 5 is row
    // 4.
    EXPECT_EQ(rec(4).parent(), 1u);
    EXPECT_EQ(rec(4).name_style(), 1u);
    EXPECT_EQ(rec(4).orbit_radius(), 4458427u);
    EXPECT_EQ(rec(4).body_type(), 10u);
    EXPECT_EQ(rec(4).model(), 129u);

    // Row 5, a surface starport at latitude -131.68 and longitude 28.68 degrees, takes
    // the second seed, each half stepped once as (half x 3179 or 3137, wrapping at 32 bits)
    // / 39, low 16 bits:
    //   s1: 0x12345 = 74,565; x 3179 = 237,042,135 (no wrap); / 39 = 6,078,003 (0x5CBE33): 0xBE33
    //   s2: 0xABCD9876 = 2,882,377,846; x 3137 = 9,042,019,302,902 = 2,105 x 2^32 + 1,113,144,822;
    //       1,113,144,822 / 39 = 28,542,174 (0x1B384DE): 0x84DE
    EXPECT_EQ(rec(5).seed(), 0xBE3384DEu);
    EXPECT_EQ(rec(5).mass(), 0xFFF60000u);
    EXPECT_EQ(rec(5).body_type(), 35u);
    EXPECT_EQ(rec(5).orbit_phase(), 7588u);  // -13168 hundredths is -23972 units: 23972 - 0x4000
    // A full turn is 65536 units: 2868 hundredths x 65536 / 36000 = 5221. Unlike the latitude, the
    // longitude takes no quarter-turn offset.
    EXPECT_EQ(rec(5).orbit_longitude(), 5221u);
    EXPECT_EQ(rec(5).temperature(), 293u);
    EXPECT_EQ(rec(5).name_style(), 3u);
    EXPECT_EQ(rec(5).parent(), 5u);
    EXPECT_EQ(rec(5).model(), 84u);

    // Stand-in rows take no hand-made seed; unknown rows and layout ends stay zero.
    EXPECT_EQ(rec(16).seed(), 0u);
    EXPECT_EQ(rec(16).body_type(), 35u);
    EXPECT_EQ(rec(2).body_type(), 33u);
    for (const std::size_t r : {1u, 53u, 146u})
        EXPECT_TRUE(std::all_of(rec(r).bytes().begin(), rec(r).bytes().end(), [](auto v) { return v == 0; })) << r;
}

TEST(SysgenHandcoded, NamesOnlyWithANameGenerator) {
    auto b = SystemBlock(329);
    const auto block = b.bytes();
    const auto systems = *galaxy::Tables::from_bytes(block);
    NamesText text = handmade_names();
    text.rest.resize(7680);  // "Hearth" cut short, "Highport" past the end
    const auto name_bytes = text.bytes();
    const auto names = *names::Names::from_bytes(name_bytes);

    const HandmadeImage without = handcoded(systems, nullptr);
    const HandmadeImage with = handcoded(systems, &names);
    const auto name = [](const HandmadeImage& image, std::size_t r) {
        return body_record::list_name(std::span<const std::uint8_t>(image), r);
    };
    EXPECT_EQ(name(without, 143), "");
    EXPECT_EQ(name(with, 143), "Homestar");
    // The text ends at 7680 and this name starts at 7677, so three letters remain. A name running
    // off the end is cut there, and one starting past it is empty.
    EXPECT_EQ(name(with, 144), "Hea");
    EXPECT_EQ(name(with, 145), "");
}

TEST(SysgenHandcoded, DefaultLayout) {
    SystemBlock b(329);
    add_sysgen_tables(b);
    b.handmade_system(0, 0x01234567, 0);  // listed, layout 0 holds unknown rows
    b.handmade_system(1, 0x01234568, 143);
    const auto block = b.bytes();
    const auto systems = *galaxy::Tables::from_bytes(block);
    const auto name_bytes = handmade_names().bytes();
    const auto names = *names::Names::from_bytes(name_bytes);

    struct Case {
        std::uint32_t id;
        bool reported;
    };
    // All three must give the same bodies by different routes: an unlisted id takes the default
    // layout silently, the second names layout 143 itself, and the third falls back from unknown
    // rows, which is the one case that leaves a notice.
    const Case kCases[] = {{kHandmadeStar, false}, {0x01234568, false}, {0x01234567, true}};
    for (const auto& c : kCases) {
        auto g = Generator::create(systems);
        g.set_names(names);
        const auto count = g.generate(handmade_params(c.id));
        ASSERT_TRUE(count.ok()) << count.error().text;
        // Rows 143, 144 and 145; row 146 ends the layout.
        ASSERT_EQ(*count, 3u);
        EXPECT_EQ(g.notice().empty(), !c.reported) << g.notice();
        if (c.reported) {
            EXPECT_EQ(g.notice(),
                      "Star system 0x01234567: hand-made layout 0 is not known; the default layout stands in.");
        }

        struct Want {
            std::uint32_t mass, temperature, radius, period;
            std::uint16_t parent, type;
            const char* name;
        };
        // Masses are in the soft-float form that generation stores, so they don't compare with the
        // plain integers of the image records. The parents form a chain: "Highport" belongs to
        // body 2, "Hearth", which orbits body 1, "Homestar". The star has no orbit, hence its zero
        // radius and period.
        const Want kWant[] = {
            {0x005B5F5E, 5273, 0x00120000, 0, 0, 22, "Homestar"},
            {0x00494AC0, 302, 0x002F44EB, 0x00192B65, 1, 10, "Hearth"},
            {0x00380000, 288, 0x00234E80, 0x00103B94, 2, 33, "Highport"},
        };
        for (std::uint32_t i = 0; i < 3; ++i) {
            const auto rec = g.record(i);
            EXPECT_EQ(rec.mass(), kWant[i].mass) << i;
            EXPECT_EQ(rec.temperature(), kWant[i].temperature) << i;
            EXPECT_EQ(rec.orbit_radius(), kWant[i].radius) << i;
            EXPECT_EQ(rec.orbit_period(), kWant[i].period) << i;
            EXPECT_EQ(rec.parent(), kWant[i].parent) << i;
            EXPECT_EQ(rec.body_type(), kWant[i].type) << i;
            EXPECT_EQ(g.name_of(i), kWant[i].name) << i;
        }
        // With 65536 units to a turn, 0x5555 (21845) is a third of a turn and 45511 is 250
        // degrees.
        EXPECT_EQ(g.record(2).orbit_phase(), 0x5555u);
        EXPECT_EQ(g.record(2).orbit_longitude(), 45511u);
        EXPECT_TRUE(g.record(3).ends_list());
        EXPECT_EQ(g.stations_made(), 1u);

        const std::vector<map_diagram::Placed> diagram = {
            {1, 24, 25, 22, 0, 2, 5, 31},
            {1, 51, 25, 4, 1, 47, 22, 18},
            {1, 51, 33, 3, 2, 49, 31, 41},
        };
        // The diagram is worked out from the raw body buffer alone, so it too must match for all
        // three ids.
        EXPECT_EQ(map_diagram::layout(g.buffer()), diagram);
    }
}

TEST(SysgenHandcoded, LayoutPastTheImageIsRefused) {
    SystemBlock b(329);
    add_sysgen_tables(b);
    // The two layouts sit either side of the limit: 147 is one past the last record, 146 is the
    // last record itself. An out-of-range layout is an error, not a reason to fall back on the
    // default one.
    b.handmade_system(0, 0x01234567, 147);
    b.handmade_system(1, 0x01234568, 146);  // an empty layout
    const auto block = b.bytes();
    const auto systems = *galaxy::Tables::from_bytes(block);
    auto g = Generator::create(systems);

    const auto refused = g.generate(handmade_params(0x01234567));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text,
              "Star system 0x01234567 lists hand-made layout 147, past the 147 records of the image.");
    // Reuses the generator that has just refused a system: a refusal must not spoil the next call.
    // Starting on an end row is valid and gives a list of no bodies.
    const auto empty = g.generate(handmade_params(0x01234568));
    ASSERT_TRUE(empty.ok()) << empty.error().text;
    EXPECT_EQ(*empty, 0u);
    EXPECT_TRUE(g.record(0).ends_list());
}

}  // namespace
}  // namespace orv_core::sysgen
