// Model texts: text commands of a run become glyph runs of the 3D font.
#include "orvane/model_viewer/model_viewer.hpp"

#include "support/model_viewer/front_assets.hpp"
#include "support/render/model_program.hpp"
#include "support/render/payloads.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace orvane::model_viewer {
namespace {

namespace fx = orv_test::model_viewer;
namespace asm_ = orv_test::render::program;
namespace ex = orv_core::model_execute;
using orv_core::Result;
using orv_test::render::ModelAsm;
using Bytes = std::vector<std::uint8_t>;

constexpr Mat3d kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr std::uint16_t kTextColour = 0x20F0;  // unlit green

// A text command: the code, normal 0, scale 0 and glyph set `set`, the anchor vertex, the
// frame byte and the colour word.
ModelAsm& text(ModelAsm& m, std::uint16_t code, std::uint8_t set = 2, std::uint8_t anchor = 0,
               std::uint8_t frame = 0) {
    // Scale and glyph set share one byte, the set in its upper half: set 2 writes 0x20, with scale
    // 0 below. The anchor and frame bytes are later read as one word with the frame on top, so
    // frame 7 at anchor 0 becomes 0x0700.
    m.op(10).word(code).raw({0, static_cast<std::uint8_t>(set << 4), anchor, frame});
    return m.word(kTextColour);
}

// Glyph model 2 (scale 0): vertex 0 at the pen, vertex 2 eight units right (the advance),
// vertex 4 twelve units down (the next line's start).
fx::TestModel glyph_model() {
    fx::TestModel m;
    m.index = 2;
    // Each record yields two vertices, so the three records are vertices 0, 2 and 4 and the count
    // is 6. A positive coordinate loses one unit when evaluated: 9 gives the advance of 8, while
    // -12 stays -12.
    m.vertices = orv_test::render::vertex_records({{0, 0, 0, 0}, {0, 9, 0, 0}, {0, 0, -12, 0}});
    m.vertex_count = 6;
    ModelAsm p;
    p.end();
    m.program = p.bytes();
    return m;
}

// Glyph programs: 'A' (code 65) a line from the pen to the advance, in the text's colour;
// 'B' (66) the same, the last program. Each ends with an end word carrying vertex 2.
Bytes glyph_program() {
    ModelAsm m;
    // Word 0x1000 has no colour digits, only the bit that adds the text's tint, so the line takes
    // whatever colour the text command names.
    asm_::line(m, 0x1000, 0, 2).word(orv_test::render::command_word(0, 4));
    return m.bytes();
}

// Wraps two programs as set 2. Passing no newline vertex makes a set that cannot serve a return;
// another vertex count makes one that disagrees with glyph model 2.
orv_content::Asset glyph_set(std::optional<std::uint32_t> newline, std::uint32_t vertex_count = 6) {
    Bytes programs = glyph_program();
    const auto second = static_cast<std::uint32_t>(programs.size());
    const Bytes b = glyph_program();
    programs.insert(programs.end(), b.begin(), b.end());
    // Starts are byte offsets indexed by code minus 32. Codes 32 to 65 keep 0, so a space draws
    // the same line as 'A'. 'C' is 67, index 35, one past the end: that is how these tests get a
    // character without a glyph.
    std::vector<std::uint32_t> starts(35, 0);  // codes 32..66
    starts[65 - 32] = 0;
    starts[66 - 32] = second;
    return fx::glyph_asset(2, starts, programs, vertex_count, 0, newline);
}

// A model writing one text at its vertex 0 (screen (160, 40)) with model names
// "A", "AB", "A\rB", "A\rA", "", "five", "C".
fx::TestModel writer(const ModelAsm& program) {
    auto m = fx::triangle_model(3, 0x2F00, {{{0, 40}, {40, -20}, {-40, -20}}});
    m.program = program.bytes();
    return m;
}

// The order counts: the glyph set is second from the end and the names are last, and two tests
// replace the set through `size() - 2`.
std::vector<orv_content::Asset> text_assets(const ModelAsm& program, std::optional<std::uint32_t> newline = 4u) {
    auto assets = fx::front_assets({writer(program), glyph_model()});
    assets.push_back(glyph_set(newline));
    // Text code 0x4000 + n picks string n. Each zero byte ends a string, so the pair of zeros
    // before "five" makes string 4 empty.
    assets.push_back(fx::names_asset({'A', 0, 'A', 'B', 0, 'A', 13, 'B', 0, 'A', 13, 'A', 0, 0, 'f', 'i', 'v', 'e', 0,
                                      'C', 0}));
    return assets;
}

// Model 3 stands at depth 256, where one model unit covers one pixel, so the advance of 8 and the
// line step of 12 can be checked as pixel differences.
Result<Frame> render(ModelViewer& v) {
    return v.render_scene_with_instance(3, kIdentity, {0, 0, 256}, {0, 0, 1}, Instance{}, 0);
}

// A glyph from `glyph_set` draws one line, so the number of lines is the number of glyphs drawn.
// The lines are copied out, which lets callers pass a frame that lives only for the expression.
std::vector<Shape::Line> lines(const Frame& f) {
    std::vector<Shape::Line> out;
    for (const Shape& s : f.shapes)
        if (const auto* l = std::get_if<Shape::Line>(&s.value)) out.push_back(*l);
    return out;
}

TEST(ModelTexts, CodesAndWhatTheyNeed) {
    struct Case {
        const char* what;
        std::uint16_t code;
        std::size_t glyphs;
        std::uint64_t missing;
    };
    // A text that cannot be served adds one to `missing`, however many characters it has, and the
    // frame still succeeds. An empty string is served: it adds neither glyphs nor a missing count.
    // Strings 0 to 6 exist, so 0x4007 is the first code past the table.
    const Case kCases[] = {
        {"model string 0", 0x4000, 1, 0},
        {"model string 1", 0x4001, 2, 0},
        {"model string 6, no glyph for C", 0x4006, 0, 1},
        {"model string 7, past the table", 0x4007, 0, 1},
        {"model string 4, empty", 0x4004, 0, 0},
        {"0x3FFF unsupported", 0x3FFF, 0, 1},
        {"0x8005 unsupported", 0x8005, 0, 1},
        {"free text, empty", 0x3016, 0, 0},
        {"wrapped free text without widths", 0x3022, 0, 1},
        {"tombstone without texts", 0x9C01, 0, 1},
        {"commander line without a name", 0x9C02, 0, 1},
        {"date line without a date", 0x9C03, 0, 1},
        {"game over: control characters start lines, no glyph for G", 0x9C00, 0, 1},
    };
    for (const Case& c : kCases) {
        ModelAsm m;
        text(m, c.code).end();
        ModelViewer v = fx::viewer_of(text_assets(m));
        const auto f = render(v);
        ASSERT_TRUE(f.ok()) << c.what << ": " << f.error().text;
        EXPECT_EQ(lines(*f).size(), c.glyphs) << c.what;
        EXPECT_EQ(f->missing, c.missing) << c.what;
        EXPECT_EQ(f->texts, 1u) << c.what;
    }
}

TEST(ModelTexts, GameOverTextsNeedTheirParts) {
    ModelAsm m;
    text(m, 0x9C01).end();
    ModelViewer v = fx::viewer_of(text_assets(m));
    v.set_game_over_text("A", "");
    EXPECT_EQ(render(v)->missing, 1u);  // the date is empty: nothing drawn
    // No line at all tells this refusal from a text abandoned midway, whose glyphs before the
    // break stay in the frame.
    EXPECT_TRUE(lines(*render(v)).empty());
    v.set_game_over_text("A", "B");
    // Seven returns, then "  COMMANDER": the spaces are drawn, 'C' has no glyph and abandons the rest.
    EXPECT_EQ(render(v)->missing, 1u);

    ModelAsm name;
    text(name, 0x9C02).end();
    ModelViewer w = fx::viewer_of(text_assets(name));
    w.set_game_over_text("AB", "x");
    // A return, then '_' (no glyph): abandoned.
    EXPECT_EQ(render(w)->missing, 1u);
}

TEST(ModelTexts, ReturnsNeedTheNewlineVertex) {
    ModelAsm m;
    text(m, 0x4002).end();  // "A", CR, "B"
    ModelViewer without = fx::viewer_of(text_assets(m, std::nullopt));
    // 'A' is drawn before the return is reached; the return then abandons the text, so 'B' is not
    // drawn and the text counts once as missing.
    const auto cut = render(without);
    ASSERT_TRUE(cut.ok()) << cut.error().text;
    EXPECT_EQ(lines(*cut).size(), 1u);
    EXPECT_EQ(cut->missing, 1u);

    ModelAsm ab;
    text(ab, 0x4001).end();  // "AB"
    ModelViewer plain = fx::viewer_of(text_assets(ab, std::nullopt));
    EXPECT_EQ(lines(*render(plain)).size(), 2u);
}

TEST(ModelTexts, ThePenAdvancesAndReturns) {
    ModelAsm m;
    text(m, 0x4003).end();  // "A", CR, "A"
    ModelViewer v = fx::viewer_of(text_assets(m));
    const auto f = render(v);
    ASSERT_TRUE(f.ok()) << f.error().text;
    auto drawn = lines(*f);
    ASSERT_EQ(drawn.size(), 2u);
    // The second glyph starts at the line start moved twelve units down (a clipped line
    // reports its columns one less).
    EXPECT_EQ(drawn[0].from, (Point{159, 40}));
    // Both glyphs share x 159: a return goes back to the line's start, dropping the advance of the
    // first 'A'.
    EXPECT_EQ(drawn[1].from, (Point{159, 52}));
    EXPECT_EQ(drawn[0].colour, (Rgb{0, 240, 0}));

    ModelAsm ab;
    text(ab, 0x4001).end();  // "AB": B starts where A's advance ended
    ModelViewer w = fx::viewer_of(text_assets(ab));
    drawn = lines(*render(w));
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].from.x - drawn[0].from.x, 8);
    EXPECT_EQ(drawn[1].from.y, drawn[0].from.y);
}

TEST(ModelTexts, GlyphSetMustMatchItsModel) {
    ModelAsm m;
    text(m, 0x4000).end();
    auto assets = text_assets(m);
    assets[assets.size() - 2] = glyph_set(4u, 8);  // vertex count 8, the model has 6
    ModelViewer v = fx::viewer_of(assets);
    EXPECT_EQ(render(v)->missing, 1u);

    ModelAsm other_set;
    text(other_set, 0x4000, 1).end();  // no glyph set 1
    ModelViewer w = fx::viewer_of(text_assets(other_set));
    EXPECT_EQ(render(w)->missing, 1u);
}

TEST(ModelTexts, FailuresEndTheFrame) {
    ModelAsm bad_frame;
    text(bad_frame, 0x4000, 2, 0, 7).end();  // row permutation 7
    ModelViewer v = fx::viewer_of(text_assets(bad_frame));
    // The expected text comes from the core function itself, so this test fixes only that the
    // message is passed on with the text command's offset added.
    const std::string rows = orv_core::model_math::frame_rows({}, 0, 0x0700).error().text;
    EXPECT_EQ(render(v).error().text, rows + " (text at 0x0)");

    ModelAsm m;
    asm_::triangle(m, 0x2F00, 0, 2, 4, 0);
    text(m, 0x4000).end();
    auto assets = text_assets(m);
    ModelAsm broken;
    // All starts are 0, so 'A' runs this unsupported command. Unlike an absent glyph, which is
    // only counted, a glyph that fails to run ends the frame. The message names the offset in the
    // glyph program, the character code 65, and the text's offset 0x8, behind the triangle.
    broken.word(0x001E).word(orv_test::render::command_word(0, 4));
    std::vector<std::uint32_t> starts(35, 0);
    assets[assets.size() - 2] = fx::glyph_asset(2, starts, broken.bytes(), 6, 0, 4u);
    ModelViewer w = fx::viewer_of(assets);
    EXPECT_EQ(render(w).error().text,
              "Vertex base offset command 0x001e at 0x0 is not ported. (glyph 65 of text at 0x8)");
}

TEST(ModelTexts, ChildRunsTextsAreCollected) {
    // The parent calls model 9, which writes "AB" at its origin.
    auto parent = fx::triangle_model(3, 0x2F00, {{{0, 40}, {40, -20}, {-40, -20}}});
    ModelAsm p;
    asm_::child(p, 9, 0x4000, 0).end();
    parent.program = p.bytes();
    auto child = fx::triangle_model(9, 0x2F00, {{{0, 10}, {10, 0}, {-10, 0}}});
    ModelAsm c;
    text(c, 0x4001).end();
    child.program = c.bytes();
    auto assets = fx::front_assets({parent, child, glyph_model()});
    assets.push_back(glyph_set(4u));
    assets.push_back(fx::names_asset({'A', 0, 'A', 'B', 0}));
    assets.push_back(fx::descriptors_asset({{9, {0, 20}}}));
    ModelViewer v = fx::viewer_of(assets);
    const auto f = render(v);
    ASSERT_TRUE(f.ok()) << f.error().text;
    // The result can succeed while the frame carries an error of its own, so both are checked.
    EXPECT_FALSE(f->error.has_value()) << *f->error;
    EXPECT_EQ(f->texts, 1u);
    EXPECT_EQ(f->missing, 0u);
    EXPECT_EQ(lines(*f).size(), 2u);
}

TEST(ModelTexts, RecordsKeepTheirSlots) {
    ModelViewer v = fx::viewer_of(text_assets(ModelAsm().end()));
    auto vertices = *orv_core::model_instance::Vertices::create(v.find(3)->vertices, 6);
    TextRecord record;
    record.code = 0x4000;
    record.glyph_set = 2;
    record.image.set_frame(orv_core::model_math::kIdentity);
    record.frame = {orv_core::model_math::kIdentity, 0};
    const orv_core::model_image::ModelView view{{0, 0, 256}, 2, 0, 0, 1};
    // The slot passes unchanged to the glyph's execution. An empty slot has to stay empty, since
    // slot 0 is a valid number.
    for (const std::optional<std::size_t> slot : {std::optional<std::size_t>{}, std::optional<std::size_t>{3}}) {
        record.slot = slot;
        Frame frame;
        std::vector<ExtraExecution> extra;
        ASSERT_TRUE(v.collect_texts(std::span(&record, 1), vertices, view, {0, 0, 1}, frame, extra).ok());
        ASSERT_EQ(extra.size(), 1u);
        EXPECT_EQ(extra[0].slot, slot);
    }
    // A skipped record produces no execution and is not counted as missing either, though its
    // string and slot 3 are still set.
    record.skip = true;
    Frame frame;
    std::vector<ExtraExecution> extra;
    ASSERT_TRUE(v.collect_texts(std::span(&record, 1), vertices, view, {0, 0, 1}, frame, extra).ok());
    EXPECT_TRUE(extra.empty());
    EXPECT_EQ(frame.missing, 0u);
}

TEST(TextRecord, FromTheInterpretersTextEmission) {
    ex::TextEmission e;
    e.drawn = true;
    e.number = 4;
    e.record.offset = 0x1C;
    e.record.param = 0x4005;
    e.record.low = 3;
    e.record.high = 1;
    e.record.vertex = 0x12;
    // The upper half is the colour word 0x20F0, the lower half the frame word 0x0612, whose low
    // byte repeats the anchor vertex 0x12.
    e.record.value = 0x20F0'0612;
    auto image = std::make_shared<orv_core::model_image::InstanceImage>();
    image->set_tint(0x010203);
    image->set_frame_handedness(-1);
    image->set_basis_handedness(0);
    e.image = image;
    e.lit = {4, 5, 6};
    const TextRecord r = text_record(e);
    EXPECT_EQ(r.slot, 4u);
    EXPECT_FALSE(r.skip);
    EXPECT_EQ(r.offset, 0x1Cu);
    EXPECT_EQ(r.code, 0x4005u);
    EXPECT_EQ(r.scale, 3u);
    EXPECT_EQ(r.glyph_set, 1u);
    EXPECT_EQ(r.anchor, 0x12u);
    EXPECT_EQ(r.frame_word, 0x0612u);
    EXPECT_EQ(r.colour_word, 0x20F0u);
    EXPECT_EQ(r.tint, 0x010203u);
    EXPECT_EQ(r.base, 0x060504u);
    EXPECT_EQ(r.frame.handedness, -1);
    EXPECT_EQ(r.basis.handedness, 0);

    // Number 4 is still set, but a text that was not drawn gets no slot.
    e.drawn = false;  // its normal faced away
    const TextRecord hidden = text_record(e);
    EXPECT_TRUE(hidden.skip);
    EXPECT_FALSE(hidden.slot.has_value());
}

}  // namespace
}  // namespace orvane::model_viewer
