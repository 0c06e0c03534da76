/*
 * Runs small pieces of script code through the engine and checks the value, the calls made to the
 * recording game and the state left in the instances. `Code` assembles the bytes; `CodeRig` places
 * them in a mission whose instance is in slot 0, where `evaluate` gives the value of an expression
 * and `execute` runs statements. `EngineRig` is used where whole missions have to wait on and wake
 * each other. The first tests cover expressions, the next stores, jumps and host statements, and
 * the last ones the bounds that stop code which would not end.
 */
#include "orv_core/script/engine.hpp"

#include "support/script/engine_rig.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace orv_core::script::engine {
namespace {

using orv_test::script::Code;
using orv_test::script::CodeRig;
using orv_test::script::EngineRig;
using orv_test::script::Mission;
using orv_test::script::State;
using Calls = std::vector<std::string>;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Statement 20 goes to the game, which records it, so a mark in the list of calls proves that the
// code reached that point. `marked` gives the text recorded for the same number.
Code mark(std::int32_t n) { return Code().op(20).constant(n); }
std::string marked(std::int32_t n) { return "statement 20 [" + std::to_string(n) + "]"; }

// The operands stand in the code as o and then l, and the operation is o op l: 7 and -2 under
// opcode 11 give 7 / -2 = -3.
Code binary(std::uint8_t op, std::int32_t o, std::int32_t l) { return Code().op(op).constant(o).constant(l); }

TEST(ScriptStatements, Arithmetic) {
    struct Case {
        const char* name;
        Code expression;
        std::int32_t want;
    };
    // The cases sit at the edges where plain C++ arithmetic would be undefined: overflow wraps to
    // 32 bits, division by 0 and the least word by -1 give 0, and shift counts keep their low five
    // bits, so 33 acts as 1 and -1 as 31. Opcode 54 reads its seconds as unsigned: -1 is
    // 4,294,967,295 s, or 49,710 full days after 1,187,063. Opcode 55 gives 49,710 for each
    // second, so 86,399 s make 4,294,894,290, which is -73,006 as a signed word.
    const Case kCases[] = {
        {"negation", Code().op(7).constant(5), -5},
        {"negation of the least word", Code().op(7).constant(kMin), kMin},
        {"bitwise not", Code().op(8).constant(0), -1},
        {"logical not of 0", Code().op(9).constant(0), 1},
        {"logical not of 5", Code().op(9).constant(5), 0},
        {"product wraps", binary(10, 65'536, 65'536), 0},
        {"quotient toward 0", binary(11, 7, -2), -3},
        {"quotient by 0", binary(11, 7, 0), 0},
        {"least word / -1", binary(11, kMin, -1), 0},
        {"remainder takes o's sign", binary(12, -7, 2), -1},
        {"remainder by 0", binary(12, 7, 0), 0},
        {"least word % -1", binary(12, kMin, -1), 0},
        {"sum wraps", binary(13, kMax, 1), kMin},
        {"difference wraps", binary(14, kMin, 1), kMax},
        {"shift left by 33 is by 1", binary(15, 1, 33), 2},
        {"shift left into the sign", binary(15, -1, 31), kMin},
        {"shift left by -1 is by 31", binary(15, 1, -1), kMin},
        {"-8 >> 1 keeps the sign", binary(16, -8, 1), -4},
        {"-8 >> 33 is >> 1", binary(16, -8, 33), -4},
        {"less", binary(17, -1, 0), 1},
        {"less or equal", binary(18, 3, 3), 1},
        {"greater", binary(19, 3, 3), 0},
        {"greater or equal", binary(20, kMin, kMax), 0},
        {"equal", binary(21, 4, 4), 1},
        {"not equal", binary(22, 4, 4), 0},
        {"and", binary(23, 12, 10), 8},
        {"xor", binary(24, 12, 10), 6},
        {"or", binary(25, 12, 10), 14},
        {"both", binary(26, 2, 0), 0},
        {"either", binary(27, 0, -3), 1},
        {"42 is 0", binary(42, 1, 2), 0},
        {"43 is 0", Code().op(43).constant(1), 0},
        {"sector words of a system (47)", Code().op(47).constant(0x00002003), 0x00030001},
        {"system of sector 1, 2, star 3 (59)", Code().op(59).constant(1).constant(2).constant(3), 0x0EA4D719},
        {"system of sector 0, 0, star 0 (59)", Code().op(59).constant(0).constant(0).constant(0), 0x02A49718},
        {"day of 86,399 s", Code().op(54).constant(86'399), 1'187'063},
        {"day of 86,400 s", Code().op(54).constant(86'400), 1'187'064},
        {"day of 4,294,967,295 s", Code().op(54).constant(-1), 1'236'773},
        {"time of day of 86,401 s", Code().op(55).constant(86'401), 49'710},
        {"time of day of 86,399 s, kept to 32 bits", Code().op(55).constant(86'399), -73'006},
        {"global 100 of 71", Code().global(100), 0},
        {"global -1", Code().global(-1), 0},
        {"local 2", Code().local(2), 0},
        {"local 4 of 4", Code().local(4), 0},
        {"static 0 of the mission (word 2)", Code().static_word(0), 0},
        {"static 4 of the mission (word 6 of 6)", Code().static_word(4), 0},
        // Opcodes 0, 1 and 68 and up are one byte and give 0.
        {"68 then a constant", Code().op(13).op(68).constant(5), 5},
        {"0 then a constant", Code().op(13).op(0).constant(5), 5},
        {"255 alone", Code().op(255), 0},
    };
    for (const Case& c : kCases) {
        CodeRig r(c.expression);
        // The last of the four locals holds 9, so a read of local 2 or local 4 that is off by one
        // gives 9 instead of the 0 expected.
        r.rig.engine.instances[0].locals[3] = 9;
        auto v = r.evaluate();
        ASSERT_TRUE(v.ok()) << c.name << ": " << v.error().text;
        EXPECT_EQ(*v, c.want) << c.name;
    }

    // The locals and statics that are in their lists.
    CodeRig words(Code().op(13).local(3).static_word(3));
    // Static words count from the mission's base, 2 here, so static 3 is word 5 of the list. The
    // sum 9 + 30 = 39 needs both reads to be right.
    words.rig.engine.instances[0].locals[3] = 9;
    words.rig.engine.statics[5] = 30;
    EXPECT_EQ(*words.evaluate(), 39);
}

TEST(ScriptStatements, HostExpressions) {
    struct Case {
        const char* name;
        Code expression;
        std::int32_t want;
        Calls calls;
    };
    // The calls are compared in order as well as the value, because the order in which the game is
    // asked is part of the behaviour. The draw is 10 throughout: below 3 it gives 10 % 3 = 1,
    // below the query's 20 it stays 10, and below 0 the result is 0 without a division.
    const Case kCases[] = {
        {"player variable", Code().player(13), 40, {"player 13"}},
        {"query of one operand", Code().op(62).constant(8), 62, {"query 62 [8]"}},
        {"query of three operands", Code().op(46).constant(1).constant(2).constant(3), 46, {"query 46 [1,2,3]"}},
        {"random below 3", Code().op(50).constant(3), 1, {"random 10"}},
        // Opcode 50 draws before its operand is evaluated, and draws for a 0 too.
        {"random below a query", Code().op(50).op(31).constant(5), 10, {"random 10", "query 31 [5]"}},
        {"random below 0", Code().op(50).constant(0), 0, {"random 10"}},
    };
    for (const Case& c : kCases) {
        CodeRig r(c.expression);
        r.rig.game.players[13] = 40;
        r.rig.game.query_answers = {{62, 62}, {46, 46}, {31, 20}};
        r.rig.game.random_answers = {10};
        auto v = r.evaluate();
        ASSERT_TRUE(v.ok()) << c.name << ": " << v.error().text;
        EXPECT_EQ(*v, c.want) << c.name;
        EXPECT_EQ(r.rig.game.take_calls(), c.calls) << c.name;
    }
}

TEST(ScriptStatements, EventTests) {
    struct Case {
        const char* name;
        Code expression;
        // An empty value stands for code that runs outside a raise; the tests for the current
        // event then give 0.
        std::optional<Event> current;
        std::int32_t removed;
        std::int32_t want;
    };
    // Each opcode expects one event type and compares its operand with the event's second
    // argument, while the first must be 0. Opcode 30 compares both. Opcode 52 looks at the removed
    // object instead of the event, and that is 0 outside a removal, so an operand of 0 matches
    // there.
    const Case kCases[] = {
        {"28 outside a raise", Code().op(28).constant(3), std::nullopt, 0, 0},
        {"28 of its event", Code().op(28).constant(3), Event{5, 0, 3}, 0, 1},
        {"29 of its event", Code().op(29).constant(3), Event{5, 0, 3}, 0, 1},
        {"28 of another argument", Code().op(28).constant(4), Event{5, 0, 3}, 0, 0},
        {"28 of a first argument not 0", Code().op(28).constant(3), Event{5, 1, 3}, 0, 0},
        {"28 of another type", Code().op(28).constant(3), Event{6, 0, 3}, 0, 0},
        {"30 of both arguments", Code().op(30).constant(3).constant(4), Event{6, 3, 4}, 0, 1},
        {"33", Code().op(33).constant(2), Event{8, 0, 2}, 0, 1},
        {"39", Code().op(39).constant(2), Event{13, 0, 2}, 0, 1},
        {"40 leaves its second operand out", Code().op(40).constant(3).constant(9), Event{14, 0, 3}, 0, 1},
        {"41", Code().op(41).constant(3).constant(9), Event{15, 0, 3}, 0, 1},
        {"44", Code().op(44).constant(3).constant(9), Event{16, 0, 3}, 0, 1},
        {"52 outside the removal compares with 0", Code().op(52).constant(0), std::nullopt, 0, 1},
        {"52 of another object", Code().op(52).constant(7), std::nullopt, 0, 0},
        {"52 during the removal", Code().op(52).constant(7), Event{22, 0, 7}, 7, 1},
    };
    for (const Case& c : kCases) {
        CodeRig r(c.expression);
        // Both fields are set directly, so the expression is tested without a raise and without
        // any subscription.
        r.rig.engine.current_event = c.current;
        r.rig.engine.removed_object = c.removed;
        auto v = r.evaluate();
        ASSERT_TRUE(v.ok()) << c.name << ": " << v.error().text;
        EXPECT_EQ(*v, c.want) << c.name;
    }
}

TEST(ScriptStatements, ADeepExpressionIsEvaluatedWithoutRecursion) {
    Code chain;
    // The number of negations is odd, so the result is -5; losing or repeating one would turn the
    // sign. An evaluator that called itself for each operand would need some 20,000 nested calls
    // here.
    for (int i = 0; i < 20'001; ++i) chain.op(7);
    chain.constant(5);
    CodeRig r(chain);
    EXPECT_EQ(*r.evaluate(), -5);
}

// Listeners of the events the stores raise: each condition is a query (31) of the word,
// whose every evaluation is recorded.
std::vector<Code> listeners() {
    // Some of these words lie past the end of their lists. They read as 0, yet a condition may
    // still wait on them, and that makes a dropped store visible as "query 31 [0]".
    return {Code().op(31).player(3).end(), Code().op(31).global(100).end(), Code().op(31).static_word(2).end(),
            Code().op(31).static_word(9).end(), Code().op(31).local(9).end(), Code().op(31).global(30).end()};
}

TEST(ScriptStatements, StoresRaiseTheirEventEvenWhenDropped) {
    struct Case {
        const char* name;
        Code store;
        Calls calls;
    };
    // The value is stored before the event is raised, which is why the listener already sees the
    // 5. A store outside its list loses the value but still wakes the listener, which then reads
    // 0. For a game slot the value goes to the game, which names the event to raise; global 30
    // itself stays 0.
    const Case kCases[] = {
        {"player variable", Code().op(7).constant(5).to_player(3), {"set_player 3 5", "player 3", "query 31 [5]"}},
        {"global 100 of 71", Code().op(7).constant(5).to_global(100), {"query 31 [0]"}},
        {"static word", Code().op(7).constant(5).to_static(2), {"query 31 [5]"}},
        {"static word past the list", Code().op(7).constant(5).to_static(9), {"query 31 [0]"}},
        {"local 9 of 2", Code().op(7).constant(5).to_local(9), {"query 31 [0]"}},
        {"a game slot", Code().op(7).constant(5).op(31).constant(2),
         {"assign 31 [2] 5", "query 31 [0]"}},  // the game answers with (2, 0, 30)
        {"a game slot of two indexes", Code().op(7).constant(5).op(66).constant(2).constant(3),
         {"assign 66 [2,3] 5", "query 31 [0]"}},
        {"a discarded value", Code().op(7).constant(5).op(0), {}},
        {"destination 38", Code().op(7).constant(5).op(38), {}},
    };
    for (const Case& c : kCases) {
        Mission waiting;
        waiting.static_base = 1;
        waiting.local_count = 2;
        waiting.states = {State{Code().end(), listeners()}};
        CodeRig r(Code(c.store).end(), {waiting});
        // The listener runs mission 1 in slot 1; the store runs in its context.
        std::uint32_t none = 0;
        // `start` only sets the instance up; `schedule` then runs its entry and subscribes its
        // conditions. Without both steps the store would find no listener.
        ASSERT_TRUE(r.rig.engine.start(r.rig.image(), r.rig.game, 1, 0, 0, none).ok());
        ASSERT_TRUE(r.rig.engine.schedule(r.rig.image(), r.rig.game).ok());
        // Entering the state evaluates the conditions once. Those calls are dropped here so that
        // the comparison sees only what the store causes.
        r.rig.game.take_calls();
        r.rig.game.assign_event = Event{2, 0, 30};
        std::uint32_t pos = r.at;
        // The store has to run as slot 1: locals and static words are resolved against the running
        // instance, and only there do they name the words that the listener waits on.
        ASSERT_TRUE(r.rig.engine.execute(r.rig.image(), r.rig.game, 1, pos).ok()) << c.name;
        EXPECT_EQ(r.rig.game.take_calls(), c.calls) << c.name;
        // Index 100 or 9 must be refused and not make the list longer, because the sizes of the
        // lists are fixed by the script and the mission.
        EXPECT_EQ(r.rig.engine.globals.size(), 71u) << c.name;
        EXPECT_EQ(r.rig.engine.instances[1].locals.size(), 2u) << c.name;
    }
}

TEST(ScriptStatements, Jumps) {
    struct Case {
        const char* name;
        Code code;
        Calls calls;
    };
    // Distances count from the start of the jump word. To pass over mark(1) the word itself takes
    // 4 bytes and the mark 6 (an opcode and a constant of 5), which makes 10.
    const Case kCases[] = {
        // A jump word of 0 moves back to the word itself, whose first byte (0) ends the code.
        {"jump by 0", Code().op(3).word(0).then(mark(1)).end(), {}},
        {"jump over a statement", Code().op(3).word(10).then(mark(1)).then(mark(2)).end(), {marked(2)}},
        {"conditional jump taken on 0", Code().op(2).constant(0).word(10).then(mark(1)).then(mark(2)).end(), {marked(2)}},
        {"conditional jump not taken", Code().op(2).constant(7).word(10).then(mark(1)).then(mark(2)).end(),
         {marked(1), marked(2)}},
        {"opcode 61 is stepped over", Code().op(61).then(mark(1)).end(), {marked(1)}},
    };
    for (const Case& c : kCases) {
        CodeRig r(c.code);
        ASSERT_TRUE(r.execute().ok()) << c.name;
        EXPECT_EQ(r.rig.statements(), c.calls) << c.name;
    }

    // A jump backwards: a loop counting local 2 up to 3 (the store is 17 bytes, and the
    // jump word stands 12 bytes after it).
    Code loop = Code().op(7).op(13).local(2).constant(1).to_local(2)
                    .op(2).op(20).local(2).constant(3).word(-29)
                    .end();
    // Statement 2 jumps when its value is 0. The test is local 2 >= 3, so it jumps back at 1 and 2
    // and falls through at 3. The distance is -(17 + 12) = -29, back to the first byte of the
    // store.
    CodeRig r(loop);
    ASSERT_TRUE(r.execute().ok());
    EXPECT_EQ(r.rig.engine.instances[0].locals[2], 3);
}

TEST(ScriptStatements, HostStatements) {
    struct Case {
        const char* name;
        Code code;
        Calls calls;
        std::int32_t global30;
    };
    // A statement's result goes to the destination that follows its operands: 77 ends in global 30
    // in the first case and is dropped by opcode 0 in the third. Statement 21 has no destination,
    // so the code goes straight on after its operands.
    const Case kCases[] = {
        {"text, four values and a destination",
         Code().op(10).text("Ab").constant(1).constant(2).constant(3).constant(4).to_global(30),
         {"statement 10 [1,2,3,4] \"Ab\""}, 77},
        {"a destination alone", Code().op(37).to_global(30), {"statement 37 []"}, 37},
        {"an empty text", Code().op(10).text("").constant(1).constant(2).constant(3).constant(4).op(0),
         {"statement 10 [1,2,3,4]"}, 0},
        {"nine values and a slot", [] {
             Code c;
             c.op(50);
             for (int i = 1; i <= 9; ++i) c.constant(i);
             return c.op(31).constant(6);
         }(),
         {"statement 50 [1,2,3,4,5,6,7,8,9]", "assign 31 [6] 50"}, 0},
        {"no destination", Code().op(21).constant(1).constant(2).constant(3), {"statement 21 [1,2,3]"}, 0},
    };
    for (const Case& c : kCases) {
        CodeRig r(Code(c.code).end());
        r.rig.game.statement_results = {{10, 77}, {37, 37}, {50, 50}};
        ASSERT_TRUE(r.execute().ok()) << c.name;
        EXPECT_EQ(r.rig.game.take_calls(), c.calls) << c.name;
        EXPECT_EQ(r.rig.engine.globals[30], c.global30) << c.name;
    }
}

TEST(ScriptStatements, KillAndGoTo) {
    // Slot 1 runs mission 1. Statement 8 naming it goes on; naming the running instance
    // (local 0) ends the code at once.
    Mission other;
    other.states = {State{Code().end(), {}}};
    CodeRig r(Code().op(8).constant(instance_id(1, 1)).then(mark(1)).op(8).local(0).then(mark(2)).end(), {other});
    std::uint32_t none = 0;
    ASSERT_TRUE(r.rig.engine.start(r.rig.image(), r.rig.game, 1, 0, 0, none).ok());
    ASSERT_TRUE(r.rig.engine.schedule(r.rig.image(), r.rig.game).ok());
    ASSERT_TRUE(r.execute().ok());
    EXPECT_EQ(r.rig.statements(), (Calls{marked(1)}));
    // A killed instance stands at kFinished and not at kFree. The slot is given back by the
    // scheduler later, so code that is still running does not lose its instance underneath it.
    EXPECT_EQ(r.rig.engine.instances[1].status, kFinished);
    EXPECT_EQ(r.rig.engine.instances[0].status, kFinished);

    // Statement 9 makes the state pending and ends the code.
    CodeRig g(Code().go_to(1).then(mark(1)).end());
    // The new state is only noted in `next` and `next_index`. The instance is still in its old
    // state when the code ends, and the mark after the statement does not run.
    ASSERT_TRUE(g.execute().ok());
    EXPECT_TRUE(g.rig.statements().empty());
    EXPECT_EQ(g.rig.engine.instances[0].status, kPending);
    EXPECT_EQ(g.rig.engine.instances[0].next, g.rig.state(0, 1));
    EXPECT_EQ(g.rig.engine.instances[0].next_index, 1);

    // The mission number is a plain word in the code and not an expression. One that names no
    // mission ends the run with an error that gives the number.
    CodeRig bad(Code().op(1).word(-1).op(0).end());
    EXPECT_EQ(bad.execute().error().text, "bad mission -1");
}

TEST(ScriptStatements, StatementBound) {
    Code fits;
    // Opcode 61 does nothing but counts as a step. With the end that makes 1,048,575 + 1 =
    // 1,048,576 steps, the most that one call may take.
    for (int i = 0; i < 1'048'575; ++i) fits.op(61);
    CodeRig ok(fits.end());
    EXPECT_TRUE(ok.execute().ok());

    Code too_long;
    // One more step than above. The end does follow, but the bound is reached before it, so the
    // error depends on the count and not on whether the code would have ended.
    for (int i = 0; i < 1'048'576; ++i) too_long.op(5);
    CodeRig failing(too_long.end());
    EXPECT_EQ(failing.execute().error().text, "statement stream does not end");

    // A statement 3 jumping to itself reaches the bound too.
    CodeRig spinning(Code().op(3).word(-1));
    // The distance -1 leads from the jump word back to its own opcode. The bound thus covers code
    // that goes round as well as code that is long.
    EXPECT_EQ(spinning.execute().error().text, "statement stream does not end");
}

TEST(ScriptStatements, CodeThatNestsWithoutEnd) {
    // Each instance's entry kills its parent, starts a new instance and stores a global
    // that mission 1 listens to: the nested scheduler frees the killed slots and the new
    // instances take them again, each entry one level deeper than the last.
    Mission restarting;
    restarting.states = {State{Code().op(8).local(1).op(1).word(0).op(0).op(7).constant(1).to_global(9).end(), {}}};
    Mission listening;
    listening.states = {State{Code().end(), {Code().global(9).end()}}};
    EngineRig rig({restarting, listening});
    std::uint32_t none = 0;
    // The listener must be waiting before the chain begins, because it is the raise on global 9
    // that starts the nested scheduler inside an entry.
    ASSERT_TRUE(rig.engine.start(rig.image(), rig.game, 1, 0, 0, none).ok());
    ASSERT_TRUE(rig.engine.schedule(rig.image(), rig.game).ok());
    // The error from the innermost level has to come back through every level above it to the
    // first launch; the depth limit stops the chain before the native stack runs out.
    EXPECT_EQ(rig.launch(0).error().text, "script code nests too deeply");
}

TEST(ScriptStatements, OneRaiseIsBoundedOverAllItsNesting) {
    // Slot 0, woken by global 5, stores global 6 in a loop; each store wakes slot 1, whose
    // body runs 2,000 statements. No call reaches its own bound and nothing nests deeply,
    // yet the raise would run about a billion statements: it stops with a text instead,
    // and the next raise starts afresh.
    Code storm = Code().global(5);
    // The distance -12 covers the opcode 3 and the 11 bytes of the store before it, so the loop
    // repeats the store without evaluating the condition again.
    storm.op(7).constant(1).to_global(6).op(3).word(-12);
    Code busy = Code().global(6);
    // Each waking costs 2,001 steps with the end. The loop takes two steps a round and would reach
    // its own bound only after 524,288 rounds, which makes about 1.05 billion steps in all; the
    // limit of 4,194,304 is reached after some 2,100 rounds.
    for (int i = 0; i < 2'000; ++i) busy.op(61);  // no statement: stepped over, counted
    busy.end();
    Mission storming;
    storming.states = {State{Code().end(), {storm}}};
    Mission working;
    working.states = {State{Code().end(), {busy}}};
    Mission witness;
    witness.states = {State{Code().end(), {Code().global(9).then(mark(1)).end()}}};
    EngineRig rig({storming, working, witness});
    // Launching in order gives the three missions slots 0, 1 and 2. The globals are still 0, so
    // all of them only wait.
    for (std::uint64_t m = 0; m < 3; ++m) ASSERT_TRUE(rig.launch(m).ok()) << m;

    auto stopped = rig.engine.set_global(rig.image(), rig.game, 5, 1);
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.error().text, "script code does not finish within 4194304 steps");
    // Takes what was recorded up to the stop, so that the next comparison sees the second raise
    // alone.
    rig.statements();
    // The count of steps must begin again even though the raise before it failed. If it were kept,
    // this raise would be over the limit at once and the witness would not run.
    ASSERT_TRUE(rig.engine.set_global(rig.image(), rig.game, 9, 1).ok());
    EXPECT_EQ(rig.statements(), (Calls{marked(1)}));
}

}  // namespace
}  // namespace orv_core::script::engine
