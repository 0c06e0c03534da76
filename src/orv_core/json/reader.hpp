// The JSON reading rules every stored record shares. A document is read whole: a small
// record framework pulls values from a token stream and fails with the texts below, each
// followed by " at line {} column {}" for the point where reading stood:
//   "missing field `{}`", "duplicate field `{}`", "unknown field `{}`, expected {}",
//   "unknown variant `{}`, expected {}", "invalid type: {}, expected {}",
//   "invalid value: {}, expected {}", "invalid length {}, expected {}",
//   "trailing characters", "trailing comma", "recursion limit exceeded", and the
//   syntax texts ("EOF while parsing a value", "expected `,` or `}`", ...).
// A key, variant name or string of the document in these texts is shown through
// `text::shown`: escaped and cut, so that a crafted file cannot act on a terminal.
// A record is read from an object (keys in any order; an unknown key is refused, its text
// naming the record's place in the document, unless the record skips such keys) or from an
// array of its values in declaration order. Integers
// are checked against their field's width; a number with a fraction or an exponent is
// never an integer. At most 127 arrays and objects may be open at once.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/json/record.hpp"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv_core::json {

enum class TokenKind : std::uint8_t {
    Null, True, False, Number, String,
    BeginObject, EndObject, BeginArray, EndArray, Key,
    End,    // the input ended where a token was expected
    Fault,  // a syntax fault (or the nesting limit) stands here
};

// A token's text is a view into the input (a number, or a string or key without escapes)
// or into its reader (a decoded string with escapes): it lives as long as both. Offsets and
// sizes are 32-bit (a reader refuses a larger document): a saved game has tens of
// thousands of tokens, each 24 bytes.
struct Token {
    const char* text_data = nullptr;
    std::uint32_t text_size = 0;
    std::uint32_t start = 0;  // offset of its first byte
    std::uint32_t end = 0;    // offset just after it
    TokenKind kind = TokenKind::End;

    // The decoded string or key; the number as written.
    std::string_view text() const { return {text_data, text_size}; }
};
// The largest document a reader reads.
inline constexpr std::size_t kMaxDocumentBytes = std::numeric_limits<std::uint32_t>::max() - 1;

// A value found where another was expected, described as the failure texts do:
// string "x", integer `5`, floating point `7.0`, boolean `true`, null, sequence, map.
std::string describe(const Token& token);

class Reader {
public:
    explicit Reader(std::string_view input);
    // The tokens' texts point into the reader: it is neither copied nor moved.
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // --- the token stream ---
    const Token& peek() const;
    Token take();
    std::string_view input() const { return input_; }

    // The message with its position: `pos` is the offset at which reading stood.
    Error error_at(std::size_t pos, std::string_view message) const;
    // The failure for the token under the cursor when it is End or Fault.
    Error stream_error() const;
    // "invalid type: {found}, expected {expected}", positioned as the reader leaves it:
    // after a scalar (which is consumed), before an opening bracket (which is not).
    Error invalid_type(std::string_view expected);

    // --- values ---
    // Integers of any width; `expected` names the type in failures ("u32", "usize").
    Result<std::uint64_t> read_unsigned(std::uint64_t max, std::string_view expected);
    Result<std::int64_t> read_signed(std::int64_t min, std::int64_t max, std::string_view expected);
    template <std::integral I>
    Result<I> read_integer();
    Result<std::size_t> read_index() { auto v = read_unsigned(std::numeric_limits<std::uint64_t>::max(), "usize"); if (!v) return std::move(v).error(); return static_cast<std::size_t>(*v); }
    Result<double> read_f64();
    Result<bool> read_bool();
    Result<std::string> read_string(std::string_view expected = "a string");
    // True (and the null taken) when the next value is null.
    Result<bool> take_null();
    // Skips one whole value of any kind.
    Result<void> skip_value();
    // A unit enumeration: the variant's index. It is written as the variant's name, or
    // read from an object whose only key is the name and whose value is null. A name not
    // in `names` fails as an unknown variant. Any other kind of value fails with "expected
    // value", or, when `expected` is given, as an invalid type naming it ("variant
    // identifier"): the records differ in what they say there.
    Result<std::size_t> read_variant(std::span<const std::string_view> names, std::string_view expected = {});
    // Takes the closing brace of a variant's object once its one member `variant` is read.
    // A second member fails as an unknown field naming the object's place, as a record's
    // does; anything else with "expected value" where the comma before it stands.
    Result<void> end_variant(std::string_view variant);

    // --- arrays ---
    // Takes the opening bracket; anything else fails as invalid type with `expected`
    // ("a sequence", "an array of length 3", "a tuple of size 2").
    Result<void> begin_array(std::string_view expected);
    // Whether another element follows (the closing bracket is not taken).
    Result<bool> has_element();
    // Takes the closing bracket: another value fails with "trailing characters".
    Result<void> end_array();
    // Reads a list: begin_array("a sequence"), then `element` for each value.
    Result<void> read_list(const std::function<Result<void>(Reader&)>& element);
    // Reads exactly `count` values into a fixed-length array or tuple. A shorter array
    // fails with "invalid length {}, expected {expected}" after its closing bracket.
    Result<void> read_fixed(std::size_t count, std::string_view expected,
                            const std::function<Result<void>(Reader&, std::size_t)>& element);

    // --- the whole document ---
    // Only white space may follow what was read; anything else is "trailing characters".
    Result<void> finish();

    // The offset at which the last taken token ended.
    std::size_t position() const { return last_end_; }

    // Where the reading stands in the document: the keys of the records and the places in
    // the lists and arrays read into from the top, as in "navigation.markets[2].stock"; empty
    // at the top. The record and list readers below keep it; a reader of its own steps in
    // with `Step`.
    std::string path() const;
    class Step {
    public:
        Step(Reader& reader, std::string_view key) : reader_(reader) { reader_.path_.push_back({key, 0}); }
        Step(Reader& reader, std::size_t index) : reader_(reader) { reader_.path_.push_back({{}, index}); }
        ~Step() { reader_.path_.pop_back(); }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        Reader& reader_;
    };

    // A place in the token stream, to read a stretch of it again: a record whose tag
    // may come after the fields that the tag decides is read in two passes.
    struct Mark {
        std::size_t cursor = 0;
        std::size_t last_end = 0;
    };
    Mark mark() const { return {cursor_, last_end_}; }
    void rewind(Mark m) { cursor_ = m.cursor; last_end_ = m.last_end; }

private:
    std::string_view input_;
    std::vector<Token> tokens_;
    std::deque<std::string> decoded_;
    // The path's steps: a key (from a record's field table, which outlives the reading) or,
    // where the key is empty, a place in a list.
    struct PathPart {
        std::string_view key;
        std::size_t index = 0;
    };
    std::vector<PathPart> path_;  // strings with escapes, decoded; elements never move
    std::size_t cursor_ = 0;
    std::size_t last_end_ = 0;
    // The tokenizer's fault, reported when the cursor reaches the end of the tokens.
    std::string fault_message_;
    std::size_t fault_pos_ = 0;
    bool fault_ = false;
    Token end_token_;
};

template <std::integral I>
Result<I> Reader::read_integer() {
    static_assert(!std::same_as<I, bool>);
    constexpr std::string_view kNames[2][4] = {{"u8", "u16", "u32", "u64"}, {"i8", "i16", "i32", "i64"}};
    constexpr int kWidth = sizeof(I) == 1 ? 0 : sizeof(I) == 2 ? 1 : sizeof(I) == 4 ? 2 : 3;
    if constexpr (std::is_signed_v<I>) {
        auto v = read_signed(std::numeric_limits<I>::min(), std::numeric_limits<I>::max(), kNames[1][kWidth]);
        if (!v) return std::move(v).error();
        return static_cast<I>(*v);
    } else {
        auto v = read_unsigned(std::numeric_limits<I>::max(), kNames[0][kWidth]);
        if (!v) return std::move(v).error();
        return static_cast<I>(*v);
    }
}

// --- records -------------------------------------------------------------------------

// Reads one record in object or array form. `read_field(reader, i)` reads the value of
// field i at the cursor into the caller's target, which holds the defaults beforehand:
// fields that are not seen keep them (optional fields: none). Failures end the read.
Result<void> read_record(Reader& reader, const RecordShape& shape,
                         const std::function<Result<void>(Reader&, std::size_t)>& read_field);

// "expected" words of a name list: "`a`", "`a` or `b`", "one of `a`, `b`, `c`",
// "there are no fields".
std::string one_of(std::span<const std::string_view> names, std::string_view none_text = "there are no fields");

// Reads a whole document with `read` and then checks that only white space follows.
template <class T>
Result<T> read_document(std::string_view text, const std::function<Result<T>(Reader&)>& read) {
    Reader reader(text);
    auto value = read(reader);
    if (!value) return std::move(value).error();
    auto end = reader.finish();
    if (!end) return std::move(end).error();
    return value;
}

}  // namespace orv_core::json
