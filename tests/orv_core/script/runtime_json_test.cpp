/*
 * Pins the JSON form of the script runtime in both directions: the exact text written, the shapes
 * the readers accept, and the wording and column of their refusals. Values go out through
 * `compact`, texts come in through `parse`, and `error_of` turns a read into text that a table can
 * compare. The round trip plays a runtime for a while, writes it, reads it back and compares the
 * whole. The last tests put a saved engine into a rig and run it, which shows that what was read
 * also behaves as expected.
 */
#include "orv_core/script/run.hpp"

#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"

#include "support/script/engine_rig.hpp"
#include "support/script/recording_game.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv_core::script {
namespace {

using engine::Engine;
using engine::Instance;
using engine::Subscriptions;
using menu::Entry;
using orv_test::script::Code;
using orv_test::script::EngineRig;
using orv_test::script::Mission;
using orv_test::script::State;

// Takes the reader as a function pointer, so that an Entry, a Line or a Menu can be read as a
// whole document without an Engine around it. The Result holds either the value or an error with a
// text.
template <class T>
Result<T> parse(std::string_view text, Result<T> (*read)(json::Reader&)) {
    return json::read_document<T>(text, read);
}

// A writer that fails is reported here through EXPECT and gives an empty string, so the caller
// still gets a value to compare and the test goes on to its own check instead of reading a failed
// result.
template <class T, class Write>
std::string compact(const T& value, Write write) {
    json::Writer w(json::Writer::Style::Compact);
    write(w, value);
    auto text = w.text();
    EXPECT_TRUE(text.ok());
    return text.ok() ? *text : std::string();
}

// A read that succeeds gives "(read)", which matches no refusal text, so a case that is accepted
// by mistake shows up as an ordinary mismatch in the table.
std::string error_of(auto result) { return result.ok() ? "(read)" : result.error().text; }

TEST(ScriptRuntimeJson, TheWrittenForm) {
    Engine e;
    e.globals = {1, -2};
    Instance in;
    in.status = 1;
    // `next` is left unset while `state` is 40, so the expected text holds one optional with a
    // number and one written as null.
    in.generation = 3;
    in.state = 40;
    in.state_index = 0;
    in.next_index = -1;
    in.mission = 2;
    in.locals = {196'608, 0};
    // The second instance keeps its defaults. Its absent state is still written as a null key, so
    // every instance in the list has the same eight keys.
    e.instances = {in, Instance{}};
    // The last timer has all 32 bits set and must come out as 4294967295: the timers are written
    // as unsigned numbers, where a signed word would give -1.
    e.timers = {1, 2, 3, 4, 5, 6, 7, 0xFFFFFFFF};
    // The keys are given in descending order and the text has them ascending, the key that begins
    // with 1 first. The order written depends on the keys alone and not on the order of
    // subscribing.
    e.subscriptions = {{{2, 0, 9, 0, 1}, 2}, {{1, 0, 5, 0, 0}, 1}};
    e.menu.active = true;
    e.menu.words = {4, 5, 6};
    e.menu.header = Entry{7, {1, 2, 3}, -1, 0, {8, 0}};
    e.menu.lines = {{Entry{9, {}, -1, 0, {}}, true}};
    // The answers are filled only to show that they are left out: the expected menu text ends with
    // `selected` and has no key for them.
    e.menu.answers = {Entry{10, {}, 0, 0, {}}};
    EXPECT_EQ(compact(e, [](json::Writer& w, const Engine& v) { v.write_json(w); }),
              R"({"globals":[1,-2],"statics":[],)"
              R"("instances":[{"status":1,"generation":3,"state":40,"state_index":0,"next":null,"next_index":-1,)"
              R"("mission":2,"locals":[196608,0]},{"status":0,"generation":0,"state":null,"state_index":0,)"
              R"("next":null,"next_index":0,"mission":0,"locals":[]}],)"
              R"("timers":[1,2,3,4,5,6,7,4294967295],)"
              R"("subscriptions":[[[1,0,5,0,0],1],[[2,0,9,0,1],2]],)"
              R"("menu":{"active":true,"screen":0,"title":0,"words":[4,5,6],"timer":0,"timed":false,)"
              R"("header":{"code":7,"words":[1,2,3],"flags":-1,"ship":0,"extra":[8,0]},"entries":[],)"
              R"("lines":[{"entry":{"code":9,"words":[0,0,0],"flags":-1,"ship":0,"extra":[0,0]},"new":true}],)"
              R"("rebuild":false,"selected":[]}})");

    // An absent runtime is null, and null reads as none.
    EXPECT_EQ(compact(std::optional<run::Scripts>{}, [](json::Writer& w, const auto& v) { run::write_json(w, v); }),
              "null");
    // A null is a successful read of an empty optional and not an error, hence the two separate
    // checks.
    auto none = json::read_document<std::optional<run::Scripts>>("null", run::read_optional);
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->has_value());
}

// A runtime after some play: instances in their states, subscriptions, a menu with
// lines, entries and choices, timers, journals.
run::Scripts runtime_in_use(const Image& image) {
    // Each entry point is called once so that its effects land in the saved parts. The lines after
    // the calls set a journal's period, a record and a static word directly, so these hold values
    // other than their defaults whatever the scripts did. The image must have at least three
    // journals and two static words for the indexes used here.
    run::Scripts s = run::Scripts::create(image);
    orv_test::script::RecordingGame game;
    EXPECT_TRUE(s.new_game(image, game, 1'187'400, {}, true).ok());
    EXPECT_TRUE(s.time(image, game, 1'187'400, 5'000'000).ok());
    EXPECT_TRUE(s.daily(image, game, 1'187'400, {}, true).ok());
    EXPECT_TRUE(s.select(image, game, 1'187'400, Entry{menu::kFirstBuiltIn, {1, 2, 3}, 4, 5, {6, 7}}).ok());
    s.library.journals[2].period = 3;
    s.library.add_record(2, 12, 1);
    s.engine.statics[1] = -9;
    return s;
}

std::vector<Mission> playing_missions() {
    Mission m;
    m.local_count = 3;
    m.static_base = 0;
    // The entry code starts mission 1, discards the id it gets, and then fills the menu. The first
    // condition reads global 9 twice, so one condition refers to the same word more than once; the
    // second waits on a player variable, a different kind of event.
    m.states = {State{Code().op(1).word(1).op(0).op(4).constant(2).constant(3).constant(4).constant(5).constant(6)
                          .constant(7).op(29).constant(8).op(23).constant(9).op(32).constant(10).end(),
                      {Code().op(13).global(9).global(9).end(), Code().player(6).end()}}};
    Mission child;
    child.exit_state = 1;
    // State 0 waits on the instance's own local 0, which adds a subscription to a local beside
    // those to globals and player variables. State 1 is the exit state and has no conditions.
    child.states = {State{Code().end(), {Code().local(0).end()}}, State{Code().end(), {}}};
    return {m, child};
}

TEST(ScriptRuntimeJson, ARoundTripKeepsAllButWhatIsNotSaved) {
    auto loaded = orv_test::script::load_script(playing_missions(), 4);
    run::Scripts s = runtime_in_use(loaded.image);
    // A round trip over empty lists would prove little, so the test stops here if the play left no
    // subscriptions or no menu lines.
    ASSERT_FALSE(s.engine.subscriptions.empty());
    ASSERT_FALSE(s.engine.menu.lines.empty());
    // These three are given values that differ from what a fresh read holds. If one of them were
    // written to the text, the checks after the read would find it again.
    s.engine.current_event = engine::Event{7, 1, 2};
    s.engine.removed_object = 44;
    s.engine.menu.answers = {Entry{3, {}, 0, 0, {}}};

    json::Writer w;
    s.write_json(w);
    ASSERT_TRUE(w.document().ok());
    auto back = json::read_document<run::Scripts>(*w.document(), run::Scripts::read_json);
    ASSERT_TRUE(back.ok()) << back.error().text;
    EXPECT_FALSE(back->engine.current_event.has_value());
    EXPECT_EQ(back->engine.removed_object, 0);
    EXPECT_TRUE(back->engine.menu.answers.empty());
    // The original is brought to the same state in the three unsaved parts, so that the whole
    // comparison below covers all the rest. A field newly added to the runtime but not to its JSON
    // form fails there once it differs from its default.
    s.engine.current_event.reset();
    s.engine.removed_object = 0;
    s.engine.menu.answers.clear();
    EXPECT_TRUE(*back == s);

    // Written again, the text is the same.
    json::Writer again;
    // Equal values could still be written in a different order, so the two texts are compared as
    // well.
    back->write_json(again);
    EXPECT_EQ(*again.document(), *w.document());
}

TEST(ScriptRuntimeJson, OptionalAndDefaultedKeys) {
    // An Engine without `menu`, and as an array of five values, has the empty menu.
    const char* kEngineText = R"({"globals":[3],"statics":[],"instances":[],"timers":[0,0,0,0,0,0,0,0],)"
                              R"("subscriptions":[]})";
    // The menu is the last of the six elements, which is why the array form may stop after five.
    // Stopping after four is refused, as the table in Refusals shows.
    for (const char* text : {kEngineText, R"([[3],[],[],[0,0,0,0,0,0,0,0],[]])"}) {
        auto e = parse<Engine>(text, Engine::read_json);
        ASSERT_TRUE(e.ok()) << text << ": " << e.error().text;
        EXPECT_EQ(e->menu, menu::Menu{}) << text;
        EXPECT_EQ(e->globals, std::vector<std::int32_t>{3}) << text;
        EXPECT_TRUE(e->subscriptions.empty()) << text;
    }

    // An Instance without `state` and `next` has neither; in the array form they are given
    // as null.
    for (const char* text : {R"({"status":1,"generation":2,"state_index":-1,"next_index":-1,"mission":3,"locals":[4]})",
                             R"([1,2,null,-1,null,-1,3,[4]])"}) {
        // The instance is read inside an otherwise empty engine. In the array form the places
        // count, so `state` and `next` need their nulls at positions three and five; without them
        // the later numbers would move up.
        auto engine = parse<Engine>(std::string(R"({"globals":[],"statics":[],"instances":[)") + text +
                                        R"(],"timers":[0,0,0,0,0,0,0,0],"subscriptions":[]})",
                                    Engine::read_json);
        ASSERT_TRUE(engine.ok()) << text << ": " << engine.error().text;
        const Instance& in = engine->instances.at(0);
        EXPECT_FALSE(in.state.has_value());
        EXPECT_FALSE(in.next.has_value());
        EXPECT_EQ(in.generation, 2);
        EXPECT_EQ(in.mission, 3u);
        EXPECT_EQ(in.locals, std::vector<std::int32_t>{4});
    }

    // An Entry as an array reads like its object; a key it does not declare is refused.
    for (const char* text : {R"([1,[2,3,4],5,6,[7,8]])", R"({"code":1,"words":[2,3,4],"flags":5,"ship":6,"extra":[7,8]})"}) {
        // Both forms must give the same Entry, so the array order code, words, flags, ship, extra
        // is part of the saved form. Changing the order of the fields would break texts already
        // written as arrays.
        auto entry = parse<Entry>(text, menu::read_entry);
        ASSERT_TRUE(entry.ok()) << text << ": " << entry.error().text;
        EXPECT_EQ(*entry, (Entry{1, {2, 3, 4}, 5, 6, {7, 8}})) << text;
    }
    // The refusal comes at the key itself: column 16 is the closing quote of "note", before its
    // value is looked at. The nested object after it therefore does not affect the error.
    const auto noted = parse<Entry>(R"({"code":1,"note":{"a":[1]},"words":[2,3,4],"flags":5,"ship":6,"extra":[7,8]})",
                                    menu::read_entry);
    ASSERT_FALSE(noted.ok());
    EXPECT_EQ(noted.error().text,
              "unknown field `note`, expected one of `code`, `words`, `flags`, `ship`, `extra` at line 1 column 16");
}

TEST(ScriptRuntimeJson, Refusals) {
    // `result` is computed while the table is being built, so every text has already been read
    // when the loop starts and the loop only compares.
    struct Case {
        const char* name;
        std::string result;
        const char* want;
    };
    auto scripts = [](const char* t) { return error_of(parse<run::Scripts>(t, run::Scripts::read_json)); };
    auto engine = [](const char* t) { return error_of(parse<Engine>(t, Engine::read_json)); };
    // The wrapper puts 14 characters before the instance, which the columns include: the five
    // characters of [0,0] end at column 19. The other engine keys may be left out, because the
    // error inside the instance comes before any check for missing keys.
    auto instance = [](const char* t) {
        return error_of(parse<Engine>(std::string(R"({"instances":[)") + t + "]}", Engine::read_json));
    };
    auto menu = [](const char* t) { return error_of(parse<menu::Menu>(t, menu::read_menu)); };
    auto entry = [](const char* t) { return error_of(parse<Entry>(t, menu::read_entry)); };
    auto line = [](const char* t) { return error_of(parse<menu::Line>(t, menu::read_line)); };
    // The column tells how far the reader got. A list of seven timers is refused at its closing
    // bracket, column 25, while a list of nine is refused at the ninth value, column 28. The texts
    // are compared in full, so a change of wording in the reader has to be made here too.
    const Case kCases[] = {
        {"Scripts too short", scripts("[]"), "invalid length 0, expected struct Scripts with 2 elements at line 1 column 2"},
        {"Engine too short", engine("[[],[],[],[0,0,0,0,0,0,0,0]]"),
         "invalid length 4, expected struct Engine with 6 elements at line 1 column 28"},
        {"Instance too short", instance("[0,0,null,0,null,0,0]"),
         "invalid length 7, expected struct Instance with 8 elements at line 1 column 35"},
        {"Instance without its null state", instance("[0,0]"),
         "invalid length 2, expected struct Instance with 8 elements at line 1 column 19"},
        {"Menu too short", menu("[false]"), "invalid length 1, expected struct Menu with 11 elements at line 1 column 7"},
        {"Entry too short", entry("[1,[2,3,4]]"),
         "invalid length 2, expected struct Entry with 5 elements at line 1 column 11"},
        {"Line too short", line("[]"), "invalid length 0, expected struct Line with 2 elements at line 1 column 2"},
        {"Scripts of the wrong kind", scripts("true"), "invalid type: boolean `true`, expected struct Scripts at line 1 column 4"},
        {"Engine of the wrong kind", engine("5"), "invalid type: integer `5`, expected struct Engine at line 1 column 1"},
        {"Instance of the wrong kind", instance("\"x\""),
         "invalid type: string \"x\", expected struct Instance at line 1 column 17"},
        {"Menu of the wrong kind", menu("null"), "invalid type: null, expected struct Menu at line 1 column 4"},
        {"Entry of the wrong kind", entry("1.5"), "invalid type: floating point `1.5`, expected struct Entry at line 1 column 3"},
        {"Line of the wrong kind", line("[[1,[2,3,4],5,6,[7,8]],1]"),
         "invalid type: integer `1`, expected a boolean at line 1 column 24"},
        {"Instance without locals",
         instance(R"({"status":1,"generation":2,"state_index":-1,"next_index":-1,"mission":3})"),
         "missing field `locals` at line 1 column 86"},
        {"a doubled key", entry(R"({"code":1,"code":2})"), "duplicate field `code` at line 1 column 16"},
        {"seven timers", engine(R"({"timers":[0,0,0,0,0,0,0]})"),
         "invalid length 7, expected an array of length 8 at line 1 column 25"},
        {"nine timers", engine(R"({"timers":[0,0,0,0,0,0,0,0,0]})"), "trailing characters at line 1 column 28"},
        {"two entry words", entry(R"({"words":[1,2]})"),
         "invalid length 2, expected an array of length 3 at line 1 column 14"},
        {"a generation past 16 bits", instance(R"({"generation":65536})"),
         "invalid value: integer `65536`, expected u16 at line 1 column 33"},
        {"a negative mission", instance(R"({"mission":-1})"),
         "invalid value: integer `-1`, expected u64 at line 1 column 27"},
        {"a key of four numbers", engine(R"({"subscriptions":[[[2,0,9,0],1]]})"),
         "invalid length 4, expected a tuple of size 5 at line 1 column 28"},
        {"a pair of one", engine(R"({"subscriptions":[[[2,0,9,0,0]]]})"),
         "invalid length 1, expected a tuple of size 2 at line 1 column 31"},
        {"a count past 32 bits", engine(R"({"subscriptions":[[[2,0,9,0,0],4294967296]]})"),
         "invalid value: integer `4294967296`, expected u32 at line 1 column 41"},
        // Each raise would run the condition as many times as the count says.
        {"a count one past the limit", engine(R"({"subscriptions":[[[2,0,9,0,0],65537]]})"),
         "invalid value: integer `65537`, expected a count of at most 65536 in `subscriptions` at line 1 column 36"},
        {"the widest 32-bit count",
         engine(R"({"subscriptions":[[[-2147483648,2147483647,0,18446744073709551615,18446744073709551615],)"
                R"(4294967295]]})"),
         "invalid value: integer `4294967295`, expected a count of at most 65536 in `subscriptions` at line 1 "
         "column 98"},
    };
    for (const Case& c : kCases) EXPECT_EQ(c.result, c.want) << c.name;
}

// Reads the list through its own reader, so the columns and results do not depend on an Engine
// around it.
Result<Subscriptions> subscriptions(std::string_view text) {
    return json::read_document<Subscriptions>(text, engine::subscription_list::deserialize);
}

TEST(ScriptRuntimeJson, SubscriptionLists) {
    // Keys compare field by field from the left: the last two are equal up to 9 and are ordered by
    // the fourth number, 0 before 1.
    const Subscriptions sorted = {{{1, 0, 5, 0, 0}, 1}, {{2, 0, 9, 0, 0}, 2}, {{2, 0, 9, 1, 0}, 1}};
    struct Case {
        const char* name;
        const char* text;
        Subscriptions want;
    };
    // The reader accepts pairs in any order. For a repeated key the later pair replaces the
    // earlier one and counts are not added: 1 then 3 gives 3. A 0 also replaces, so 4 then 0
    // leaves no key at all.
    const Case kCases[] = {
        {"ascending", "[[[1,0,5,0,0],1],[[2,0,9,0,0],2],[[2,0,9,1,0],1]]", sorted},
        {"descending", "[[[2,0,9,1,0],1],[[2,0,9,0,0],2],[[1,0,5,0,0],1]]", sorted},
        {"a repeated key keeps the last count", "[[[2,0,9,0,0],1],[[2,0,9,0,0],3]]", {{{2, 0, 9, 0, 0}, 3}}},
        {"empty", "[]", {}},
        {"a slot no engine holds", "[[[2,0,5,5000,0],1]]", {{{2, 0, 5, 5000, 0}, 1}}},
        {"the widest numbers", "[[[-2147483648,2147483647,0,18446744073709551615,18446744073709551615],65536]]",
         {{{-2147483648, 2147483647, 0, 18446744073709551615u, 18446744073709551615u}, 65536u}}},
        // A count of 0 (the engine never writes one) is no subscription.
        {"a count of 0", "[[[2,0,9,0,0],0],[[1,0,5,0,0],1]]", {{{1, 0, 5, 0, 0}, 1}}},
        {"a count of 0 last", "[[[2,0,9,0,0],4],[[2,0,9,0,0],0]]", {}},
    };
    for (const Case& c : kCases) {
        auto read = subscriptions(c.text);
        ASSERT_TRUE(read.ok()) << c.name << ": " << read.error().text;
        EXPECT_EQ(*read, c.want) << c.name;
    }
    EXPECT_EQ(compact(Subscriptions{}, engine::subscription_list::serialize), "[]");
}

TEST(ScriptRuntimeJson, ASavedCountOfZeroRunsNothingAndNeverWraps) {
    // Slot 0 waits on global 5. Its subscription saved with a count of 0 reads as none:
    // raising the global runs nothing, and leaving the state leaves no key behind.
    Mission m;
    m.states = {State{Code().end(), {Code().global(5).op(20).constant(5).end()}}};
    EngineRig rig({m});
    ASSERT_TRUE(rig.launch(0).ok());
    std::string text = compact(rig.engine, [](json::Writer& w, const Engine& v) { v.write_json(w); });
    const std::string one = R"("subscriptions":[[[2,0,5,0,0],1]])";
    // The text to replace must be there exactly. If the form of the list changed, the search would
    // fail and the test would stop here instead of passing on an unedited save.
    const auto at = text.find(one);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, one.size(), R"("subscriptions":[[[2,0,5,0,0],0]])");
    auto back = parse<Engine>(text, Engine::read_json);
    ASSERT_TRUE(back.ok()) << back.error().text;
    rig.engine = *back;
    EXPECT_TRUE(rig.engine.subscriptions.empty());

    // The value 1 would make the condition hold and run statement 20, so an empty list of
    // statements shows that nobody was woken.
    ASSERT_TRUE(rig.engine.set_global(rig.image(), rig.game, 5, 1).ok());
    EXPECT_TRUE(rig.statements().empty());
    // Leaving the state gives back a subscription that is no longer in the list. Taking 1 from an
    // unsigned count of 0 would wrap to 4294967295, and the check below finds any key left behind.
    ASSERT_TRUE(rig.engine.kill(rig.image(), rig.game, engine::instance_id(1, 0)).ok());
    EXPECT_TRUE(rig.engine.subscriptions.empty());
}

TEST(ScriptRuntimeJson, TheEnginesOwnCountsStopAtTheLimitAndLoad) {
    // Slot 0 waits on global 5. Its key already holds the highest count (as one whose
    // removals missed it could come to): subscribing the state again leaves it there, and
    // the engine's save loads.
    Mission m;
    m.states = {State{Code().end(), {Code().global(5).end()}}};
    EngineRig rig({m});
    ASSERT_TRUE(rig.launch(0).ok());
    const engine::SubscriptionKey key{2, 0, 5, 0, 0};
    // The count starts at 1, which shows that `key` is the one the launch made and that the next
    // line changes it instead of adding another.
    ASSERT_EQ(rig.engine.subscriptions, (Subscriptions{{key, 1}}));
    rig.engine.subscriptions[key] = engine::kMaxSubscriptionCount;
    // Subscribing again would normally raise the count by one. At the limit it has to stay, since
    // the reader refuses a count above the limit and the engine could then write a save that it
    // cannot load.
    ASSERT_TRUE(rig.engine.subscribe_state(rig.image(), rig.game, 0, true).ok());
    EXPECT_EQ(rig.engine.subscriptions[key], engine::kMaxSubscriptionCount);

    const std::string text = compact(rig.engine, [](json::Writer& w, const Engine& v) { v.write_json(w); });
    auto back = parse<Engine>(text, Engine::read_json);
    ASSERT_TRUE(back.ok()) << back.error().text;
    EXPECT_EQ(back->subscriptions, rig.engine.subscriptions);
}

TEST(ScriptRuntimeJson, SavedSizesStand) {
    // The readers take the lists as saved: 3 globals, 2 slots, a subscription of slot
    // 5,000. The engine checks every number against them as it runs.
    auto e = parse<Engine>(R"({"globals":[1,2,3],"statics":[9],"instances":[{"status":0,"generation":0,)"
                           R"("state_index":-1,"next_index":-1,"mission":0,"locals":[]},[0,0,null,-1,null,-1,7,[]]],)"
                           R"("timers":[0,0,0,0,0,0,0,0],"subscriptions":[[[2,0,5,5000,0],1]]})",
                           Engine::read_json);
    ASSERT_TRUE(e.ok()) << e.error().text;
    EXPECT_EQ(e->globals.size(), 3u);
    EXPECT_EQ(e->statics.size(), 1u);
    EXPECT_EQ(e->instances.size(), 2u);
    // Mission 7 is kept as read. The reader has no script at hand to compare it with, so such
    // numbers have to be checked where they are used.
    EXPECT_EQ(e->instances[1].mission, 7u);

    // The rig has a single mission, so the engine put into it refers both to a mission and to a
    // slot that are not there.
    EngineRig rig({Mission{std::nullopt, 0, -1, 0, std::nullopt, {State{Code().end(), {}}}}});
    rig.engine = *e;
    // Global 5 lies past the three saved ones and its subscription names slot 5,000 of two. The
    // store must succeed, drop the value and pass over the subscription, and the list must not
    // grow to make room.
    ASSERT_TRUE(rig.engine.set_global(rig.image(), rig.game, 5, 4).ok());
    EXPECT_EQ(rig.engine.globals, (std::vector<std::int32_t>{1, 2, 3}));
}

}  // namespace
}  // namespace orv_core::script
