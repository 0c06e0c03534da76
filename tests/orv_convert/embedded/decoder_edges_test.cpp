// The edges that decode: bounds exactly at their limits, the forms the decoders accept
// and what they make of them, and the telling rows of the declared model table.
#include "image_edits.hpp"
#include "orv_core/base/format.hpp"
#include "support/exe/pe_image.hpp"
#include "support/script/script_builder.hpp"

#include "orv_convert/embedded/bitmaps.hpp"
#include "orv_convert/embedded/declared_models.hpp"
#include "orv_convert/embedded/glyph_programs.hpp"
#include "orv_convert/embedded/mission_scripts.hpp"
#include "orv_convert/embedded/model_tables.hpp"
#include "orv_convert/embedded/text_tables.hpp"
#include "orv_convert/embedded/world_tables.hpp"
#include "orv_core/script/image.hpp"
#include "orv_core/text/journal.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace embedded = orv_convert::embedded;
using namespace embedded_test;
using orv_test::exe::Release;

namespace {

X image(Release r) { return orv_test::exe::synthetic_exe(r); }

TEST(DeclaredModels, TellingRows) {
    struct Row {
        std::uint32_t model;
        embedded::DeclaredModel row;
    };
    const Row rows[] = {
        {0, {2, 64, 0, 0}},   {1, {2, 116, 0, 8}},   {2, {2, 22, 0, 0}},    {3, {202, 34, 20, 7}},
        {4, {214, 36, 50, 5}}, {5, {10, 2, 2, 4}},    {74, {516, 54, 18, 13}}, {75, {758, 88, 88, 14}},
        {149, {0, 0, 0, 0}},  {150, {54, 22, 2, 19}}, {465, {194, 42, 36, 7}},
    };
    for (const Row& r : rows) EXPECT_EQ(embedded::kDeclaredModels[r.model], r.row) << r.model;
    std::size_t unknown = 0;
    for (const auto& row : embedded::kDeclaredModels) {
        if (!row) ++unknown;
        else EXPECT_TRUE(row->program_bytes % 2 == 0 && row->program_bytes <= 1356);
    }
    EXPECT_EQ(unknown, embedded::kUnknownDeclaredModels);
    EXPECT_EQ(unknown, 455u);
}

// Rows that release tables vouch for fill unknown rows only; a known row stays, and a model
// number past the table is ignored.
TEST(DeclaredModels, VouchedRowsFillOnlyUnknownRows) {
    const embedded::DeclaredRow vouched[] = {
        {74, {20, 2, 2, 3}},
        {172, {6, 2, 2, 0}},
        {466, {6, 2, 2, 0}},
    };
    const embedded::DeclaredModels table = embedded::declared_models(vouched);
    EXPECT_EQ(table[74], embedded::kDeclaredModels[74]);
    EXPECT_EQ(table[172], (embedded::DeclaredModel{6, 2, 2, 0}));
    EXPECT_EQ(std::count(table.begin(), table.end(), std::nullopt), 454);
}

// A model's vertex and normal records replaced by the test's own, in free room.
void replace_geometry(X& x, std::uint32_t model, const Bytes& vertices, std::uint32_t vertex_count, std::uint32_t scale,
                      const Bytes& normals, std::uint32_t normal_count) {
    const std::uint32_t room = run_of_a(x);
    x.set(room, vertices);
    x.set(room + 1024, normals);
    const std::uint32_t d = x.descriptors[model];
    x.set_u32(d + 4, x.image_base + room);
    x.set_u32(d + 8, vertex_count);
    x.set_u32(d + 20, scale);
    x.set_u32(d + 12, x.image_base + room + 1024);
    x.set_u32(d + 16, normal_count);
}

TEST(ModelEdges, LargestVertexAndNormalTables) {
    X x = image(Release::Cd);
    Bytes vertices;
    for (int k = 0; k < 64; ++k) vertices.insert(vertices.end(), {0, 0, 1, 2, 3, 0});
    Bytes normals;
    for (int k = 0; k < 127; ++k) normals.insert(normals.end(), {0, 0, 10, 20, 30, 0});
    replace_geometry(x, 20, vertices, 128, 31, normals, 256);
    const auto models = of(x).model.models;
    const auto v = embedded::decode_model_vertices(x.exe, models, 20);
    ASSERT_TRUE(v.ok()) << v.error().text;
    EXPECT_EQ(v->bytes.size(), 384u);
    const auto n = embedded::decode_model_normals(x.exe, models, 20);
    ASSERT_TRUE(n.ok()) << n.error().text;
    EXPECT_EQ(n->bytes.size(), 762u);
}

TEST(ModelEdges, TwoNormalsAreImplicit) {
    X x = image(Release::Cd);
    x.set_u32(x.descriptors[200] + 12, 1);  // below the image base, but never read
    const auto n = embedded::decode_model_normals(x.exe, of(x).model.models, 200);
    ASSERT_TRUE(n.ok()) << n.error().text;
    EXPECT_TRUE(n->bytes.empty());
    EXPECT_EQ(n->offset, 0u);
    EXPECT_EQ(n->normal_count, 2u);
}

// Model 7 negates a vertex of its parent model: evaluated alone it cannot be resolved,
// which is no fault of its records.
TEST(ModelEdges, VertexOfTheParentModel) {
    const X& x = orv_test::exe::synthetic_exe(Release::Cd);
    const auto v = embedded::decode_model_vertices(x.exe, of(x).model.models, 7);
    ASSERT_TRUE(v.ok()) << v.error().text;
    EXPECT_EQ(v->bytes[6], 5);
    EXPECT_EQ(v->bytes[10], 0xFF);
}

TEST(ModelEdges, CollisionStreamsAndLeads) {
    const X& x = orv_test::exe::synthetic_exe(Release::Cd);
    const auto models = of(x).model.models;
    // Model 0's stream has a lead of 2, model 10's of 6: a chain entry before the zero word.
    const auto first = embedded::decode_model_collision(x.exe, models, 0);
    ASSERT_TRUE(first.ok() && first->has_value());
    EXPECT_EQ((*first)->lead, 2u);
    EXPECT_EQ((*first)->bytes.size(), 2u + 6 + 27 + 5 + 8 + 1);
    const auto second = embedded::decode_model_collision(x.exe, models, 10);
    ASSERT_TRUE(second.ok() && second->has_value());
    EXPECT_EQ((*second)->lead, 6u);

    // A stream whose first byte is zero is that one byte.
    X y = x;
    const std::uint32_t room = run_of_a(y) + 100;
    y.set(room, Bytes{0, 0, 0});
    y.set_u32(y.descriptors[5] + 52, y.image_base + room + 2);
    const auto empty = embedded::decode_model_collision(y.exe, models, 5);
    ASSERT_TRUE(empty.ok() && empty->has_value());
    EXPECT_EQ((*empty)->bytes, (Bytes{0, 0, 0}));
    EXPECT_EQ((*empty)->lead, 2u);
    // No collision pointer: no stream, no error.
    EXPECT_FALSE(*embedded::decode_model_collision(x.exe, models, 1));
}

TEST(ModelEdges, RecordAndDotRecord) {
    X x = image(Release::Floppy);
    const auto models = of(x).model.models;
    x.set_u32(x.descriptors[30] + 32, 255);
    x.set_u32(x.descriptors[30] + 40, 255);
    // Model 30, a police hull: its dot's colour nibbles in the low halves of +36..+38.
    EXPECT_EQ(*embedded::decode_model_object_dot(x.exe, models, 30), (embedded::ObjectDotRecord{255, 255, 0x1C, 12, 13, 0, 0, 0}));
    // Model 10, a missile: the scale (6) and the word +24 (0) from the descriptor, byte +36,
    // the collision flag, the radius words, statistics.
    const auto r = embedded::decode_model_record(x.exe, models, 10);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, (embedded::ModelRecord{6, 0, 0, 0, 0, 0, 0, 0, 12, 1, 30, 0, 70, 0, 1, 0, 50, 0, 0, 0}));
}

TEST(ModelEdges, ModelNameTableBounds) {
    X x = image(Release::Cd);
    const std::uint32_t table = of(x).names.model_names;
    // 209 names pass.
    X y = x;
    y.set_u32(table + 4 * 209, 0);
    const auto few = embedded::decode_model_names(y.exe, table);
    ASSERT_TRUE(few.ok()) << few.error().text;
    EXPECT_EQ(few->count, 209u);
    // Reading stops at 512 names even when more follow.
    for (std::uint32_t i = 466; i < 530; ++i) x.set_u32(table + 4 * i, x.u32(table + 4 * 3));
    const auto many = embedded::decode_model_names(x.exe, table);
    ASSERT_TRUE(many.ok());
    EXPECT_EQ(many->count, 512u);
}

TEST(GlyphEdges, TableEndsAtTheFirstNonPointer) {
    X x = image(Release::Shareware);
    const std::uint32_t models = of(x).model.models;
    const auto all = embedded::glyph_programs(x.exe, models, 0);
    ASSERT_TRUE(all.ok()) << all.error().text;
    EXPECT_EQ(all->offsets.size(), 95u);
    EXPECT_EQ(all->vertex_count, 64u);
    EXPECT_EQ(all->newline_vertex, 63u);
    // Characters share the twelve programs: 32 and 44 point to the same one.
    EXPECT_EQ(all->offsets[0], 0u);
    EXPECT_EQ(all->offsets[12], 0u);
    EXPECT_EQ(all->offsets[13], all->offsets[1]);

    x.set_u32(x.descriptors[0] + 64 + 4 * 5, 0);
    const auto five = embedded::glyph_programs(x.exe, models, 0);
    ASSERT_TRUE(five.ok()) << five.error().text;
    EXPECT_EQ(five->offsets.size(), 5u);
    // Nothing marks the end of the last program named (program 4): decoding takes in the
    // programs after it up to the first bytes that do not decode, so the block is the same.
    EXPECT_EQ(five->block, all->block);
}

// A glyph set whose last program ends the file: it is decoded from the bytes that remain.
TEST(GlyphEdges, LastProgramEndsTheFile) {
    orv_test::exe::PeImage image(0x1000);
    const std::uint32_t base = image.image_base();
    const std::uint32_t table = 0x1000, descriptor = 0x1010, program = 0x1000 + 0x200 - 8;
    Bytes d(64 + 4 * 95, 0);
    orv_core::le::set_u32(d, 8, 2);  // two vertices
    orv_core::le::set_u32(d, 64, base + program);
    ASSERT_TRUE(image.put_u32(table, base + descriptor).ok());
    ASSERT_TRUE(image.put(descriptor, d).ok());
    ASSERT_TRUE(image.put(program, Bytes{2, 0, 0, 0, 0, 1, 0x40, 0}).ok());  // a stroke, then return with pen 1
    const Bytes exe = image.write().bytes;
    ASSERT_EQ(exe.size(), 0x600u);  // headers and the DATA section, nothing after it

    const auto set = embedded::glyph_programs(exe, table, 0);
    ASSERT_TRUE(set.ok()) << set.error().text;
    EXPECT_EQ(set->offsets, std::vector<std::uint32_t>{0});
    EXPECT_EQ(set->block, (Bytes{2, 0, 0, 0, 0, 1, 0x40, 0}));
    EXPECT_EQ(set->source_offset, 0x5F8u);
}

TEST(BitmapEdges, HeadersAsRead) {
    const X& x = orv_test::exe::synthetic_exe(Release::Cd);
    const auto b = embedded::decode_bitmaps(x.exe, of(x).bitmaps);
    ASSERT_TRUE(b.ok());
    // Primary 81: flags 1, offsets (-61, -21) as signed words, 16x1.
    const auto& first = b->bitmaps[81];
    EXPECT_EQ(first.table, "primary");
    EXPECT_TRUE(first.masked_zero);
    EXPECT_EQ(first.offset_x, -61);
    EXPECT_EQ(first.offset_y, -21);
    EXPECT_EQ(first.width, 16u);
    EXPECT_EQ(first.height, 1u);
    EXPECT_EQ(first.source_offset, x.offset(x.target(of(x).bitmaps.primary + 4 * 81)));
    // Primary 1 stands at no offset.
    EXPECT_EQ(b->bitmaps[1].offset_x, 0);
    EXPECT_EQ(b->bitmaps[1].offset_y, 0);
    for (std::uint32_t j : {94u, 95u}) {
        EXPECT_EQ(b->bitmaps[j].height, 0u);
        EXPECT_EQ(b->bitmaps[j].width, 64u);
        EXPECT_EQ(b->bitmaps[j].pixels.size(), 32768u);
    }
    EXPECT_EQ(b->bitmaps[96].table, "secondary");
    EXPECT_EQ(b->bitmaps[96].index, 0u);
    EXPECT_EQ(b->bitmaps.back().width, 320u);
}

TEST(TextEdges, LastMarketNameEndsTheFile) {
    X x = image(Release::Cd);
    Bytes all;
    for (int i = 0; i < 38; ++i) {
        const std::string n = orv_core::format("G{}", i);
        all.insert(all.end(), n.begin(), n.end());
        all.push_back(0);
    }
    const std::uint32_t at = end_data_with(x, all);
    const auto t = embedded::decode_market_tables(x.exe, of(x).market.goods, at);
    ASSERT_TRUE(t.ok()) << t.error().text;
    EXPECT_EQ(t->bytes.size(), 704 + all.size());
}

TEST(TextEdges, StoriesKeepNoArticleAsMinusOne) {
    const X& x = orv_test::exe::synthetic_exe(Release::Floppy);
    const auto t = embedded::decode_journal_stories(x.exe, of(x).stories.records, 170);
    ASSERT_TRUE(t.ok());
    const auto stories = orv_core::journal::decode_stories(t->bytes);
    ASSERT_TRUE(stories.ok());
    EXPECT_EQ((*stories)[1], (orv_core::journal::Story{1, 3, orv_core::journal::Pair{-1, 1}}));
    const auto* grid = std::get_if<orv_core::journal::Grid>(&(*stories)[3].body);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rows.size(), 4u);
    EXPECT_EQ(grid->rows[0], (std::array<std::int32_t, 5>{15, 16, 17, 18, -1}));
}

// Pointers of a region made for the test: one to the region's first byte, one to the first
// static word, and a zero word without relocation.
TEST(ScriptEdges, PointerWordsOfTheImage) {
    orv_test::exe::PeImage image(0x1000);
    const std::uint32_t start = 0x1000;
    orv_test::script::Mission m;
    m.static_base = 0;
    m.states.push_back({orv_test::script::Code().end(), {}});
    const auto built = orv_test::script::build_script({m}, 2, {16, std::nullopt});
    Bytes region = built.blob.blob;
    const std::uint32_t statics = (start + static_cast<std::uint32_t>(region.size()) + 3) & ~3u;
    // Word 0: a pointer to the region's first byte; word 4: to the first static; word 8: zero.
    orv_core::le::set_u32(region, 0, orv_test::exe::kImageBase + start);
    orv_core::le::set_u32(region, 4, orv_test::exe::kImageBase + statics);
    image.relocate(start);
    image.relocate(start + 4);
    for (std::uint32_t o : built.blob.relocations) {
        const std::uint32_t w = orv_core::le::u32(region, o);
        if (w == 0) continue;
        const std::uint32_t target = (w & 0x80000000u) ? statics + 4 * (w & 0x7FFFFFFFu) : start + (w & 0x3FFFFFFFu);
        orv_core::le::set_u32(region, o, orv_test::exe::kImageBase + target);
        image.relocate(start + o);
    }
    ASSERT_TRUE(image.put(start, region).ok());
    ASSERT_TRUE(image.put(statics, Bytes(8, 1)).ok());
    const Bytes exe = image.write().bytes;

    const auto t = embedded::decode_mission_scripts(exe, start, start + built.layout.mission_table, 1, statics, 2);
    ASSERT_TRUE(t.ok()) << t.error().text;
    const auto parsed = orv_core::script::Image::from_bytes(t->bytes);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(*parsed->raw(0), 0x40000000u);
    EXPECT_EQ(*parsed->raw(4), 0x80000000u);
    EXPECT_EQ(*parsed->raw(8), 0u);
    EXPECT_TRUE(parsed->relocations().contains(0));
    EXPECT_TRUE(parsed->relocations().contains(4));
    EXPECT_FALSE(parsed->relocations().contains(8));
}

// Relocations of the whole image reach the decoder; those outside the region are passed
// over, and type 0 entries are padding.
TEST(ScriptEdges, RelocationsOfTheWholeImage) {
    const X& x = orv_test::exe::synthetic_exe(Release::Shareware);
    const auto relocated = embedded::base_relocations(x.exe);
    ASSERT_TRUE(relocated.ok()) << relocated.error().text;
    EXPECT_EQ(relocated->size(), x.relocations.size());
    EXPECT_TRUE(relocated->contains(of(x).model.models));
    EXPECT_TRUE(relocated->contains(of(x).scripts.table));
}

}  // namespace
