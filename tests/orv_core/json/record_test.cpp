/*
 * Reads and writes small JSON texts and compares the values, the failure messages and the output
 * bytes exactly. The reading tests pass text through parse() to read_sample(), which fills a
 * Sample by field index while the Reader tracks its place; a failure comes back as a Result whose
 * text ends in a line and column. The writing tests build a document by calls in document order, a
 * key before its value, and take the outcome at the end, since a refused string is reported only
 * there. The last test joins both halves by reading back written floats.
 */
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace orv_core::json {
namespace {

// A small record exercising every field form: required integer, optional float,
// defaulted integer, list, fixed triple and a unit enumeration.
struct Sample {
    std::uint8_t a = 0;
    std::optional<double> b;
    // This initialiser is the field's default: when the input leaves `c` out, nothing assigns it
    // and 7 remains.
    std::int32_t c = 7;
    std::vector<std::uint32_t> list;
    std::int64_t triple[3] = {};
    // An index into kModes, not the name itself; 0, the first name, is also the default.
    std::size_t mode = 0;
};

// The order here is a contract. A field's position is the index that read_sample switches on, the
// place of its value in the array form and its place in the list of expected names in an unknown
// field failure. Entries with no Presence are required. Moving an entry means renumbering the
// cases.
constexpr Field kSampleFields[] = {
    {"a"}, {"b", Presence::Optional}, {"c", Presence::Defaulted}, {"list"}, {"triple"}, {"mode", Presence::Defaulted},
};
// The order gives the stored number, so "Flight" reads as 1. The names are also listed in the
// unknown variant message.
constexpr std::string_view kModes[] = {"Docked", "Flight"};

// Fills a local Sample through a callback and returns it only if the whole record was read, so a
// failure part way never hands out a half-filled one.
Result<Sample> read_sample(Reader& r, bool refuse_unknown = false) {
    Sample s;
    RecordShape shape{"Sample", kSampleFields, refuse_unknown};
    // Called with the index of the field whose value comes next. Each case has to read exactly
    // that value, because the reader goes on from wherever the case leaves it.
    auto done = read_record(r, shape, [&](Reader& rd, std::size_t i) -> Result<void> {
        switch (i) {
            case 0: { ORV_TRY(s.a, rd.read_integer<std::uint8_t>()); return {}; }
            case 1: {
                // The null test must come before the float read, which would refuse a null. A null
                // leaves `b` empty.
                ORV_TRY(bool null, rd.take_null());
                if (!null) { ORV_TRY(s.b, rd.read_f64()); }
                return {};
            }
            case 2: { ORV_TRY(s.c, rd.read_integer<std::int32_t>()); return {}; }
            case 3:
                // The callback runs once per element and appends, so an empty array leaves the
                // list empty.
                return rd.read_list([&](Reader& e) -> Result<void> {
                    ORV_TRY(auto v, e.read_integer<std::uint32_t>());
                    s.list.push_back(v);
                    return {};
                });
            case 4:
                // The count must match the size of `triple`, since k indexes it directly. Two
                // values fail with "invalid length 2", followed by the phrase given here, and a
                // fourth fails as trailing characters.
                return rd.read_fixed(3, "an array of length 3", [&](Reader& e, std::size_t k) -> Result<void> {
                    ORV_TRY(s.triple[k], e.read_integer<std::int64_t>());
                    return {};
                });
            // Index 5, `mode`, lands here; a new field in the table would too until it gets a case
            // of its own.
            default: { ORV_TRY(s.mode, rd.read_variant(kModes)); return {}; }
        }
    });
    if (!done) return std::move(done).error();
    return s;
}

// Goes through read_document rather than calling read_sample on a bare Reader, so that text left
// over after the record is a failure as well.
Result<Sample> parse(std::string_view text, bool refuse_unknown = false) {
    return read_document<Sample>(text, [&](Reader& r) { return read_sample(r, refuse_unknown); });
}

// Every field differs from its initial value in Sample, so a field that was read but not stored
// would show.
constexpr const char* kGood = R"({"a": 1, "b": 2.5, "c": -3, "list": [4, 5], "triple": [1, -2, 3], "mode": "Flight"})";

TEST(JsonRecord, ReadsObjectAndArrayForms) {
    auto s = parse(kGood);
    ASSERT_TRUE(s.ok()) << s.error().text;
    EXPECT_EQ(s->a, 1);
    EXPECT_EQ(s->b, 2.5);
    EXPECT_EQ(s->c, -3);
    EXPECT_EQ(s->list, (std::vector<std::uint32_t>{4, 5}));
    EXPECT_EQ(s->triple[1], -2);
    EXPECT_EQ(s->mode, 1u);

    // Keys in any order, unknown keys skipped with whatever value they hold.
    auto o = parse(R"({"triple":[0,0,0],"zz":{"x":[1,{"y":null}]},"list":[],"a":255,"b":null})");
    ASSERT_TRUE(o.ok()) << o.error().text;
    EXPECT_EQ(o->a, 255);
    EXPECT_FALSE(o->b.has_value());
    EXPECT_EQ(o->c, 7);  // defaulted

    // The array form takes the values in declaration order; trailing defaulted fields may be left out.
    auto a = parse(R"([9, 7, 1, [3], [4, 5, 6]])");
    ASSERT_TRUE(a.ok()) << a.error().text;
    EXPECT_EQ(a->a, 9);
    EXPECT_EQ(a->b, 7.0);  // an integer is taken as the equal float
    EXPECT_EQ(a->triple[2], 6);
    EXPECT_EQ(a->mode, 0u);

    // White space after the document is fine.
    EXPECT_TRUE(parse(std::string(kGood) + "\n \t\r\n").ok());
}

TEST(JsonRecord, FailureTextsAndPositions) {
    struct Case {
        const char* text;
        const char* want;
        // Set only by the `q` row. Without it the unknown key would be skipped, and the failure
        // would be about a missing field instead.
        bool refuse_unknown = false;
    };
    // Lines count from 1, and a column is the number of bytes of the line taken up to the fault.
    // In {"a":256} the digits fill columns 6 to 8 and the failure is placed at 8; an empty text
    // fails at column 0. In the rows that break off early, the last parenthesis belongs to the raw
    // string's delimiter, so R"({"a":1,)" is seven bytes long and ends at the comma.
    const Case kCases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"  \n ", "EOF while parsing a value at line 2 column 1"},
        {R"({"a":1,"list":[],"triple":[1,2,3]}x)", "trailing characters at line 1 column 35"},
        {"{\"a\":1,\"list\":[],\"triple\":[1,2,3]}\n  x", "trailing characters at line 2 column 3"},
        {R"({"list":[],"triple":[1,2,3]})", "missing field `a` at line 1 column 28"},
        {R"({"a":1,"a":2})", "duplicate field `a` at line 1 column 10"},
        {R"({"a":1,"q":2})", "unknown field `q`, expected one of `a`, `b`, `c`, `list`, `triple`, `mode` at line 1 column 10", true},
        {R"({"a":256})", "invalid value: integer `256`, expected u8 at line 1 column 8"},
        {R"({"a":-1})", "invalid value: integer `-1`, expected u8 at line 1 column 7"},
        {R"({"a":7.0})", "invalid type: floating point `7.0`, expected u8 at line 1 column 8"},
        {R"({"a":1e2})", "invalid type: floating point `100.0`, expected u8 at line 1 column 8"},
        {R"({"a":"x"})", "invalid type: string \"x\", expected u8 at line 1 column 8"},
        {R"({"a":null})", "invalid type: null, expected u8 at line 1 column 9"},
        {R"({"a":[1]})", "invalid type: sequence, expected u8 at line 1 column 5"},
        {R"({"a":true})", "invalid type: boolean `true`, expected u8 at line 1 column 9"},
        {R"({"c":2147483648})", "invalid value: integer `2147483648`, expected i32 at line 1 column 15"},
        {R"({"b":"1"})", "invalid type: string \"1\", expected f64 at line 1 column 8"},
        {R"({"list":5})", "invalid type: integer `5`, expected a sequence at line 1 column 9"},
        {R"({"triple":[1,2]})", "invalid length 2, expected an array of length 3 at line 1 column 15"},
        {R"({"triple":[1,2,3,4]})", "trailing characters at line 1 column 18"},
        {R"({"mode":"Landed"})", "unknown variant `Landed`, expected `Docked` or `Flight` at line 1 column 16"},
        {R"({"mode":3})", "expected value at line 1 column 9"},
        {R"(5)", "invalid type: integer `5`, expected struct Sample at line 1 column 1"},
        {R"("x")", "invalid type: string \"x\", expected struct Sample at line 1 column 3"},
        // Two values read; `c` takes its default and `list` is the first field left without one.
        {R"([1, null])", "invalid length 2, expected struct Sample with 6 elements at line 1 column 9"},
        {R"([1, null, 2, [], [1,2,3], "Docked", 9])", "trailing characters at line 1 column 37"},
        {R"({"a":1,})", "trailing comma at line 1 column 8"},
        {R"({"list":[1,]})", "trailing comma at line 1 column 12"},
        {R"({"a" 1})", "expected `:` at line 1 column 6"},
        {R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
        {R"({"list":[1 2]})", "expected `,` or `]` at line 1 column 12"},
        {R"({"a":1,)", "EOF while parsing an object at line 1 column 7"},
        {R"({"list":[1,)", "EOF while parsing a value at line 1 column 11"},
        {R"({"list":[1)", "EOF while parsing a list at line 1 column 10"},
        {R"({"a)", "EOF while parsing a string at line 1 column 3"},
        {R"({"a":)", "EOF while parsing a value at line 1 column 5"},
        {R"({1:2})", "key must be a string at line 1 column 2"},
        {R"({"a":x})", "expected value at line 1 column 6"},
        {R"({"a":"\q"})", "invalid escape at line 1 column 8"},
        {R"({"a":01})", "expected `,` or `}` at line 1 column 7"},
        {R"({"a":1.})", "invalid number at line 1 column 8"},
        {R"({"b":1e400})", "number out of range at line 1 column 10"},
        {"{\"a\":\"\x01\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 7"},
    };
    for (const auto& c : kCases) {
        auto r = parse(c.text, c.refuse_unknown);
        // A row that parses stops the test here, because the next line needs an error to look at;
        // a wrong message only marks the row and lets the rest run.
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.error().text, c.want) << c.text;
    }
}

// Runs of white space about sixteen bytes long, as a saved game's indentation makes them,
// each of the four kinds at every place in a run: read past whole, and a fault after one
// placed by the bytes of its line.
TEST(JsonRecord, LongRunsOfWhiteSpace) {
    const std::string kinds = " \t\r\n";
    std::vector<std::string> runs;
    // The lengths end just before, on or just after a multiple of sixteen, where a scan that takes
    // sixteen bytes at a time changes from whole blocks to the remainder.
    for (std::size_t length : {15u, 16u, 17u, 31u, 32u, 33u, 47u})
        for (std::size_t at = 0; at < 4; ++at) {
            std::string run(length, ' ');
            for (std::size_t i = at; i < length; i += 4) run[i] = kinds[(i + at) % 4];
            runs.push_back(run);
        }
    for (const std::string& run : runs) {
        // The run is placed around the keys, colons, commas and brackets, and after the closing
        // brace. `triple` holds no run, but it is required and the record would fail without it.
        const std::string text = "{" + run + R"("a")" + run + ":" + run + "1," + run + R"("list":[)" + run + "4" + run +
                                 "," + run + "5" + run + "]," + run + R"("triple":[1,-2,3])" + run + "}" + run;
        auto s = parse(text);
        ASSERT_TRUE(s.ok()) << s.error().text;
        EXPECT_EQ(s->a, 1);
        EXPECT_EQ(s->list, (std::vector<std::uint32_t>{4, 5}));
        EXPECT_EQ(s->triple[1], -2);
    }
    const std::string good(kGood);
    const std::string twenty(20, ' ');
    struct Case {
        std::string text;
        const char* want;
    };
    const Case kCases[] = {
        {good + "\r\n\t" + twenty + "x", "trailing characters at line 2 column 22"},
        {R"({"a":)" + std::string(17, ' ') + "256}", "invalid value: integer `256`, expected u8 at line 1 column 25"},
        {R"({"a":1,)" + std::string(40, '\n') + twenty, "EOF while parsing an object at line 41 column 20"},
    };
    for (const Case& c : kCases) {
        auto r = parse(c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.error().text, c.want) << c.text;
    }
}

TEST(JsonRecord, NestingBudget) {
    // The arrays sit under the unknown key `x`, so this shows that a skipped value uses up the
    // same budget as one that is read.
    auto nested = [](int n) {
        return std::string(R"({"a":1,"list":[],"triple":[1,2,3],"x":)") + std::string(n, '[') + std::string(n, ']') + "}";
    };
    // The record's object is one level: 126 more arrays make 127 open at once.
    EXPECT_TRUE(parse(nested(126)).ok());
    auto r = parse(nested(127));
    ASSERT_FALSE(r.ok());
    // The text before the arrays is 38 bytes long, so column 165 is the 127th opening bracket, the
    // one that would make 128 levels.
    EXPECT_EQ(r.error().text, "recursion limit exceeded at line 1 column 165");
}

TEST(JsonRecord, ListOfRecordsAndEmptyInputs) {
    // One record in each form within a single list. The second is an array of five values and
    // leaves `mode` to its default.
    auto r = read_document<std::vector<Sample>>(
        R"([{"a":1,"list":[],"triple":[1,2,3]},[2,null,0,[],[0,0,0]]])", [](Reader& rd) -> Result<std::vector<Sample>> {
            std::vector<Sample> out;
            ORV_TRY_VOID(rd.read_list([&](Reader& e) -> Result<void> {
                // The element reader goes straight to read_sample, so a record inside a list is
                // read by the same code as one that stands alone.
                ORV_TRY(auto s, read_sample(e));
                out.push_back(s);
                return {};
            }));
            return out;
        });
    ASSERT_TRUE(r.ok()) << r.error().text;
    ASSERT_EQ(r->size(), 2u);
    EXPECT_EQ((*r)[1].a, 2);
}

TEST(JsonWriter, PrettyAndCompactLayouts) {
    for (auto style : {Writer::Style::Pretty, Writer::Style::Compact}) {
        Writer w(style);
        // The calls give only structure and values; commas, colons and indentation come from the
        // writer, so the same sequence must serve both styles.
        w.begin_object();
        w.key("a");
        w.integer(std::uint8_t{1});
        w.key("b");
        w.number(5.0);
        w.key("list");
        w.begin_array();
        w.integer(-4);
        w.number(1e16);
        w.end_array();
        w.key("none");
        w.null();
        w.key("empty");
        w.begin_array();
        w.end_array();
        w.key("obj");
        w.begin_object();
        w.end_object();
        w.key("s");
        w.string("q\"\\\n\x01");
        w.key("nan");
        w.number(std::nan(""));
        w.end_object();
        if (style == Writer::Style::Pretty)
            EXPECT_EQ(*w.document(),
                      "{\n  \"a\": 1,\n  \"b\": 5.0,\n  \"list\": [\n    -4,\n    1e16\n  ],\n  \"none\": null,\n"
                      "  \"empty\": [],\n  \"obj\": {},\n  \"s\": \"q\\\"\\\\\\n\\u0001\",\n  \"nan\": null\n}\n");
        else
            EXPECT_EQ(*w.document(),
                      "{\"a\":1,\"b\":5.0,\"list\":[-4,1e16],\"none\":null,\"empty\":[],\"obj\":{},"
                      "\"s\":\"q\\\"\\\\\\n\\u0001\",\"nan\":null}\n");
    }
}

// A lone trailing surrogate escape has no UTF-8 form: it is refused like a lone leading
// one, at its backslash, so that no text that cannot be written back is ever read.
TEST(JsonString, SurrogateEscapes) {
    struct Case {
        std::string text;
        std::string want;  // the bytes read, or the failure
        bool ok;
    };
    // A leading and a trailing surrogate combine into one code point: D83D and DE00 make U+1F600,
    // four bytes in UTF-8. In the row that starts with "ok" that pair is already complete, so the
    // third escape stands alone and is blamed at its own backslash, column 21. The message says
    // "leading" for either kind.
    const Case kCases[] = {
        {R"(["\uD83D\uDE00"])", "\xF0\x9F\x98\x80", true},
        {R"(["\\uDC00"])", "\\uDC00", true},  // an escaped backslash, then plain text
        {R"(["\uDC00"])", "lone leading surrogate in hex escape at line 1 column 3", false},
        {R"(["\uDFFF"])", "lone leading surrogate in hex escape at line 1 column 3", false},
        {R"(["\uD800"])", "lone leading surrogate in hex escape at line 1 column 3", false},
        {R"(["\uD800x"])", "lone leading surrogate in hex escape at line 1 column 3", false},
        {R"(["ok", "\uD83D\uDE00\udc00"])", "lone leading surrogate in hex escape at line 1 column 21", false},
        {"[\n  \"a\\u00e9\\uDC00\"]", "lone leading surrogate in hex escape at line 2 column 11", false},
    };
    for (const Case& c : kCases) {
        auto read = read_document<std::string>(c.text, [](Reader& r) -> Result<std::string> {
            std::string last;
            ORV_TRY_VOID(r.read_list([&](Reader& e) -> Result<void> {
                // Each string replaces the one before, so `want` is compared with the last element
                // of the list.
                ORV_TRY(last, e.read_string());
                return {};
            }));
            return last;
        });
        EXPECT_EQ(read.ok(), c.ok) << c.text;
        EXPECT_EQ(read.ok() ? *read : read.error().text, c.want) << c.text;
    }
    // As a key too.
    Reader keys(R"({"\uDC00": 1})");
    // The key fails before any field is matched, so the missing `a`, `list` and `triple` don't
    // come into it.
    auto key = read_sample(keys);
    ASSERT_FALSE(key.ok());
    EXPECT_EQ(key.error().text, "lone leading surrogate in hex escape at line 1 column 3");
}

// JSON carries only UTF-8: a key or string that is not UTF-8 fails the whole text, so that a
// record is never stored in a form its reader refuses.
// Numbers are written in place after what came before them: the widest integers whole,
// and floats in each of their forms, signs kept.
TEST(JsonWriter, NumbersAtTheirLimitsFollowEarlierText) {
    Writer w(Writer::Style::Compact);
    w.begin_array();
    // A string goes first so that the numbers are added to text already there. The two integers
    // that follow are the longest of their types, 20 characters each.
    w.string("x");
    w.integer(std::numeric_limits<std::int64_t>::min());
    w.integer(std::numeric_limits<std::uint64_t>::max());
    w.number(-0.0);
    w.number(1.5e-7);
    w.number(-123.25);
    w.number(-2.5e300);
    w.end_array();
    EXPECT_EQ(*w.document(), "[\"x\",-9223372036854775808,18446744073709551615,-0.0,1.5e-7,-123.25,-2.5e300]\n");
}

// The document taken out of a writer with room reserved is the one it would copy, and the
// refusal of a text that is not UTF-8 holds for it too.
TEST(JsonWriter, TakenDocumentIsTheCopiedOne) {
    for (auto style : {Writer::Style::Pretty, Writer::Style::Compact}) {
        Writer w(style);
        // Far more room than the document needs; the comparison below would show any unused part
        // of it that reached the result.
        w.reserve(1 << 16);
        w.begin_object();
        w.key("name");
        w.string("Quillon Dray");
        w.key("rows");
        w.begin_array();
        w.integer(3);
        w.integer(-4);
        w.end_array();
        w.end_object();
        // Copied before the take, while the writer still holds its text.
        const std::string copied = *w.document();
        EXPECT_EQ(*w.take_document(), copied);
    }
    Writer bad(Writer::Style::Compact);
    bad.string("bad \xFF byte");
    ASSERT_FALSE(bad.take_document().ok());
    // The failure outlasts the first take: asking again gives the same refusal, not an empty
    // document.
    EXPECT_EQ(bad.take_document().error().text, "a text to be written as JSON is not valid UTF-8");
}

TEST(JsonWriter, RefusesTextThatIsNotUtf8) {
    struct Case {
        const char* what;
        std::string key, value;
    };
    // FF can't occur in UTF-8 at all. ED B0 80 has the shape of a three-byte sequence but decodes
    // to the surrogate U+DC00, which UTF-8 excludes. C3 announces a second byte that never comes.
    const Case kCases[] = {
        {"a stray byte in a string", "a", "bad \xFF byte"},
        {"a surrogate's bytes in a string", "a", "\xED\xB0\x80"},
        {"a key", "k\xC3", "fine"},
    };
    for (const Case& c : kCases) {
        for (auto style : {Writer::Style::Pretty, Writer::Style::Compact}) {
            Writer w(style);
            w.begin_object();
            w.key(c.key);
            w.string(c.value);
            // Valid calls after the refused text must not clear the failure. The writing calls are
            // made unchecked, so the check on the finished text is where a caller learns of it.
            w.key("after");
            w.integer(1);
            w.end_object();
            ASSERT_FALSE(w.document().ok()) << c.what;
            EXPECT_EQ(w.document().error().text, "a text to be written as JSON is not valid UTF-8") << c.what;
            EXPECT_FALSE(w.text().ok()) << c.what;
        }
    }
    // A string quoted on its own shows the replacement character instead.
    EXPECT_EQ(quote("a\xFF\n"), "\"a\xEF\xBF\xBD\\n\"");
    Writer good(Writer::Style::Compact);
    good.string("h\xC3\xA9");
    ASSERT_TRUE(good.text().ok());
    // text() gives the value alone, without the final newline that document() adds.
    EXPECT_EQ(*good.text(), "\"h\xC3\xA9\"");
}

TEST(JsonWriter, FloatsReadBackExactly) {
    // 0.1 and 1/3 have no exact binary form, and 5e-324 and 1.797...e308 are the smallest and
    // largest positive finite doubles. The comparison is exact, so a writer that dropped a needed
    // digit would fail.
    const double kValues[] = {0.1, 1.0 / 3.0, 5e-324, 1.7976931348623157e308, -123456.789e-10, 1e15, 1e16};
    for (double v : kValues) {
        Writer w(Writer::Style::Compact);
        w.begin_array();
        w.number(v);
        w.end_array();
        const std::string text = *w.text();
        Reader r(text);
        // The array is opened by hand and its closing bracket left unread, since only the number
        // matters here.
        ASSERT_TRUE(r.begin_array("a sequence").ok());
        auto back = r.read_f64();
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(*back, v) << text;
    }
}

}  // namespace
}  // namespace orv_core::json
