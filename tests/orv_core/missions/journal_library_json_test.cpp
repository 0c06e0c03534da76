/*
 * Checks how a news library is written to JSON and read back, and which documents the reader
 * refuses. A library that has been through some days of play must survive the round trip
 * unchanged, and hand-built documents, each with one piece altered, must fail with an exact
 * message. LibraryText assembles those documents from string pieces; parse reads them and message
 * trims the position from the error. Refusals fall into three groups: malformed fields, fixed
 * lists of the wrong length, and record links that do not form sound lists.
 */
#include "orv_core/missions/journal_library.hpp"

#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"

#include "support/missions/list_walker.hpp"
#include "support/missions/scripted_context.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orv_core::journal_library {
namespace {

using orv_test::missions::ScriptedContext;

// The result carries either the library or an error, so tests assert ok() before they dereference
// it.
Result<Library> parse(std::string_view text) { return json::read_document<Library>(text, Library::read_json); }

std::string written(const Library& lib) {
    json::Writer w;
    lib.write_json(w);
    return *w.document();
}

// A library's JSON built from pieces: by default every journal and record as the empty
// library writes them (compact), so a test spells out only what it changes.
struct LibraryText {
    // Both pieces are in the reader's field order, which the array form of a journal or record
    // also depends on. The article of -1 is what marks a record as free.
    static constexpr const char* kJournal =
        R"({"name":[],"masthead":0,"read":0,"period":0,"next_issue":0,"flags":0,"retention":0,"expiry":0,"queue":null,"issue":null})";
    static constexpr const char* kRecord =
        R"({"article":-1,"flags":0,"priority":0,"release":0,"published":0,"slots":[0,0,0,0,0,0,0,0,0,0],"next":null,"prev":null})";

    // The pieces are spliced into the document as they stand, without a check, so a test can put
    // in a wrong type, a missing key or an entry too many.
    std::vector<std::string> journals = std::vector<std::string>(kJournals, kJournal);
    std::vector<std::string> records = std::vector<std::string>(kRecords, kRecord);
    std::string used = "[" + zeros(kUsedBytes) + "]";
    // Used for both random_words and words, so changing it alters the two lists alike.
    std::string words = "[" + zeros(kWords) + "]";
    std::string extra;  // more members of the library object, each with its leading comma

    // Gives the bare elements without brackets, so a caller can put other values in front: "[256,"
    // + zeros(23) + "]" is a list of 24.
    static std::string zeros(std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) out += i ? ",0" : "0";
        return out;
    }
    static std::string list(const std::vector<std::string>& items) {
        std::string out = "[";
        for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
        return out + "]";
    }
    // A journal whose lists start at the given records.
    static std::string journal(const char* queue, const char* issue) {
        return std::string(R"({"name":[78],"masthead":0,"read":0,"period":1,"next_issue":0,"flags":0,"retention":0,)") +
               R"("expiry":0,"queue":)" + queue + R"(,"issue":)" + issue + "}";
    }
    // A listed record of article 5.
    static std::string record(const char* next, const char* prev) {
        return std::string(R"({"article":5,"flags":0,"priority":1,"release":0,"published":0,)") +
               R"("slots":[0,0,0,0,0,0,0,0,0,0],"next":)" + next + R"(,"prev":)" + prev + "}";
    }
    // The extra members come last, so a repeated or unknown key is met after the six regular ones
    // have been read.
    std::string text() const {
        return R"({"journals":)" + list(journals) + R"(,"records":)" + list(records) + R"(,"used":)" + used +
               R"(,"started":false,"random_words":)" + words + R"(,"words":)" + words + extra + "}";
    }
};

// The message without its position, which in a document of this size says little.
std::string message(const Result<Library>& r) {
    if (r.ok()) return "(read)";
    // Cuts at the last " at line ". A message without one is returned whole, because rfind then
    // gives npos and substr takes everything.
    const std::string& t = r.error().text;
    return t.substr(0, t.rfind(" at line "));
}

// A library after some play: journals opened and subscribed, records queued, published and
// freed, words drawn.
Library library_in_use() {
    Library lib;
    ScriptedContext ctx;
    ctx.clear_roles();
    ctx.set_role(0, 0);
    const std::vector<journal::Story> stories = {
        {2, 0, journal::Pair{41, 0}},
        {1, 0, journal::Grid{{{50, 60, -1, -1, -1}, {51, 61, -1, -1, -1}}}},
    };
    // The name ends in 0xE9, a byte that is not valid UTF-8 by itself, so the round trip shows
    // that names are kept as bytes and not as text.
    const std::vector<std::uint8_t> name = {'D', 'a', 'i', 'l', 'y', ' ', 0xE9};
    lib.open_journal(name, 3, 0, 1, 2, 100);
    lib.open_journal({}, -4, 0, 7, 30, 100);
    ctx.set_role(1, 1);
    // Subscribing for 10 days from day 100 gives the expiry of 110 that the round-trip test looks
    // for.
    lib.subscribe(0, 10, 100);
    lib.set_stocked(0, true);
    // Runs the six days 100 to 105, with the flag true on the even ones. This has to come before
    // the article_word call, which dereferences the issue link of journal 0 and so needs a
    // published record there.
    for (std::uint32_t day = 100; day < 106; ++day) lib.daily(stories, day, day % 2 == 0, ctx);
    lib.add_record(1, -7, 9);
    // Negative values and one beyond 16 bits are included so that a field read or written too
    // narrowly would break the round trip.
    lib.add_record(3, 70000, -2);
    lib.random_word(4, ctx);
    lib.article_word(3, 0, lib.records[*lib.journals[0].issue].article, ctx);
    // The last entry, set to a negative value, covers the end of the list and its sign.
    lib.words[99] = -1;
    lib.docked();
    return lib;
}


TEST(NewsJson, LibraryInUseRoundTripsAndRewritesIdentically) {
    const Library lib = library_in_use();
    // Without this check the test could pass on a library with hardly any records listed, or fail
    // for a reason unrelated to JSON.
    const auto walk = orv_test::missions::walk_lists(lib);
    ASSERT_TRUE(walk.clean()) << walk.fault;
    ASSERT_GT(walk.listed, 4u);

    const std::string text = written(lib);
    auto back = parse(text);
    ASSERT_TRUE(back.ok()) << back.error().text;
    EXPECT_TRUE(*back == lib);
    // Comparing the text as well catches a difference that operator== might not look at, and shows
    // that a load followed by a save leaves a document as it was.
    EXPECT_EQ(written(*back), text);
    // Names and the used bits are integer arrays; absent links are null.
    EXPECT_NE(text.find("\"name\": [\n        68,\n        97,"), std::string::npos);
    // These searches include line breaks and indentation, so they depend on the writer's layout.
    // The name begins with 68 and 97, the bytes of "Da", and journal 0 must have an empty queue
    // but a published list.
    EXPECT_NE(text.find("\"expiry\": 110,\n      \"queue\": null,\n      \"issue\": "), std::string::npos);
    EXPECT_NE(text.find("\"queue\": null"), std::string::npos);
    EXPECT_EQ(text.find("\"name\": \""), std::string::npos);
}

TEST(NewsJson, EmptyLibraryReadsFromItsPieces) {
    auto lib = parse(LibraryText{}.text());
    ASSERT_TRUE(lib.ok()) << lib.error().text;
    EXPECT_TRUE(*lib == Library{});
}

TEST(NewsJson, AbsentAndNullLinksReadAlike) {
    LibraryText t;
    // The journal lacks queue and issue, and the record below lacks next and prev; these four may
    // be left out, whereas a missing slots is an error.
    t.journals[2] = R"({"name":[],"masthead":0,"read":0,"period":0,"next_issue":0,"flags":0,"retention":0,"expiry":0})";
    t.records[0] = R"({"article":-1,"flags":0,"priority":0,"release":0,"published":0,"slots":[0,0,0,0,0,0,0,0,0,0]})";
    auto lib = parse(t.text());
    ASSERT_TRUE(lib.ok()) << lib.error().text;
    EXPECT_TRUE(*lib == Library{});

    // A record as an array of its eight values reads like its object.
    t = LibraryText{};
    // Puts record 3 at the head of a queue, since the array below makes it a record in use.
    t.journals[0] = LibraryText::journal("3", "null");
    // Values are taken by position: article 5, flags 1024, priority 1, release 7, published 8, ten
    // slots, then next and prev.
    t.records[3] = R"([5,1024,1,7,8,[1,2,3,4,5,6,7,8,9,10],null,null])";
    lib = parse(t.text());
    ASSERT_TRUE(lib.ok()) << lib.error().text;
    const Record& r = lib->records[3];
    EXPECT_EQ(r.article, 5);
    EXPECT_EQ(r.flags, kDelivered);
    EXPECT_EQ(r.release, 7u);
    EXPECT_EQ(r.published, 8u);
    EXPECT_EQ(r.slots[9], 10);
}

// Several cases also lack required keys, yet the message names the other fault: a doubled key or a
// wrong type is reported as soon as it is met, and missing fields after the object has been read.
TEST(NewsJson, RefusesMalformedRecords) {
    struct Case {
        const char* what;
        std::function<void(LibraryText&)> change;
        const char* want;
    };
    const Case kCases[] = {
        {"doubled key", [](LibraryText& t) { t.records[1] = R"({"article":1,"article":2})"; },
         "duplicate field `article`"},
        {"doubled library key", [](LibraryText& t) { t.extra = R"(,"started":true)"; }, "duplicate field `started`"},
        {"9 slots",
         [](LibraryText& t) {
             t.records[0] = R"({"article":-1,"flags":0,"priority":0,"release":0,"published":0,"slots":[0,0,0,0,0,0,0,0,0]})";
         },
         "invalid length 9, expected an array of length 10"},
        {"used byte 256", [](LibraryText& t) { t.used = "[256," + LibraryText::zeros(23) + "]"; },
         "invalid value: integer `256`, expected u8"},
        {"missing key", [](LibraryText& t) { t.records[9] = R"({"article":-1,"flags":0,"priority":0,"release":0,"published":0})"; },
         "missing field `slots`"},
        {"short journal array",
         [](LibraryText& t) { t.journals[4] = R"([[],0,0,0,0,0,0,0,null])"; },
         "invalid length 9, expected struct Journal with 10 elements"},
        {"short record array", [](LibraryText& t) { t.records[0] = R"([-1,0,0,0,0,[0,0,0,0,0,0,0,0,0,0],null])"; },
         "invalid length 7, expected struct Record with 8 elements"},
        {"long record array", [](LibraryText& t) { t.records[0] = R"([-1,0,0,0,0,[0,0,0,0,0,0,0,0,0,0],null,null,1])"; },
         "trailing characters"},
        {"journal not an object", [](LibraryText& t) { t.journals[0] = "7"; },
         "invalid type: integer `7`, expected struct Journal"},
        {"name of text", [](LibraryText& t) { t.journals[0] = R"({"name":"News"})"; },
         "invalid type: string \"News\", expected a sequence"},
        {"link past 16 bits", [](LibraryText& t) { t.records[0] = LibraryText::record("65536", "null"); },
         "invalid value: integer `65536`, expected u16"},
        // A key no record has, named with its place.
        {"unknown journal key",
         [](LibraryText& t) {
             // The unknown value is itself nested, and the message still names the key and the
             // journal that holds it. For a key of the library itself, further down, no place is
             // given.
             t.journals[2] = R"({"name":[],"masthead":0,"read":0,"period":0,"next_issue":0,"flags":0,"retention":0,"expiry":0,"x":{"y":[1]}})";
         },
         "unknown field `x` in `journals[2]`, expected one of `name`, `masthead`, `read`, `period`, `next_issue`, "
         "`flags`, `retention`, `expiry`, `queue`, `issue`"},
        {"unknown record key",
         [](LibraryText& t) {
             t.records[0] = R"({"article":-1,"flags":0,"priority":0,"release":0,"published":0,"slots":[0,0,0,0,0,0,0,0,0,0],"z":[null]})";
         },
         "unknown field `z` in `records[0]`, expected one of `article`, `flags`, `priority`, `release`, `published`, "
         "`slots`, `next`, `prev`"},
        {"unknown library key", [](LibraryText& t) { t.extra = R"(,"later":{"a":[1,2,{}]})"; },
         "unknown field `later`, expected one of `journals`, `records`, `used`, `started`, `random_words`, `words`"},
    };
    for (const auto& c : kCases) {
        // A fresh copy for each case, so that one change can't carry over to the next.
        LibraryText t;
        c.change(t);
        EXPECT_EQ(message(parse(t.text())), c.want) << c.what;
    }

    const LibraryText t;
    // The library in array form, one element short: journals, records, used, started and one word
    // list.
    const std::string five = "[" + LibraryText::list(t.journals) + "," + LibraryText::list(t.records) + "," + t.used +
                             ",false," + t.words + "]";
    EXPECT_EQ(message(parse(five)), "invalid length 5, expected struct Library with 6 elements");
    auto not_object = parse("\"news\"");
    ASSERT_FALSE(not_object.ok());
    // Here the full text is compared, position included: the string with its quotes is six
    // characters long, and the error points at the last of them.
    EXPECT_EQ(not_object.error().text, "invalid type: string \"news\", expected struct Library at line 1 column 6");
}

// The fixed lists are read with exactly their length: the operations index them directly.
TEST(NewsJson, FixedListsNeedTheirExactLength) {
    struct Case {
        const char* what;
        std::function<void(LibraryText&)> change;
        const char* want;
    };
    // Too few elements are reported as an invalid length with the expected count, while an extra
    // one is met where the closing bracket should be and gives "trailing characters". For 99
    // words, both word lists are short.
    const Case kCases[] = {
        {"699 records", [](LibraryText& t) { t.records.pop_back(); }, "invalid length 699, expected an array of length 700"},
        {"701 records", [](LibraryText& t) { t.records.push_back(LibraryText::kRecord); }, "trailing characters"},
        {"4 journals", [](LibraryText& t) { t.journals.pop_back(); }, "invalid length 4, expected an array of length 5"},
        {"25 used bytes", [](LibraryText& t) { t.used = "[" + LibraryText::zeros(25) + "]"; }, "trailing characters"},
        {"99 words", [](LibraryText& t) { t.words = "[" + LibraryText::zeros(99) + "]"; },
         "invalid length 99, expected an array of length 100"},
    };
    for (const auto& c : kCases) {
        LibraryText t;
        c.change(t);
        EXPECT_EQ(message(parse(t.text())), c.want) << c.what;
    }
}

// The operations follow the links unchecked: a loaded library whose lists leave the pool,
// run in a circle or cross is refused, naming the journal and the list.
TEST(NewsJson, RefusesBrokenLists) {
    struct Case {
        const char* what;
        std::function<void(LibraryText&)> change;
        const char* want;
    };
    // Record numbers run from 0 to 699, so 700 is the first one refused. A link such as 60000 fits
    // in 16 bits and passes the field check, which leaves it to this check to catch.
    const Case kCases[] = {
        {"head past the pool", [](LibraryText& t) { t.journals[1] = LibraryText::journal("null", "700"); },
         "news journal 1 published list: link 700 is past the 700 records"},
        {"next past the pool",
         [](LibraryText& t) {
             t.journals[0] = LibraryText::journal("0", "null");
             t.records[0] = LibraryText::record("60000", "null");
         },
         "news journal 0 queue: link 60000 is past the 700 records"},
        {"two-record cycle",
         [](LibraryText& t) {
             // Record 1 links back to record 0 correctly, so the walk goes 0, 1, 0. The repeat is
             // reported and not the null prev of record 0, so the check for a repeat comes before
             // the one for the back link.
             t.journals[0] = LibraryText::journal("0", "null");
             t.records[0] = LibraryText::record("1", "null");
             t.records[1] = LibraryText::record("0", "0");
         },
         "news journal 0 queue: record 0 is met twice"},
        {"wrong prev",
         [](LibraryText& t) {
             // The walk comes from record 4, but record 6 names 5 as its predecessor.
             t.journals[2] = LibraryText::journal("null", "4");
             t.records[4] = LibraryText::record("6", "null");
             t.records[6] = LibraryText::record("null", "5");
         },
         "news journal 2 published list: record 6 does not link back to record 4"},
        {"head with a prev",
         [](LibraryText& t) {
             t.journals[0] = LibraryText::journal("2", "null");
             t.records[2] = LibraryText::record("null", "1");
         },
         "news journal 0 queue: record 2 at the head links back to record 1"},
        {"record in two lists",
         [](LibraryText& t) {
             // Each list is sound by itself. Records already met are remembered across journals,
             // and the later journal, 3, is the one named.
             t.journals[0] = LibraryText::journal("8", "null");
             t.journals[3] = LibraryText::journal("null", "8");
             t.records[8] = LibraryText::record("null", "null");
         },
         "news journal 3 published list: record 8 is met twice"},
        {"free record listed",
         [](LibraryText& t) { t.journals[4] = LibraryText::journal("0", "null"); },
         "news journal 4 queue: record 0 is free"},
    };
    for (const auto& c : kCases) {
        LibraryText t;
        c.change(t);
        EXPECT_EQ(message(parse(t.text())), c.want) << c.what;
    }

    // A sound pair of lists reads, and free records' own links are not looked at.
    LibraryText t;
    t.journals[0] = LibraryText::journal("5", "null");
    t.records[5] = LibraryText::record("7", "null");
    t.records[7] = LibraryText::record("null", "5");
    // Record 9 is free, with a link past the pool and a prev that points at itself; neither would
    // pass in a listed record.
    t.records[9] = R"({"article":-1,"flags":0,"priority":0,"release":0,"published":0,"slots":[0,0,0,0,0,0,0,0,0,0],"next":60000,"prev":9})";
    auto lib = parse(t.text());
    ASSERT_TRUE(lib.ok()) << lib.error().text;
    // The values are articles and not record numbers: records 5 and 7 both hold article 5.
    EXPECT_EQ(orv_test::missions::queue_articles(*lib, 0), (std::vector<std::int32_t>{5, 5}));
}

}  // namespace
}  // namespace orv_core::journal_library
