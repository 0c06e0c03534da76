/*
 * Checks how a `SaveGame` becomes a JSON document and comes back. `encode_game` and `decode_game`
 * are run against each other for round trips, and `decode_game` alone against documents assembled
 * by the small helpers, so that a single member can be wrong, missing or out of order. Rules on
 * the values themselves are tested by editing a copy of `sample_save` and asking both `validate`
 * and `encode_game`, which have to give the same text. Messages are compared word for word, except
 * where a parser's detail or position follows.
 */
#include "orvane/saves/save_game.hpp"

#include "orv_core/base/format.hpp"
#include "support/navigation/save_records.hpp"
#include "support/player/records.hpp"
#include "support/saves/builders.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using orv_core::format;
using orvane::saves::Commander;
using orvane::saves::decode_game;
using orvane::saves::encode_game;
using orvane::saves::Mission;
using orvane::saves::SaveGame;
using orv_test::saves::sample_save;

// A flight state that passes validation, so a document built on it is refused only for what the
// case adds.
std::string flight_json() { return orv_test::player::json_text(orv_test::player::in_flight()); }

// A document with the given top-level members after "format" and "version".
std::string document(std::string_view format_name, std::string_view version, std::string_view rest) {
    // `rest` is pasted in unchecked right after the version, so it must bring its own leading
    // comma and may be malformed on purpose. Doubled braces are literal ones for `format`.
    return format(R"({{"format": "{}", "version": {}{}}})", format_name, version, rest);
}

std::string v2(std::string_view rest) { return document("orvane-save", "2", rest); }

std::string error_of(const orv_core::Result<SaveGame>& r) { return r ? std::string("(accepted)") : r.error().text; }

TEST(SaveCodec, WritesTheDocumentInTableOrderAndReadsItBack) {
    const SaveGame save = sample_save();
    const auto text = encode_game(save);
    ASSERT_TRUE(text) << text.error().text;
    // Pins the indentation and the member order as well as the values, since the whole start of
    // the text is compared.
    EXPECT_TRUE(text->starts_with("{\n  \"format\": \"orvane-save\",\n  \"version\": 2,\n  \"commander\": {\n"
                                  "    \"name\": \"Ilsa Marrow\",\n    \"ranks\": [\n      12,\n      340\n    ],\n"))
        << *text;
    EXPECT_TRUE(text->ends_with("  },\n  \"original_flight\": true,\n  \"acceleration\": 2\n}\n")) << *text;
    // Two kinds of absence are written differently: a save without a navigator record has no
    // `navigation` key at all, while a mission without a system keeps its key with null.
    EXPECT_EQ(text->find("navigation"), std::string::npos);
    EXPECT_NE(text->find("\"system\": null"), std::string::npos);
    const auto back = decode_game(*text);
    ASSERT_TRUE(back) << back.error().text;
    EXPECT_EQ(*back, save);
    // Equal saves must also give equal bytes, so loading and saving again leaves the document
    // unchanged.
    EXPECT_EQ(*encode_game(*back), *text);
}

// The limit is inclusive in both directions: a document of exactly 1,048,576 bytes is written and
// read.
TEST(SaveCodec, SizeLimitBothWays) {
    const SaveGame at_limit = orv_test::saves::save_of_size(1'048'576);
    const auto text = encode_game(at_limit);
    ASSERT_TRUE(text) << text.error().text;
    EXPECT_EQ(text->size(), 1'048'576u);
    EXPECT_EQ(*decode_game(*text), at_limit);

    SaveGame over = at_limit;
    // The letter needs no escape in JSON, so one more character in the string is exactly one more
    // byte in the document: 1,048,577.
    over.state.script_name->push_back('p');
    EXPECT_EQ(encode_game(over).error().text, "Save is 1048577 bytes, larger than the 1048576-byte limit.");
    // A trailing space would not change the JSON, so only the count of raw bytes can refuse this
    // text.
    EXPECT_EQ(error_of(decode_game(*text + " ")), "Save exceeds the 1048576-byte limit.");
}

// The wording shows how far reading got. Format and version are read first, over the whole text,
// so a missing version, trailing characters or a malformed value elsewhere count as "not JSON".
// Then the format and version are judged, then the members ("Invalid save v2" or "Invalid
// version-1 snapshot"), and last the values, with the validator's own sentences.
TEST(SaveCodec, ReadingRefusals) {
    struct Case {
        const char* what;
        std::string input;
        std::string want;  // the whole message, or its start when it ends in "..."
    };
    // Complete as it stands; cases append further members to it, or a stray character after the
    // closing brace.
    const std::string state = ", \"commander\": {}, \"state\": " + flight_json();
    const Case cases[] = {
        {"empty", "", "Save is empty."},
        {"599 bytes, not JSON", std::string(1, '\x01') + std::string(598, 'x'), "Invalid save (not JSON): ..."},
        {"no version", R"({"format": "orvane-save"})", "Invalid save (not JSON): missing field `version`..."},
        {"trailing", v2(state) + " x", "Invalid save (not JSON): trailing characters..."},
        {"header skips a malformed value", v2(", \"junk\": [1,"), "Invalid save (not JSON): ..."},
        {"version 1", document("orvane-save", "1", state),
         "Unsupported save version 1; this build writes version 2."},
        {"version 0", document("orvane-save", "0", state),
         "Unsupported save version 0; this build writes version 2."},
        {"version 3", document("orvane-save", "3", state), "Save version 3 is newer than this build's version 2."},
        {"unknown key", v2(state + ", \"extra\": 1"), "Invalid save v2: unknown field `extra`..."},
        {"duplicate key", v2(state + ", \"acceleration\": 1, \"acceleration\": 2"),
         "Invalid save v2: duplicate field `acceleration`..."},
        {"no state", v2(", \"commander\": {}"), "Invalid save v2: missing field `state`..."},
        {"mission without id", v2(", \"commander\": {\"missions\": [{}]}, \"state\": " + flight_json()),
         "Invalid save v2: missing field `id`..."},
        {"navigator record without its keys", v2(state + ", \"navigation\": {}"),
         "Invalid save v2: missing field `system_code` at line 1 column ..."},
        {"other format", document("orvane-\\\"x\\\\", "2", state),
         "Unsupported save format \"orvane-\\\"x\\\\\"; expected \"orvane-save\"."},
        {"snapshot version", document("orvane-experimental", "2", state),
         "Unsupported version-1 snapshot version 2; only 1 is known."},
        {"snapshot with a commander", document("orvane-experimental", "1", state),
         "Invalid version-1 snapshot: unknown field `commander`..."},
        {"snapshot with a destroyed ship",
         document("orvane-experimental", "1",
                  ", \"state\": " + orv_test::player::json_text(orv_test::player::dying(orvane::death::DeathPhase::Exploding))),
         "save was made after the ship's destruction"},
        {"acceleration 5", v2(state + ", \"acceleration\": 5"), "Save has an invalid time-acceleration step: `acceleration` is 5, above 4."},
    };
    for (const Case& c : cases) {
        const std::string got = error_of(decode_game(c.input));
        const std::string_view want = c.want;
        // Text after the fixed start, such as the column number, depends on the length of
        // `flight_json`, so it is left out of the comparison.
        if (want.ends_with("..."))
            EXPECT_TRUE(got.starts_with(want.substr(0, want.size() - 3))) << c.what << ": " << got;
        else
            EXPECT_EQ(got, want) << c.what;
    }
}

// A missing `navigation`, a null one and a null with odd spacing must all read as no record.
TEST(SaveCodec, DefaultsOfMissingKeysAndNullNavigation) {
    for (std::string_view navigation : {"", ", \"navigation\": null", ", \"navigation\" : \n null"}) {
        // The members stand in a different order from the one the encoder writes, with format and
        // version last, so reading may not depend on order. The mission id 1,000,000 is the
        // highest one allowed.
        const std::string text = format(
            R"({{"acceleration": 4, "state": {}, "commander": {{"missions": [{{"id": 1000000}}]}}{}, "version": 2, "format": "orvane-save"}})",
            flight_json(), navigation);
        const auto save = decode_game(text);
        ASSERT_TRUE(save) << save.error().text;
        EXPECT_EQ(save->commander.name, "Tarquell");
        EXPECT_EQ(save->commander.ranks, (std::array<std::uint32_t, 2>{0, 0}));
        ASSERT_EQ(save->commander.missions.size(), 1u);
        EXPECT_EQ(save->commander.missions[0], (Mission{.id = 1'000'000, .system = std::nullopt, .completed = false}));
        EXPECT_FALSE(save->navigation);
        EXPECT_FALSE(save->original_flight);
        EXPECT_EQ(save->acceleration, 4u);
        // A null that was read is not written back; the key disappears.
        EXPECT_EQ(encode_game(*save)->find("navigation"), std::string::npos);
    }
    // An empty commander object has to equal the defaults as a whole, not only in the fields
    // checked above.
    const auto bare = decode_game(v2(", \"commander\": {}, \"state\": " + flight_json()));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->commander, Commander::defaults());
    EXPECT_EQ(bare->acceleration, 0u);
}

// An accepted edit must also survive encoding and decoding; a refused one must give the same
// sentence from `validate` and from `encode_game`, so a broken save is not written out.
TEST(SaveCodec, Validation) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*edit)(SaveGame&);
        const char* want;  // empty: valid
    };
    // Name length is counted in bytes, not characters: sixteen "Ä" of two bytes each make 32 and
    // pass, 33 plain letters do not. U+0085 is refused as a control character, while U+00A0, just
    // past that range, is accepted. In the rank case the first value sits on the limit and the
    // message names the second, which shows that 1,000,000 itself is allowed.
    const Case cases[] = {
        {"empty name", [](SaveGame& s) { s.commander.name = ""; }, ""},
        {"32 bytes in 16 characters", [](SaveGame& s) { s.commander.name = "ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ"; }, ""},
        {"33 bytes", [](SaveGame& s) { s.commander.name = std::string(33, 'n'); }, "Commander name is longer than 32 bytes."},
        {"tab", [](SaveGame& s) { s.commander.name = "Ilsa\tMarrow"; }, "Commander name contains a control character."},
        {"U+007F", [](SaveGame& s) { s.commander.name = "Ilsa\x7F"; }, "Commander name contains a control character."},
        {"U+0085", [](SaveGame& s) { s.commander.name = "Ilsa\u0085"; }, "Commander name contains a control character."},
        {"U+00A0", [](SaveGame& s) { s.commander.name = "Ilsa\u00A0Marrow"; }, ""},
        {"rank", [](SaveGame& s) { s.commander.ranks = {1'000'000, 1'000'001}; }, "Commander rank is out of range: 1000001, above 1000000."},
        {"mission id 1000001", [](SaveGame& s) { s.commander.missions[1].id = 1'000'001; },
         "Save has an invalid or duplicate mission id: id 1000001."},
        {"duplicate id", [](SaveGame& s) { s.commander.missions[1].id = 7; }, "Save has an invalid or duplicate mission id: id 7."},
        {"256 missions",
         [](SaveGame& s) {
             // The sample's own missions have to go first: they would add to the count, and their
             // ids could clash with 0 to 255.
             s.commander.missions.clear();
             for (std::uint32_t i = 0; i < 256; ++i) s.commander.missions.push_back({.id = i, .system = i, .completed = false});
         },
         ""},
        {"257 missions",
         [](SaveGame& s) {
             // Ids 0 to 256 are distinct and in range, so the count is the only rule broken.
             s.commander.missions.clear();
             for (std::uint32_t i = 0; i < 257; ++i) s.commander.missions.push_back({.id = i, .system = i, .completed = false});
         },
         "Save has too many mission records: 257, above 256."},
        {"acceleration 4", [](SaveGame& s) { s.acceleration = 4; }, ""},
        {"acceleration 5", [](SaveGame& s) { s.acceleration = 5; }, "Save has an invalid time-acceleration step: `acceleration` is 5, above 4."},
        {"format", [](SaveGame& s) { s.format = "orvane"; }, "Unsupported save format \"orvane\"; expected \"orvane-save\"."},
        {"version", [](SaveGame& s) { s.version = 1; }, "Unsupported save version 1; this build writes version 2."},
        {"flight", [](SaveGame& s) { s.state = orv_test::player::dying(orvane::death::DeathPhase::Exploding); },
         "save was made after the ship's destruction"},
        {"navigator record", [](SaveGame& s) { s.navigation = orv_test::navigation::full_record(); }, ""},
        {"navigator record refused",
         [](SaveGame& s) {
             // The full record is valid, as the case before shows, so the cash set next is its
             // only fault.
             s.navigation = orv_test::navigation::full_record();
             s.navigation->new_game->cash = -5;
         },
         "Save has an invalid new-game record: `new_game.cash` is -5, below 0."},
        {"first broken rule wins",
         [](SaveGame& s) {
             // Forty tabs break both the length rule and the control-character rule, and the
             // acceleration is out of range too. Only the length is reported, which fixes the
             // order of the checks.
             s.commander.name = std::string(40, '\t');
             s.acceleration = 9;
         },
         "Commander name is longer than 32 bytes."},
    };
    for (const Case& c : cases) {
        // A new sample for each case, so one edit cannot leak into the next.
        SaveGame save = sample_save();
        c.edit(save);
        const auto valid = save.validate();
        const auto text = encode_game(save);
        if (*c.want == '\0') {
            EXPECT_TRUE(valid) << c.what << ": " << valid.error().text;
            ASSERT_TRUE(text) << c.what;
            EXPECT_EQ(*decode_game(*text), save) << c.what;
        } else {
            EXPECT_EQ(valid ? std::string() : valid.error().text, c.want) << c.what;
            EXPECT_EQ(text ? std::string() : text.error().text, c.want) << c.what;
        }
    }
}

// `validate` does not look at the encoding of a name, so it passes here and the JSON writer is
// what refuses the 0xFF byte. A save that validates can therefore still fail to encode.
TEST(SaveCodec, NameThatIsNotUtf8FailsToEncode) {
    SaveGame save = sample_save();
    save.commander.name = "Ilsa\xFF";
    EXPECT_TRUE(save.validate());
    EXPECT_EQ(encode_game(save).error().text,
              "Cannot encode save: a text to be written as JSON is not valid UTF-8");
}

// A version-1 snapshot carries a flight state but no commander. Reading it gives the same save as
// `SaveGame::create` with the default commander, already marked with the current format and
// version.
TEST(SaveCodec, VersionOneSnapshotIsUpgraded) {
    const std::string text = document("orvane-experimental", "1", ", \"state\": " + flight_json());
    const auto save = decode_game(text);
    ASSERT_TRUE(save) << save.error().text;
    EXPECT_EQ(*save, SaveGame::create(Commander::defaults(), orv_test::player::in_flight()));
    EXPECT_EQ(save->format, "orvane-save");
    EXPECT_EQ(save->version, 2u);
    EXPECT_EQ(save->commander.name, "Tarquell");
    const auto written = encode_game(*save);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->find("navigation"), std::string::npos);
    // Once upgraded, the save is written and read like any other version 2 document.
    EXPECT_EQ(*decode_game(*written), *save);
}

}  // namespace
