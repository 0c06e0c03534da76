// The DATA section locator, its bounded readers and the release layouts.
#include "support/exe/synthetic_exe.hpp"

#include "orv_convert/embedded/data_section.hpp"
#include "orv_convert/embedded/layouts.hpp"

#include <gtest/gtest.h>

#include <array>

namespace embedded = orv_convert::embedded;
using orv_test::exe::Release;

namespace {

// The order matters: index 0 is the CD, 1 the floppy and 2 the shareware release, matching the
// address columns of AddressRow and the pointers of MessageRow. The tests pair them by position,
// so all three must change together.
constexpr std::string_view kProfiles[] = {"orv-cd-1.01-en", "orv-floppy-1.02-en", "orv-shareware-1.06-en"};

// One address field of one layout, with its value in each release. The getter is a plain function
// pointer, so the lambdas in the table cannot capture anything. They dereference the layout
// without a check, so a getter may only be given an id that the layout function knows.
struct AddressRow {
    const char* what;
    std::uint32_t (*get)(std::string_view profile);
    std::uint32_t cd, floppy, shareware;
};
// The addresses are listed in full because no single shift leads from one release to another. From
// CD to floppy the pads move by 4 and the font by 0xFE0, while default_lighting stays at 0xEEC60.
// From floppy to shareware the font moves by 0x354, while the start of the scripts stays at
// 0x801C4.
const AddressRow kAddresses[] = {
    {"pad_layout pads", [](std::string_view p) { return embedded::pad_layout(p)->pads; }, 0xDE208, 0xDE20C, 0xDE348},
    {"font_layout font", [](std::string_view p) { return embedded::font_layout(p)->font; }, 0x1003D0, 0x1013B0, 0x101704},
    {"intro_layout credits", [](std::string_view p) { return embedded::intro_layout(p)->credits; }, 0xD375D, 0xD3761, 0xD3891},
    {"intro_layout char_widths", [](std::string_view p) { return embedded::intro_layout(p)->char_widths; }, 0xFEDA0, 0xFFD98, 0x1000EC},
    {"model_layout models", [](std::string_view p) { return embedded::model_layout(p)->models; }, 0xD0CF8, 0xD0CFC, 0xD0E68},
    {"model_layout sine_table", [](std::string_view p) { return embedded::model_layout(p)->sine_table; }, 0x105334, 0x106390, 0x1066E0},
    {"names_layout model_names", [](std::string_view p) { return embedded::names_layout(p)->model_names; }, 0xD1440, 0xD1444, 0xD15B0},
    {"bitmap_layout primary", [](std::string_view p) { return embedded::bitmap_layout(p)->primary; }, 0x1AF640, 0x1B069C, 0x1B09EC},
    {"bitmap_layout secondary", [](std::string_view p) { return embedded::bitmap_layout(p)->secondary; }, 0x1AF7C0, 0x1B081C, 0x1B0B6C},
    {"bitmap_layout low_palette", [](std::string_view p) { return embedded::bitmap_layout(p)->low_palette; }, 0x1009B0, 0x101990, 0x101CE4},
    {"galaxy_layout head", [](std::string_view p) { return embedded::galaxy_layout(p)->head; }, 0xE0948, 0xE094C, 0xE0A88},
    {"galaxy_layout middle", [](std::string_view p) { return embedded::galaxy_layout(p)->middle; }, 0xE1150, 0xE1154, 0xE1290},
    {"galaxy_layout drives", [](std::string_view p) { return embedded::galaxy_layout(p)->drives; }, 0xEE220, 0xEE224, 0xEE57C},
    {"market_layout goods", [](std::string_view p) { return embedded::market_layout(p)->goods; }, 0xDDE04, 0xDDE08, 0xDDF44},
    {"market_layout names", [](std::string_view p) { return embedded::market_layout(p)->names; }, 0xDE96C, 0xDE970, 0xDEAAC},
    {"system_layout systems", [](std::string_view p) { return embedded::system_layout(p)->systems; }, 0xE71D4, 0xE71D8, 0xE7314},
    {"journal_layout offsets", [](std::string_view p) { return embedded::journal_layout(p)->offsets; }, 0x9C090, 0x9C0C4, 0x9C258},
    {"queries_layout records", [](std::string_view p) { return embedded::queries_layout(p)->records; }, 0x8E268, 0x8E29C, 0x8E430},
    {"scripts_layout start", [](std::string_view p) { return embedded::scripts_layout(p)->start; }, 0x80190, 0x801C4, 0x801C4},
    {"scripts_layout table", [](std::string_view p) { return embedded::scripts_layout(p)->table; }, 0x8E0C4, 0x8E0F8, 0x8E28C},
    {"scripts_layout static_start", [](std::string_view p) { return embedded::scripts_layout(p)->static_start; }, 0x20AD80, 0x20BDE0, 0x20C134},
    {"stories_layout records", [](std::string_view p) { return embedded::stories_layout(p)->records; }, 0x9B568, 0x9B59C, 0x9B730},
    {"terrain_layout tables", [](std::string_view p) { return embedded::terrain_layout(p)->tables; }, 0x103185, 0x104165, 0x1044B9},
    {"terrain_layout height_maps", [](std::string_view p) { return embedded::terrain_layout(p)->height_maps; }, 0xF6D74, 0xF7D6C, 0xF80C0},
    {"texture_layout descriptors", [](std::string_view p) { return embedded::texture_layout(p)->descriptors; }, 0x101DC8, 0x102DA8, 0x1030FC},
    {"texture_layout colour_map", [](std::string_view p) { return embedded::texture_layout(p)->colour_map; }, 0x100B30, 0x101B10, 0x101E64},
    {"gameplay_layout gameplay", [](std::string_view p) { return embedded::gameplay_layout(p)->gameplay; }, 0xEE988, 0xEE98C, 0xEECE4},
    {"lighting_layout default_lighting", [](std::string_view p) { return embedded::lighting_layout(p)->default_lighting; }, 0xEEC60, 0xEEC60, 0xEEFB8},
    {"lighting_layout star_shades", [](std::string_view p) { return embedded::lighting_layout(p)->star_shades; }, 0x100878, 0x101858, 0x101BAC},
    {"dot_table_layout dot_tables", [](std::string_view p) { return embedded::dot_table_layout(p)->dot_tables; }, 0x10317C, 0x10415C, 0x1044B0},
    {"name_text_layout name_pointers", [](std::string_view p) { return embedded::name_text_layout(p)->name_pointers; }, 0xDF170, 0xDF174, 0xDF2B0},
    {"name_text_layout system_text", [](std::string_view p) { return embedded::name_text_layout(p)->system_text; }, 0xEC3CC, 0xEC3D0, 0xEC728},
    {"object_dot_layout first", [](std::string_view p) { return embedded::object_dot_layout(p)->first; }, 0x101BCA, 0x102BAA, 0x102EFE},
    {"object_dot_layout second", [](std::string_view p) { return embedded::object_dot_layout(p)->second; }, 0x103108, 0x1040E8, 0x10443C},
    {"star_point_layout tables 1", [](std::string_view p) { return embedded::star_point_layout(p)->tables[0]; }, 0x103058, 0x104038, 0x10438C},
    {"star_point_layout tables 2", [](std::string_view p) { return embedded::star_point_layout(p)->tables[1]; }, 0x103090, 0x104070, 0x1043C4},
    {"star_point_layout tables 3", [](std::string_view p) { return embedded::star_point_layout(p)->tables[2]; }, 0x1030C8, 0x1040A8, 0x1043FC},
    {"star_point_layout tables 4", [](std::string_view p) { return embedded::star_point_layout(p)->tables[3]; }, 0x10312C, 0x10410C, 0x104460},
    {"system_strings_layout strings", [](std::string_view p) { return embedded::system_strings_layout(p)->strings; }, 0xE0CF0, 0xE0CF4, 0xE0E30},
};

TEST(Layouts, AddressesOfTheThreeReleases) {
    for (const AddressRow& row : kAddresses) {
        EXPECT_EQ(row.get(kProfiles[0]), row.cd) << row.what;
        EXPECT_EQ(row.get(kProfiles[1]), row.floppy) << row.what;
        EXPECT_EQ(row.get(kProfiles[2]), row.shareware) << row.what;
    }
}

// The count is stored once because a table has the same number of messages in each release. The
// pointers are kept per release even where two agree, as they do for table 3 on CD and floppy.
struct MessageRow {
    std::uint8_t table;
    std::uint64_t count;
    std::array<std::uint32_t, 3> pointers;  // CD, floppy, shareware
};
// The rows follow the order in which message_layout returns its entries, since the test compares
// them by index. The table numbers have gaps, so a row's position is not its table number: table
// 10 is row 3.
const MessageRow kMessages[] = {
    {0, 44, {0xEB930, 0xEB934, 0xEBC8C}},   {3, 59, {0xEEEF0, 0xEEEF0, 0xEF244}},   {5, 2, {0xEECEC, 0xEECEC, 0xEF044}},
    {10, 46, {0xD2834, 0xD2838, 0xD2968}},  {12, 486, {0xD8200, 0xD8204, 0xD8340}}, {14, 129, {0xD5D48, 0xD5D4C, 0xD5E88}},
    {15, 13, {0xD40B4, 0xD40B8, 0xD41F4}},  {17, 30, {0xD4308, 0xD430C, 0xD4448}},  {19, 7, {0x9A9E4, 0x9AA18, 0x9ABAC}},
    {20, 468, {0x8E488, 0x8E4BC, 0x8E650}},
};

TEST(Layouts, MessageTablesAndCounts) {
    for (std::size_t r = 0; r < 3; ++r) {
        const auto entries = *embedded::message_layout(kProfiles[r]);
        // Must hold before the loop, which uses one index for both lists; a longer layout would
        // read past the end of kMessages.
        ASSERT_EQ(entries.size(), std::size(kMessages));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].table, kMessages[i].table) << i;
            EXPECT_EQ(entries[i].count, kMessages[i].count) << i;
            EXPECT_EQ(entries[i].pointers, kMessages[i].pointers[r]) << i;
        }
        // These counts do not depend on the release, so the same numbers are expected on each
        // pass.
        EXPECT_EQ(embedded::journal_layout(kProfiles[r])->count, 672u);
        EXPECT_EQ(embedded::queries_layout(kProfiles[r])->count, 68u);
        EXPECT_EQ(embedded::stories_layout(kProfiles[r])->count, 170u);
        EXPECT_EQ(embedded::scripts_layout(kProfiles[r])->count, 105u);
        EXPECT_EQ(embedded::scripts_layout(kProfiles[r])->static_count, 10u);
    }
}

// Whether each of the 23 layout functions gives a record for a profile id.
std::array<bool, 23> answers(std::string_view p) {
    // The functions for font, model and bitmap give a result with ok() and the others an optional,
    // which is why two kinds of call are mixed. The array has a fixed size: an entry left out
    // would leave the last element false and fail the check for the known ids, and one too many
    // would not compile. A new layout function therefore needs the 23 raised here and in the test
    // below.
    return {embedded::pad_layout(p).has_value(),        embedded::font_layout(p).ok(),
            embedded::intro_layout(p).has_value(),      embedded::model_layout(p).ok(),
            embedded::names_layout(p).has_value(),      embedded::bitmap_layout(p).ok(),
            embedded::galaxy_layout(p).has_value(),     embedded::market_layout(p).has_value(),
            embedded::system_layout(p).has_value(),     embedded::journal_layout(p).has_value(),
            embedded::message_layout(p).has_value(),    embedded::queries_layout(p).has_value(),
            embedded::scripts_layout(p).has_value(),    embedded::stories_layout(p).has_value(),
            embedded::terrain_layout(p).has_value(),    embedded::texture_layout(p).has_value(),
            embedded::gameplay_layout(p).has_value(),   embedded::lighting_layout(p).has_value(),
            embedded::dot_table_layout(p).has_value(),  embedded::name_text_layout(p).has_value(),
            embedded::object_dot_layout(p).has_value(), embedded::star_point_layout(p).has_value(),
            embedded::system_strings_layout(p).has_value()};
}

TEST(Layouts, OnlyTheThreeIdsExactlyAsWritten) {
    std::array<bool, 23> all{}, none{};
    all.fill(true);
    for (std::string_view p : kProfiles) EXPECT_EQ(answers(p), all) << p;
    // Ids are matched exactly, with case, length and trailing characters counting. The length of
    // 15 is given so that the view keeps the NUL after the 14 characters; built from the pointer
    // alone it would stop there and be the valid CD id.
    const std::string_view others[] = {"ORV-CD-1.01-EN", "orv-Floppy-1.02-en", "orv-shareware-1.06-EN", "orv-cd-1.01-en ",
                                       "orv-cd-1.01", std::string_view("orv-cd-1.01-en\0", 15), ""};
    for (std::string_view p : others) EXPECT_EQ(answers(p), none) << p;
}

TEST(DataSection, LocatesTheSyntheticDataSection) {
    const auto& x = orv_test::exe::synthetic_exe(Release::Cd);
    const auto s = embedded::DataSection::parse(x.exe);
    ASSERT_TRUE(s.ok()) << s.error().text;
    EXPECT_EQ(s->file_offset, x.data_offset);
    EXPECT_EQ(s->file_size, x.data_size);
    EXPECT_EQ(s->rva, x.data_rva);
    EXPECT_EQ(s->image_base, x.image_base);
    // A table that ends exactly at the end of the file-backed bytes maps; the section's
    // virtual size, which runs further, plays no part.
    const auto end = static_cast<std::uint32_t>(x.data_rva + x.data_size);
    // The mapping is address - data_rva + data_offset, so end - 16 gives data_offset + data_size -
    // 16.
    EXPECT_EQ(*s->offset(end - 16, 16), x.data_offset + x.data_size - 16);
    EXPECT_EQ(*s->offset(x.data_rva, 0), x.data_offset);
    EXPECT_FALSE(s->offset(end - 16, 17).ok());
    // 0xFFFFFFF0 and 0x20 add up to 0x100000010, which 32 bits cannot hold; the call has to refuse
    // this and not map a wrapped address.
    EXPECT_FALSE(s->offset_at(0xFFFFFFF0, 0x20, 1).ok());
}

TEST(DataSection, ExecutableOfExactly8MiB) {
    // Copied, so that the resize leaves the fixture's own executable alone.
    auto exe = orv_test::exe::synthetic_exe(Release::Floppy).exe;
    // Growing the file to 8388608 bytes only appends at the end, so the headers and the section's
    // position stay valid and the size alone is put to the test.
    exe.resize(8 * 1024 * 1024);
    EXPECT_TRUE(embedded::DataSection::parse(exe).ok());
}

TEST(DataSection, BoundedReaders) {
    const orv_test::Bytes b = {0x01, 0x02, 0x03, 0x04, 0x05};
    // Bytes 04 and 05 read as little-endian; the range ends exactly at 5, the size of the buffer.
    EXPECT_EQ(*embedded::word(b, 3), 0x0504);
    EXPECT_EQ(*embedded::dword(b, 1), 0x05040302u);
    // An empty range may start at the very end.
    EXPECT_EQ(embedded::range(b, 5, 0)->size(), 0u);
    // Four bytes from 2 would end at 6, one past the size of 5; the text names the start and the
    // length asked for.
    EXPECT_EQ(embedded::dword(b, 2).error().text, "truncated PE range at 0x2, length 4");
    // Adding 2 to the largest 64-bit offset would wrap to 1, which looks as if it lay inside the
    // five bytes, so the overflow has to be caught before the end is compared with the size.
    EXPECT_EQ(embedded::word(b, 0xFFFFFFFFFFFFFFFFull).error().text, "PE range overflow");
}

}  // namespace
