/*
 * Checks how the bytes of a model become a Program, which holds the commands in stream order plus
 * a list of records for each family, and how branches and arithmetic are evaluated at run time.
 * decode falls back to a shorter prefix when the whole stream fails, while decode_prefix makes one
 * strict pass; dropped_by_every_prefix repeats that fallback by brute force as an independent
 * answer to compare with. The stream from every_family feeds both the record checks and the
 * byte-change checks. The run-time tests take their slots from operand_image, and the arithmetic
 * also writes its result back into it.
 */
#include "orv_core/render/model_commands.hpp"
#include "support/render/model_asm.hpp"
#include "support/render/model_programs.hpp"
#include "support/render/payloads.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orv_core::model_commands {
namespace {

using orv_test::render::Bytes;
using orv_test::render::command_word;
using orv_test::render::every_family;
using orv_test::render::ModelAsm;

TEST(ModelCommands, SingleEndWord) {
    // The shortest stream that decodes: one word whose low five bits, the opcode, are 0. The
    // vertex count must still be valid although nothing here refers to a vertex.
    auto p = decode(Bytes{0x00, 0x00}, 2);
    ASSERT_TRUE(p.ok()) << p.error().text;
    ASSERT_EQ(p->commands.size(), 1u);
    EXPECT_EQ(p->commands[0], (Command{0, 2, 0x0000}));
    // An end word is listed as a command but leaves no record in any family.
    EXPECT_TRUE(p->faces.empty() && p->points.empty() && p->lines.empty() && p->texts.empty() &&
                p->submodels.empty() && p->colours.empty() && p->polygons.empty() && p->thrusters.empty() &&
                p->surfaces.empty() && p->beams.empty() && p->chains.empty() && p->splines.empty() &&
                p->labels.empty());
    EXPECT_EQ(p->dropped, 0u);
}

TEST(ModelCommands, Bounds) {
    const std::string want = "Invalid bounded model command stream/count.";
    struct Case {
        const char* name;
        std::size_t bytes;
        std::uint32_t vertices;
    };
    // Each row breaks the limits on size or count, and all share one text. A count must be even
    // and from 2 to 128, so 3 fails for being odd alone; a stream must be non-empty, even in
    // length and at most 16,384 bytes, so 16,386 fails on size alone.
    const Case cases[] = {
        {"vertex count 0", 2, 0}, {"vertex count 129", 2, 129}, {"vertex count 3", 2, 3},
        {"empty stream", 0, 2},   {"16,386 bytes", 16386, 2},   {"odd length", 3, 2},
    };
    for (const auto& c : cases) {
        auto p = decode(Bytes(c.bytes, 0), c.vertices);
        ASSERT_FALSE(p.ok()) << c.name;
        EXPECT_EQ(p.error().text, want) << c.name;
    }
    // Both upper limits are accepted together.
    EXPECT_TRUE(decode(Bytes(16384, 0), 128).ok());  // 8,192 end words
}

// Every refusal of the decoder, each from the smallest stream that shows it (vertex count 2).
TEST(ModelCommands, Refusals) {
    // A command word keeps its opcode in bits 0 to 4 and an 11-bit field above them. That is how
    // op(23, 0x41) becomes 0x0837: 0x41 << 5 is 0x0820, plus 0x17.
    struct Case {
        const char* name;
        Bytes stream;
        std::string want;
    };
    // Branch targets are counted in words from the end of the four-byte branch: offset + 4 + 2 *
    // displacement. The word 0x0033 at offset 0 has displacement 1 and so targets 6, which is the
    // end of its six-byte stream and not a command. With 0x002B the target is 6 again, but there
    // it falls inside the line command that starts at 4. The field is signed, so 0x7FC is -4 and
    // targets -4, before the stream.
    const Case cases[] = {
        {"child word past the end", {0x1B, 0x00}, "Truncated model command at 0x2."},
        {"surface record past the end", ModelAsm().op(31).raw({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).bytes(),
         "Truncated model command at 0xe."},
        {"polygon without its length byte", {0x05, 0x00, 0x00, 0x00}, "Truncated polygon command."},
        {"colour without its selector", {0x1A, 0x00, 0x00, 0x00}, "Truncated colour command."},
        {"vertex basis without its bytes", {0x1C, 0xC0, 0x00, 0x00}, "Truncated vertex basis command."},
        {"chain without an end pair", ModelAsm().op(24).word(0).word(0).raw({1, 0, 0, 0}).bytes(),
         "Truncated vertex-pair command."},
        {"chain too short for a pair", {0x18, 0x00, 0x00, 0x00, 0x00, 0x00}, "Truncated vertex-pair command."},
        {"line past the end", {0x02, 0x00, 0x00, 0x00}, "Truncated command 0x0002 at 0x0."},
        {"opcode 16", ModelAsm().op(25).op(25).op(16).end().bytes(), "Unsupported command 0x0010 at 0x4."},
        {"opcode 23", ModelAsm().op(23, 0x41).end().bytes(), "Unsupported command 0x0837 at 0x0."},
        {"no terminator", {0x19, 0x00}, "Model command stream lacks a final terminator."},
        {"branch to the stream end", ModelAsm().word(0x0033).word(0).end().bytes(),
         "Model branch at 0x0 targets outside a record boundary."},
        {"branch into a command", ModelAsm().word(0x002B).word(0).op(2).raw({0, 0, 0, 1}).end().bytes(),
         "Model branch at 0x0 targets outside a record boundary."},
        {"branch before the stream", ModelAsm().op(20, 0x7FC).word(0).end().bytes(),
         "Model branch at 0x0 targets outside a record boundary."},
        {"polygon of no segments", ModelAsm().op(5).word(0).raw({0, 0}).end().bytes(),
         "Polygon at 0x0 has no segments."},
        {"polygon segment fault", ModelAsm().op(5).word(0).raw({0, 2}).word(0x0E00).end().bytes(),
         "Polygon segment word 0x0e00 indexes outside DATA_007817. (polygon at 0x0)"},
        {"polygon start vertex", ModelAsm().op(5).word(0).raw({0, 4}).word(0x0A85).word(0).end().bytes(),
         "Polygon references external/out-of-range vertex at 0x0."},
        {"face flags", ModelAsm().word(0x0023).word(0).raw({0, 1, 0, 0}).end().bytes(),
         "Unexpected face command flags at 0x0."},
        {"face vertex", ModelAsm().op(3).word(0).raw({0, 2, 0, 0}).end().bytes(),
         "Face references external/out-of-range vertex at 0x0."},
        {"quad vertex", ModelAsm().op(8).word(0).raw({0, 0, 0, 0x7E}).word(0).end().bytes(),
         "Face references external/out-of-range vertex at 0x0."},
        {"point source", ModelAsm().op(1).dword(0).raw({0, 2}).end().bytes(),
         "Point source references external/out-of-range vertex at 0x0."},
        {"line", ModelAsm().op(2).word(0).raw({1, 2}).end().bytes(),
         "Line references external/out-of-range vertex at 0x0."},
        {"thruster", ModelAsm().op(9).word(0).raw({2, 1}).word(0).end().bytes(),
         "Thruster references external/out-of-range vertex at 0x0."},
        {"text", ModelAsm().op(10).word(0).raw({0, 0}).dword(2).end().bytes(),
         "Text references external/out-of-range vertex at 0x0."},
        {"beam", ModelAsm().op(17).word(0).raw({0, 3}).dword(0).dword(0).end().bytes(),
         "Beam references external/out-of-range vertex at 0x0."},
        {"label", ModelAsm().op(18, 2).word(0).end().bytes(), "Label references external/out-of-range vertex at 0x0."},
        {"label takes no parent", ModelAsm().op(18, 0x80).word(0).end().bytes(),
         "Label references external/out-of-range vertex at 0x0."},
        {"spline", ModelAsm().op(25).op(22).word(0).raw({0, 1, 0, 0x81}).word(0).end().bytes(),
         "Spline references external/out-of-range vertex at 0x2."},
        {"surface", ModelAsm().op(31).word(0).raw({0, 0, 2, 0}).word(0).word(0).word(0).word(0).end().bytes(),
         "Surface references external/out-of-range vertex at 0x0."},
        {"vertex basis", ModelAsm().word(0xC01C).raw({0, 1, 0x80, 0}).end().bytes(),
         "Vertex basis references external/out-of-range vertex at 0x0."},
        {"nested block", ModelAsm().op(21, 2).end().bytes(),
         "Nested block references external/out-of-range vertex at 0x0."},
        {"child vertex", ModelAsm().op(14).word(0x0002).end().bytes(),
         "Submodel references external/out-of-range vertex at 0x0."},
        {"child extra vertex", ModelAsm().op(27).word(0x8000).word(0).word(0).raw({2, 0, 1, 0}).end().bytes(),
         "Submodel references external/out-of-range vertex at 0x0."},
        {"chain pair byte", ModelAsm().op(24).word(0).word(0).raw({2, 0x7F}).end().bytes(),
         "Vertex-pair command references external/out-of-range vertex at 0x0."},
        {"chain pair takes no parent", ModelAsm().op(24).word(0).word(0).raw({0, 1, 0x7F, 0x7E}).end().bytes(),
         "Vertex-pair command references external/out-of-range vertex at 0x0."},
        {"depth order fault passes up", {0x06, 0x20}, "Truncated depth-order command."},
    };
    for (const auto& c : cases) {
        auto p = decode(c.stream, 2);
        // A new row must have no shorter prefix that decodes, or decode would succeed with a
        // dropped tail instead of failing. An end word placed ahead of the faulty command would do
        // that, so the rows that need a leading command use opcode 25.
        ASSERT_FALSE(p.ok()) << c.name;
        // The text reported is that of the pass over the whole stream, not of the prefixes tried
        // after it.
        EXPECT_EQ(p.error().text, c.want) << c.name;
    }
}

// The accepted counterparts of the branch refusals. In the second stream 0x7FE is -2, so the
// target is 0 + 4 - 4 = 0; a branch to itself is a valid record boundary, and decoding does not
// look for endless loops.
TEST(ModelCommands, BranchTargets) {
    // Opcode 19 with displacement 1 at offset 0 targets offset 6.
    EXPECT_TRUE(decode(ModelAsm().word(0x0033).word(0).op(25).end().bytes(), 2).ok());
    // Displacement -2 targets the branch itself.
    EXPECT_TRUE(decode(ModelAsm().op(19, 0x7FE).word(0).end().bytes(), 2).ok());
    // A word below 0x20 has no target to check (a taken branch ends the run).
    EXPECT_TRUE(decode(ModelAsm().op(12).word(0).end().bytes(), 2).ok());
}

TEST(ModelCommands, PrefixRule) {
    // The longest prefix ending with an end word that decodes stands for the stream.
    auto p = decode(ModelAsm().end().end().op(16).word(0).bytes(), 2);
    ASSERT_TRUE(p.ok()) << p.error().text;
    // The two-byte prefix would decode as well, with one command; two commands show that the
    // longer one wins. Opcode 16 starts at offset 4 of 8 bytes, hence the 4 dropped.
    EXPECT_EQ(p->commands.size(), 2u);
    EXPECT_EQ(p->dropped, 4u);
    // A stream ending with a stray command loses it.
    p = decode(ModelAsm().op(2).word(0).raw({0, 1}).end().op(25).bytes(), 2);
    ASSERT_TRUE(p.ok()) << p.error().text;
    EXPECT_EQ(p->dropped, 2u);
    // The line lies before the cut, so its record survives: 10 bytes in all, of which the first 8
    // are kept.
    EXPECT_EQ(p->lines.size(), 1u);
    // The single pass itself has no such rule.
    EXPECT_EQ(decode_prefix(ModelAsm().end().op(25).bytes(), 2).error().text,
              "Model command stream lacks a final terminator.");
}

// The prefix rule as stated, asking every prefix that ends with an end word, longest
// first: the bytes it drops, or none when no prefix decodes.
std::optional<std::uint64_t> dropped_by_every_prefix(const Bytes& stream, std::uint32_t vertices) {
    // A stream that decodes whole drops nothing, even if shorter prefixes would decode too. The
    // stream needs at least two bytes, because size() - 2 below is unsigned and would wrap.
    if (decode_prefix(stream, vertices)) return 0;
    for (std::size_t e = stream.size() - 2; e >= 2; e -= 2) {
        // Words are little-endian, so the low byte of the last word holds its opcode. A zero
        // opcode here may really be an operand of some longer command; decode_prefix settles that
        // by refusing such a prefix. Going down in length makes the first hit the longest.
        if ((stream[e - 2] & 0x1F) == 0 && decode_prefix(std::span(stream).first(e), vertices)) return stream.size() - e;
    }
    return std::nullopt;
}

// A prefix decodes only when every branch before its end lands on one of its commands:
// a target past the end waits for a longer prefix, a target inside a command or before
// the stream rules out every longer one. The records of the dropped tail are dropped too.
TEST(ModelCommands, PrefixRuleAndBranches) {
    struct Case {
        const char* name;
        Bytes stream;
        std::string want;  // "dropped N, C commands, L lines", or the error
    };
    // In the first row the branch targets 4 + 2 = 6. The six-byte prefix fails, since 6 is its
    // end, but the eight-byte one has an end word there, so only opcode 16 is dropped. In the two
    // rows that branch back from offset 8, 0x7FB is -5 and gives 12 - 10 = 2, the start of the
    // line command, while 0x7FC gives 4, inside it. That second row therefore keeps only the end
    // word at 0 and loses its line record with the other 14 bytes.
    const Case kCases[] = {
        {"a branch past the first end word", ModelAsm().op(19, 1).word(0).end().end().op(16).bytes(),
         "dropped 2, 3 commands, 0 lines"},
        {"a branch to the last word", ModelAsm().op(19, 3).word(0).end().end().op(16).bytes(),
         "Unsupported command 0x0010 at 0x8."},
        {"a branch into a command", ModelAsm().op(19, 1).word(0).op(2).word(0).raw({0, 1}).end().op(16).bytes(),
         "Unsupported command 0x0010 at 0xc."},
        {"a branch back to a command",
         ModelAsm().end().op(2).word(0).raw({0, 1}).op(19, 0x7FB).word(0).end().op(16).bytes(),
         "dropped 2, 4 commands, 1 lines"},
        {"a branch back into a command",
         ModelAsm().end().op(2).word(0).raw({0, 1}).op(19, 0x7FC).word(0).end().op(16).bytes(),
         "dropped 14, 1 commands, 0 lines"},
        {"a branch before the stream", ModelAsm().op(19, 0x7FC).word(0).end().op(16).bytes(),
         "Unsupported command 0x0010 at 0x6."},
        {"the crafted branch chain", orv_test::render::branch_chain(1024),
         "Model command stream lacks a final terminator."},
    };
    for (const Case& c : kCases) {
        auto p = decode(c.stream, 2);
        // Result and error are folded into one string, so that a row can expect either without a
        // separate flag.
        const std::string got = p ? "dropped " + std::to_string(p->dropped) + ", " + std::to_string(p->commands.size()) +
                                        " commands, " + std::to_string(p->lines.size()) + " lines"
                                  : p.error().text;
        EXPECT_EQ(got, c.want) << c.name;
        const auto stated = dropped_by_every_prefix(c.stream, 2);
        // Both ways of finding the prefix must agree on whether one exists before the number of
        // dropped bytes can be compared.
        EXPECT_EQ(stated.has_value(), p.ok()) << c.name;
        if (stated && p) {
            EXPECT_EQ(*stated, p->dropped) << c.name;
        }
    }
}

TEST(ModelCommands, RecordsOfEveryFamily) {
    const std::vector<std::uint8_t> stream = every_family();
    auto p = decode(stream, 10);
    ASSERT_TRUE(p.ok()) << p.error().text;
    const Program& g = *p;

    const std::vector<std::uint64_t> offsets = {0x00, 0x08, 0x0e, 0x16, 0x20, 0x28, 0x32, 0x3a, 0x44, 0x48, 0x50, 0x58,
                                                0x64, 0x6a, 0x7e, 0x88, 0x92, 0x96, 0xb6, 0xc4, 0xca, 0xd0, 0xd4, 0xd6};
    ASSERT_EQ(g.commands.size(), offsets.size());
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        EXPECT_EQ(g.commands[i].offset, offsets[i]) << i;
        // The last command has no successor, so its end is the stream's end. Checking lengths
        // against the next offset also proves that the commands leave no gaps.
        const std::uint64_t next = i + 1 < offsets.size() ? offsets[i + 1] : stream.size();
        EXPECT_EQ(g.commands[i].length, next - offsets[i]) << i;
    }
    // The low five bits of 0x2026 are 6, the opcode whose truncation is reported as a depth-order
    // fault; the command keeps the whole word, upper bits included.
    EXPECT_EQ(g.commands[20].word, 0x2026);

    ASSERT_EQ(g.points.size(), 1u);
    // The byte 0x83 is accepted with only ten vertices, whereas a plain 2 is refused when the
    // count is 2. With bit 7 set, the byte is not held to the plain limit here, and the record
    // keeps it unchanged. The second end of the line below, 0x85, behaves the same way.
    EXPECT_EQ(g.points[0], (PointSource{0x00, 0x11223344, 0x83, true}));
    EXPECT_EQ(g.lines, (std::vector<Line>{{0x08, 0x0102, 1, 0x85}}));

    ASSERT_EQ(g.faces.size(), 4u);
    EXPECT_EQ(g.faces[0], (Face{{1, 0, 2}, 0x0e, 0x0203, 7, false}));
    EXPECT_EQ(g.faces[1], (Face{{2, 0, 3, 1}, 0x16, 0x0304, 0x0105, false}));
    // One command at 0x20 yields two faces. The reflected one flips bit 0 of each number in the
    // other: vertices 3, 2, 0 become 2, 3, 1, and 9 becomes 8. This pairing is why decode wants an
    // even vertex count.
    EXPECT_EQ(g.faces[2], (Face{{2, 3, 1}, 0x20, 0x0405, 8, true}));  // reflected first
    EXPECT_EQ(g.faces[3], (Face{{3, 2, 0}, 0x20, 0x0405, 9, false}));

    ASSERT_EQ(g.polygons.size(), 1u);
    const Polygon& poly = g.polygons[0];
    EXPECT_EQ(poly.offset, 0x28u);
    EXPECT_EQ(poly.param, 0x0506);
    EXPECT_TRUE(poly.flag);
    EXPECT_EQ(poly.value, 5);
    EXPECT_EQ(poly.start, 3);
    // The segment bytes are kept as they stand in the stream beside the decoded segments, so both
    // forms must describe the same outline.
    EXPECT_EQ(poly.bytes, (std::vector<std::uint8_t>{0x03, 0x06, 0x00, 0x00}));
    ASSERT_EQ(poly.segments.size(), 1u);
    EXPECT_EQ(poly.segments[0].kind, model_polygon::SegmentKind::LineTo);

    EXPECT_EQ(g.thrusters, (std::vector<Thruster>{{0x32, 0x0607, 2, 3, 0xABCD}}));
    EXPECT_EQ(g.texts, (std::vector<Text>{{0x3a, 0x0708, 3, 0x44, 0x0A, 0x05, 3}}));

    ASSERT_EQ(g.submodels.size(), 4u);
    // Bit 15 of the word held in the sixth field says whether four extra bytes follow, and its low
    // bits give the vertex. So 0x0004 is vertex 4 without extras, and 0x8001 is vertex 1 with
    // them.
    EXPECT_EQ(g.submodels[0], (Submodel{0x44, std::nullopt, false, 0, 0x123, 0x0004, std::nullopt, 4}));
    EXPECT_EQ(g.submodels[1], (Submodel{0x48, std::nullopt, false, 0, 1, 0x8001,
                                        std::array<std::uint8_t, 4>{1, 2, 0x7F, 3}, 1}));
    EXPECT_TRUE(g.submodels[1].extra_vertices().empty());  // the 3rd byte is 0x7F
    // Bit 3 of +5 clear: the high nibble as a signed nibble (0xF0 >> 4 = -1).
    EXPECT_EQ(g.submodels[2], (Submodel{0x50, 0x5555, false, -1, 2, 0x0002, std::nullopt, 2}));
    // Bit 3 set: the high nibble unsigned; extra vertices 3rd, 1st, 2nd, 4th up to 0x7F.
    EXPECT_EQ(g.submodels[3], (Submodel{0x58, 0x6666, true, 3, 3, 0x8000,
                                        std::array<std::uint8_t, 4>{3, 0x7F, 1, 2}, 0}));
    // Traced through the bytes 3, 0x7F, 1, 2: the third gives 1, the first gives 3, and the second
    // is 0x7F and ends the list, so the fourth is not reached.
    EXPECT_EQ(g.submodels[3].extra_vertices(), (std::vector<std::uint8_t>{1, 3}));

    ASSERT_EQ(g.colours.size(), 2u);
    // The word ahead of the selector is counted among the colour words, which is why the short
    // form has one and the long form eight.
    EXPECT_EQ(g.colours[0], (Colour{{0x0A0B}, 0x64, true, 1, 0}));
    EXPECT_EQ(g.colours[1], (Colour{{1, 2, 3, 4, 5, 6, 7, 8}, 0x6a, false, 2, 5}));

    // A pair whose second byte is 0x7F closes the chain and is itself kept as the last pair, so
    // code that walks the pairs will meet the marker.
    EXPECT_EQ(g.chains, (std::vector<Chain>{{{{{1, 2}}, {{3, 0x7F}}}, 0x7e, 0x0C0D, 0x0E0F}}));
    EXPECT_EQ(g.splines, (std::vector<Spline>{{{0, 1, 2, 3}, 0x88, 0x0D0E, 9}}));
    EXPECT_EQ(g.labels, (std::vector<Label>{{0x92, 0x0E0F, 5}}));

    ASSERT_EQ(g.surfaces.size(), 1u);
    const Surface& sf = g.surfaces[0];
    EXPECT_EQ(sf.offset, 0x96u);
    EXPECT_EQ(sf.param, 0x0F10);
    EXPECT_EQ(sf.p8, 8);
    EXPECT_EQ(sf.p10, 10);
    EXPECT_EQ(sf.p12, 12);
    EXPECT_EQ(sf.vertices, (std::array<std::uint8_t, 4>{0, 1, 2, 3}));
    ASSERT_EQ(sf.records.size(), 1u);  // two records: one continuation array
    EXPECT_EQ(sf.records[0], (std::array<std::uint8_t, 16>{1, 0, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
                                                           0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD}));

    ASSERT_EQ(g.beams.size(), 1u);
    EXPECT_EQ(g.beams[0], (Beam{{1, 2, 3, 4, 5, 6, 7, 8}, 0xb6, 0x1011, 4, 5}));
}

// Every cut and every one-byte change of a stream that uses all families decodes or fails
// with a text; the sanitizer build shows that nothing is read outside the stream.
TEST(ModelCommands, MalformedStreamsStayInBounds) {
    const std::vector<std::uint8_t> stream = every_family();
    // The bound is inclusive, so the uncut stream is run as well; it is only exempt from the
    // failure check.
    for (std::size_t e = 0; e <= stream.size(); ++e) {
        const std::vector<std::uint8_t> cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(e));
        auto p = decode_prefix(cut, 10);
        if (e < stream.size()) {
            EXPECT_FALSE(p.ok()) << "cut at " << e;  // every cut loses the final end word
        }
        (void)decode(cut, 10);
    }
    // Values that steer the decoder: 0x00 can turn a word into an end word, 0x06, 0x0E and 0x1B
    // are opcodes 6, 14 and 27, 0x7F closes chains and extra vertices, and 0x80 and 0xC0 set high
    // bits that vertex bytes and operands give meaning to.
    const std::uint8_t values[] = {0x00, 0x01, 0x06, 0x0E, 0x1B, 0x7F, 0x80, 0xC0, 0xFF};
    std::size_t decoded = 0;
    for (std::size_t i = 0; i < stream.size(); ++i) {
        for (std::uint8_t v : values) {
            std::vector<std::uint8_t> changed = stream;
            changed[i] = v;
            auto p = decode(changed, 10);
            const auto stated = dropped_by_every_prefix(changed, 10);
            EXPECT_EQ(stated.has_value(), p.ok()) << i << " " << int{v};
            if (stated && p) {
                EXPECT_EQ(*stated, p->dropped) << i << " " << int{v};
            }
            if (p.ok()) {
                ++decoded;
                // Whatever decodes must tile the stream: commands follow one another from 0
                // without gap or overlap, and the dropped tail accounts for the remaining bytes.
                std::uint64_t end = 0;
                for (const Command& c : p->commands) {
                    EXPECT_EQ(c.offset, end);
                    end = c.offset + c.length;
                }
                EXPECT_EQ(end + p->dropped, changed.size());
            } else {
                EXPECT_FALSE(p.error().text.empty());
            }
        }
    }
    // Without a single success the tiling checks above would never have run and the test would
    // pass without testing them.
    EXPECT_GT(decoded, 0u);
}

TEST(ModelCommands, ReflectedFaceVertices) {
    // With an even vertex count the partner of a valid vertex is valid; the single pass
    // still checks it, which an odd count shows.
    EXPECT_EQ(decode_prefix(ModelAsm().op(7).word(0).raw({0, 2, 0, 0}).end().bytes(), 3).error().text,
              "Reflected face references out-of-range vertex at 0x0.");
}

TEST(ModelCommands, ColourLengthFollowsSelector) {
    auto short_form = decode(ModelAsm().op(26).word(0).raw({0, 0}).end().bytes(), 2);
    ASSERT_TRUE(short_form.ok());
    // Opcode, first word and selector take two bytes each. Selector 1 in the long form adds seven
    // words: 6 + 14 = 20 bytes.
    EXPECT_EQ(short_form->commands[0].length, 6u);
    EXPECT_EQ(short_form->colours[0].words.size(), 1u);
    ModelAsm long_form;
    long_form.op(26).word(0).raw({0, 1});
    for (int i = 0; i < 7; ++i) long_form.word(static_cast<std::uint16_t>(i));
    auto p = decode(long_form.end().bytes(), 2);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p->commands[0].length, 20u);
    EXPECT_EQ(p->colours[0].words.size(), 8u);
}

// --- run-time operations ---------------------------------------------------------------

model_image::InstanceImage operand_image() {
    // Slots are chosen for their edge cases. Local 8 divided by local 9 is the most negative value
    // over -1, which has no 32-bit result; global 1 has only bit 2 set, and local 1 only bit 0. A
    // test that adds or changes a slot must keep these values, since several tables depend on
    // them.
    model_image::InstanceImage image;
    image.set_local(1, 1);
    image.set_local(8, 0x80000000u);
    image.set_local(9, 0xFFFFFFFFu);
    image.set_local(10, 0xFFFF0000u);
    image.set_local(11, 0xFFFFFFF8u);  // -8
    image.set_global(1, 0x0004);
    image.set_global(5, 0x1234);
    return image;
}

TEST(ModelCommands, OperandValue) {
    const auto image = operand_image();
    struct Case {
        std::uint8_t byte;
        std::uint32_t want;
    };
    // The top two bits of the byte choose the source and the low six the number: 00 is the number
    // itself, 01 the number times 1,024 (0x50 gives 16 * 1,024 = 0x4000), 10 a global slot and 11
    // a local slot.
    const Case cases[] = {
        {0x05, 5}, {0x3F, 63}, {0x41, 1u << 10}, {0x50, 0x4000}, {0x85, 0x1234}, {0xC8, 0x80000000u},
    };
    for (const auto& c : cases) EXPECT_EQ(operand_value(c.byte, image), c.want) << int{c.byte};
}

TEST(ModelCommands, BitBranch) {
    const auto image = operand_image();
    struct Case {
        std::uint16_t word, operand;
        // The first member says whether the run goes on, the second how far to move from the start
        // of the branch: 4 when it is not taken, 4 + 2 * displacement when it is.
        Flow want;
    };
    // The low byte of the operand names the value. A high byte of 0 tests the whole value, and a
    // high byte n tests bit (n - 1) mod 32, so 0x0305 looks at bit 2 of 5. The last row has
    // displacement -2: 4 - 4 = 0, back to the branch itself.
    const Case cases[] = {
        {0x0013, 0x0000, {false, 0}},        // taken with no displacement: the run ends
        {0x0033, 0x0000, {true, 6}},         // opcode 19 branches on zero
        {0x0033, 0x0001, {true, 4}},
        {0x0034, 0x0001, {true, 6}},         // opcode 20 branches on non-zero
        {0x0034, 0x0000, {true, 4}},
        {0x0033, 0x0305, {true, 4}},         // 5 AND (1 << 2) is set
        {0x0033, 0x0205, {true, 6}},         // 5 AND (1 << 1) is clear
        {0x0034, 0x2181, {true, 4}},         // high byte 0x21: bit 0x20 mod 32 = 0 of global 1 (4): clear
        {0x0034, 0x21C1, {true, 6}},         // the same bit of local 1 (1): set
        {0x0014 | (0x7FE << 5), 0x0081, {true, 0}},  // global 1 is 4: taken back 4 bytes
    };
    for (const auto& c : cases) {
        auto f = bit_branch(c.word, c.operand, image);
        ASSERT_TRUE(f.ok()) << std::hex << c.word;
        EXPECT_EQ(*f, c.want) << std::hex << c.word << " " << c.operand;
    }
    EXPECT_EQ(bit_branch(0x0012, 0, image).error().text, "Not a model bit-branch command.");
}

TEST(ModelCommands, VisibilityBranch) {
    const std::vector<model_normals::Normal> normals = {{0, 1, 2, 3}, {1, 0, 0, 0}, {0, 0, 0, 0}};
    const std::uint16_t if11 = 0x002B, unless12 = 0x002C;  // displacement 1
    struct Case {
        const char* name;
        std::uint16_t word, operand;
        std::int32_t w0, w1, w2, w3;
        Flow want;
    };
    // An operand with bit 15 set picks a normal, and a non-zero first member of that normal means
    // it faces away. Otherwise the operand is shifted and compared with w2: an even w0 gives the
    // shift w0 + w3, here 2 + 1 = 3. Opcode 11 branches when w2 is strictly greater, opcode 12 in
    // the opposite case. The comparison is signed, so -1 does not exceed 0. 0x4000 << 17 would be
    // 2^31; it must not wrap to a negative threshold, so even the largest w2 does not exceed it,
    // while a shift of 16 gives 2^30 and is exceeded.
    const Case cases[] = {
        {"11, normal facing away", if11, 0x8001, 0, 0, 0, 0, {true, 6}},
        {"12, normal facing away", unless12, 0x8001, 0, 0, 0, 0, {true, 4}},
        {"11, normal facing the eye", if11, 0x8000, 0, 0, 0, 0, {true, 4}},
        {"12, normal facing the eye", unless12, 0x8000, 0, 0, 0, 0, {true, 6}},
        {"11, nearer than the threshold", if11, 100, 2, 9, 1000, 1, {true, 6}},  // 100 << 3 = 800
        {"12, nearer than the threshold", unless12, 100, 2, 9, 1000, 1, {true, 4}},
        {"11, at the threshold", if11, 100, 2, 9, 800, 1, {true, 4}},
        {"12, at the threshold", unless12, 100, 2, 9, 800, 1, {true, 6}},
        {"odd w0 takes w1", if11, 100, 1, -2, 101, 0, {true, 6}},  // shift -2: the operand itself
        {"odd w0 takes w1, at", if11, 100, 1, -2, 100, 0, {true, 4}},
        {"11, negative threshold", if11, 0, 0, 0, -1, 0, {true, 4}},
        {"12, negative threshold", unless12, 0, 0, 0, -1, 0, {true, 6}},
        {"11, shift overflows", if11, 0x4000, 16, 0, 0x7FFFFFFF, 1, {true, 4}},
        {"12, shift overflows", unless12, 0x4000, 16, 0, 0x7FFFFFFF, 1, {true, 6}},
        {"11, largest shift that fits", if11, 0x4000, 16, 0, 0x7FFFFFFF, 0, {true, 6}},
        {"11, shift of 32", if11, 0, 32, 0, 0x7FFFFFFF, 0, {true, 4}},
        {"11, no displacement", 0x000B, 0x8001, 0, 0, 0, 0, {false, 0}},
    };
    for (const auto& c : cases) {
        auto f = visibility_branch(c.word, c.operand, {normals, c.w0, c.w1, c.w2, c.w3});
        ASSERT_TRUE(f.ok()) << c.name;
        EXPECT_EQ(*f, c.want) << c.name;
    }
    // Index 5 is past the three normals. It must be refused rather than treated as visible or
    // hidden.
    EXPECT_EQ(visibility_branch(if11, 0x8005, {normals, 0, 0, 0, 0}).error().text,
              "Visibility branch references an out-of-range normal.");
    EXPECT_EQ(visibility_branch(0x000D, 0, {normals, 0, 0, 0, 0}).error().text,
              "Not a model visibility-branch command.");
}

// The operation number sits in bits 4 to 7, so its lowest bit is also the top bit of the five-bit
// opcode: even operations carry opcode 13 and odd ones 29. Operation 1 into slot 6 is 0x061D.
std::uint16_t arithmetic(unsigned op, unsigned slot) { return static_cast<std::uint16_t>(slot << 8 | op << 4 | 0x0D); }
std::uint16_t operands(std::uint8_t a, std::uint8_t b) { return static_cast<std::uint16_t>(b << 8 | a); }

TEST(ModelCommands, Arithmetic) {
    // Static, so that the table is built once and stays alive for the calls that receive its
    // address.
    static const model_math::SineTable sine = *model_math::SineTable::from_bytes(orv_test::render::sine_table_bytes());
    struct Case {
        const char* name;
        unsigned op;
        std::uint8_t a, b;
        std::uint16_t want;
    };
    // Operands are 32 bits wide but the result keeps only the low 16: 3 - 5 gives 0xFFFE, and the
    // quotient 0x18000 becomes 0x8000. "Larger" compares unsigned, so 0xFFFFFFFF beats 3. The
    // global lookup adds its operands: 2 + 3 reads global 5.
    const Case cases[] = {
        {"add", 0, 5, 3, 8},
        {"subtract wraps", 1, 3, 5, 0xFFFE},
        {"multiply", 2, 7, 9, 63},
        {"signed divide", 3, 0xCB, 3, 0xFFFE},   // -8 / 3 = -2
        {"divide by zero gives a", 3, 7, 0, 7},
        {"logical shift right", 4, 0xC8, 28, 8},
        {"shift left, count mod 32", 5, 1, 0x21, 2},  // 1 << (33 mod 32)
        {"larger", 6, 0xC9, 3, 0xFFFF},
        {"a below b", 7, 3, 5, 3},
        {"otherwise b - 1", 7, 5, 3, 2},
        {"16.16 quotient", 8, 3, 2, 0x8000},    // (3 << 16) / 2 = 0x18000
        {"arithmetic shift right", 9, 0xCA, 4, 0xF000},
        {"global lookup", 10, 2, 3, 0x1234},
        {"a at least b", 11, 5, 5, 5},
        {"a below b gives 0", 11, 4, 5, 0},
        {"a at most b", 12, 5, 5, 5},
        {"a above b gives 0", 12, 6, 5, 0},
        {"sine", 13, 0x3F, 0x50, 62},           // 63 (x) sin(0x4000) rounds down
        {"cosine of a quarter turn", 14, 0x3F, 0x50, 0},
        {"cosine of 0", 14, 0x3F, 0, 62},
        {"and", 15, 0x0C, 0x0A, 8},
    };
    for (const auto& c : cases) {
        // A fresh image for each row, because the call overwrites slot 6 and a leftover result
        // could hide a missing store.
        auto image = operand_image();
        auto r = arithmetic_with_table(arithmetic(c.op, 6), operands(c.a, c.b), image, &sine);
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.error().text;
        EXPECT_EQ(*r, c.want) << c.name;
        EXPECT_EQ(image.local(6), c.want) << c.name << ": stored zero-extended in slot 6";
    }
    struct Bad {
        std::uint16_t word, operand;
        const char* want;
    };
    // Division by zero is refused for the unsigned operation 8, although the signed operation 3
    // accepts it and returns a. The lookup fails at 63 + 1 = 64, one past the last global slot.
    const Bad bad[] = {
        {0x000C, 0, "Not a model arithmetic command."},
        {arithmetic(3, 0), operands(0xC8, 0xC9), "Model signed division overflow."},
        {arithmetic(8, 0), operands(3, 0), "Model unsigned division by zero."},
        {arithmetic(10, 0), operands(63, 1), "Model global lookup outside 0..63."},
    };
    for (const auto& c : bad) {
        auto image = operand_image();
        auto r = arithmetic_with_table(c.word, c.operand, image, &sine);
        ASSERT_FALSE(r.ok()) << c.want;
        EXPECT_EQ(r.error().text, c.want);
    }
    // Only the table is absent here; the words and operands are valid, so the refusal comes from
    // the null pointer.
    auto image = operand_image();
    EXPECT_EQ(arithmetic_with_table(arithmetic(13, 0), 0, image, nullptr).error().text,
              "Model sine/cosine arithmetic needs the original trig table.");
    EXPECT_EQ(arithmetic_with_table(arithmetic(14, 0), 0, image, nullptr).error().text,
              "Model sine/cosine arithmetic needs the original trig table.");
}

}  // namespace
}  // namespace orv_core::model_commands
