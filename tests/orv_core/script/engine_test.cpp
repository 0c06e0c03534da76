#include "orv_core/script/engine.hpp"

#include "support/script/engine_rig.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace orv_core::script::engine {
namespace {

using orv_test::script::Code;
using orv_test::script::EngineRig;
using orv_test::script::Mission;
using orv_test::script::State;
using Calls = std::vector<std::string>;

// Host statement 20 with a constant: a mark in the recorded calls.
Code mark(std::int32_t n) { return Code().op(20).constant(n); }
std::string marked(std::int32_t n) { return "statement 20 [" + std::to_string(n) + "]"; }

Mission idle_mission() {
    Mission m;
    m.states = {State{Code().end(), {}}};
    return m;
}

TEST(ScriptEngine, InstanceIds) {
    EXPECT_EQ(instance_id(0, 0), 0);
    EXPECT_EQ(instance_id(1, 3), 65'539);
    EXPECT_EQ(instance_id(32'767, 149), 0x7FFF0095);
    // From generation 32,768 on an id is negative; its low 16 bits still name the slot.
    EXPECT_EQ(instance_id(32'768, 3), std::numeric_limits<std::int32_t>::min() + 3);
    EXPECT_EQ(instance_id(0xFFFF, 0), -65'536);
    EXPECT_EQ(slot_of(instance_id(32'768, 3)), 3u);
    EXPECT_EQ(slot_of(-65'536 + 7), 7u);
}

TEST(ScriptEngine, NewEngine) {
    EngineRig rig({idle_mission()}, 12);
    EXPECT_EQ(rig.engine.globals, std::vector<std::int32_t>(71, 0));
    EXPECT_EQ(rig.engine.statics, std::vector<std::int32_t>(12, 0));
    EXPECT_EQ(rig.engine.instances, std::vector<Instance>(150));
    EXPECT_TRUE(rig.engine.subscriptions.empty());
    EXPECT_EQ(rig.engine.menu, menu::Menu{});
}

// Mission 0 starts mission 1 with two parameters that are queries, keeps the new id in
// global 20, then stores 1 in global 21. Mission 1 stores its parameters in locals 2, 3.
std::vector<Mission> starter(std::int32_t local_count) {
    Mission parent;
    parent.states = {State{Code()
                               .op(1).word(1).op(31).constant(7).op(31).constant(8).to_global(20)
                               .op(7).constant(1).to_global(21)
                               .end(),
                           {}}};
    Mission child;
    child.param_count = 2;
    child.params = Code().to_local(2).to_local(3);
    child.local_count = local_count;
    child.states = {State{Code().end(), {}}};
    return {parent, child};
}

TEST(ScriptEngine, StartStoresTheIdAndTheParameters) {
    EngineRig rig(starter(4));
    rig.game.query_answers[31] = 44;
    ASSERT_TRUE(rig.launch(0).ok());
    const Instance& child = rig.engine.instances[1];
    EXPECT_EQ(rig.engine.globals[20], instance_id(1, 1));
    EXPECT_EQ(rig.engine.globals[21], 1);
    EXPECT_EQ(child.locals, (std::vector<std::int32_t>{instance_id(1, 1), instance_id(1, 0), 44, 44}));
    EXPECT_EQ(child.status, kWaiting);
    EXPECT_EQ(child.mission, 1u);
    EXPECT_EQ(rig.game.take_calls(), (Calls{"query 31 [7]", "query 31 [8]"}));
}

TEST(ScriptEngine, StartWithEveryOtherSlotBusy) {
    EngineRig rig(starter(4));
    for (std::size_t s = 1; s < kSlots; ++s) rig.engine.instances[s].status = kWaiting;
    rig.engine.globals[20] = 99;
    ASSERT_TRUE(rig.launch(0).ok());
    // The id 0 is stored, the parameters are stepped over unevaluated, and the statement
    // after them runs.
    EXPECT_EQ(rig.engine.globals[20], 0);
    EXPECT_EQ(rig.engine.globals[21], 1);
    EXPECT_TRUE(rig.game.take_calls().empty());
}

TEST(ScriptEngine, ClaimedLocals) {
    struct Case {
        std::int32_t declared;
        std::size_t size;
    };
    constexpr Case kCases[] = {{0, 2}, {1, 2}, {-3, 2}, {2, 2}, {5, 5}};
    for (const Case& c : kCases) {
        Mission m = idle_mission();
        m.local_count = c.declared;
        EngineRig rig({m});
        rig.engine.instances[0].generation = 6;
        auto slot = rig.engine.claim(rig.image(), 0, 1234);
        ASSERT_TRUE(slot.ok() && *slot == 0u) << c.declared;
        const Instance& in = rig.engine.instances[0];
        ASSERT_EQ(in.locals.size(), c.size) << c.declared;
        EXPECT_EQ(in.locals[0], instance_id(7, 0)) << c.declared;
        EXPECT_EQ(in.locals[1], 1234) << c.declared;
        EXPECT_EQ(in.status, kPending);
        EXPECT_EQ(in.state_index, -1);
        EXPECT_EQ(in.next_index, -1);
        EXPECT_FALSE(in.next.has_value());
    }

    // A record that declares more local words than any mission needs is refused.
    Mission huge = idle_mission();
    huge.local_count = std::numeric_limits<std::int32_t>::max();
    EngineRig rig({huge});
    EXPECT_EQ(rig.engine.claim(rig.image(), 0, 0).error().text, "mission 0 declares 2147483647 local words");
    // No slot free: none.
    EngineRig full({idle_mission()});
    for (Instance& in : full.engine.instances) in.status = kWaiting;
    EXPECT_FALSE(full.engine.claim(full.image(), 0, 0)->has_value());
    // A saved list past 65,536 slots: the slots past them have no id of their own and are
    // never claimed.
    full.engine.instances.resize(65'537, [] { Instance waiting; waiting.status = kWaiting; return waiting; }());
    full.engine.instances.back().status = kFree;
    EXPECT_FALSE(full.engine.claim(full.image(), 0, 0)->has_value());
}

// Mission 0 waits on global 5 (its condition also reads global 6); mission 1 does the
// same and has exit state 1, whose entry marks 1.
std::vector<Mission> killable() {
    Mission plain;
    plain.states = {State{Code().end(), {Code().global(5).then(mark(0)).end()}}};
    Mission with_exit = plain;
    with_exit.exit_state = 1;
    with_exit.states.push_back(State{mark(1).end(), {}});
    return {plain, with_exit};
}

TEST(ScriptEngine, Kill) {
    struct Case {
        const char* name;
        std::uint64_t mission;
        std::int32_t status;       // the slot's status before the kill
        std::int32_t generation;   // added to the id's generation
        std::size_t id_slot;       // the slot the id names
        std::int32_t want_status;  // right after the kill
        std::uint16_t want_generation;
        bool subscribed;           // subscriptions left after the kill
    };
    const Case kCases[] = {
        {"exit state -1", 0, kWaiting, 0, 0, kFinished, 2, false},
        {"an exit state", 1, kWaiting, 0, 0, kKilled, 1, false},
        {"a stale generation", 0, kWaiting, -1, 0, kWaiting, 1, true},
        {"the next generation", 0, kWaiting, 1, 0, kWaiting, 1, true},
        {"another slot", 0, kWaiting, 0, 1, kWaiting, 1, true},
        {"a killed instance", 1, kKilled, 0, 0, kKilled, 1, true},
        {"a finished instance", 0, kFinished, 0, 0, kFinished, 1, true},
        {"a running instance", 0, kRunning, 0, 0, kFinished, 2, false},
        {"an instance entering", 1, kEntering, 0, 0, kKilled, 1, false},
    };
    for (const Case& c : kCases) {
        EngineRig rig(killable());
        ASSERT_TRUE(rig.launch(c.mission).ok()) << c.name;
        ASSERT_FALSE(rig.engine.subscriptions.empty()) << c.name;
        rig.engine.instances[0].status = c.status;
        const std::int32_t id = instance_id(static_cast<std::uint16_t>(1 + c.generation), c.id_slot);
        ASSERT_TRUE(rig.engine.kill(rig.image(), rig.game, id).ok()) << c.name;
        const Instance& in = rig.engine.instances[0];
        EXPECT_EQ(in.status, c.want_status) << c.name;
        EXPECT_EQ(in.generation, c.want_generation) << c.name;
        EXPECT_EQ(!rig.engine.subscriptions.empty(), c.subscribed) << c.name;
        EXPECT_EQ(in.state.has_value(), c.subscribed) << c.name;
    }
}

TEST(ScriptEngine, KilledInstancesRunTheirExitStateThenFree) {
    // Exit state -1: the generation changes at once; the next pass frees the slot.
    EngineRig plain(killable());
    const std::int32_t first = *plain.launch(0);
    ASSERT_TRUE(plain.engine.kill(plain.image(), plain.game, first).ok());
    EXPECT_NE(instance_id(plain.engine.instances[0].generation, 0), first);
    ASSERT_TRUE(plain.engine.schedule(plain.image(), plain.game).ok());
    EXPECT_EQ(plain.engine.instances[0].status, kFree);
    EXPECT_TRUE(plain.engine.instances[0].locals.empty());

    // With an exit state the id stays valid until its entry code has run and the slot is
    // freed; the exit state's conditions are not subscribed.
    EngineRig exiting(killable());
    const std::int32_t id = *exiting.launch(1);
    ASSERT_TRUE(exiting.engine.kill(exiting.image(), exiting.game, id).ok());
    EXPECT_EQ(instance_id(exiting.engine.instances[0].generation, 0), id);
    EXPECT_TRUE(exiting.statements().empty());
    ASSERT_TRUE(exiting.engine.schedule(exiting.image(), exiting.game).ok());
    EXPECT_EQ(exiting.statements(), (Calls{marked(1)}));
    EXPECT_EQ(exiting.engine.instances[0].status, kFree);
    EXPECT_EQ(exiting.engine.instances[0].generation, 1);
    EXPECT_TRUE(exiting.engine.subscriptions.empty());
}

TEST(ScriptEngine, SchedulerServesTheHighestStatusThenTheLowestSlot) {
    // Mission 0's state 0 marks 0 on entry; mission 1's exit state marks 1.
    std::vector<Mission> missions = killable();
    missions[0].states[0].entry = mark(0).end();

    EngineRig rig(missions);
    std::uint32_t none = 0;
    ASSERT_TRUE(rig.engine.start(rig.image(), rig.game, 0, 0, 0, none).ok());  // slot 0: status 4
    ASSERT_TRUE(rig.engine.claim(rig.image(), 1, 0).ok());                   // slot 1
    rig.engine.instances[1].status = kKilled;
    ASSERT_TRUE(rig.engine.schedule(rig.image(), rig.game).ok());
    EXPECT_EQ(rig.statements(), (Calls{marked(1), marked(0)}));

    // Two pending slots: in slot order (slot 2's mission marks 2, slot 3's marks 3).
    std::vector<Mission> two(4, idle_mission());
    two[2].states[0].entry = mark(2).end();
    two[3].states[0].entry = mark(3).end();
    EngineRig pair(two);
    for (std::size_t s = 0; s < 2; ++s) pair.engine.instances[s].status = kWaiting;
    for (std::uint64_t m : {3, 2}) {
        std::uint32_t at = 0;
        ASSERT_TRUE(pair.engine.start(pair.image(), pair.game, m, 0, 0, at).ok());
    }
    ASSERT_TRUE(pair.engine.schedule(pair.image(), pair.game).ok());
    EXPECT_EQ(pair.statements(), (Calls{marked(3), marked(2)}));
}

TEST(ScriptEngine, ConditionsAreCheckedOnceInOrderOnEntry) {
    Mission m;
    m.states = {State{mark(9).end(),
                      {Code().constant(1).then(mark(0)).end(), Code().constant(0).then(mark(1)).end(),
                       Code().constant(2).then(mark(2)).end()}}};
    EngineRig rig({m});
    ASSERT_TRUE(rig.launch(0).ok());
    EXPECT_EQ(rig.statements(), (Calls{marked(9), marked(0), marked(2)}));
    EXPECT_EQ(rig.engine.instances[0].status, kWaiting);
    EXPECT_EQ(rig.engine.instances[0].state, rig.state(0, 0));
    EXPECT_EQ(rig.engine.instances[0].state_index, 0);
}

TEST(ScriptEngine, SchedulerThatDoesNotSettle) {
    Mission m;
    m.states = {State{Code().go_to(0).end(), {}}};
    EngineRig rig({m});
    EXPECT_EQ(rig.launch(0).error().text, "the script scheduler does not settle");
}

TEST(ScriptEngine, AConditionReadingAGlobalTwiceSubscribesTwice) {
    Mission m;
    m.states = {State{Code().end(), {Code().op(13).global(9).global(9).then(Code().op(20).global(9)).end()}}};
    EngineRig rig({m});
    ASSERT_TRUE(rig.launch(0).ok());
    EXPECT_EQ(rig.engine.subscriptions, (Subscriptions{{{2, 0, 9, 0, 0}, 2}}));
    ASSERT_TRUE(rig.engine.set_global(rig.image(), rig.game, 9, 3).ok());
    EXPECT_EQ(rig.statements(), (Calls{"statement 20 [3]", "statement 20 [3]"}));
}

TEST(ScriptEngine, SubscriptionKeys) {
    struct Case {
        const char* name;
        Code condition;
        SubscriptionKey want;
    };
    // Slot 0 runs mission 1, whose record is the second one; its static base is 2.
    const Case kCases[] = {
        {"player variable", Code().player(13), {1, 0, 13, 0, 0}},
        {"static word", Code().static_word(4), {3, 0, 4, 0, 0}},  // first: patched below
        {"local word", Code().local(5), {4, 0, 5, 0, 0}},
        {"event test 28", Code().op(28).constant(3), {5, 0, 3, 0, 0}},
        {"event test 30", Code().op(30).constant(3).constant(4), {6, 3, 4, 0, 0}},
        {"event test 40 (second operand unused)", Code().op(40).constant(3).constant(4), {14, 0, 3, 0, 0}},
        {"query 32", Code().op(32).constant(2).constant(-5), {7, 2, -5, 0, 0}},
        {"query 62", Code().op(62).constant(8), {23, 0, 8, 0, 0}},
        {"query 66", Code().op(66).constant(8).constant(9), {24, 8, 9, 0, 0}},
    };
    for (const Case& c : kCases) {
        Mission m;
        m.static_base = 2;
        m.states = {State{Code().end(), {Code(c.condition).end()}}};
        EngineRig rig({idle_mission(), m}, 8);
        std::uint32_t at = 0;
        ASSERT_TRUE(rig.engine.start(rig.image(), rig.game, 1, 0, 0, at).ok()) << c.name;
        ASSERT_TRUE(rig.engine.schedule(rig.image(), rig.game).ok()) << c.name;
        SubscriptionKey want = c.want;
        if (want.type == 3) want.first = static_cast<std::int32_t>(rig.loaded.built.layout.missions[1]);
        EXPECT_EQ(rig.engine.subscriptions, (Subscriptions{{want, 1}})) << c.name;
    }

    // The walk follows an expression by its opcodes: an operator's operands one by one,
    // every leaf and every byte that is no expression as five bytes. Here the bytes 0x44
    // and 0 are each stepped over with the word after them, and the walk ends on global 11
    // (global 12 follows the expression). The code lies in a state that is never entered.
    Mission m;
    m.states = {State{Code().end(), {}},
                State{Code().op(13).op(0x44).word(0x04030201).op(13).op(0).word(7).global(11).global(12), {}}};
    EngineRig rig({m});
    ASSERT_TRUE(rig.launch(0).ok());
    const std::uint32_t code = *rig.loaded.built.layout.entries[0][1];
    ASSERT_TRUE(rig.engine.walk(rig.image(), rig.game, code, 0, 2, true).ok());
    EXPECT_EQ(rig.engine.subscriptions, (Subscriptions{{{2, 0, 11, 0, 2}, 1}}));
    ASSERT_TRUE(rig.engine.walk(rig.image(), rig.game, code, 0, 2, false).ok());
    EXPECT_TRUE(rig.engine.subscriptions.empty());
}

TEST(ScriptEngine, RaisingAnUnheardEventDoesNotSchedule) {
    Mission waiting;
    waiting.states = {State{Code().end(), {Code().global(5).then(mark(5)).end()}}};
    EngineRig rig({waiting, idle_mission()});
    ASSERT_TRUE(rig.launch(0).ok());
    std::uint32_t at = 0;
    ASSERT_TRUE(rig.engine.start(rig.image(), rig.game, 1, 0, 0, at).ok());

    ASSERT_TRUE(rig.engine.raise(rig.image(), rig.game, {2, 0, 6}).ok());
    EXPECT_EQ(rig.engine.instances[1].status, kPending);
    // A heard event runs the scheduler after its conditions, even one that does not hold.
    ASSERT_TRUE(rig.engine.raise(rig.image(), rig.game, {2, 0, 5}).ok());
    EXPECT_EQ(rig.engine.instances[1].status, kWaiting);
    EXPECT_TRUE(rig.statements().empty());
}

std::vector<std::string> queries(EngineRig& rig) {
    std::vector<std::string> out;
    for (std::string& call : rig.game.take_calls())
        if (call.rfind("query ", 0) == 0) out.push_back(std::move(call));
    return out;
}

TEST(ScriptEngine, RaiseRunsTheListenersCollectedBeforeAnyRuns) {
    // Slot 0 listens to global 5; its body starts mission 1 and stores global 9, which an
    // instance of mission 2 (slot 1) listens to: the nested raise runs the scheduler,
    // which enters mission 1's state (its condition, a query of global 5, is checked on
    // entry) and subscribes it to global 5 too. That listener was not collected by the
    // outer raise: its condition runs again only at the next raise.
    Mission first;
    first.states = {State{Code().end(),
                          {Code().global(5).op(1).word(1).op(0).op(7).constant(1).to_global(9).go_to(1).end()}},
                    State{Code().end(), {}}};
    Mission later;
    later.states = {State{Code().end(), {Code().op(31).global(5).end()}}};
    Mission bystander;
    bystander.states = {State{Code().end(), {Code().global(9).end()}}};
    EngineRig rig({first, later, bystander});
    ASSERT_TRUE(rig.launch(0).ok());
    std::uint32_t at = 0;
    ASSERT_TRUE(rig.engine.start(rig.image(), rig.game, 2, 0, 0, at).ok());
    ASSERT_TRUE(rig.engine.schedule(rig.image(), rig.game).ok());

    ASSERT_TRUE(rig.engine.set_global(rig.image(), rig.game, 5, 1).ok());
    EXPECT_EQ(queries(rig), (Calls{"query 31 [1]"}));
    EXPECT_EQ(rig.engine.instances[2].status, kWaiting);
    ASSERT_TRUE(rig.engine.set_global(rig.image(), rig.game, 5, 2).ok());
    EXPECT_EQ(queries(rig), (Calls{"query 31 [2]"}));
}

TEST(ScriptEngine, RaiseRestoresTheCurrentEventAfterAnError) {
    Mission m;
    m.states = {State{Code().end(), {Code().op(31).global(5).go_to(7).end()}}};
    EngineRig rig({m});
    ASSERT_TRUE(rig.launch(0).ok());
    rig.game.query_answers[31] = 1;
    const Event outer{23, 0, 1};
    rig.engine.current_event = outer;
    auto raised = rig.engine.raise(rig.image(), rig.game, {2, 0, 5});
    ASSERT_FALSE(raised.ok());
    EXPECT_EQ(rig.engine.current_event, outer);
}

// Conditions that mark the tick events: player variables 5 to 11 read as 1.
EngineRig ticking() {
    std::vector<Code> conditions;
    for (std::int32_t v = 5; v <= 11; ++v) conditions.push_back(Code().player(v).then(mark(v)).end());
    Mission m;
    m.states = {State{Code().end(), conditions}};
    EngineRig rig({m});
    for (std::int32_t v = 5; v <= 11; ++v) rig.game.players[v] = 1;
    EXPECT_TRUE(rig.launch(0).ok());
    rig.statements();
    return rig;
}

TEST(ScriptEngine, TimeTicks) {
    constexpr std::uint32_t D = 1'187'100;
    constexpr std::uint32_t kLastHour = 24 * kPerHour;  // 4,294,944,000: below 2^32
    struct Step {
        std::uint32_t day, time;
        std::vector<std::int32_t> raised;
        std::array<std::uint32_t, 4> timers;  // day, second, minute, hour marks after it
    };
    const Step kSteps[] = {
        {D, 0, {5, 6, 7}, {D, kPerSecond, kPerMinute, kPerHour}},
        {D, kPerSecond - 1, {}, {D, kPerSecond, kPerMinute, kPerHour}},
        {D, kPerSecond, {5}, {D, 2 * kPerSecond, kPerMinute, kPerHour}},
        {D, kPerMinute + 7, {5, 6}, {D, 61 * kPerSecond, 2 * kPerMinute, kPerHour}},
        {D, kPerHour, {5, 6, 7}, {D, 3601 * kPerSecond, 61 * kPerMinute, 2 * kPerHour}},
        // The 24th hour mark raises once; every next mark would lie past 2^32.
        {D, kLastHour, {5, 6, 7}, {D, kNoMark, kNoMark, kNoMark}},
        {D, 0xFFFFFFFF, {}, {D, kNoMark, kNoMark, kNoMark}},
        // A new day's first tick raises all three, whatever the time.
        {D + 1, 5 * kPerHour + 1, {5, 6, 7}, {D + 1, 18001 * kPerSecond, 301 * kPerMinute, 6 * kPerHour}},
        // An earlier day changes nothing but what the marks say.
        {D, 6 * kPerHour, {5, 6, 7}, {D + 1, 21601 * kPerSecond, 361 * kPerMinute, 7 * kPerHour}},
    };
    EngineRig rig = ticking();
    for (const Step& s : kSteps) {
        ASSERT_TRUE(rig.engine.time_ticks(rig.image(), rig.game, s.day, s.time).ok());
        Calls want;
        for (std::int32_t v : s.raised) want.push_back(marked(v));
        EXPECT_EQ(rig.statements(), want) << s.day << " " << s.time;
        EXPECT_EQ((std::array<std::uint32_t, 4>{rig.engine.timers[0], rig.engine.timers[1], rig.engine.timers[2],
                                                 rig.engine.timers[3]}),
                  s.timers)
            << s.day << " " << s.time;
    }
}

TEST(ScriptEngine, DayTicks) {
    constexpr std::uint32_t kWeekDay = 1'187'067;  // 7 x 169,581
    struct Step {
        std::uint32_t day;
        std::vector<std::int32_t> raised;
        std::array<std::uint32_t, 4> marks;  // day, week, 28-day, year
    };
    const Step kSteps[] = {
        {kWeekDay - 1, {8, 9, 10, 11}, {kWeekDay, kWeekDay, 1'187'088, 1'187'345}},
        {kWeekDay, {8, 9}, {kWeekDay + 1, kWeekDay + 7, 1'187'088, 1'187'345}},
        {kWeekDay, {}, {kWeekDay + 1, kWeekDay + 7, 1'187'088, 1'187'345}},
        {1'187'088, {8, 9, 10}, {1'187'089, 1'187'095, 1'187'116, 1'187'345}},
    };
    EngineRig rig = ticking();
    for (const Step& s : kSteps) {
        ASSERT_TRUE(rig.engine.day_ticks(rig.image(), rig.game, s.day).ok());
        Calls want;
        for (std::int32_t v : s.raised) want.push_back(marked(v));
        EXPECT_EQ(rig.statements(), want) << s.day;
        EXPECT_EQ((std::array<std::uint32_t, 4>{rig.engine.timers[4], rig.engine.timers[5], rig.engine.timers[6],
                                                 rig.engine.timers[7]}),
                  s.marks)
            << s.day;
    }
}

TEST(ScriptEngine, StaticWordsAndMissionKeys) {
    Mission based = idle_mission();
    based.static_base = 3;
    EngineRig rig({idle_mission(), based}, 6);
    rig.engine.instances[0].mission = 1;
    rig.engine.instances[1].mission = 0;  // no Static base
    rig.engine.instances[2].mission = 9;  // no such mission
    struct Case {
        std::size_t slot;
        std::int32_t n;
        std::optional<std::size_t> want;
    };
    const Case kCases[] = {{0, 0, 3}, {0, 2, 5}, {0, 3, std::nullopt}, {0, -3, 0}, {0, -4, std::nullopt},
                           {1, 0, std::nullopt}, {150, 0, std::nullopt}};
    for (const Case& c : kCases) {
        auto index = rig.engine.static_word(rig.image(), c.slot, c.n);
        ASSERT_TRUE(index.ok()) << c.slot << " " << c.n;
        EXPECT_EQ(*index, c.want) << c.slot << " " << c.n;
    }
    EXPECT_EQ(rig.engine.static_word(rig.image(), 2, 0).error().text, "no mission 9");

    EXPECT_EQ(rig.engine.mission_key(rig.image(), 0), rig.loaded.built.layout.missions[1]);
    EXPECT_EQ(rig.engine.mission_key(rig.image(), 2), 0u);
    EXPECT_EQ(rig.engine.mission_key(rig.image(), 150), 0u);
}

TEST(ScriptEngine, CameraChangedPulsesGlobalZeroWithFour) {
    Mission m;
    m.states = {State{Code().end(), {Code().op(21).global(0).constant(4).then(mark(4)).end()}}};
    EngineRig rig({m});
    ASSERT_TRUE(rig.launch(0).ok());
    ASSERT_TRUE(rig.engine.camera_changed(rig.image(), rig.game).ok());
    EXPECT_EQ(rig.statements(), (Calls{marked(4)}));
    EXPECT_EQ(rig.engine.globals[0], 0);

    // An engine without globals still raises.
    rig.engine.globals.clear();
    ASSERT_TRUE(rig.engine.camera_changed(rig.image(), rig.game).ok());
}

TEST(ScriptEngine, SlotsThatASaveNamesButDoesNotHold) {
    // A subscription of slot 5,000 and one of a condition past the state's count are
    // skipped; a raise still runs the others.
    Mission m;
    m.states = {State{Code().end(), {Code().global(5).then(mark(5)).end()}}};
    EngineRig rig({m});
    ASSERT_TRUE(rig.launch(0).ok());
    rig.engine.subscriptions[{2, 0, 5, 5000, 0}] = 1;
    rig.engine.subscriptions[{2, 0, 5, 0, 3}] = 1;
    ASSERT_TRUE(rig.engine.set_global(rig.image(), rig.game, 5, 1).ok());
    EXPECT_EQ(rig.statements(), (Calls{marked(5)}));
    // A kill of an id naming a slot past a shortened list does nothing.
    rig.engine.instances.resize(3);
    EXPECT_TRUE(rig.engine.kill(rig.image(), rig.game, instance_id(1, 7)).ok());
}

}  // namespace
}  // namespace orv_core::script::engine
