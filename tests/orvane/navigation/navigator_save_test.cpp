// The navigator's save records: reading each record from its object and array forms and
// the failures of each (unknown, repeated and missing keys, short arrays, wrong types,
// values out of range), what the writer leaves out and writes as null, equality, and the
// validation of a whole record, one check at a time.
#include "orvane/navigation/navigator_save.hpp"

#include "orv_core/base/format.hpp"
#include "support/navigation/save_records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <span>
#include <string>
#include <string_view>

namespace orvane::navigation {
namespace {

using orv_test::navigation::array_form;
using orv_test::navigation::full_record;
using orv_test::navigation::json_of;
using orv_test::navigation::minimal_record;

// Reads one text as a T through the type's own Codec. read_document supplies the Reader, the codec
// fills a fresh value, and a codec failure returns early through ORV_TRY_VOID, so the caller gets
// either a finished value or the error and no half-read record. must_read and error_of below are
// both built on it.
template <class T>
orv_core::Result<T> read_as(std::string_view text) {
    return orv_core::json::read_document<T>(text, [](orv_core::json::Reader& in) -> orv_core::Result<T> {
        // The value starts from the type's defaults, and a key the text may leave out keeps them.
        // That is how `[3.5, 7.0]` comes to have a stretch of 1.
        T value{};
        ORV_TRY_VOID(orv_core::json::Codec<T>::read(in, value));
        return value;
    });
}

// The record the text reads as; a failure fails the test and gives a default record.
template <class T>
T must_read(std::string_view text) {
    // Not const, so that the value can be moved out of the result instead of copied; some records
    // here carry long lists.
    auto read = read_as<T>(text);
    if (read) return std::move(*read);
    // ADD_FAILURE marks the test as failed but does not stop it. The caller goes on with a default
    // record, so the first message is the one to read when several expectations fail together.
    ADD_FAILURE() << read.error().text << "\n" << text;
    return T{};
}

// "" when the text reads, else the failure's whole text.
template <class T>
std::string error_of(std::string_view text) {
    const auto read = read_as<T>(text);
    // The error is touched only when the read failed, as a successful result has none to give.
    // Turning success into an empty string lets one string comparison cover both outcomes.
    return read ? std::string() : read.error().text;
}

// One input and its expected outcome. Both members only point at text, so a string built at run
// time must be a named variable that outlives the table; the tests below keep such strings in
// locals and pass c_str().
struct Row {
    const char* input;
    const char* want;  // "" reads
};

// Compares the whole failure text, position included, so a change in wording, in the order of the
// checks or in the place where the reader stops shows up as a failed row. T cannot be deduced from
// the rows and has to be named in the call.
template <class T>
void check_rows(std::span<const Row> rows) {
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it; the input is
    // printed to tell them apart.
    for (const Row& r : rows) EXPECT_EQ(error_of<T>(r.input), r.want) << r.input;
}

// Removes the member `key` (its first appearance, with its comma) from a compact object.
std::string without(std::string text, std::string_view key) {
    // The quotes and the colon are part of the search text, so a longer key that contains `key`,
    // or a string value of the same spelling, is not mistaken for the member. A nested member of
    // the same name that comes earlier in the text would still be found first.
    const std::string needle = orv_core::format("\"{}\":", key);
    const std::size_t at = text.find(needle);
    EXPECT_NE(at, std::string::npos) << key;
    // The scan starts just after the colon and looks for the character that ends the value, which
    // is a comma or a closing bracket outside nested values and strings.
    std::size_t end = at + needle.size();
    int depth = 0;
    bool quoted = false;
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if (quoted) {
            // Skips the escaped character as well, so that an escaped quote does not end the
            // string and expose commas or brackets inside it to the scan.
            if (c == '\\') ++end;
            else if (c == '"') quoted = false;
        } else if (c == '"') {
            // Inside a string, brackets and commas are plain text and must not change the depth or
            // end the value.
            quoted = true;
        } else if (c == '[' || c == '{') {
            // Commas inside a nested list or object separate its own items, so they count only
            // once the depth is back to 0.
            ++depth;
        } else if (c == ']' || c == '}') {
            // A closing bracket at depth 0 belongs to the object that holds the member, so the
            // member was the last one and no comma follows it.
            if (depth == 0) break;
            --depth;
        } else if (c == ',' && depth == 0) {
            break;
        }
    }
    // A member with a comma after it goes together with that comma: dropping `a` from
    // `{"a":1,"b":2}` leaves `{"b":2}`. The last member has none and takes the comma before it
    // instead, so dropping `b` leaves `{"a":1}`. The object therefore needs at least two members,
    // since a sole one has no comma on either side.
    if (text[end] == ',')
        text.erase(at, end + 1 - at);
    else
        text.erase(at - 1, end - at + 1);
    return text;
}

// Swaps the first appearance only, which matters when the same key also occurs in a nested record.
// Callers choose `from` long enough, often with the old value included, to hit the intended place.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const std::size_t at = text.find(from);
    // A fixture that no longer contains the text is reported here by name. The replace after it
    // then throws std::out_of_range, because npos lies past the end, so the test stops instead of
    // checking an unedited text.
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

// --- the small records ---------------------------------------------------------------

TEST(NavigatorSaveRecords, Transit) {
    // Columns count from 1 and name the last character read. An unknown or repeated key is
    // reported at its closing quote (`note` ends in column 35), a missing key at the closing brace
    // (column 16 for `{"remaining": 1}`), and a wrong type at the end of the value. `stretch` has
    // a default and may be absent in both forms, so an array of two values reads while one of a
    // single value is too short, although the message gives the full count of 3. A fourth value is
    // refused as trailing characters.
    const Row rows[] = {
        {R"({"remaining": 3.5, "total": 7})", ""},
        {R"([3.5, 7.0, 2])", ""},
        {R"({"remaining": 1, "total": 2, "note": {"a": [1, {}]}})",
         "unknown field `note`, expected one of `remaining`, `total`, `stretch` at line 1 column 35"},
        {R"({"remaining": 1})", "missing field `total` at line 1 column 16"},
        {R"({"stretch": 1})", "missing field `remaining` at line 1 column 14"},
        {R"({"remaining": 1, "remaining": 2, "total": 2})", "duplicate field `remaining` at line 1 column 28"},
        {R"([3.5])", "invalid length 1, expected struct Transit with 3 elements at line 1 column 5"},
        {R"([3.5, 7, 1, 0])", "trailing characters at line 1 column 13"},
        {R"("x")", "invalid type: string \"x\", expected struct Transit at line 1 column 3"},
        {R"({"remaining": null, "total": 2})", "invalid type: null, expected f64 at line 1 column 18"},
    };
    check_rows<Transit>(rows);
    // The array gives the values in the order remaining, total, stretch; the third is left at its
    // default of 1.
    EXPECT_EQ(must_read<Transit>("[3.5, 7.0]"), (Transit{.remaining = 3.5, .total = 7, .stretch = 1}));
    // The object form takes its keys in any order, and a missing stretch gives the same default as
    // in the array form.
    EXPECT_EQ(must_read<Transit>(R"({"total": 7, "remaining": 3.5})"), (Transit{3.5, 7, 1}));
    // The writer puts out each member, the stretch too, in declaration order, and gives whole
    // numbers a `.0` so that they stay floating point.
    EXPECT_EQ(json_of(Transit{1, 2, 3}), R"({"remaining":1.0,"total":2.0,"stretch":3.0})");
}

// real_seconds turns the stored lengths into a pair: the real seconds elapsed so far and those of
// the whole jump. The elapsed part is held between 0 and the whole, so a record whose remaining
// time lies outside its total still gives a usable pair.
TEST(NavigatorSaveRecords, TransitRealSeconds) {
    struct Case {
        double remaining, total, stretch;
        double elapsed, whole;
    };
    // The whole fits total / 262,144 * stretch, and the elapsed part uses total - remaining in
    // place of the total. For the second row, 524,288 / 262,144 = 2 and 2 * 3 = 6.0 for the whole;
    // 393,216 / 262,144 = 1.5 and 1.5 * 3 = 4.5 elapsed. The same divisor returns in the stretch
    // cases of the validation test.
    const Case cases[] = {
        {131'072, 524'288, 0.5, 1.5, 2.0},  // a stretch below 1 counts 1
        {131'072, 524'288, 3, 4.5, 6.0},
        {600'000, 524'288, 1, 0.0, 2.0},  // more left than the whole: nothing elapsed
        {-10, 524'288, 1, 2.0, 2.0},      // overrun: all of it elapsed, no more
    };
    // Exact equality of doubles works here because the expected values and the divisor are such
    // that no step has to round.
    for (const Case& c : cases)
        EXPECT_EQ((Transit{c.remaining, c.total, c.stretch}.real_seconds()), (std::pair{c.elapsed, c.whole}))
            << c.remaining << " " << c.stretch;
}

// Neither record has a defaulted member, so both keys must be present and an array must hold both
// values.
TEST(NavigatorSaveRecords, DestinationAndDeadline) {
    // Position components are signed 32-bit numbers, and 2147483648 is one past the largest. It is
    // refused as an invalid value rather than wrapped to a negative one. A position with two
    // components is refused at its own closing bracket, before the end of the record is reached.
    const Row destinations[] = {
        {R"({"code": 5, "position": [1, -2, 3], "name": "Orrin"})",
         "unknown field `name`, expected `code` or `position` at line 1 column 42"},
        {R"([5, [1, -2, 3]])", ""},
        {R"({"code": 5, "position": [1, 2]})", "invalid length 2, expected an array of length 3 at line 1 column 30"},
        {R"({"code": 5, "position": [1, 2, 2147483648]})",
         "invalid value: integer `2147483648`, expected i32 at line 1 column 41"},
        {R"({"position": [1, 2, 3]})", "missing field `code` at line 1 column 23"},
        {R"([5])", "invalid length 1, expected struct Destination with 2 elements at line 1 column 3"},
        {R"(true)", "invalid type: boolean `true`, expected struct Destination at line 1 column 4"},
    };
    check_rows<Destination>(destinations);
    // A negative component must survive the read, which a table of accepted texts alone would not
    // show.
    EXPECT_EQ(must_read<Destination>(R"({"code": 5, "position": [1, -2, 3]})").position.y, -2);

    // The day is an unsigned 32-bit number: 4294967295 is the largest and reads, while -1 is out
    // of range. When a key is repeated, the error comes at the second `id`, before the rest of the
    // object is looked at.
    const Row deadlines[] = {
        {R"({"id": 3, "day": 4294967295})", ""},
        {R"([3, 4])", ""},
        {R"({"id": 3, "day": -1})", "invalid value: integer `-1`, expected u32 at line 1 column 19"},
        {R"({"day": 4})", "missing field `id` at line 1 column 10"},
        {R"({"id": 3, "id": 3, "day": 4})", "duplicate field `id` at line 1 column 14"},
        {R"([3])", "invalid length 1, expected struct Deadline with 2 elements at line 1 column 3"},
        {R"(null)", "invalid type: null, expected struct Deadline at line 1 column 4"},
    };
    check_rows<Deadline>(deadlines);
    // The member is called `contract` in the code but `id` in the text. Renaming the one must not
    // change the other, or existing saves would stop reading.
    EXPECT_EQ(json_of(Deadline{.contract = 3, .day = 4}), R"({"id":3,"day":4})");
}

// Two records at opposite ends: the memory holds a single optional value, while the canister has
// six values that must all be given.
TEST(NavigatorSaveRecords, MemoryAndCanister) {
    // In the object form the angle may be absent or null, and both mean none. The array form has
    // no way to name what is left out, so `[]` is refused even though the value is optional.
    const Row memories[] = {
        {R"({})", ""},
        {R"({"angle": null})", ""},
        {R"([0.5])", ""},
        {R"([])", "invalid length 0, expected struct Memory with 1 element at line 1 column 2"},
        {R"({"angle": 1, "angle": 1})", "duplicate field `angle` at line 1 column 20"},
        {R"({"angle": null, "spin": 2})", "unknown field `spin`, expected `angle` at line 1 column 22"},
        {R"(7)", "invalid type: integer `7`, expected struct Memory at line 1 column 1"},
    };
    check_rows<Memory>(memories);
    // Both ways of saying none must give a record equal to the default one.
    EXPECT_EQ(must_read<Memory>("{}"), Memory{});
    EXPECT_EQ(must_read<Memory>(R"({"angle": null})"), Memory{});

    // Kept in a named string because the first row only holds a pointer into it.
    const std::string canister = json_of(full_record().script_canisters[0]);
    // The last value is an unsigned 16-bit number, so 65535 reads while 70000 and -1 are refused
    // at their last digit. The first value is signed, and -1 is fine there. With no defaults, five
    // values are too few, and an object that breaks off after the position names the next key in
    // order, `velocity`.
    const Row canisters[] = {
        {canister.c_str(), ""},
        {R"([-1, [1, 2, 3], [0, 0, 0], [0, 0, 1], [0, 1, 0], 65535])", ""},
        {R"([-1, [1, 2, 3], [0, 0, 0], [0, 0, 1], [0, 1, 0], 70000])",
         "invalid value: integer `70000`, expected u16 at line 1 column 54"},
        {R"([-1, [1, 2, 3], [0, 0, 0], [0, 0, 1], [0, 1, 0], -1])",
         "invalid value: integer `-1`, expected u16 at line 1 column 51"},
        {R"([-1, [1, 2, 3], [0, 0, 0], [0, 0, 1], [0, 1, 0]])",
         "invalid length 5, expected struct ScriptCanister with 6 elements at line 1 column 48"},
        {R"({"tag": -1, "position": [1, 2, 3]})", "missing field `velocity` at line 1 column 34"},
        {R"("canister")", "invalid type: string \"canister\", expected struct ScriptCanister at line 1 column 10"},
    };
    check_rows<ScriptCanister>(canisters);
    // Reading what the writer produced must give back the same record; the table above only shows
    // that the text is accepted.
    EXPECT_EQ(must_read<ScriptCanister>(canister), full_record().script_canisters[0]);
}

// A site carries an optional `local` part and an optional `orbit` part. The two fixture sites
// cover both: the first has `local` filled and `orbit` null, and the second serves as the one in
// orbit.
TEST(NavigatorSaveRecords, ScriptSite) {
    const ScriptSite surface = full_record().script_sites[0];
    const ScriptSite orbit = full_record().script_sites[1];
    const std::string on_surface = json_of(surface);
    const std::string in_orbit = json_of(orbit);
    // Pins the order of the leading keys and the `.0` on whole offsets. 66 is the length of the
    // expected prefix, which ends in the middle of the key `surface`.
    EXPECT_EQ(on_surface.substr(0, 66), R"({"ship":301,"system":24583,"body":2,"offset":[0.0,0.0,0.0],"surfac)");
    // `local` is a pair of lists, three numbers and then nine, and an absent `orbit` is written as
    // null instead of being left out.
    EXPECT_NE(on_surface.find(R"("local":[[10,-20,30],[2147483647,0,0,0,2147483647,0,0,0,-2147483647]],"orbit":null})"),
              std::string::npos);
    // Takes the last of the nine numbers away, which gives the row below a second list of length
    // 8.
    const std::string eight = replaced(on_surface, ",-2147483647]]", "]]");
    // `local` and `orbit` may be left out in both forms, so five array values read and four do
    // not, since `surface` is required. One row ends in `...` because its column depends on the
    // length of the fixture's text; the loop below handles that ending.
    const Row rows[] = {
        {on_surface.c_str(), ""},
        {in_orbit.c_str(), ""},
        {R"({"ship": 1, "system": 2, "body": 3, "offset": [0, 0, 0], "surface": false, "note": [1]})",
         "unknown field `note`, expected one of `ship`, `system`, `body`, `offset`, `surface`, `local`, `orbit` at "
         "line 1 column 81"},
        {R"([1, 2, 3, [0, 0, 0], false])", ""},
        {R"([1, 2, 3, [0, 0, 0]])", "invalid length 4, expected struct ScriptSite with 7 elements at line 1 column 20"},
        {R"({"ship": 1, "system": 2, "body": 3, "offset": [0, 0, 0]})", "missing field `surface` at line 1 column 56"},
        {eight.c_str(), "invalid length 8, expected an array of length 9 at line 1 column ..."},
        {R"({"ship": 1, "system": 2, "body": 3, "offset": [0, 0, 0], "surface": true, "local": [[1, 2, 3]]})",
         "invalid length 1, expected a tuple of size 2 at line 1 column 94"},
        {R"({"ship": 1, "system": 2, "body": -3, "offset": [0, 0, 0], "surface": true})",
         "invalid value: integer `-3`, expected usize at line 1 column 35"},
        {R"({"ship": 1, "ship": 1})", "duplicate field `ship` at line 1 column 18"},
        {R"(false)", "invalid type: boolean `false`, expected struct ScriptSite at line 1 column 5"},
    };
    // Not done through check_rows, since that helper compares whole messages and knows nothing of
    // the `...` ending.
    for (const Row& r : rows) {
        std::string got = error_of<ScriptSite>(r.input);
        const std::string_view want = r.want;
        // Cuts the actual message to the length of the expected text without its three dots and
        // puts the dots back, so the two are equal exactly when the prefix matches. A message no
        // longer than the prefix is left as it is, which means that one without a column number
        // still fails.
        if (want.ends_with("...") && got.size() > want.size() - 3) got = got.substr(0, want.size() - 3) + "...";
        EXPECT_EQ(got, want) << r.input;
    }
    EXPECT_EQ(must_read<ScriptSite>(on_surface), surface);
    EXPECT_EQ(must_read<ScriptSite>(in_orbit), orbit);
    // Index 3 is the five-value array, so the first four rows must keep their places.
    const auto bare = read_as<ScriptSite>(rows[3].input);
    // The values missing at the end of the array come back as none, not as zeroed positions.
    EXPECT_EQ(bare->local, std::nullopt);
    EXPECT_EQ(bare->orbit, std::nullopt);
}

// Two small records with 8-bit state numbers. These tests cover only what the types can hold;
// which states are legal is checked later by validate.
TEST(NavigatorSaveRecords, SequenceAndLanding) {
    // A pair is strict in both directions, and the two failures read differently: a third value
    // counts as trailing characters, a single one as an invalid length. The object that lacks both
    // `drawn` and `launching` names only `launching`, because `drawn` is optional. In the array
    // form position decides the meaning, so the `false` in `[1, 20, 5, false]` is taken for
    // `drawn` and fails as a pair.
    const Row sequences[] = {
        {R"({"station": 1, "state": 20, "timeout": -5, "drawn": [20, 100], "launching": true})", ""},
        {R"({"station": 1, "state": 20, "timeout": 5, "drawn": null, "launching": false})", ""},
        {R"([1, 20, 5, null, false])", ""},
        {R"({"station": 1, "state": 20, "timeout": 5, "drawn": [20, 100, 1], "launching": false})",
         "trailing characters at line 1 column 62"},
        {R"({"station": 1, "state": 20, "timeout": 5, "drawn": [20], "launching": false})",
         "invalid length 1, expected a tuple of size 2 at line 1 column 55"},
        {R"({"station": 1, "state": 300, "timeout": 5, "drawn": null, "launching": false})",
         "invalid value: integer `300`, expected u8 at line 1 column 27"},
        {R"({"station": -1, "state": 20, "timeout": 5, "drawn": null, "launching": false})",
         "invalid value: integer `-1`, expected usize at line 1 column 14"},
        {R"({"station": 1, "state": 20, "timeout": 5, "launching": false, "x": 0})",
         "unknown field `x`, expected one of `station`, `state`, `timeout`, `drawn`, `launching` at line 1 column 65"},
        {R"({"station": 1, "state": 20, "timeout": 5})", "missing field `launching` at line 1 column 41"},
        {R"([1, 20, 5, false])", "invalid type: boolean `false`, expected a tuple of size 2 at line 1 column 16"},
        {R"([1, 20, 5])", "invalid length 3, expected struct SequenceSave with 5 elements at line 1 column 10"},
        {R"(1)", "invalid type: integer `1`, expected struct SequenceSave at line 1 column 1"},
    };
    check_rows<SequenceSave>(sequences);
    // Row 0 is the one with `drawn` filled and row 1 the one with null; both are used again here,
    // so their places matter.
    const auto drawn = read_as<SequenceSave>(sequences[0].input);
    // The first half of the pair is an 8-bit number and the second a signed 32-bit one.
    EXPECT_EQ(drawn->drawn, (std::pair<std::uint8_t, std::int32_t>{20, 100}));
    EXPECT_EQ(must_read<SequenceSave>(sequences[1].input).drawn, std::nullopt);

    // The first row gives its keys in the reverse order and reads, but the array form is fixed as
    // state, then index. Swapping the two members in the record would change what `[46, 3]` means
    // without any error from the reader.
    const Row landings[] = {
        {R"({"index": 3, "state": 46})", ""},
        {R"([46, 3])", ""},
        {R"([46])", "invalid length 1, expected struct LandedSave with 2 elements at line 1 column 4"},
        {R"({"state": 300, "index": 3})", "invalid value: integer `300`, expected u8 at line 1 column 13"},
        {R"({"state": 46, "index": 3, "pad": 1})",
         "unknown field `pad`, expected `state` or `index` at line 1 column 31"},
        {R"({"state": 46})", "missing field `index` at line 1 column 13"},
        {R"({"state": 46, "state": 46, "index": 3})", "duplicate field `state` at line 1 column 21"},
        {R"("landed")", "invalid type: string \"landed\", expected struct LandedSave at line 1 column 8"},
    };
    check_rows<LandedSave>(landings);
    // Shows which value went where, as both 46 and 3 would fit either member.
    EXPECT_EQ(must_read<LandedSave>("[46, 3]"), (LandedSave{.state = 46, .index = 3}));
}

// Three records with different habits: a start record with one defaulted member at its end, a
// market with lists of free length, and an enumeration written as a name.
TEST(NavigatorSaveRecords, NewGameMarketAndView) {
    const std::string start = json_of(orv_test::navigation::new_game_record());
    // Nine of the ten values; the missing last one is `bought`, which has a default.
    const std::string nine = R"([0, 48, 87, 10000, 31, 24, 994, 3, [1, 2, 3]])";
    const Row starts[] = {
        {start.c_str(), ""},
        {nine.c_str(), ""},
        {R"([0, 48, 87, 10000, 31, 24, 994, 3])",
         "invalid length 8, expected struct NewGameState with 10 elements at line 1 column 34"},
        {R"({"start_type": 0, "player_state": 48, "player_index": 87, "cash": -5, "ship": 31, "cargo": 24,
            "acceleration": 994, "bay": 3, "seat": [1, 2, 3]})",
         ""},
        {R"({"start_type": 0, "player_state": 48, "player_index": 87, "cash": -5, "ship": 31, "cargo": 24,
            "acceleration": 994, "bay": 3, "seat": [1, 2, 3], "later": {"x": [1]}})",
         "unknown field `later`, expected one of `start_type`, `player_state`, `player_index`, `cash`, `ship`, "
         "`cargo`, `acceleration`, `bay`, `seat`, `bought` at line 2 column 69"},
        {R"({"start_type": 0, "player_state": 48, "player_index": 87, "cash": 5, "ship": 31, "cargo": 24,
            "acceleration": 994, "bay": 3})",
         "missing field `seat` at line 2 column 42"},
        {R"({"start_type": 0, "player_state": 48, "player_index": 87, "cash": 5, "ship": 31, "cargo": 24,
            "acceleration": 994, "bay": 3, "seat": [1, 2]})",
         "invalid length 2, expected an array of length 3 at line 2 column 57"},
        {R"({"start_type": 0, "player_state": 48, "player_index": 87, "cash": 5, "ship": 31, "cargo": 24,
            "acceleration": 994, "bay": 70000, "seat": [1, 2, 3]})",
         "invalid value: integer `70000`, expected u16 at line 2 column 45"},
        {R"({"start_type": 0, "player_state": 48, "player_index": 87, "cash": 2147483648, "ship": 31, "cargo": 24,
            "acceleration": 994, "bay": 7, "seat": [1, 2, 3]})",
         "invalid value: integer `2147483648`, expected i32 at line 1 column 76"},
        {R"([])", "invalid length 0, expected struct NewGameState with 10 elements at line 1 column 2"},
    };
    check_rows<NewGameState>(starts);
    // The shortened array must leave `bought` at false.
    EXPECT_FALSE(must_read<NewGameState>(nine).bought);
    // Index 3 is the first object row, the one with negative cash; the sign has to survive the
    // read.
    EXPECT_EQ(must_read<NewGameState>(starts[3].input).cash, -5);
    EXPECT_EQ(start.substr(0, 15), R"({"start_type":0)");

    const std::string market = json_of(orv_test::navigation::saved_market(5, 2));
    // Drops the first stock figure, -4, and leaves the price list whole, so the two lists no
    // longer match in length.
    std::string short_stock = replaced(market, "\"stock\":[-4,", "\"stock\":[");
    // `stock` and `price` are lists of free length to the reader, and even empty ones get past it.
    // `random` is fixed at two numbers and takes neither a map nor another shape. The rows with
    // empty lists fail only for the reason they name.
    const Row markets[] = {
        {market.c_str(), ""},
        {short_stock.c_str(), ""},  // 32 goods read; the rebuild refuses them
        {R"({"code": 5, "station": 2, "stock": [], "price": [], "random": [1, 2], "day": 9, "x": 1})",
         "unknown field `x`, expected one of `code`, `station`, `stock`, `price`, `random`, `day` at line 1 column 83"},
        {R"({"code": 5, "station": 2, "stock": [], "price": [], "random": {"a": 1, "b": 2}, "day": 9})",
         "invalid type: map, expected an array of length 2 at line 1 column 62"},
        {R"({"code": 5, "station": 2, "stock": [], "price": [], "random": [1, 2]})",
         "missing field `day` at line 1 column 69"},
        {R"([5, 2, [], [], [1, 2]])", "invalid length 5, expected struct SavedMarket with 6 elements at line 1 column 22"},
    };
    check_rows<SavedMarket>(markets);
    EXPECT_EQ(must_read<SavedMarket>(market), orv_test::navigation::saved_market(5, 2));
    // Values that are all different show the array order: code, station, stock, price, random,
    // day. The two random numbers keep their order too.
    EXPECT_EQ(must_read<SavedMarket>(R"([5, 2, [1], [2], [3, 4], 9])").random, (orv_core::RandomState{3, 4}));

    // A view is read from its bare name or from an object with that name as its only key and null
    // as the value. Names are case-sensitive, so `system` is unknown. A second key is refused even
    // if it names another valid view, and numbers, null, booleans and arrays fail at their first
    // character.
    const Row views[] = {
        {R"("Closed")", ""},
        {R"({"Galaxy": null})", ""},
        {R"("system")", "unknown variant `system`, expected one of `Closed`, `System`, `Places`, `Galaxy` at line 1 column 8"},
        {R"({"Galaxy": 5})", "invalid type: integer `5`, expected unit at line 1 column 12"},
        {R"({"Galaxy": null, "System": null})", "unknown field `System`, expected only `Galaxy` at line 1 column 25"},
        {R"(2)", "expected value at line 1 column 1"},
        {R"(null)", "expected value at line 1 column 1"},
        {R"(true)", "expected value at line 1 column 1"},
        {R"(["Galaxy"])", "expected value at line 1 column 1"},
    };
    check_rows<View>(views);
    // The object form must give the same view as the bare name.
    EXPECT_EQ(must_read<View>(R"({"Galaxy": null})"), View::Galaxy);
    // Goes through the four views the error text lists. A new view has to be added here as well to
    // have its written form checked.
    for (View v : {View::Closed, View::System, View::Places, View::Galaxy})
        EXPECT_EQ(must_read<View>(json_of(v)), v) << json_of(v);
}

// --- the continuation and runtime records ----------------------------------------------

TEST(NavigatorSaveRecords, Continuation) {
    // The full record has a serial of 300, so that its text contains the key that is left out at
    // 0.
    const NavigatorContinuationSave full = orv_test::navigation::continuation_record();
    const std::string text = json_of(full);
    const auto back = read_as<NavigatorContinuationSave>(text);
    ASSERT_TRUE(back) << back.error().text << "\n" << text;
    // The basis for the rest of the test: the edited texts below are compared with records that
    // started from this one.
    EXPECT_EQ(*back, full);

    NavigatorContinuationSave zero = full;
    // A serial of 0 is the default and is not written. Since a missing key reads as 0, nothing is
    // lost by leaving it out.
    zero.script_ship_serial = 0;
    EXPECT_EQ(json_of(zero).find("script_ship_serial"), std::string::npos);
    // The closing brace in the search text shows that the serial is the last key of the object.
    EXPECT_NE(text.find(",\"script_ship_serial\":300}"), std::string::npos);
    NavigatorContinuationSave one = full;
    // 1 is the smallest serial that has to be written, next to the 0 that is dropped.
    one.script_ship_serial = 1;
    EXPECT_NE(json_of(one).find("\"script_ship_serial\":1"), std::string::npos);
    // Closes the circle: a text without the key gives back the record with serial 0.
    EXPECT_EQ(must_read<NavigatorContinuationSave>(json_of(zero)), zero);

    // The offers keep their list order; the capture sorts them by (code, station).
    const std::size_t first = text.find("[24583,1,{");
    // The entries are written as arrays that begin with the system code and the station, so the
    // start of such an array marks its place in the list.
    EXPECT_NE(first, std::string::npos);
    EXPECT_LT(first, text.find("[24583,2,{"));

    // The array form: 18 values read with the serial 0, 17 (no `frame`) are too few.
    const std::string values = orv_test::navigation::continuation_array_form(full, 18);
    // The 18 values are the full list without the serial, so the result equals the copy whose
    // serial was set to 0.
    EXPECT_EQ(must_read<NavigatorContinuationSave>(values), zero);
    EXPECT_EQ(must_read<NavigatorContinuationSave>(orv_test::navigation::continuation_array_form(full, 19)), full);
    // One value fewer takes `frame` away. The object form may leave that key out, but the array
    // form has to give it.
    const std::string seventeen = orv_test::navigation::continuation_array_form(full, 17);
    // The first `posts` in the text belongs to the first offers entry, so the unknown key lands
    // inside `offers[0][2]`, the third item of the entry's array.
    const std::string debug_in_offers = replaced(text, "\"posts\":", "\"debug\":{\"x\":[1]},\"posts\":");
    // JSON has no infinity, so the writer puts null for it. The text therefore reads without an
    // error, and the time comes back as none.
    const std::string infinite_clearance = [&] {
        NavigatorContinuationSave c = full;
        c.clearance_at = std::numeric_limits<double>::infinity();
        return json_of(c);
    }();
    // The rows own their strings, unlike Row, because most inputs are built on the spot by
    // `without` and `replaced`; pointers into those temporaries would dangle once the table was
    // made. When several required keys are missing, the error names the first in key order:
    // `player_at` comes before `memory`. An error in an offers key gives the path to the entry, so
    // that it can be found among many.
    const struct {
        std::string input;
        std::string want;
    } rows[] = {
        {without(text, "pair_boards"), ""},
        {without(without(without(without(text, "transit"), "boards_entered"), "clearance_at"), "frame"), ""},
        {debug_in_offers,
         "unknown field `debug` in `offers[0][2]`, expected one of `posts`, `hulls`, `rng`, `day`, `code`, `name`, "
         "`station_name`, `destinations`, `population`, `danger`, `allegiance`, `military`, `civil`, `starports` at "
         "line 1 column 978"},
        {R"({"transit": null, "memory": {}})", "missing field `pursuers` at line 1 column 31"},
        {without(without(text, "player_at"), "memory"), "missing field `player_at` at line 1 column ..."},
        {replaced(text, "{\"transit\":", "{\"debug\":1,\"transit\":"),
         "unknown field `debug`, expected one of `transit`, `pursuers`, `player_at`, `offers`, `boards`, "
         "`pair_boards`, `boards_entered`, `bbs_remembered`, `bbs_jobs`, `calendar_day`, `crossed`, `deadlines`, "
         "`expired`, `memory`, `clearance_at`, `drift`, `skips`, `frame`, `script_ship_serial` at line 1 column 8"},
        {replaced(text, "\"skips\":4", "\"skips\":4,\"skips\":4"), "duplicate field `skips` at line 1 column ..."},
        {seventeen, "invalid length 17, expected struct NavigatorContinuationSave with 19 elements at line 1 column ..."},
        {"\"later\"", "invalid type: string \"later\", expected struct NavigatorContinuationSave at line 1 column 7"},
        {replaced(text, "[24583,1,{", "[24583,1,7,{"), "invalid type: integer `7`, expected struct StationOffers at line 1 column ..."},
        {infinite_clearance, ""},
    };
    for (const auto& r : rows) {
        std::string got = error_of<NavigatorContinuationSave>(r.input);
        // The same cut as for the sites: only the text before the dots is compared, and a message
        // that stops short of the column still fails.
        if (r.want.ends_with("...") && got.size() > r.want.size() - 3) got = got.substr(0, r.want.size() - 3) + "...";
        EXPECT_EQ(got, r.want) << r.input;
    }
    // Texts without this key read with an empty list, and the default has to be that rather than
    // some leftover of the full record.
    EXPECT_TRUE(must_read<NavigatorContinuationSave>(without(text, "pair_boards")).pair_boards.empty());
    // The infinite time is lost on the way through the text, so a record holding one does not come
    // back equal to itself.
    EXPECT_EQ(must_read<NavigatorContinuationSave>(infinite_clearance).clearance_at, std::nullopt);
    EXPECT_EQ(must_read<NavigatorContinuationSave>(values).script_ship_serial, 0u);

    // A NaN makes a record unequal to its own copy.
    NavigatorContinuationSave nan = full;
    nan.memory.angle = std::nan("");
    // Compares with a fresh copy to show that equality goes by value down to the angle, with no
    // shortcut for records that came from one another.
    EXPECT_NE(nan, NavigatorContinuationSave(nan));
}

// The runtime record holds the continuation as an optional part, and it adds its own defaulted
// member, `second_units`, with the same rule of leaving out a zero.
TEST(NavigatorSaveRecords, Runtime) {
    const NavigatorRuntimeSave full = orv_test::navigation::runtime_record();
    const std::string text = json_of(full);
    const auto back = read_as<NavigatorRuntimeSave>(text);
    ASSERT_TRUE(back) << back.error().text;
    // The round trip covers the nested continuation as well, since the fixture has it filled.
    EXPECT_EQ(*back, full);
    // The part of a second goes out while it counts, and a save made before it was kept
    // starts the count anew.
    EXPECT_NE(text.find("\"second_units\":12345"), std::string::npos) << text;
    // Only this one member differs from the full record; its absence must not be an error.
    EXPECT_EQ(must_read<NavigatorRuntimeSave>(without(text, "second_units")).second_units, 0u);
    NavigatorRuntimeSave whole = full;
    whole.second_units = 0;
    // A count of 0 is left out of the text, which matches the value a missing key gives.
    EXPECT_EQ(json_of(whole).find("second_units"), std::string::npos);

    NavigatorRuntimeSave bare = full;
    // Empties the three optional members, each of which is written as null.
    bare.ship_target.reset();
    bare.warned_at.reset();
    bare.continuation.reset();
    // The null continuation is then cut from the text, so one read covers both ways to say none:
    // `ship_target` is null and `continuation` is missing.
    const std::string nulls = without(json_of(bare), "continuation");
    EXPECT_NE(nulls.find("\"ship_target\":null"), std::string::npos);
    EXPECT_EQ(must_read<NavigatorRuntimeSave>(nulls), bare);
    // `traffic_carry` is a plain number, so null is refused there, unlike for the optional
    // members. An unknown key is reported together with the whole list of known ones, so that row
    // has to be extended when the record gains a member.
    const struct {
        std::string input;
        std::string want;
    } rows[] = {
        {without(text, "launch_cleared"), "missing field `launch_cleared` at line 1 column ..."},
        {replaced(text, "\"next_decoy\":2", "\"next_decoy\":2,\"spare\":0"),
         "unknown field `spare`, expected one of `career`, `missiles`, `decoys`, `next_decoy`, `effects`, "
         "`ship_target`, `launch_cleared`, `warned_at`, `traffic_carry`, `contract_spawned`, `continuation`, `second_units` at line 1 column ..."},
        {replaced(text, "\"traffic_carry\":0.25", "\"traffic_carry\":null"),
         "invalid type: null, expected f64 at line 1 column ..."},
        {"[]", "invalid length 0, expected struct NavigatorRuntimeSave with 12 elements at line 1 column 2"},
        {"4", "invalid type: integer `4`, expected struct NavigatorRuntimeSave at line 1 column 1"},
    };
    for (const auto& r : rows) {
        std::string got = error_of<NavigatorRuntimeSave>(r.input);
        // The columns here depend on the length of the fixture's text, so the rows end in dots and
        // only the part before them is compared.
        if (r.want.ends_with("...") && got.size() > r.want.size() - 3) got = got.substr(0, r.want.size() - 3) + "...";
        EXPECT_EQ(got, r.want) << r.input;
    }
}

// --- the top record ---------------------------------------------------------------------

TEST(NavigatorSaveRecords, TopRecordReading) {
    // The smallest record keeps the error rows short and has null or an empty list in many places,
    // which the rows below swap for wrong values.
    const std::string minimal = json_of(minimal_record());
    std::string bare = minimal;
    // These two keys have defaults, and the minimal record holds those defaults, so cutting them
    // must not change what is read.
    for (const char* key : {"final_leg", "deep_space"}) bare = without(bare, key);
    // The empty lists are cut by their exact text, which also confirms that the writer puts out
    // `[]` for them. The text includes the comma after each list, so none of them may become the
    // last member of the record.
    for (const char* key :
         {"\"ships\":[],", "\"traffic\":[],", "\"markets\":[],", "\"script_canisters\":[],", "\"script_sites\":[],"})
        bare = replaced(bare, key, "");
    const auto from_bare = read_as<NavigatorSave>(bare);
    ASSERT_TRUE(from_bare) << from_bare.error().text << "\n" << bare;
    // A text without the defaulted keys must give the same record as one that spells them out.
    EXPECT_EQ(*from_bare, minimal_record());

    // A defaulted key may be missing but not null: `final_leg` and the lists refuse null, where an
    // optional member would take it as none. Keys are case-sensitive, and `Clock` is reported as
    // unknown when it is met, before the missing `clock` could be noticed. A page of `2.0` is
    // refused although it is a whole number, because the reader goes by how the number is written.
    const struct {
        std::string input;
        std::string want;
    } rows[] = {
        {minimal, ""},
        {array_form(minimal_record()), ""},
        {replaced(minimal, "\"final_leg\":false", "\"final_leg\":null"),
         "invalid type: null, expected a boolean at line 1 column ..."},
        {replaced(minimal, "\"ships\":[]", "\"ships\":null"), "invalid type: null, expected a sequence at line 1 column ..."},
        {replaced(minimal, "\"script_canisters\":[]", "\"script_canisters\":null"),
         "invalid type: null, expected a sequence at line 1 column ..."},
        {without(minimal, "view"), "missing field `view` at line 1 column ..."},
        {without(without(minimal, "view"), "clock"), "missing field `clock` at line 1 column ..."},
        {replaced(minimal, "\"clock\":", "\"Clock\":"), "unknown field `Clock`, expected one of `system_code`, `clock`, "
         "`start_clock`, `world_epoch`, `new_game`, `page`, `view`, `selected`, `target`, `locked`, `destination`, "
         "`altitude`, `docked`, `legal`, `offended`, `ship_lock`, `missile_lock`, `missile_view`, `sequence`, "
         "`takeoff`, `landed`, `final_leg`, `spawned`, `ships`, `traffic`, `random`, `deep_space`, `markets`, "
         "`script_canisters`, `script_sites`, `runtime` at line 1 column ..."},
        {replaced(minimal, "\"page\":0", "\"page\":2.0"), "invalid type: floating point `2.0`, expected usize at line 1 column ..."},
        {replaced(minimal, "\"page\":0", "\"page\":-1"), "invalid value: integer `-1`, expected usize at line 1 column ..."},
        {replaced(minimal, "\"random\":null", "\"random\":[1,2,3]"), "trailing characters at line 1 column ..."},
        {replaced(minimal, "\"random\":null", "\"random\":[1]"),
         "invalid length 1, expected an array of length 2 at line 1 column ..."},
        {replaced(minimal, "\"random\":null", "\"random\":{\"a\":1,\"b\":2}"),
         "invalid type: map, expected an array of length 2 at line 1 column ..."},
        {replaced(minimal, "\"view\":\"Closed\"", "\"view\":\"system\""),
         "unknown variant `system`, expected one of `Closed`, `System`, `Places`, `Galaxy` at line 1 column ..."},
        {replaced(minimal, "\"view\":\"Closed\"", "\"view\":2"), "expected value at line 1 column ..."},
        {replaced(minimal, "\"view\":\"Closed\"", "\"view\":{\"Galaxy\":null}"), ""},
        {replaced(minimal, "\"takeoff\":null", "\"takeoff\":256"), "invalid value: integer `256`, expected u8 at line 1 column ..."},
        {replaced(minimal, "\"altitude\":50000", "\"altitude\":-2147483649"),
         "invalid value: integer `-2147483649`, expected i32 at line 1 column ..."},
        {replaced(minimal, "\"system_code\":24583", "\"system_code\":24583,\"system_code\":1"),
         "duplicate field `system_code` at line 1 column ..."},
        {"[24583, 1.0]", "invalid length 2, expected struct NavigatorSave with 31 elements at line 1 column 12"},
        {"\"navigator\"", "invalid type: string \"navigator\", expected struct NavigatorSave at line 1 column 11"},
    };
    for (const auto& r : rows) {
        std::string got = error_of<NavigatorSave>(r.input);
        // Rows without dots, such as the short arrays, are still compared in full, position
        // included.
        if (r.want.ends_with("...") && got.size() > r.want.size() - 3) got = got.substr(0, r.want.size() - 3) + "...";
        EXPECT_EQ(got, r.want) << r.input;
    }
    // Index 15 is the row with `{"Galaxy":null}`; a row added above it would shift this check to
    // another input.
    EXPECT_EQ(must_read<NavigatorSave>(rows[15].input).view, View::Galaxy);
    // The array form may end before the defaulted keys only: the runtime is optional and
    // must be given.
    const std::string array = array_form(minimal_record());
    // The last comma stands before the runtime value, so cutting there and closing the bracket
    // drops exactly that value. The bracket takes the comma's place, and since columns count from
    // 1, the error is expected at the comma's index plus 1.
    EXPECT_EQ(error_of<NavigatorSave>(array.substr(0, array.rfind(',')) + "]"),
              "invalid length 30, expected struct NavigatorSave with 31 elements at line 1 column " +
                  std::to_string(array.rfind(',') + 1));
}

// Looks at the written text itself: which keys appear, where null is used, how numbers are
// spelled, and which values do not survive a write and a read.
TEST(NavigatorSaveRecords, TopRecordWriting) {
    NavigatorSave s = full_record();
    const std::string text = json_of(s);
    std::size_t keys = 0;
    std::size_t nulls = 0;
    // The tokens are counted instead of searching the text, because nested records hold keys and
    // nulls of their own that a plain search would count too.
    orv_core::json::Reader in(text);
    int depth = 0;
    // True while the token just taken was a key of the outermost object, so the next token is that
    // key's value.
    bool top_value = false;
    for (auto t = in.take(); t.kind != orv_core::json::TokenKind::End; t = in.take()) {
        // Has to come before the flag is set anew, since it asks about the token before this one.
        if (top_value && t.kind == orv_core::json::TokenKind::Null) ++nulls;
        // The depth is 1 inside the outermost object, so the keys of nested records are passed
        // over.
        top_value = t.kind == orv_core::json::TokenKind::Key && depth == 1;
        if (top_value) ++keys;
        // The depth changes only after the tests above, so the opening brace of the record itself
        // still counts as depth 0 and a nested bracket counts with the level that holds it.
        if (t.kind == orv_core::json::TokenKind::BeginObject || t.kind == orv_core::json::TokenKind::BeginArray) ++depth;
        if (t.kind == orv_core::json::TokenKind::EndObject || t.kind == orv_core::json::TokenKind::EndArray) --depth;
    }
    // The same number the length errors name; a new member of the record changes both.
    EXPECT_EQ(keys, 31u);
    EXPECT_EQ(nulls, 0u) << "the full record holds no none";
    // The searched text is 15 characters long, so finding it 15 before the end means that the
    // runtime is the last key and that none is written as null.
    EXPECT_EQ(json_of(minimal_record()).find("\"runtime\":null}"), json_of(minimal_record()).size() - 15);

    // A clock of 5 reads as 5.0 and is written so.
    const std::string five = replaced(json_of(minimal_record()), "\"clock\":8640000.0", "\"clock\":5");
    // Going through the record is what adds the `.0`; the text that was read had a bare 5.
    EXPECT_NE(json_of(must_read<NavigatorSave>(five)).find("\"clock\":5.0,"), std::string::npos);

    // A NaN clock is written null and refused; a NaN epoch reads back as none.
    s.clock = std::nan("");
    // Writing a NaN does not fail, but the text cannot be read again, because `clock` is not
    // optional and has no place for null.
    EXPECT_TRUE(error_of<NavigatorSave>(json_of(s)).starts_with("invalid type: null, expected f64 at line 1 column "));
    // Starts from a fresh record, so the NaN clock does not stop the read before the epoch is
    // looked at.
    s = full_record();
    s.world_epoch = std::nan("");
    // The epoch is optional, so the same null passes without an error and the value is dropped.
    EXPECT_EQ(must_read<NavigatorSave>(json_of(s)).world_epoch, std::nullopt);

    // Equality: markets in another order differ; a NaN differs from itself; -0.0 is 0.0.
    s = full_record();
    // The markets are a list and are compared in order, so code that builds this record has to put
    // them in a fixed order before two saves can be compared.
    std::swap(s.markets[0], s.markets[1]);
    EXPECT_NE(s, full_record());
    s = full_record();
    // The NaN sits three levels down, inside an optional part of an optional part, and still makes
    // the whole record unequal.
    s.runtime->continuation->memory.angle = std::nan("");
    EXPECT_NE(s, NavigatorSave(s));
    s = full_record();
    s.runtime->traffic_carry = 0.0;
    NavigatorSave negative = s;
    // The two zeros differ in their sign bit but compare equal as numbers, so an equal result does
    // not promise equal text.
    negative.runtime->traffic_carry = -0.0;
    EXPECT_EQ(s, negative);
}

// The full record goes through both forms. The array form relies on the values standing in key
// order, so moving a member in the record breaks old arrays even where the object form still
// reads.
TEST(NavigatorSaveRecords, FullRecordBothForms) {
    const NavigatorSave full = full_record();
    const auto from_object = read_as<NavigatorSave>(json_of(full));
    ASSERT_TRUE(from_object) << from_object.error().text;
    EXPECT_EQ(*from_object, full);
    const auto from_array = read_as<NavigatorSave>(array_form(full));
    ASSERT_TRUE(from_array) << from_array.error().text;
    EXPECT_EQ(*from_array, full);
    // The validation cases start from this record and expect their own edit to be the only thing
    // wrong, so it has to pass unedited.
    EXPECT_TRUE(full.validate());
}

// --- validation ---------------------------------------------------------------------------

using Edit = std::function<void(NavigatorSave&)>;

// Follows two optionals without a check, so both must be filled, as they are in the full record.
// An edit that resets the runtime or the continuation cannot use it afterwards.
NavigatorContinuationSave& cont(NavigatorSave& s) { return *s.runtime->continuation; }
// The calendar and the station offers set back to day 0, where a clock of 0 stands.
void on_day_zero(NavigatorSave& s) {
    // The calendar, the crossed days and the offers have to move together: validate refuses a
    // crossed day after the calendar day and offers ahead of the clock. The markets are left
    // alone, and a case that needs them on day 0 sets them itself.
    cont(s).calendar_day = 0;
    cont(s).crossed.clear();
    for (OffersEntry& e : cont(s).offers) e.offers.day = 0;
}

// Each case makes one edit to a fresh full record and names the exact message, or none. The
// numbered groups follow the order of the checks, and that order is part of what is tested: some
// cases break two things at once and expect the earlier check to speak. The ties between the clock
// and the calendar, the offers and the transit come last, so edits in the earlier groups may upset
// those ties as long as an earlier check refuses them first.
TEST(NavigatorSaveValidation, EveryCheck) {
    // Limits are tried on both sides: the last allowed value and the next one. For doubles
    // std::nextafter gives that next value, as in 1000000000000.0001 just above 10^12.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    // An empty view stands for a record that passes, to match the empty string the loop makes of a
    // success.
    const std::string_view ok;
    // Builds a list of n equal hulls, so that a case can go wrong by the number of hulls or by
    // their model without disturbing the rest of the offers.
    const auto hulls = [](std::size_t n, std::uint32_t model) {
        return orv_core::shipyard::Stock(n, {.model = model, .word = 0});
    };
    // Default ships are enough for the cases about the count, as 256 of them pass the checks on
    // their motion.
    const auto ships = [](std::size_t n) {
        return std::vector<orv_core::npc::NpcShip>(n, orv_core::npc::NpcShip{});
    };
    // The edits are lambdas, some of which capture the locals above by reference; the loop runs
    // them inside the same function, while those locals are alive. `what` is printed when a case
    // fails.
    const struct {
        const char* what;
        Edit edit;
        std::string_view want;
    } cases[] = {
        {"the full record", [](NavigatorSave&) {}, ok},
        {"the smallest record", [](NavigatorSave& s) { s = minimal_record(); }, ok},
        // 1: the creation clock
        {"epoch absent", [&](NavigatorSave& s) { s.world_epoch.reset(); s.clock = -1; }, "Save has an out-of-range navigation clock: `clock` is -1.0, outside 0.0 to 1000000000000.0."},
        {"epoch -1 before a bad clock", [&](NavigatorSave& s) { s.world_epoch = -1; s.clock = nan; }, "Invalid system creation clock: `world_epoch` is -1.0, outside 0.0 to 1000000000000.0."},
        {"epoch 10^12", [](NavigatorSave& s) { s.world_epoch = 1e12; }, ok},
        {"epoch above 10^12", [](NavigatorSave& s) { s.world_epoch = std::nextafter(1e12, 2e12); }, "Invalid system creation clock: `world_epoch` is 1000000000000.0001, outside 0.0 to 1000000000000.0."},
        {"epoch NaN", [&](NavigatorSave& s) { s.world_epoch = nan; }, "Invalid system creation clock: `world_epoch` is NaN, outside 0.0 to 1000000000000.0."},
        // 2: finite clocks
        {"clock infinite", [&](NavigatorSave& s) { s.clock = kInf; }, "Save has a non-finite navigation clock: `clock` is inf."},
        {"start clock NaN", [&](NavigatorSave& s) { s.start_clock = nan; }, "Save has a non-finite navigation clock: `start_clock` is NaN."},
        // 4: the continuation
        {"transit remaining = total", [](NavigatorSave& s) { cont(s).transit = Transit{5, 5, 1}; }, ok},
        {"transit remaining 0, stretch NaN", [&](NavigatorSave& s) { cont(s).transit = Transit{0, 5, nan}; },
         "Save has an invalid hyperspace transit stretch: `transit.stretch` is NaN."},
        {"transit remaining above total", [](NavigatorSave& s) { cont(s).transit = Transit{6, 5, 1}; }, "Save has invalid station/event/navigation continuation state: `transit` has 6.0 remaining of a total of 5.0."},
        {"transit remaining negative", [](NavigatorSave& s) { cont(s).transit = Transit{-1, 5, 1}; }, "Save has invalid station/event/navigation continuation state: `transit` has -1.0 remaining of a total of 5.0."},
        {"transit total infinite", [&](NavigatorSave& s) { cont(s).transit = Transit{1, kInf, 1}; }, "Save has invalid station/event/navigation continuation state: `transit` has 1.0 remaining of a total of inf."},
        {"256 pursuers", [](NavigatorSave& s) { cont(s).pursuers.resize(256, cont(s).pursuers[0]); }, ok},
        {"257 pursuers", [](NavigatorSave& s) { cont(s).pursuers.resize(257, cont(s).pursuers[0]); }, "Save has invalid station/event/navigation continuation state: `pursuers` holds 257, above 256."},
        {"pursuer up NaN", [&](NavigatorSave& s) { cont(s).pursuers[0].up[2] = nan; }, "Save has invalid station/event/navigation continuation state: `pursuers[0].up[2]` is NaN."},
        {"pursuer accel 0", [](NavigatorSave& s) { cont(s).pursuers[0].accel = 0; }, ok},
        {"pursuer accel negative", [](NavigatorSave& s) { cont(s).pursuers[0].accel = -0.5; }, "Save has invalid station/event/navigation continuation state: `pursuers[0].accel` is -0.5, not a finite number from 0."},
        {"pursuer turn rate infinite", [&](NavigatorSave& s) { cont(s).pursuers[0].turn_rate = kInf; }, "Save has invalid station/event/navigation continuation state: `pursuers[0].turn_rate` is inf, not a finite number from 0."},
        {"pursuer max speed NaN", [&](NavigatorSave& s) { cont(s).pursuers[0].max_speed = nan; }, "Save has invalid station/event/navigation continuation state: `pursuers[0].max_speed` is NaN, not a finite number from 0."},
        {"pursuer radius -1", [](NavigatorSave& s) { cont(s).pursuers[0].radius = -1; }, "Save has invalid station/event/navigation continuation state: `pursuers[0].radius` is -1, below 0."},
        {"pursuer model 465", [](NavigatorSave& s) { cont(s).pursuers[0].model = 465; }, ok},
        {"pursuer model 466", [](NavigatorSave& s) { cont(s).pursuers[0].model = 466; }, "Save has invalid station/event/navigation continuation state: `pursuers[0].model` is 466, above 465."},
        {"1,025 offers",
         [](NavigatorSave& s) {
             auto& offers = cont(s).offers;
             // The new stations start at 1,000, away from the stations the fixture uses, and rise
             // by one, so no key repeats. The entry is built as a temporary before the list grows,
             // which is why copying from its own first element is fine. The loop stops at 1,025,
             // one above the limit.
             for (std::uint64_t k = 1'000; offers.size() < 1'025; ++k) offers.push_back({offers[0].code, k, offers[0].offers});
         },
         "Save has invalid station/event/navigation continuation state: `offers` holds 1025, above 1024."},
        {"1,024 offers",
         [](NavigatorSave& s) {
             auto& offers = cont(s).offers;
             // The same filling, stopped at the limit. Here the distinct keys are needed, because
             // the record has to pass the check for repeated stations as well.
             for (std::uint64_t k = 1'000; offers.size() < 1'024; ++k) offers.push_back({offers[0].code, k, offers[0].offers});
         },
         ok},
        {"offers station 10^6", [](NavigatorSave& s) { cont(s).offers[1].station = 1'000'000; }, ok},
        {"offers station above 10^6", [](NavigatorSave& s) { cont(s).offers[1].station = 1'000'001; }, "Save has invalid station/event/navigation continuation state: `offers[1]` station is 1000001, above 1000000."},
        // The last day the record takes; no clock reaches it, so the tie to the clock refuses it.
        {"offers day 11,574,075", [](NavigatorSave& s) { cont(s).offers[0].offers.day = 11'574'075; },
         "Save has station offers of day 11574075 (`offers[0]`) ahead of its clock's day 10."},
        {"offers day 11,574,076", [](NavigatorSave& s) { cont(s).offers[0].offers.day = 11'574'076; }, "Save has invalid station/event/navigation continuation state: `offers[0]` day is 11574076, above 11574075."},
        {"offers under another code", [](NavigatorSave& s) { cont(s).offers[0].offers.code = 1; }, "Save has invalid station/event/navigation continuation state: `offers[0]` of system 1 is keyed under system 24583."},
        {"offers key repeated", [](NavigatorSave& s) { cont(s).offers[1].station = 1; }, "Save has invalid station/event/navigation continuation state: `offers[1]` repeats system 24583 station 1."},
        {"13 hulls", [&](NavigatorSave& s) { cont(s).offers[0].offers.hulls = hulls(13, 465); }, ok},
        {"14 hulls", [&](NavigatorSave& s) { cont(s).offers[0].offers.hulls = hulls(14, 1); }, "Save has invalid station/event/navigation continuation state: `offers[0]` has 14 hulls, above 13."},
        {"hull model 466", [&](NavigatorSave& s) { cont(s).offers[0].offers.hulls = hulls(1, 466); }, "Save has invalid station/event/navigation continuation state: `offers[0]` has a hull of model 466, above 465."},
        {"18 posts", [](NavigatorSave& s) { cont(s).offers[0].offers.posts.resize(18); }, ok},
        {"19 posts", [](NavigatorSave& s) { cont(s).offers[0].offers.posts.resize(19); }, "Save has invalid station/event/navigation continuation state: `offers[0]` has 19 posts, above 18."},
        {"4,096 destinations", [](NavigatorSave& s) { cont(s).offers[0].offers.destinations.resize(4'096); }, ok},
        {"4,097 destinations", [](NavigatorSave& s) { cont(s).offers[0].offers.destinations.resize(4'097); },
         "Save has invalid station/event/navigation continuation state: `offers[0]` has 4097 destinations, above 4096."},
        {"1,025 boards",
         [](NavigatorSave& s) {
             auto& boards = cont(s).boards;
             // Starts at 10, past the stations 1, 2 and 4 that the offers and the first board
             // already hold, because boards and offers share one set of keys. The boards
             // themselves are left empty.
             for (std::uint64_t k = 10; boards.size() < 1'025; ++k) boards.push_back({boards[0].system, k, {}});
         },
         "Save has invalid station/event/navigation continuation state: `boards` holds 1025, above 1024."},
        {"board station above 10^6", [](NavigatorSave& s) { cont(s).boards[0].station = 1'000'001; }, "Save has invalid station/event/navigation continuation state: `boards[0]` station is 1000001, above 1000000."},
        {"board keyed like an offer", [](NavigatorSave& s) { cont(s).boards[0].station = 2; }, "Save has invalid station/event/navigation continuation state: `boards[0]` repeats system 24583 station 2."},
        {"board key repeated", [](NavigatorSave& s) { cont(s).boards.push_back(cont(s).boards[0]); }, "Save has invalid station/event/navigation continuation state: `boards[1]` repeats system 24583 station 4."},
        {"pair board keyed like an offer", [](NavigatorSave& s) { cont(s).pair_boards[0].station = 2; }, ok},
        {"18 board entries", [](NavigatorSave& s) { cont(s).boards[0].board.entries.resize(18); }, ok},
        {"19 board entries", [](NavigatorSave& s) { cont(s).boards[0].board.entries.resize(19); }, "Save has invalid station/event/navigation continuation state: `boards[0]` has 19 entries, above 18."},
        {"13 board ships", [](NavigatorSave& s) { cont(s).boards[0].board.ships.resize(13); }, ok},
        {"14 board ships", [](NavigatorSave& s) { cont(s).boards[0].board.ships.resize(14); }, "Save has invalid station/event/navigation continuation state: `boards[0]` has 14 ships, above 13."},
        {"board ship model 466", [](NavigatorSave& s) { cont(s).boards[0].board.ships[0].model = 466; }, "Save has invalid station/event/navigation continuation state: `boards[0]` has a ship of model 466, above 465."},
        {"25 jobs", [](NavigatorSave& s) { cont(s).bbs_jobs.resize(25); }, ok},
        {"26 jobs", [](NavigatorSave& s) { cont(s).bbs_jobs.resize(26); }, "Save has invalid station/event/navigation continuation state: `bbs_jobs` holds 26, above 25."},
        {"calendar day 11,574,076", [](NavigatorSave& s) { cont(s).calendar_day = 11'574'076; }, "Save has invalid station/event/navigation continuation state: `calendar_day` is 11574076, above 11574075."},
        {"no crossed day", [](NavigatorSave& s) { cont(s).crossed.clear(); }, ok},
        {"crossed day repeated", [](NavigatorSave& s) { cont(s).crossed = {9, 9}; }, "Save has invalid station/event/navigation continuation state: `crossed[1]` is day 9, not after day 9."},
        {"crossed days falling", [](NavigatorSave& s) { cont(s).crossed = {10, 9}; }, "Save has invalid station/event/navigation continuation state: `crossed[1]` is day 9, not after day 10."},
        {"crossed day after the calendar day", [](NavigatorSave& s) { cont(s).crossed = {9, 11}; }, "Save has invalid station/event/navigation continuation state: `crossed[1]` is day 11, after the calendar day 10."},
        {"4,097 crossed days",
         [](NavigatorSave& s) {
             // Day 5,000 lies after each of the days 0 to 4,096 added below, so none of them
             // counts as being after the calendar day. The calendar is then far ahead of the
             // clock, but that is looked at later than the length of the list.
             cont(s).calendar_day = 5'000;
             cont(s).crossed.clear();
             // Rising days without repeats leave the count, 4,097, as the only thing wrong with
             // the list.
             for (std::uint32_t d = 0; d < 4'097; ++d) cont(s).crossed.push_back(d);
         },
         "Save has invalid station/event/navigation continuation state: `crossed` holds 4097 days, above 4096."},
        {"4,096 deadlines",
         [](NavigatorSave& s) {
             // The old deadlines go first, because their ids would repeat among the new ones; id
             // 7, for instance, is in the fixture.
             cont(s).deadlines.clear();
             // The ids run from 0 to 4,095, which makes exactly the 4,096 that are allowed, each
             // one different.
             for (std::uint32_t id = 0; id < 4'096; ++id) cont(s).deadlines.push_back({.contract = id, .day = 1});
         },
         ok},
        {"4,097 expired", [](NavigatorSave& s) { cont(s).expired.resize(4'097); }, "Save has invalid station/event/navigation continuation state: `expired` holds 4097, above 4096."},
        {"deadline id repeated", [](NavigatorSave& s) { cont(s).deadlines[1].contract = 7; }, "Save has invalid station/event/navigation continuation state: `deadlines[1]` repeats the id 7."},
        {"angle pi", [](NavigatorSave& s) { cont(s).memory.angle = std::numbers::pi; }, ok},
        {"angle above pi", [](NavigatorSave& s) { cont(s).memory.angle = std::nextafter(std::numbers::pi, 4.0); },
         "Save has invalid station/event/navigation continuation state: `memory.angle` is 3.1415926535897936, outside 0.0 to 3.141592653589793."},
        {"angle negative", [](NavigatorSave& s) { cont(s).memory.angle = -0.1; }, "Save has invalid station/event/navigation continuation state: `memory.angle` is -0.1, outside 0.0 to 3.141592653589793."},
        {"angle NaN", [&](NavigatorSave& s) { cont(s).memory.angle = nan; }, "Save has invalid station/event/navigation continuation state: `memory.angle` is NaN, outside 0.0 to 3.141592653589793."},
        {"clearance 10^12", [](NavigatorSave& s) { cont(s).clearance_at = 1e12; }, ok},
        {"clearance negative", [](NavigatorSave& s) { cont(s).clearance_at = -1; }, "Save has invalid station/event/navigation continuation state: `clearance_at` is -1.0, outside 0.0 to 1000000000000.0."},
        {"frame 10^6", [](NavigatorSave& s) { cont(s).frame = 1'000'000; }, ok},
        {"frame above 10^6", [](NavigatorSave& s) { cont(s).frame = 1'000'001; }, "Save has invalid station/event/navigation continuation state: `frame` is 1000001, above 1000000."},
        {"no continuation", [](NavigatorSave& s) { s.runtime->continuation.reset(); }, ok},
        // 5: the runtime
        {"traffic carry 0.999", [](NavigatorSave& s) { s.runtime->traffic_carry = 0.999; }, ok},
        {"traffic carry 1.0", [](NavigatorSave& s) { s.runtime->traffic_carry = 1.0; }, "Save has invalid live navigation state: `traffic_carry` is 1.0, not from 0.0 to below 1.0."},
        {"traffic carry negative", [](NavigatorSave& s) { s.runtime->traffic_carry = -0.001; }, "Save has invalid live navigation state: `traffic_carry` is -0.001, not from 0.0 to below 1.0."},
        {"second units 49,709", [](NavigatorSave& s) { s.runtime->second_units = 49'709; }, ok},
        {"second units 49,710", [](NavigatorSave& s) { s.runtime->second_units = 49'710; }, "Save has invalid live navigation state: `second_units` is 49710, not below 49710."},
        {"missile field refused", [](NavigatorSave& s) { s.runtime->missiles.next_id = 1; }, "Save has invalid live navigation state: `missiles` is not a missile field the game keeps."},
        {"16 decoys",
         [](NavigatorSave& s) {
             s.runtime->decoys.clear();
             // A decoy id is its number with the top bit set, so these run from 0x80000000 to
             // 0x8000000F.
             for (std::uint32_t k = 0; k < 16; ++k) s.runtime->decoys.push_back({.id = 0x8000'0000 | k, .position = {}, .radius = 1});
             // The next number has to be above the number in each id; the highest here is 15, so
             // 16 is the lowest that passes.
             s.runtime->next_decoy = 16;
         },
         ok},
        {"17 decoys",
         [](NavigatorSave& s) {
             s.runtime->decoys.clear();
             for (std::uint32_t k = 0; k < 17; ++k) s.runtime->decoys.push_back({.id = 0x8000'0000 | k, .position = {}, .radius = 1});
             // Moved along with the decoys, so that the ids stay below it and the count of 17 is
             // what gets refused.
             s.runtime->next_decoy = 17;
         },
         "Save has invalid live navigation state: `decoys` holds 17, above 16."},
        {"decoy 2^31 + 5, next 6",
         [](NavigatorSave& s) {
             s.runtime->decoys[0].id = 0x8000'0005;
             // The id without its top bit is 5, and 5 is below 6, so the next decoy cannot be
             // given an id already in use.
             s.runtime->next_decoy = 6;
         },
         ok},
        {"decoy 2^31 + 5, next 5",
         [](NavigatorSave& s) {
             s.runtime->decoys[0].id = 0x8000'0005;
             // With 5 as the next number, the new decoy would get the id this one already has, so
             // equal is refused too.
             s.runtime->next_decoy = 5;
         },
         "Save has invalid live navigation state: `decoys[0].id` is 0x80000005, not below `next_decoy` 5."},
        {"decoy 5", [](NavigatorSave& s) { s.runtime->decoys[0].id = 5; }, "Save has invalid live navigation state: `decoys[0].id` is 0x5, without its top bit."},
        {"decoy radius -1", [](NavigatorSave& s) { s.runtime->decoys[0].radius = -1; }, "Save has invalid live navigation state: `decoys[0].radius` is -1, below 0."},
        {"decoy id repeated", [](NavigatorSave& s) { s.runtime->decoys.push_back(s.runtime->decoys[0]); }, "Save has invalid live navigation state: `decoys[1].id` repeats 0x80000001."},
        {"next decoy 2^31 - 1", [](NavigatorSave& s) { s.runtime->next_decoy = 0x7FFF'FFFF; }, ok},
        {"next decoy 2^31", [](NavigatorSave& s) { s.runtime->next_decoy = 0x8000'0000; }, "Save has invalid live navigation state: `next_decoy` is 2147483648, above 2147483647."},
        {"4,097 effects", [](NavigatorSave& s) { s.runtime->effects.resize(4'097, s.runtime->effects[0]); }, "Save has invalid live navigation state: `effects` holds 4097, above 4096."},
        {"effect model 465", [](NavigatorSave& s) { s.runtime->effects[0].model = 465; }, ok},
        {"effect model 466", [](NavigatorSave& s) { s.runtime->effects[0].model = 466; }, "Save has invalid live navigation state: `effects` holds an effect with model 466 (at most 465)."},
        {"effect cargo 37", [](NavigatorSave& s) { s.runtime->effects[0].cargo = 37; }, ok},
        {"effect cargo 38", [](NavigatorSave& s) { s.runtime->effects[0].cargo = 38; }, "Save has invalid live navigation state: `effects` holds an effect with cargo 38 (at most 37)."},
        {"effect forward NaN", [&](NavigatorSave& s) { s.runtime->effects[0].forward[0] = nan; }, "Save has invalid live navigation state: `effects` holds an effect with a non-finite motion."},
        {"4,097 contracts placed", [](NavigatorSave& s) { s.runtime->contract_spawned.resize(4'097); }, "Save has invalid live navigation state: `contract_spawned` holds 4097, above 4096."},
        {"warned at 10^6", [](NavigatorSave& s) { s.runtime->warned_at = 1'000'000; }, ok},
        {"warned at above 10^6", [](NavigatorSave& s) { s.runtime->warned_at = 1'000'001; }, "Save has invalid live navigation state: `warned_at` is 1000001, above 1000000."},
        {"continuation before runtime",
         [](NavigatorSave& s) {
             // Out of range as well, since the carry has to stay below 1. The message about
             // `frame` shows that the continuation inside the runtime is checked before the
             // runtime's own members.
             s.runtime->traffic_carry = 1;
             cont(s).frame = 1'000'001;
         },
         "Save has invalid station/event/navigation continuation state: `frame` is 1000001, above 1000000."},
        // 6, 7: ships
        {"256 ships", [&](NavigatorSave& s) { s.ships = ships(256); }, ok},
        {"257 ships", [&](NavigatorSave& s) { s.ships = ships(257); }, "Save has too many ships: 257, above 256."},
        {"257 ships without runtime",
         [&](NavigatorSave& s) {
             // The ships are counted whether or not there is a runtime; its absence must not skip
             // the checks that come after it.
             s.runtime.reset();
             s.ships = ships(257);
         },
         "Save has too many ships: 257, above 256."},
        {"ship speed NaN", [&](NavigatorSave& s) { s.ships[0].speed = nan; }, "Save has a ship with a non-finite motion: `ships[0].speed` is NaN."},
        {"ship velocity infinite", [&](NavigatorSave& s) { s.ships[0].velocity[1] = -kInf; }, "Save has a ship with a non-finite motion: `ships[0].velocity[1]` is -inf."},
        // 8: clock range
        {"clock 10^12 on its day",
         [](NavigatorSave& s) {
             s.clock = 1e12;
             // With the clock this far on, the calendar has to follow, because a save may owe its
             // clock one day at most. The day is computed with the game's own function rather than
             // written as a number.
             cont(s).calendar_day = calendar_day(s.clock, s.start_clock);
             // The offers move to the same day; left on their old one they would be refused as
             // behind the calendar.
             for (OffersEntry& e : cont(s).offers) e.offers.day = cont(s).calendar_day;
         },
         ok},
        {"clock -1", [](NavigatorSave& s) { s.clock = -1; }, "Save has an out-of-range navigation clock: `clock` is -1.0, outside 0.0 to 1000000000000.0."},
        {"clock -0.0 from start clock 0 with its calendar, offers and markets on day 0",
         [](NavigatorSave& s) {
             // -0.0 equals 0.0 in comparisons, so it is not below the lower limit and passes as a
             // clock of 0.
             s.clock = -0.0;
             // The start clock has to go down too, because a clock before its start is refused.
             s.start_clock = 0;
             on_day_zero(s);
             // The fixture's first market is of day 9, and no market may be ahead of the clock's
             // day.
             for (auto& m : s.markets) m.day = 0;
         },
         ok},
        {"clock -0.0 from start clock 0 with a market of day 9",
         [](NavigatorSave& s) {
             s.clock = -0.0;
             s.start_clock = 0;
             // The markets are deliberately left out of this reset, so the first one, of day 9, is
             // ahead of the clock and gets refused.
             on_day_zero(s);
         },
         "Save has a market of day 9 (`markets[0]`) ahead of its clock's day 0."},
        // A clock before its start clock is on the calendar's day 0 too, but no game has it.
        {"clock on its start clock",
         [](NavigatorSave& s) {
             // Equal clocks are the earliest allowed state of a game and count as day 0.
             s.clock = s.start_clock;
             on_day_zero(s);
             for (auto& m : s.markets) m.day = 0;
         },
         ok},
        {"clock a second before its start clock",
         [](NavigatorSave& s) {
             // One second less than the case above, with the rest the same, so only the order of
             // the two clocks can be the reason for the refusal.
             s.clock = s.start_clock - 1;
             on_day_zero(s);
             for (auto& m : s.markets) m.day = 0;
         },
         "Save has a navigation clock before its start clock: `clock` is 7775999.0, `start_clock` is 7776000.0."},
        {"start clock above 10^12", [](NavigatorSave& s) { s.start_clock = 1.5e12; }, "Save has an out-of-range navigation clock: `start_clock` is 1500000000000.0, outside 0.0 to 1000000000000.0."},
        // 9: indices
        {"page 10^6", [](NavigatorSave& s) { s.page = 1'000'000; }, ok},
        {"page above 10^6", [](NavigatorSave& s) { s.page = 1'000'001; }, "Save has an out-of-range navigation index: `page` is 1000001, above 1000000."},
        {"selected above 10^6", [](NavigatorSave& s) { s.selected = 1'000'001; }, "Save has an out-of-range navigation index: `selected` is 1000001, above 1000000."},
        {"spawned above 10^6", [](NavigatorSave& s) { s.spawned = 1'000'001; }, "Save has an out-of-range navigation index: `spawned` is 1000001, above 1000000."},
        {"docked above 10^6", [](NavigatorSave& s) { s.docked = 1'000'001; }, "Save has an out-of-range navigation index: `docked` is 1000001, above 1000000."},
        {"target above 10^6", [](NavigatorSave& s) { s.target = 1'000'001; }, "Save has an out-of-range navigation index: `target` is 1000001, above 1000000."},
        {"locked above 10^6", [](NavigatorSave& s) { s.locked = 1'000'001; }, "Save has an out-of-range navigation index: `locked` is 1000001, above 1000000."},
        {"offended above 10^6 is not checked", [](NavigatorSave& s) { s.offended = 1'000'001; }, ok},
        // 10: altitude
        {"altitude 0", [](NavigatorSave& s) { s.altitude = 0; }, ok},
        {"altitude -1", [](NavigatorSave& s) { s.altitude = -1; }, "Save has a negative altitude: `altitude` is -1."},
        // 11: sequence
        {"sequence stage 8", [](NavigatorSave& s) { s.sequence->state = 8; }, ok},
        {"sequence stage 56", [](NavigatorSave& s) { s.sequence->state = 56; }, ok},
        {"sequence stage 36", [](NavigatorSave& s) { s.sequence->state = 36; }, "Save has an invalid docking/launch stage: `sequence.state` is 36."},
        {"sequence stage 21", [](NavigatorSave& s) { s.sequence->state = 21; }, "Save has an invalid docking/launch stage: `sequence.state` is 21."},
        {"sequence station above 10^6", [](NavigatorSave& s) { s.sequence->station = 1'000'001; }, "Save has an invalid docking/launch stage: `sequence.station` is 1000001, above 1000000."},
        // 12: take-off
        {"take-off 52", [](NavigatorSave& s) { s.takeoff = 52; }, ok},
        {"take-off 40", [](NavigatorSave& s) { s.takeoff = 40; }, "Save has an invalid takeoff state: `takeoff` is 40."},
        // 13: landing
        {"landed 52", [](NavigatorSave& s) { s.landed->state = 52; }, ok},
        {"landed 47", [](NavigatorSave& s) { s.landed->state = 47; }, "Save has an invalid landed state: `landed.state` is 47."},
        {"landed index above 10^6", [](NavigatorSave& s) { s.landed->index = 1'000'001; }, "Save has an invalid landed state: `landed.index` is 1000001, above 1000000."},
        // 14: new game
        {"start type 5", [](NavigatorSave& s) { s.new_game->start_type = 5; }, ok},
        {"start type 6", [](NavigatorSave& s) { s.new_game->start_type = 6; }, "Save has an invalid new-game record: `new_game.start_type` is 6, above 5."},
        {"cash -5", [](NavigatorSave& s) { s.new_game->cash = -5; }, "Save has an invalid new-game record: `new_game.cash` is -5, below 0."},
        {"cargo -1", [](NavigatorSave& s) { s.new_game->cargo = -1; }, "Save has an invalid new-game record: `new_game.cargo` is -1, below 0."},
        {"cash 0, cargo 0",
         [](NavigatorSave& s) {
             // 0 is the lowest value allowed for both; the cases before this one show -5 and -1
             // refused.
             s.new_game->cash = 0;
             s.new_game->cargo = 0;
         },
         ok},
        // The continuation tied to the clock, after every other check: the transit's length
        // and stretch (the game stretches a jump to at most 45 real seconds), the calendar
        // day against the clock's (the full record's clock is on day 10), the offers' days
        // against the calendar; a save owes its clock at most one day.
        {"a day-long transit", [](NavigatorSave& s) { cont(s).transit = Transit{86'400, 86'400, 1}; }, ok},
        {"transit total past the clock's range", [](NavigatorSave& s) { cont(s).transit = Transit{1e300, 1e300, 1}; },
         "Save has a hyperspace transit whose total length is out of range: `transit.total` is 1e300."},
        {"the huge stretch of a huge transit",
         [](NavigatorSave& s) { cont(s).transit = Transit{1e-300, 1e300, 1e308}; }, "Save has a hyperspace transit whose total length is out of range: `transit.total` is 1e300."},
        {"stretch 10^308", [](NavigatorSave& s) { cont(s).transit = Transit{1e-300, 86'400, 1e308}; },
         "Save has an invalid hyperspace transit stretch: `transit.stretch` is 1e308."},
        {"stretched to 45 s", [](NavigatorSave& s) { cont(s).transit = Transit{100, 86'400, 45 * 262'144.0 / 86'400}; },
         ok},
        {"stretched to 70 s", [](NavigatorSave& s) { cont(s).transit = Transit{100, 86'400, 70 * 262'144.0 / 86'400}; },
         "Save has an invalid hyperspace transit stretch: `transit.stretch` is 212.38518518518518."},
        {"stretch below 1 acts as 1", [](NavigatorSave& s) { cont(s).transit = Transit{100, 1e9, 0.5}; }, ok},
        {"stretch 0", [](NavigatorSave& s) { cont(s).transit = Transit{100, 86'400, 0}; }, "Save has an invalid hyperspace transit stretch: `transit.stretch` is 0.0."},
        {"stretch -2", [](NavigatorSave& s) { cont(s).transit = Transit{100, 86'400, -2}; }, "Save has an invalid hyperspace transit stretch: `transit.stretch` is -2.0."},
        {"stretch infinite", [&](NavigatorSave& s) { cont(s).transit = Transit{100, 86'400, kInf}; },
         "Save has an invalid hyperspace transit stretch: `transit.stretch` is inf."},
        {"a bad stretch after a bad clock",
         [&](NavigatorSave& s) {
             // Both edits are faults on their own. The range of the clock is checked before the
             // stretch, so the message names the clock.
             cont(s).transit = Transit{100, 86'400, kInf};
             s.clock = -1;
         },
         "Save has an out-of-range navigation clock: `clock` is -1.0, outside 0.0 to 1000000000000.0."},
        {"calendar day one behind",
         [](NavigatorSave& s) {
             cont(s).calendar_day = 9;
             // The crossed days are cut back together with the calendar, since a day 10 among them
             // would come after calendar day 9 and be refused for that.
             cont(s).crossed = {9};
         },
         ok},
        {"calendar day two behind",
         [](NavigatorSave& s) {
             // One day further back than the case that passes: the clock is on day 10, so two days
             // are owed.
             cont(s).calendar_day = 8;
             cont(s).crossed = {8};
         },
         "Save has calendar day 8 but its clock is on day 10."},
        {"calendar day far behind a late clock",
         [](NavigatorSave& s) {
             s.clock = 1e12;
             // The offers are put on the calendar's day, so only the calendar is out of step with
             // the clock. The day in the message comes from the clock's distance to its start:
             // (1,000,000,000,000 - 7,776,000) / 86,400 is 11,573,984 and a part of a day, which
             // is dropped.
             for (OffersEntry& e : cont(s).offers) e.offers.day = cont(s).calendar_day;
         },
         "Save has calendar day 10 but its clock is on day 11573984."},
        // The daily tick runs only past the calendar day: one ahead of the clock would stop it.
        {"calendar day ahead of the clock",
         [](NavigatorSave& s) {
             cont(s).calendar_day = 400;
             // The offers are ahead of the clock as well, but the message names the calendar,
             // which shows that the calendar is compared with the clock first.
             for (OffersEntry& e : cont(s).offers) e.offers.day = 400;
         },
         "Save has calendar day 400 ahead of its clock's day 10."},
        {"calendar day one ahead of the clock", [](NavigatorSave& s) { cont(s).calendar_day = 11; },
         "Save has calendar day 11 ahead of its clock's day 10."},
        {"offers one day ahead of the clock", [](NavigatorSave& s) { cont(s).offers[0].offers.day = 11; },
         "Save has station offers of day 11 (`offers[0]`) ahead of its clock's day 10."},
        {"offers two days behind",
         [](NavigatorSave& s) { cont(s).offers[0].offers.day = 8; },
         "Save has station offers of day 8 behind its calendar day 10."},
        // Fields the checks leave to the rebuild.
        {"offset-free fields",
         [&](NavigatorSave& s) {
             // The largest 32-bit values and a system code of 0 pass: validate sets no limit on
             // these three members, and it does not compare the system code with the systems the
             // offers are kept under.
             cont(s).skips = 0xFFFF'FFFF;
             s.runtime->career.ostrel = 0xFFFF'FFFF;
             s.system_code = 0;
         },
         ok},
    };
    for (const auto& c : cases) {
        // A new copy for each case, so the edits do not add up and the order of the table has no
        // effect on the results.
        NavigatorSave s = full_record();
        c.edit(s);
        const auto valid = s.validate();
        // The full text is compared, so a case also fails when the right record is refused for the
        // wrong reason. EXPECT lets the remaining cases run after a failure.
        EXPECT_EQ(valid ? std::string() : valid.error().text, c.want) << c.what;
    }
}

}  // namespace
}  // namespace orvane::navigation
