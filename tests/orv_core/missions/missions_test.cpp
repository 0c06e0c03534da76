/*
 * Checks the saved form of the mission state and the limits it must keep. Text goes through parse
 * into a State and back through written, so the tests can compare states, texts and error messages
 * with exact positions. Reading checks shape and number ranges, while validate is a separate step
 * that applies the game's limits; a state can therefore be read and still be refused. Most inputs
 * are built by changing one member of a minimal mission, which keeps the expected columns easy to
 * work out.
 */
#include "orv_core/missions/missions.hpp"

#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"

#include "support/missions/state_builders.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace orv_core::missions {
namespace {

using orv_test::missions::sample_mission;
using orv_test::missions::sized_state;
using orv_test::missions::text_of_bytes;
using orv_test::missions::two_byte_letters;

Result<State> parse(std::string_view text) { return json::read_document<State>(text, State::read_json); }

// Uses a new Writer on each call, so two results can be compared character by character.
std::string written(const State& s) {
    json::Writer w;
    s.write_json(w);
    return *w.document();
}

// A mission object with only its required keys: 216 characters.
const std::string kMission =
    R"({"id":1,"kind":"Parcel","code":0,"origin":2,"origin_name":"A","destination":3,"destination_name":"B",)"
    R"("reward":10,"accepted_day":5,"deadline_day":9,"passengers":0,"cargo":"C","seed":0,"basic_data":0,)"
    R"("status":"Active"})";

// A mission object with one "key":value member replaced (or removed, with an empty
// replacement).
std::string mission_with(const std::string& member, const std::string& replacement,
                         const std::string& base = kMission) {
    std::string m = base;
    const auto at = m.find(member);
    // EXPECT is used because ASSERT cannot return from a function that yields a value. If the
    // member is missing, replace then throws out_of_range.
    EXPECT_NE(at, std::string::npos) << member;
    // Removing a member has to take its comma along, or the object would hold two commas in a row.
    // The last member, status, has no comma after it, so it can be replaced but not removed this
    // way.
    const bool comma = m[at + member.size()] == ',';
    m.replace(at, member.size() + (comma && replacement.empty() ? 1 : 0), replacement);
    return m;
}

// The prefix is 13 characters long, so the mission's opening brace stands in column 14. The
// columns expected below build on that.
std::string in_state(const std::string& mission) { return R"({"missions":[)" + mission + "]}"; }

// An object and an array are both accepted as a state, and an empty one of either kind gives the
// defaults.
TEST(MissionsJson, EmptyFormsAndTheEmptyStateWritten) {
    for (const char* text : {"{}", "[]", " { } "}) {
        auto s = parse(text);
        ASSERT_TRUE(s.ok()) << text << ": " << s.error().text;
        EXPECT_EQ(*s, State{}) << text;
        EXPECT_EQ(s->next_id, 0u);
    }
    // Writing puts out every key even when it holds its default, indents by two spaces, keeps an
    // empty list on one line and ends with a newline. The key order here is also the order of the
    // array form.
    EXPECT_EQ(written(State{}),
              "{\n  \"missions\": [],\n  \"journal\": [],\n  \"pages\": [],\n  \"next_id\": 0,\n  \"reputation\": 0,\n"
              "  \"military_points\": 0,\n  \"rank\": 0,\n  \"script_contracts\": []\n}\n");
}

// The minimal mission has 15 of the 20 keys. The other five (client, settled_day, done, side and
// overdue_noticed) fall back to the values checked here.
TEST(MissionsJson, MissingMissionKeysTakeTheirDefaults) {
    auto s = parse(in_state(kMission));
    ASSERT_TRUE(s.ok()) << s.error().text;
    const Mission& m = s->missions.at(0);
    EXPECT_EQ(m.client, "");
    EXPECT_EQ(m.settled_day, std::nullopt);
    EXPECT_FALSE(m.done);
    EXPECT_EQ(m.side, 0);
    EXPECT_FALSE(m.overdue_noticed);
    EXPECT_EQ(m.kind, Kind::Parcel);
    EXPECT_EQ(m.status, Status::Active);

    // settled_day null reads as absent; an unknown key is refused, named with its place.
    auto n = parse(R"({"missions":[)" + mission_with(R"("id":1)", R"("id":1,"settled_day":null)") + R"(]})");
    ASSERT_TRUE(n.ok()) << n.error().text;
    EXPECT_EQ(*n, *s);
    // The unknown key holds nested lists and objects, yet the error names the key and the
    // mission's index.
    auto unknown = parse(R"({"missions":[)" + mission_with(R"("id":1)", R"("id":1,"y":[{},[]])") + R"(]})");
    ASSERT_FALSE(unknown.ok());
    // Only the start is compared, so the rest of the field list is not pinned down.
    EXPECT_TRUE(unknown.error().text.starts_with("unknown field `y` in `missions[0]`, expected one of `id`, "))
        << unknown.error().text;
}

// A variant may be a plain string or an object with the name as its one key and null as the value.
// The second half shows the same for the kinds of pages and journal entries.
TEST(MissionsJson, VariantsReadByExactNameOrAsAnObject) {
    auto s = parse(in_state(mission_with(R"("kind":"Parcel")", R"("kind":{"Passenger":null})")));
    ASSERT_TRUE(s.ok()) << s.error().text;
    EXPECT_EQ(s->missions[0].kind, Kind::Passenger);

    auto p = parse(R"({"pages":[{"kind":"Medal","day":3,"text":"x","unread":false}],)"
                   R"("journal":[{"day":4,"kind":{"Rank":null},"text":"y"}]})");
    ASSERT_TRUE(p.ok()) << p.error().text;
    EXPECT_EQ(p->pages[0].kind, PageKind::Medal);
    EXPECT_EQ(p->journal[0].kind, EntryKind::Rank);
}

// In array form values are matched by place, so only a tail can be left out. The sixteenth value,
// status, has no default, which makes 16 the shortest form. The client sits before it and must be
// given here, although the object form may omit it.
TEST(MissionsJson, ArrayFormsMayLeaveOutTrailingDefaults) {
    const std::string sixteen = R"([7,"MilitaryStrike",38998,1,"O",2,"D",100,5,9,0,"c",3,4,"cl","Failed"])";
    auto s = parse(in_state(sixteen));
    ASSERT_TRUE(s.ok()) << s.error().text;
    const Mission& m = s->missions[0];
    EXPECT_EQ(m.id, 7u);
    EXPECT_EQ(m.kind, Kind::MilitaryStrike);
    EXPECT_EQ(m.client, "cl");
    EXPECT_EQ(m.status, Status::Failed);
    EXPECT_EQ(m.settled_day, std::nullopt);

    // All 20 values: after the status come settled_day 12, done, side 2 and overdue_noticed.
    auto full = parse(in_state(R"([7,"Parcel",0,1,"O",2,"D",100,5,9,0,"c",3,4,"cl","Expired",12,true,2,true])"));
    ASSERT_TRUE(full.ok()) << full.error().text;
    EXPECT_EQ(full->missions[0].settled_day, 12u);
    EXPECT_TRUE(full->missions[0].overdue_noticed);

    // A state array: the lists, then next_id 5; the rest defaults.
    auto st = parse(R"([[],[],[],5])");
    ASSERT_TRUE(st.ok()) << st.error().text;
    EXPECT_EQ(st->next_id, 5u);
}

// Reading accepts 200 passengers although validate stops at 8. The reader checks that the number
// fits eight bits, and 256 is refused in the failure table below.
TEST(MissionsJson, EightBitFieldsTakeTheirWholeRange) {
    auto s = parse(in_state(mission_with(R"("passengers":0)", R"("passengers":200,"side":3)")));
    ASSERT_TRUE(s.ok()) << s.error().text;
    EXPECT_EQ(s->missions[0].passengers, 200);
    EXPECT_EQ(s->missions[0].side, 3);
}

TEST(MissionsJson, FailureTextsAndPositions) {
    struct Case {
        std::string text;
        const char* want;
    };
    // A missing field is reported at the closing brace: without "seed":0 and its comma the mission
    // has 216 - 9 = 207 characters, and 13 + 207 = 220. With both id and reward gone, id is named,
    // as it comes first in field order. "expected value" points at the start of the value (column
    // 29 for the kind), whereas a wrong variant, type or range points at the end, so "passenger"
    // gives 39. An array that is too short is reported at its closing bracket, and its message
    // gives the full length of 20 even though 16 would do.
    const Case kCases[] = {
        {in_state(mission_with(R"("seed":0)", "")), "missing field `seed` at line 1 column 220"},
        {in_state(mission_with(R"("reward":10)", "", mission_with(R"("id":1)", ""))),
         "missing field `id` at line 1 column 210"},
        {R"({"pages":[{"kind":"Message","day":1,"text":"t"}]})", "missing field `unread` at line 1 column 47"},
        {R"({"journal":[{"day":1,"kind":"Accepted"}]})", "missing field `text` at line 1 column 39"},
        {R"({"script_contracts":[{"id":1}]})", "missing field `system` at line 1 column 29"},
        {in_state(mission_with(R"("kind":"Parcel")", R"("kind":"passenger")")),
         "unknown variant `passenger`, expected one of `Passenger`, `Parcel`, `Assassination`, `MilitaryDelivery`, "
         "`MilitaryStrike` at line 1 column 39"},
        {in_state(mission_with(R"("kind":"Parcel")", R"("kind":3)")), "expected value at line 1 column 29"},
        {in_state(mission_with(R"("status":"Active")", R"("status":null)")), "expected value at line 1 column 221"},
        {in_state(R"([7,"Parcel",0,1,"O",2,"D",100,5,9,0,"c",3,4,"cl"])"),
         "invalid length 15, expected struct Mission with 20 elements at line 1 column 62"},
        {in_state(mission_with(R"("passengers":0)", R"("passengers":256)")),
         "invalid value: integer `256`, expected u8 at line 1 column 176"},
        {in_state(mission_with(R"("id":1)", R"("id":-1)")), "invalid value: integer `-1`, expected u32 at line 1 column 21"},
        {in_state(mission_with(R"("id":1)", R"("id":1,"settled_day":"x")")),
         "invalid type: string \"x\", expected u32 at line 1 column 38"},
        {R"({"rank":1,"rank":2})", "duplicate field `rank` at line 1 column 16"},
        {R"({"missions":[true]})", "invalid type: boolean `true`, expected struct Mission at line 1 column 17"},
        {R"({"pages":[[ "Message", 1, "t" ]]})", "invalid length 3, expected struct Page with 4 elements at line 1 column 31"},
        {R"({"script_contracts":[[1]]})", "invalid length 1, expected struct ScriptContract with 2 elements at line 1 column 24"},
        {R"({"journal":[7]})", "invalid type: integer `7`, expected struct Entry at line 1 column 13"},
        {R"("state")", "invalid type: string \"state\", expected struct State at line 1 column 7"},
        {R"({"reputation":1.5})", "invalid type: floating point `1.5`, expected i32 at line 1 column 17"},
    };
    for (const auto& c : kCases) {
        auto r = parse(c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.error().text, c.want) << c.text;
    }
}

// Two missions, two entries and two pages are changed so that the awkward values occur: a null, a
// negative number and numbers beyond the signed 32-bit range.
TEST(MissionsJson, FullStateRoundTripsAndPositionsCountLines) {
    State s = sized_state(2, 2, 2);
    s.missions[1].settled_day.reset();
    s.missions[1].kind = Kind::Passenger;
    s.reputation = -3;
    // Above 2,147,483,647, so a signed 32-bit step on the way out or back would spoil it.
    s.military_points = 4'000'000'000u;
    s.rank = 7;
    s.script_contracts = {{1, 0x1234}, {-5, 0xFFFFFFFF}};
    const std::string text = written(s);
    auto back = parse(text);
    ASSERT_TRUE(back.ok()) << back.error().text;
    EXPECT_EQ(*back, s);
    // Writing the state that was read must give the same text again, not merely an equal state.
    EXPECT_EQ(written(*back), text);
    // One mission keeps its settled day and the other had it reset, so both written forms appear.
    EXPECT_NE(text.find("\"settled_day\": 1187120,"), std::string::npos);
    EXPECT_NE(text.find("\"settled_day\": null,"), std::string::npos);
    EXPECT_NE(text.find("\"kind\": \"MilitaryStrike\","), std::string::npos);

    // The second mission's kind, on line 27 of the pretty text (its second field).
    std::string bad = text;
    bad.replace(bad.find("\"Passenger\""), 11, "\"passenger\"");
    auto r = parse(bad);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text,
              "unknown variant `passenger`, expected one of `Passenger`, `Parcel`, `Assassination`, "
              "`MilitaryDelivery`, `MilitaryStrike` at line 27 column 25");
}

// Most limits are tested as a pair, the last value accepted and the first one refused, so moving a
// bound by one in either direction fails a case.
TEST(MissionsState, ValidateBoundsEachSide) {
    struct Case {
        const char* what;
        std::function<void(State&)> change;
        bool want;
    };
    // Text limits count bytes and not letters: 32 two-byte letters fill the 64 bytes of a system
    // name, and 33 make 66 and are refused. The deadline day itself is still a valid day of
    // acceptance. The client's length is not limited by validate, as its 1,000 bytes show.
    const Case kCases[] = {
        {"as built", [](State&) {}, true},
        {"118 missions", [](State& s) { s.missions.resize(118, sample_mission(1)); }, true},
        {"119 missions", [](State& s) { s.missions.resize(119, sample_mission(1)); }, false},
        {"256 entries", [](State& s) { s.journal.resize(256); }, true},
        {"257 entries", [](State& s) { s.journal.resize(257); }, false},
        {"64 pages", [](State& s) { s.pages.resize(64); }, true},
        {"65 pages", [](State& s) { s.pages.resize(65); }, false},
        {"reputation 5", [](State& s) { s.reputation = 5; }, true},
        {"reputation 6", [](State& s) { s.reputation = 6; }, false},
        {"reputation -128", [](State& s) { s.reputation = -128; }, true},
        {"reputation -129", [](State& s) { s.reputation = -129; }, false},
        {"rank 8", [](State& s) { s.rank = 8; }, true},
        {"rank 9", [](State& s) { s.rank = 9; }, false},
        {"reward 100,000,000", [](State& s) { s.missions[0].reward = 100'000'000; }, true},
        {"reward 100,000,001", [](State& s) { s.missions[0].reward = 100'000'001; }, false},
        {"accepted on the deadline", [](State& s) { s.missions[0].accepted_day = s.missions[0].deadline_day; }, true},
        {"accepted after the deadline",
         [](State& s) { s.missions[0].accepted_day = s.missions[0].deadline_day + 1; }, false},
        {"cargo 256 bytes", [](State& s) { s.missions[0].cargo = text_of_bytes(256); }, true},
        {"cargo 257 bytes", [](State& s) { s.missions[0].cargo = text_of_bytes(257); }, false},
        {"origin 64 bytes", [](State& s) { s.missions[0].origin_name = text_of_bytes(64); }, true},
        {"origin 65 bytes", [](State& s) { s.missions[0].origin_name = text_of_bytes(65); }, false},
        {"origin 32 two-byte letters", [](State& s) { s.missions[0].origin_name = two_byte_letters(32); }, true},
        {"origin 33 two-byte letters", [](State& s) { s.missions[0].origin_name = two_byte_letters(33); }, false},
        {"destination 64 bytes", [](State& s) { s.missions[1].destination_name = text_of_bytes(64); }, true},
        {"destination 65 bytes", [](State& s) { s.missions[1].destination_name = text_of_bytes(65); }, false},
        {"entry text 1024 bytes", [](State& s) { s.journal[0].text = text_of_bytes(1024); }, true},
        {"entry text 1025 bytes", [](State& s) { s.journal[0].text = text_of_bytes(1025); }, false},
        {"page text 1024 bytes", [](State& s) { s.pages[2].text = text_of_bytes(1024); }, true},
        {"page text 1025 bytes", [](State& s) { s.pages[2].text = text_of_bytes(1025); }, false},
        {"8 passengers", [](State& s) { s.missions[0].passengers = 8; }, true},
        {"9 passengers", [](State& s) { s.missions[0].passengers = 9; }, false},
        {"client of 1,000 bytes", [](State& s) { s.missions[0].client = text_of_bytes(1000); }, true},
        {"side 3 and unchecked numbers",
         [](State& s) {
             s.missions[0].side = 3;
             s.missions[0].code = 0xFFFF;
             // Two missions with the same id pass, and so does a next_id that lies below ids in
             // use. Code that relies on unique ids cannot lean on validate for it.
             s.missions[1].id = s.missions[0].id;
             s.next_id = 0;
             s.military_points = 0xFFFFFFFF;
             s.script_contracts = {{-1, 0}};
         },
         true},
    };
    for (const auto& c : kCases) {
        // Each case starts from a new valid state, so only its own change can decide the result.
        // The sizes matter: the cases reach missions[1], journal[0] and pages[2].
        State s = sized_state(2, 1, 3);
        c.change(s);
        EXPECT_EQ(s.validate(), c.want) << c.what;
    }
}

// One thing is changed at a time, and b is copied from a again before the next change, so no
// earlier difference can hide a comparison that misses a field.
TEST(MissionsState, EqualityComparesEveryFieldAndTheOrder) {
    const State a = sized_state(2, 2, 2);
    State b = a;
    EXPECT_EQ(a, b);
    b.missions[1].overdue_noticed = !b.missions[1].overdue_noticed;
    EXPECT_NE(a, b);
    b = a;
    // Same pages in another order, which must count as different. This works because the built
    // pages differ from one another.
    std::swap(b.pages[0], b.pages[1]);
    EXPECT_NE(a, b);
    b = a;
    // Compares a set day with an absent one, so the builder has to give the first mission a
    // settled day.
    b.missions[0].settled_day.reset();
    EXPECT_NE(a, b);
    b = a;
    b.next_id = 0;
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace orv_core::missions
