/*
 * Checks the JSON forms of the board records: posts and their variables, board triples, jobs,
 * destinations and the remembered slots. Texts go through the module's read functions and are
 * compared with the values expected or with the full error message, position included; some
 * records that read are written out and read again. An object must hold its required keys once and
 * no unknown ones, an array form must have every element, and integers must fit their field's
 * width. The helpers read_text and written adapt the free read and write functions to a whole
 * document.
 */
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"
#include "orv_core/missions/bbs.hpp"
#include "orv_core/missions/bulletin.hpp"

#include "support/missions/bulletin_builders.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv_core {
namespace {

using bulletin::Var;

template <class T>
Result<T> read_text(std::string_view text, Result<T> (*read)(json::Reader&)) {
    return json::read_document<T>(text, [&](json::Reader& r) { return read(r); });
}

template <class T>
std::string written(const T& value, void (*write)(json::Writer&, const T&)) {
    json::Writer w;
    write(w, value);
    return *w.document();
}

// Five variables, the exact number a post holds. The first is Int -25 because PostReading looks
// for it in vars[0]. The text is 69 characters long, so a change here moves the columns expected
// after it.
constexpr const char* kVars = R"([{"Int": -25}, {"Text": "x"}, {"System": 7}, {"Seed": 7}, {"Int": 0}])";

// The two characters put in front count in the reported columns: the value 65536 of a leading
// "code" ends at 2 + 8 + 5, which is column 15.
std::string post_with(std::string_view fields) { return "[{" + std::string(fields) + "}]"; }

TEST(BoardRecords, VariableForms) {
    struct Case {
        const char* text;
        const char* want_error;  // "" when it reads
    };
    // System and Seed both take a u32, so -1 and 4294967296, one past its largest value, are
    // refused, while Int goes down to -9223372036854775808, the lowest signed 64-bit value.
    constexpr Case kCases[] = {
        {R"({"Seed": 7})", ""},
        {R"({"Int": -25})", ""},
        {R"({"Int": -9223372036854775808})", ""},
        {R"({"Text": "caf\u00e9"})", ""},
        {R"({"seed": 7})", "unknown variant `seed`, expected one of `Int`, `Text`, `System`, `Seed` at line 1 column 7"},
        {R"("Int")", "invalid type: unit variant, expected newtype variant at line 1 column 5"},
        {R"({"System": -1})", "invalid value: integer `-1`, expected u32 at line 1 column 13"},
        {R"({"Seed": 4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 19"},
        {R"({"Int": 1, "Text": "a"})", "unknown field `Text`, expected only `Int` at line 1 column 17"},
        {R"({"Text": 5})", "invalid type: integer `5`, expected a string at line 1 column 10"},
        {R"(7)", "expected value at line 1 column 1"},
    };
    for (const auto& c : kCases) {
        auto v = json::read_document<Var>(c.text, [](json::Reader& r) { return Var::read_json(r); });
        if (std::string_view(c.want_error).empty()) {
            ASSERT_TRUE(v.ok()) << c.text << ": " << v.error().text;
            json::Writer w;
            v->write_json(w);
            auto again = json::read_document<Var>(*w.document(), [](json::Reader& r) { return Var::read_json(r); });
            ASSERT_TRUE(again.ok());
            EXPECT_EQ(*again, *v) << c.text;
        } else {
            ASSERT_FALSE(v.ok()) << c.text;
            EXPECT_EQ(v.error().text, c.want_error) << c.text;
        }
    }
    // The loop above would still pass if reading and writing both swapped System and Seed, so one
    // reading is compared with a value built directly.
    auto seed = json::read_document<Var>(R"({"Seed": 7})", [](json::Reader& r) { return Var::read_json(r); });
    EXPECT_EQ(*seed, Var::seed(7));
}

TEST(BoardRecords, PostReading) {
    struct Case {
        std::string text;
        const char* want_error;
    };
    const std::string vars = kVars;
    // An object may leave out date, but not code, vars or fake. When several fields are missing
    // one is named: the row without code and text reports code. A repeated key is reported at
    // once, before the missing ones. The array form has no names to go by, so it needs all 6
    // elements, date included. For vars, four elements fail at the closing bracket, column 83, but
    // six fail at the start of the sixth, column 97.
    const Case kCases[] = {
        {post_with(R"("code": 38938, "day": 4, "vars": )" + vars + R"(, "text": "t", "fake": false)"), ""},
        {post_with(R"("code": 38938, "day": 4, "vars": )" + vars + R"(, "text": "t", "fake": false, "extra": {"a": [1, {}]})"),
         "unknown field `extra` in `[0]`, expected one of `code`, `day`, `date`, `vars`, `text`, `fake` at line 1 "
         "column 141"},
        {post_with(R"("code": 38938, "day": 4, "vars": )" + vars + R"(, "text": "t")"), "missing field `fake` at line 1 column 118"},
        {post_with(R"("code": 38938, "day": 4, "text": "t", "fake": true)"), "missing field `vars` at line 1 column 53"},
        {post_with(R"("day": 4, "vars": )" + vars + R"(, "fake": true)"), "missing field `code` at line 1 column 104"},
        {post_with(R"("code": 65536, "day": 4, "vars": )" + vars + R"(, "text": "t", "fake": false)"),
         "invalid value: integer `65536`, expected u16 at line 1 column 15"},
        {post_with(R"("code": 1, "code": 2)"), "duplicate field `code` at line 1 column 19"},
        {post_with(R"("code": 38938, "day": 4, "vars": [{"Int": 1}, {"Int": 1}, {"Int": 1}, {"Int": 1}], "text": "t", "fake": false)"),
         "invalid length 4, expected an array of length 5 at line 1 column 83"},
        {post_with(R"("code": 38938, "day": 4, "vars": [{"Int": 1}, {"Int": 1}, {"Int": 1}, {"Int": 1}, {"Int": 1}, {"Int": 1}], "text": "t", "fake": false)"),
         "trailing characters at line 1 column 97"},
        {"[[38938, 4, 4, " + vars + R"(, "t"]])", "invalid length 5, expected struct Post with 6 elements at line 1 column 90"},
        {"[5]", "invalid type: integer `5`, expected struct Post at line 1 column 2"},
    };
    for (const auto& c : kCases) {
        auto posts = read_text<std::vector<bulletin::Post>>(c.text, bulletin::read_posts);
        if (std::string_view(c.want_error).empty()) {
            ASSERT_TRUE(posts.ok()) << c.text << ": " << posts.error().text;
            ASSERT_EQ(posts->size(), 1u);
            EXPECT_EQ((*posts)[0].date, 0u);  // absent date reads 0
            EXPECT_EQ((*posts)[0].vars[0], Var::integer(-25));
        } else {
            ASSERT_FALSE(posts.ok()) << c.text;
            EXPECT_EQ(posts.error().text, c.want_error) << c.text;
        }
    }
}

TEST(BoardRecords, BoardReading) {
    struct Case {
        std::string text;
        const char* want_error;
    };
    // A triple is an array of exactly three, a ship pair of exactly two and an entry's args of
    // exactly five; too few fail at the closing bracket, too many at the first extra element.
    // Ranges differ: an entry code of 70000 reads, while ships stop at 65535 and flags at 255. A
    // map where a number is wanted is reported before its brace is consumed, hence column 5
    // although the brace stands at column 6.
    const Case kCases[] = {
        {R"([[7, 2, {"entries": [{"code": 70000, "args": [1, 2, 3, 4, 5]}], "flags": 16, "ships": [[65535, 465]]}]])", ""},
        {R"([[7, 2, {"entries": [[0, [1, 2, 3, 4, 5], "more"]], "flags": 0, "ships": [], "notes": [1, 2]}]])",
         "trailing characters at line 1 column 43"},
        {R"([[7, 2, {"entries": [], "flags": 256, "ships": []}]])",
         "invalid value: integer `256`, expected u8 at line 1 column 36"},
        {R"([[7, 2, {"entries": [{"code": 1, "args": [1, 2, 3, 4]}], "flags": 0, "ships": []}]])",
         "invalid length 4, expected an array of length 5 at line 1 column 53"},
        {R"([[7, 2, {"entries": [], "flags": 0, "ships": [[1, 2, 3]]}]])", "trailing characters at line 1 column 54"},
        {R"([[7, 2, {"entries": [], "flags": 0, "ships": [[1]]}]])",
         "invalid length 1, expected a tuple of size 2 at line 1 column 49"},
        {R"([[7, 2, {"entries": [], "flags": 0, "ships": [[65536, 1]]}]])",
         "invalid value: integer `65536`, expected u16 at line 1 column 52"},
        {R"([[7, {"entries": [], "flags": 0, "ships": []}]])",
         "invalid type: map, expected u64 at line 1 column 5"},
        {R"([[7, 2]])", "invalid length 2, expected a tuple of size 3 at line 1 column 7"},
        {R"([[7, 2, {"flags": 0, "ships": []}]])", "missing field `entries` at line 1 column 33"},
        {R"([[7, 2, [[], 0]]])", "invalid length 2, expected struct Board with 3 elements at line 1 column 15"},
        {R"([[7, 2, 5]])", "invalid type: integer `5`, expected struct Board at line 1 column 9"},
    };
    for (const auto& c : kCases) {
        auto triples = read_text<std::vector<bbs::BoardTriple>>(c.text, bbs::read_board_triples);
        if (std::string_view(c.want_error).empty()) {
            ASSERT_TRUE(triples.ok()) << c.text << ": " << triples.error().text;
            const bbs::Board& b = (*triples)[0].board;
            EXPECT_EQ(b.entries[0].code, 70000u);
            EXPECT_EQ(b.flags, 16);
            // Written back, the code stays 70,000.
            const std::string again = written<std::vector<bbs::BoardTriple>>(*triples, bbs::write_board_triples);
            EXPECT_NE(again.find("\"code\": 70000"), std::string::npos) << again;
        } else {
            ASSERT_FALSE(triples.ok()) << c.text;
            EXPECT_EQ(triples.error().text, c.want_error) << c.text;
        }
    }
}

// A key that names no field is refused at any depth, named with the record's place.
TEST(BoardRecords, UnknownKeysAreRefusedWithTheirPlace) {
    // The place is built from the outside in: first triple, its third element, then the first of
    // its entries.
    auto triples = read_text<std::vector<bbs::BoardTriple>>(
        R"([[7, 2, {"entries": [{"code": 0, "args": [0, 0, 0, 0, 0], "old": [2]}], "flags": 3, "ships": []}]])",
        bbs::read_board_triples);
    ASSERT_FALSE(triples.ok());
    EXPECT_EQ(triples.error().text,
              "unknown field `old` in `[0][2].entries[0]`, expected `code` or `args` at line 1 column 63");
    // The keys come in another order than the message lists them; the unknown one is refused as
    // soon as it is met, before name and code are read.
    auto destinations = read_text<std::vector<bulletin::Destination>>(
        R"([{"danger": 2, "extra": null, "population": 3, "name": "Dest", "code": 1}])", bulletin::read_destinations);
    ASSERT_FALSE(destinations.ok());
    EXPECT_EQ(destinations.error().text,
              "unknown field `extra` in `[0]`, expected one of `code`, `name`, `population`, `danger` at line 1 column 22");
}

TEST(BoardRecords, JobsDestinationsAndRemembered) {
    struct Case {
        std::string text;
        int what;  // 0 jobs, 1 destinations, 2 remembered
        const char* want_error;
    };
    // Remembered is a bare array of four; an object around it is refused at column 0, before
    // anything has been consumed.
    const Case kCases[] = {
        {R"([{"code": 38996, "system": 1, "date": 2, "money": 3, "text": 39290, "word": 5}])", 0, ""},
        {R"([[38996, 1, 2, 3, 39290]])", 0, "invalid length 5, expected struct Job with 6 elements at line 1 column 24"},
        {R"([{"code": 38996, "system": 1, "date": 2, "money": 3, "text": 39290}])", 0,
         "missing field `word` at line 1 column 67"},
        {R"([{"code": 1, "name": "Dest", "population": 3, "danger": 2}])", 1, ""},
        {R"([[1, "Dest", 3]])", 1, "invalid length 3, expected struct Destination with 4 elements at line 1 column 15"},
        {R"([{"code": -1, "name": "Dest", "population": 3, "danger": 2}])", 1,
         "invalid value: integer `-1`, expected u32 at line 1 column 12"},
        {R"([3, 0, 0, 5])", 2, ""},
        {R"([3, 0, 0])", 2, "invalid length 3, expected an array of length 4 at line 1 column 9"},
        {R"([3, 0, 0, 5, 1])", 2, "trailing characters at line 1 column 14"},
        {R"({"slots": [3, 0, 0, 5]})", 2, "invalid type: map, expected an array of length 4 at line 1 column 0"},
    };
    for (const auto& c : kCases) {
        // Starts as success. The three record types give Results of different types, so only the
        // error is carried over and one set of checks below serves them all.
        Result<void> outcome;
        if (c.what == 0) {
            auto v = read_text<std::vector<bbs::Job>>(c.text, bbs::read_jobs);
            if (!v) outcome = std::move(v).error();
        } else if (c.what == 1) {
            auto v = read_text<std::vector<bulletin::Destination>>(c.text, bulletin::read_destinations);
            if (!v) outcome = std::move(v).error();
        } else {
            auto v = read_text<bbs::Remembered>(c.text, bbs::read_remembered);
            if (!v) {
                outcome = std::move(v).error();
            } else {
                EXPECT_EQ(*v, (bbs::Remembered{{3, 0, 0, 5}}));
            }
        }
        if (std::string_view(c.want_error).empty()) {
            EXPECT_TRUE(outcome.ok()) << c.text << ": " << outcome.error().text;
        } else if (!outcome.ok()) {
            // error() is compared only for a reading that failed; one that wrongly succeeds goes
            // to the last branch.
            EXPECT_EQ(outcome.error().text, c.want_error) << c.text;
        } else {
            ADD_FAILURE() << "read: " << c.text;
        }
    }
}

TEST(BoardRecords, RoundTripsByteIdentical) {
    // The second triple takes the largest 32-bit value and a seven-digit number, and the next
    // statement gives its board one entry of zeros, which has to come back as an entry.
    std::vector<bbs::BoardTriple> triples = {{7, 0, orv_test::missions::board(18, 13, 0x0F)},
                                             {0xFFFFFFFF, 1'000'000, orv_test::missions::board(0, 0, 0)}};
    triples[1].board.entries.push_back({0, {0, 0, 0, 0, 0}});
    const std::string first = written<std::vector<bbs::BoardTriple>>(triples, bbs::write_board_triples);
    auto back = read_text<std::vector<bbs::BoardTriple>>(first, bbs::read_board_triples);
    ASSERT_TRUE(back.ok()) << back.error().text;
    // Equal values are compared first, then the bytes, since a difference in layout or key order
    // would leave the values equal.
    EXPECT_EQ(*back, triples);
    EXPECT_EQ(written<std::vector<bbs::BoardTriple>>(*back, bbs::write_board_triples), first);

    // Pins the layout itself: one element to a line, two blanks of indent and a newline at the
    // end.
    EXPECT_EQ(written<bbs::Remembered>(bbs::Remembered{}, bbs::write_remembered), "[\n  0,\n  0,\n  0,\n  0\n]\n");
}

}  // namespace
}  // namespace orv_core
