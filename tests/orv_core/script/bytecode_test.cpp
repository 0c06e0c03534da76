/*
 * Checks how script bytecode is measured and walked without being run. Small missions are
 * assembled in memory, loaded as an image and stepped over by the image's own methods, from single
 * expressions through statements and whole streams up to the set of states a mission can reach.
 * Expected lengths are in bytes from the start of the code under test, so an operand counted
 * wrongly shows up as a wrong end offset. Faults are compared by their exact error text.
 */
#include "orv_core/script/bytecode.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/script/image.hpp"

#include "support/script/script_builder.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace orv_core::script {
namespace {

using orv_test::script::Code;
using orv_test::script::Mission;
using orv_test::script::State;

using E = Operand;

TEST(ScriptBytecode, StatementShapes) {
    struct Case {
        std::uint8_t op;
        std::optional<std::vector<Operand>> want;
    };
    // An empty list and no list are different answers: opcode 0 is known and has no operands,
    // while 61 and 255 have no shape at all.
    const Case kCases[] = {
        {0, std::vector<Operand>{}},
        {5, std::vector<Operand>{}},
        {6, std::vector<Operand>{}},
        {34, std::vector<Operand>{}},
        {1, std::vector<Operand>{E::Word, E::Parameters}},
        {2, std::vector<Operand>{E::Expression, E::Word}},
        {10, std::vector<Operand>{E::Text, E::Expression, E::Expression, E::Expression, E::Expression, E::Destination}},
        {37, std::vector<Operand>{E::Destination}},
        {50, std::vector<Operand>{E::Expression, E::Expression, E::Expression, E::Expression, E::Expression,
                                  E::Expression, E::Expression, E::Expression, E::Expression, E::Destination}},
        {60, std::vector<Operand>{E::Expression, E::Expression, E::Expression}},
        {61, std::nullopt},
        {255, std::nullopt},
    };
    for (const auto& c : kCases) {
        auto shape = statement_shape(c.op);
        // This has to stop the test on a mismatch, because the comparison below dereferences want
        // whenever a shape was returned.
        ASSERT_EQ(shape.has_value(), c.want.has_value()) << int(c.op);
        if (shape) {
            EXPECT_EQ(std::vector<Operand>(shape->begin(), shape->end()), *c.want) << int(c.op);
        }
    }
}

// An image with eight missions; mission 7 takes two parameters. The code under test is
// state 0's entry of mission 0, followed by `tail`.
struct Fixture {
    orv_test::script::BuiltScript built;
    Image image;
    // Blob offset of the first byte of the code under test; lengths are measured from here.
    std::uint32_t at = 0;
};
Fixture with_code(const Code& code) {
    // Eight missions make 7 the highest valid number and 8 the first invalid one, which the
    // refusal cases rely on.
    std::vector<Mission> missions(8);
    for (auto& m : missions) m.states = {State{Code().end(), {}}};
    missions[0].states[0].entry = code;
    missions[7].param_count = 2;
    Fixture f{orv_test::script::build_script(missions), {}, 0};
    auto image = Image::from_bytes(f.built.image());
    // An ASSERT macro returns without a value and so cannot be used in a function that returns a
    // Fixture. On a failed load the image stays default-constructed.
    EXPECT_TRUE(image.ok()) << image.error().text;
    if (image) f.image = std::move(*image);
    f.at = *f.built.layout.entries[0][0];
    return f;
}

TEST(ScriptBytecode, ExpressionLengths) {
    struct Case {
        const char* name;
        Code code;
        std::uint32_t length;
    };
    // A constant takes 5 bytes, its opcode and a 4-byte word, and operators add one byte each.
    // Opcode 46 with two constants and a one-byte opcode is therefore 1 + 5 + 5 + 1 = 12. Bytes
    // behind a complete expression are not counted, as the opcode 68 row shows.
    const Case kCases[] = {
        {"constant", Code().constant(5), 5},
        {"addition of two constants (0D)", Code().op(0x0D).constant(1).constant(2), 11},
        {"opcode 68 is one byte", Code().op(0x44).constant(1), 1},
        {"opcode 0 is one byte", Code().op(0), 1},
        {"opcode 1 is one byte", Code().op(1), 1},
        {"leaf 6", Code().op(6).word(9), 5},
        {"one sub-expression (7)", Code().op(7).constant(1), 6},
        {"three sub-expressions (46)", Code().op(46).constant(1).constant(2).op(0x44), 12},
        {"three sub-expressions (59)", Code().op(59).op(0).op(1).op(200), 4},
        {"nested ones (67 of 31 of 2)", Code().op(67).op(31).constant(3), 7},
        {"two of a non-expression (66)", Code().op(66).op(0xFF).op(0xFE), 3},
    };
    for (const auto& c : kCases) {
        auto f = with_code(c.code);
        auto end = f.image.skip_expression(f.at);
        ASSERT_TRUE(end.ok()) << c.name << ": " << end.error().text;
        EXPECT_EQ(*end - f.at, c.length) << c.name;
    }

    // A long chain of one-operand expressions is stepped over without recursion.
    Code chain;
    // The chain is 20,000 one-byte opcodes closed by a 5-byte constant, hence 20,005. Stepping
    // over it with one call per level would use stack in proportion to script data.
    for (int i = 0; i < 20000; ++i) chain.op(7);
    chain.constant(1);
    auto f = with_code(chain);
    EXPECT_EQ(*f.image.skip_expression(f.at) - f.at, 20005u);

    // The opcode byte is read; a leaf's word is stepped over unread.
    const auto size = static_cast<std::uint32_t>(f.image.blob().size());
    // Starting exactly at the blob's size leaves no opcode byte to read, so the call must fail and
    // name that offset.
    EXPECT_EQ(f.image.skip_expression(size).error().text, format("script read past the region at {:#x}", size));
}

TEST(ScriptBytecode, StatementLengths) {
    struct Case {
        const char* name;
        Code code;
        std::uint8_t opcode;
        std::uint32_t length;
    };
    // Lengths add up operand by operand. The text row is 1 opcode byte, 3 for "ab" and its zero
    // byte, 4 constants of 5 and a 1-byte destination: 25. Starting mission 7 takes 1 + 4 for the
    // number, 2 * 5 for its parameters and 5 for a closing operand: 20. Mission 0 takes no
    // parameters, yet the closing operand is still counted: 1 + 4 + 1 = 6.
    const Case kCases[] = {
        {"end", Code().end(), 0, 1},
        {"store to a discarded destination (0)", Code().op(7).constant(1).op(0), 7, 7},
        {"store to a global word (4)", Code().op(7).constant(1).op(4).word(12), 7, 11},
        {"store to a slot with one index (31)", Code().op(7).constant(1).op(31).constant(2), 7, 12},
        {"store to a slot with two indexes (37)", Code().op(7).constant(1).op(37).constant(2).constant(3), 7, 17},
        {"text of two letters", Code().op(10).text("ab").constant(1).constant(2).constant(3).constant(4).op(0), 10, 25},
        {"go to state", Code().go_to(3), 9, 5},
        {"jump", Code().op(3).word(-40), 3, 5},
        {"start mission 7 with its two parameters", Code().op(1).word(7).constant(1).constant(2).op(6).word(0), 1, 20},
        {"start mission 0 without parameters", Code().op(1).word(0).op(0), 1, 6},
        {"opcode 61 is one byte", Code().op(61).constant(1), 61, 1},
        {"opcode 255 is one byte", Code().op(255), 255, 1},
    };
    for (const auto& c : kCases) {
        // The case is const, so the end statement goes onto a copy. It is not part of the expected
        // length, because next points at it.
        auto f = with_code(Code(c.code).end());
        auto step = f.image.skip_statement(f.at);
        ASSERT_TRUE(step.ok()) << c.name << ": " << step.error().text;
        EXPECT_EQ(step->opcode, c.opcode) << c.name;
        EXPECT_EQ(step->next - f.at, c.length) << c.name;
    }
}

TEST(ScriptBytecode, StatementRefusals) {
    struct Case {
        const char* name;
        Code code;
        const char* want;
    };
    // The length of a mission start depends on the parameter count in the target's record, so a
    // number without a record cannot be stepped over. Negative numbers and numbers past the table
    // get different messages.
    const Case kCases[] = {
        {"mission -1", Code().op(1).word(-1).end(), "bad mission -1"},
        {"mission 8 of 8", Code().op(1).word(8).end(), "no mission 8"},
    };
    for (const auto& c : kCases) {
        auto f = with_code(c.code);
        auto step = f.image.skip_statement(f.at);
        ASSERT_FALSE(step.ok()) << c.name;
        EXPECT_EQ(step.error().text, c.want) << c.name;
    }

    // A text without its zero byte fails at the blob's end.
    orv_test::script::ScriptBlob b;
    // The pointer fills bytes 0 to 3, the opcode is at 4 and the letters are at 5 and 6. The
    // search for the zero byte thus leaves the blob at 7.
    b.blob_pointer(4);
    b.raw({0x0A, 'a', 'b'});
    auto image = Image::from_bytes(b.image(0, 1, 0));
    ASSERT_TRUE(image.ok()) << image.error().text;
    EXPECT_EQ(image->skip_statement(4).error().text, "script read past the region at 0x7");
}

// The limit counts statements, including the end: 65,535 fillers and an end are 65,536 and pass,
// one filler more is refused. Opcode 5 has no operands, so here bytes and statements are the same
// number.
TEST(ScriptBytecode, StatementStreamBound) {
    Code fits;
    for (int i = 0; i < 65535; ++i) fits.op(5);
    fits.end();
    auto f = with_code(fits);
    auto end = f.image.skip_statements(f.at);
    ASSERT_TRUE(end.ok()) << end.error().text;
    EXPECT_EQ(*end - f.at, 65536u);

    Code too_long;
    for (int i = 0; i < 65536; ++i) too_long.op(5);
    too_long.end();
    auto g = with_code(too_long);
    EXPECT_EQ(g.image.skip_statements(g.at).error().text, "statement stream does not end");
}

// Builds a one-mission image and returns its reachable states. Load and lookup errors come back
// through the same result, so callers can compare any error text directly.
Result<std::vector<std::int32_t>> reachable(const Mission& mission, std::uint32_t static_words = 0) {
    auto built = orv_test::script::build_script({mission}, static_words);
    auto image = Image::from_bytes(built.image());
    if (!image) return image.error();
    ORV_TRY(MissionStruct m, image->mission_struct(0));
    return image->reachable_states(m);
}

TEST(ScriptBytecode, ReachableStates) {
    using States = std::vector<std::int32_t>;
    const State idle{Code().end(), {}};

    Mission cycle;
    // States 0 and 3 lead to each other, so the walk must remember visited states to finish.
    // States 1 and 2 are never targeted and stay out.
    cycle.states = {{Code().go_to(3).end(), {}}, idle, idle, {Code().go_to(0).end(), {}}};
    EXPECT_EQ(*reachable(cycle), (States{0, 3}));

    Mission exit_only;
    // No statement leads to state 2; it is reported only because it is the exit state.
    exit_only.exit_state = 2;
    exit_only.states = {idle, idle, idle};
    EXPECT_EQ(*reachable(exit_only), (States{0, 2}));

    // Condition bodies count; their expressions are stepped over first; code after the
    // end statement is not read.
    Mission conditions;
    conditions.states = {{std::nullopt, {Code().op(0x0D).constant(9).constant(9).go_to(1).end().go_to(2)}},
                         {Code().op(5).op(200).go_to(4).end(), {}}, idle, idle, idle};
    EXPECT_EQ(*reachable(conditions), (States{0, 1, 4}));

    // A statement 9 hidden inside another statement's operands is no state change.
    Mission hidden;
    // The word after opcode 2 consists of four 9 bytes. A plain search for the state-change opcode
    // would find them; stepping by operand lengths does not.
    hidden.states = {{Code().op(7).op(2).word(0x09090909).op(0).end(), {}}};
    EXPECT_EQ(*reachable(hidden), (States{0}));
}

TEST(ScriptBytecode, ReachableStateFaults) {
    Mission missing;
    missing.states = {{Code().go_to(-2).end(), {}}};
    EXPECT_EQ(reachable(missing).error().text, "bad state -2");

    // A stream without an end statement stops at the blob's end.
    orv_test::script::ScriptBlob b;
    b.blob_pointer(4);                                    // 0: mission table
    b.null_pointer().word(0).word(0).word(0xFFFFFFFF);    // 4: the mission record
    b.word(0).null_pointer().word(0).blob_pointer(36);    // state 0 at 36
    b.blob_pointer(44).word(0);                           // 36: entry at 44, no conditions
    // Unknown opcodes are one byte long, so the walk goes 44, 45, 46 and then tries to read at 47,
    // which is 0x2f.
    b.raw({0xFF, 0xFF, 0xFF});                            // 44: three unknown statements
    auto image = Image::from_bytes(b.image(0, 1, 0));
    ASSERT_TRUE(image.ok()) << image.error().text;
    EXPECT_EQ(image->reachable_states(*image->mission_struct(0)).error().text, "script read past the region at 0x2f");

    // A Static entry pointer.
    Mission stat;
    stat.states = {{Code().end(), {}}};
    auto built = orv_test::script::build_script({stat}, 1);
    const std::uint32_t record = built.layout.states[0][0];
    // Overwrites the state's entry pointer, the first word of its record, with 0x80000000 in
    // little-endian order: static word 0. Code can only be walked in the blob, so this entry must
    // be refused.
    for (int k = 0; k < 4; ++k) built.blob.blob[record + k] = k == 3 ? 0x80 : 0;
    auto with_static = Image::from_bytes(built.image());
    ASSERT_TRUE(with_static.ok()) << with_static.error().text;
    EXPECT_EQ(with_static->reachable_states(*with_static->mission_struct(0)).error().text,
              format("state {:#x} entry is Static(0)", record));
}

}  // namespace
}  // namespace orv_core::script
