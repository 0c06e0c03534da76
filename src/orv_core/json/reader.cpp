/*
 * Parses a JSON document once, in the Reader constructor, into a flat list of tokens, and then
 * serves typed reads by moving a cursor along that list. RapidJSON drives Collector, which works
 * out where tokens start and end and stores views of their text. A syntax error is kept rather
 * than raised: the tokens before it stay readable, and the error comes out when the cursor reaches
 * the Fault token at the end. Typed reads peek first and take afterwards, and report errors as
 * byte offsets turned into line and column. Token text may point into the input, which must
 * therefore outlive the tokens.
 */
#include "orv_core/json/reader.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/float_text.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"

#include <rapidjson/error/error.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <deque>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv_core::json {
namespace {

// Compared with >= after counting the new bracket, so 127 nested arrays and objects are accepted
// and the 128th opening bracket is refused.
constexpr int kDepthBudget = 128;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The first byte at or after `p` that is not JSON white space, or `end`. A saved game is
// mostly indentation: sixteen bytes are looked at together where the machine can.
const char* skip_space(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i line = _mm_set1_epi8('\n');
    const __m128i ret = _mm_set1_epi8('\r');
    // A full load needs sixteen readable bytes; a shorter tail is left to the byte loop below, so
    // nothing past `end` is read.
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i blank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, space), _mm_cmpeq_epi8(bytes, tab)),
                                           _mm_or_si128(_mm_cmpeq_epi8(bytes, line), _mm_cmpeq_epi8(bytes, ret)));
        // One bit per byte, flipped so that a set bit marks a byte that is not white space. Two
        // spaces followed by fourteen other bytes give 0x0003, flipped to 0xFFFC, whose lowest set
        // bit is 2, so the result is p + 2. The zero test matters because counting trailing zeros
        // of 0 is undefined.
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(blank)) ^ 0xFFFFu;
        if (mask != 0) return p + __builtin_ctz(mask);
        p += 16;
    }
#endif
    while (p != end && is_space(*p)) ++p;
    return p;
}

// The reader's input stream: RapidJSON's memory stream whose white space is skipped by
// `skip_space`, which RapidJSON finds for it by argument-dependent lookup.
struct SpacedStream : rapidjson::MemoryStream {
    using rapidjson::MemoryStream::MemoryStream;
};

// Only the read pointer moves, so Tell() still counts from the start of the input, which Collector
// relies on. As an exact non-template match it is preferred to RapidJSON's own template.
void SkipWhitespace(SpacedStream& stream) { stream.src_ = skip_space(stream.src_, stream.end_); }

// A JSON number's value; RapidJSON has checked its form. Read in the C locale.
double number_value(std::string_view text) { return decimal::parse_f64(text).value_or(0.0); }

// The offset, in the raw text of a string token, of the backslash of its first escape that
// is a trailing surrogate (DC00..DFFF) without a leading one before it.
std::size_t lone_trailing_surrogate(std::string_view raw) {
    // Both ends are clamped to the raw text, so a cut-off escape cannot read beyond it; when no
    // digit can be read the value stays 0, which is no surrogate.
    auto hex4 = [&](std::size_t at) {
        unsigned value = 0;
        std::from_chars(raw.data() + std::min(at, raw.size()), raw.data() + std::min(at + 4, raw.size()), value, 16);
        return value;
    };
    bool after_leading = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            after_leading = false;
            continue;
        }
        if (i + 1 < raw.size() && raw[i + 1] == 'u') {
            const unsigned unit = hex4(i + 2);
            if (unit >= 0xDC00 && unit <= 0xDFFF && !after_leading) return i;
            after_leading = unit >= 0xD800 && unit <= 0xDBFF;
            i += 5;
        } else {
            after_leading = false;
            ++i;
        }
    }
    return 0;
}

// Collects the document's tokens. Tokens are only separated by white space and one
// delimiter, so a token's first byte is found by scanning forward from the last one's end.
// A token's text is the stretch of the input that holds the same bytes (a number as
// written, a string without escapes between its quotes); only a string that differs
// from its raw text is kept as a copy.
class Collector : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Collector> {
public:
    // `stream` must be the very object the parser reads from, since Tell() is used during the
    // callbacks to find where the current token ends. `out` and `decoded` are filled in place and
    // must outlive the collector.
    Collector(std::string_view input, const rapidjson::MemoryStream& stream, std::vector<Token>& out,
              std::deque<std::string>& decoded)
        : input_(input), stream_(stream), out_(out), decoded_(decoded) {}

    bool Null() { return push(TokenKind::Null, {}); }
    bool Bool(bool b) { return push(b ? TokenKind::True : TokenKind::False, {}); }
    // Numbers arrive as text because of the numbers-as-strings flag, and the text is kept so that
    // each typed read can convert it by its own rules. Returning false makes RapidJSON stop with a
    // termination error, which the Reader constructor explains from overflow_end().
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
        const std::size_t start = start_after(last_end_);
        const std::string_view text = kept(start, s, n);
        // Numbers beyond the 64-bit float range cannot be held by any field.
        bool integer = text.find_first_of(".eE") == std::string::npos;
        // An integer that fits 64 bits needs no further check. 18446744073709551616, one past the
        // unsigned range, does not fit and is judged as a double instead, as are fractions and
        // exponents; only a result that is not finite is refused.
        bool fits = false;
        if (integer) {
            if (text[0] == '-') {
                std::int64_t v;
                fits = std::from_chars(text.data(), text.data() + text.size(), v).ec == std::errc{};
            } else {
                std::uint64_t v;
                fits = std::from_chars(text.data(), text.data() + text.size(), v).ec == std::errc{};
            }
        }
        if (!fits) {
            const double d = number_value(text);
            if (!std::isfinite(d)) {
                // The offset just past the last digit. It cannot be 0, because a number has at
                // least one character.
                overflow_end_ = start + n;
                return false;
            }
        }
        return push_at(start, TokenKind::Number, text);
    }
    bool String(const char* s, rapidjson::SizeType n, bool) { return text_token(TokenKind::String, s, n); }
    bool Key(const char* s, rapidjson::SizeType n, bool) { return text_token(TokenKind::Key, s, n); }
    bool StartObject() { return open(TokenKind::BeginObject); }
    bool EndObject(rapidjson::SizeType) { --depth_; return push(TokenKind::EndObject, {}); }
    bool StartArray() { return open(TokenKind::BeginArray); }
    bool EndArray(rapidjson::SizeType) { --depth_; return push(TokenKind::EndArray, {}); }

    bool depth_exceeded() const { return depth_exceeded_; }
    // Where a number too large for any field ends (0: none was met).
    std::size_t overflow_end() const { return overflow_end_; }
    // The offset of a lone trailing surrogate's escape (none: none was met).
    std::optional<std::size_t> surrogate_at() const { return surrogate_at_; }
    // Where the token after the last stored one begins. When a callback refuses a token it has not
    // been stored, so this is the start of the refused token.
    std::size_t next_start() const { return start_after(last_end_); }

private:
    // Skips white space, at most one comma or colon, and white space again. With `"a" : 1` the key
    // ends at 3, the colon is found at 4 and the number at 6. One delimiter is enough because the
    // parser has already checked the structure.
    std::size_t start_after(std::size_t pos) const {
        pos = space_end(pos);
        if (pos < input_.size() && (input_[pos] == ',' || input_[pos] == ':')) pos = space_end(pos + 1);
        return pos;
    }
    std::size_t space_end(std::size_t pos) const {
        if (pos >= input_.size()) return pos;
        return static_cast<std::size_t>(skip_space(input_.data() + pos, input_.data() + input_.size()) - input_.data());
    }
    // Counts before storing, so a bracket that exceeds the budget never becomes a token and
    // next_start() points at it. The matching decrement is in EndObject and EndArray.
    bool open(TokenKind kind) {
        if (++depth_ >= kDepthBudget) {
            depth_exceeded_ = true;
            return false;
        }
        return push(kind, {});
    }
    // RapidJSON refuses a lone leading surrogate escape but turns a lone trailing one
    // (\uDC00..\uDFFF) into three bytes that are not UTF-8; raw bytes are checked as they are
    // read, so bytes that are not UTF-8 here come from such an escape, which is refused.
    bool text_token(TokenKind kind, const char* s, rapidjson::SizeType n) {
        const std::size_t start = start_after(last_end_);
        // Every escape is longer than the bytes it stands for: a string whose raw text (between
        // its quotes) is as long as its decoded bytes holds no escape and is those bytes,
        // which the parser has already found to be UTF-8.
        const std::size_t raw = stream_.Tell() - start;
        if (raw == std::size_t{n} + 2) return push_at(start, kind, input_.substr(start + 1, n));
        if (!text::is_valid_utf8(std::string_view(s, n))) {
            // The raw text passed on begins with the opening quote, so the offset found in it is
            // added to the token's start unchanged.
            surrogate_at_ = start + lone_trailing_surrogate(input_.substr(start, raw));
            return false;
        }
        return push_at(start, kind, kept(start + 1, s, n));  // after the opening quote
    }
    // The n bytes at s, which the parser holds only during the call: the input from `at`
    // when it has them, else a copy.
    std::string_view kept(std::size_t at, const char* s, std::size_t n) {
        // Even a string with an escape can match: `"\\"` decodes to one backslash, which is also
        // the first raw byte after the quote, so no copy is made. The bound check keeps substr
        // from throwing.
        const std::string_view bytes(s, n);
        if (at <= input_.size() && input_.substr(at, n) == bytes) return input_.substr(at, n);
        // A deque does not move its elements when one is added at the back, so views handed out
        // earlier stay valid. A vector of strings would break them when it grows, short strings
        // above all.
        return decoded_.emplace_back(bytes);
    }
    bool push(TokenKind kind, std::string_view text) { return push_at(start_after(last_end_), kind, text); }
    // The same, its first byte `start` already found (start_after(last_end_)).
    bool push_at(std::size_t start, TokenKind kind, std::string_view text) {
        // Brackets reach the handler before the stream takes them.
        const bool bracket = kind == TokenKind::BeginObject || kind == TokenKind::EndObject ||
                             kind == TokenKind::BeginArray || kind == TokenKind::EndArray;
        // For literals, numbers and strings the parser has consumed the whole token before the
        // callback, so Tell() is its end. For a bracket Tell() would still be its start.
        const std::size_t end = bracket ? start + 1 : stream_.Tell();
        // Every offset and size fits: the document is at most kMaxDocumentBytes long.
        Token t;
        t.text_data = text.data();
        t.text_size = static_cast<std::uint32_t>(text.size());
        t.start = static_cast<std::uint32_t>(start);
        t.end = static_cast<std::uint32_t>(end);
        t.kind = kind;
        // Each later start is searched from here, so this has to be updated for every stored
        // token; a stale value would shift all the offsets that follow.
        last_end_ = end;
        out_.push_back(t);
        return true;
    }

    std::string_view input_;
    const rapidjson::MemoryStream& stream_;
    std::vector<Token>& out_;
    std::deque<std::string>& decoded_;
    // End of the last stored token; 0 before the first, so leading white space is skipped like any
    // other.
    std::size_t last_end_ = 0;
    int depth_ = 0;
    bool depth_exceeded_ = false;
    std::size_t overflow_end_ = 0;
    std::optional<std::size_t> surrogate_at_;
};

struct Position {
    std::size_t line = 1, column = 0;
};

// Line from 1; the column counts the bytes of the line before `pos`.
Position position_of(std::string_view input, std::size_t pos) {
    Position p;
    if (pos > input.size()) pos = input.size();
    for (std::size_t i = 0; i < pos; ++i) {
        if (input[i] == '\n') {
            ++p.line;
            p.column = 0;
        } else {
            ++p.column;
        }
    }
    return p;
}

// Adds ".0" when the displayed text has no point, so 5 reads as 5.0 and is not mistaken for an
// integer in a message. Infinity and NaN are left as they are.
std::string float_for_message(double d) {
    std::string t = float_text::display(d);
    if (std::isfinite(d) && t.find('.') == std::string::npos) t += ".0";
    return t;
}

// Goes by spelling and not by value: 1.0 and 1e2 count as floating point although they are whole.
bool is_integer_text(std::string_view t) { return t.find_first_of(".eE") == std::string_view::npos; }

}  // namespace

// Gives the words for a token in "invalid type" messages. An integer is called one only if it fits
// the 64-bit type its sign selects; 18446744073709551616 falls through and is described as
// floating point.
std::string describe(const Token& t) {
    switch (t.kind) {
        case TokenKind::Null: return "null";
        case TokenKind::True: return "boolean `true`";
        case TokenKind::False: return "boolean `false`";
        case TokenKind::String:
        case TokenKind::Key: return "string " + text::quoted(t.text());
        case TokenKind::Number: {
            const std::string_view text = t.text();
            if (is_integer_text(text)) {
                if (text[0] == '-') {
                    std::int64_t v;
                    if (std::from_chars(text.data(), text.data() + text.size(), v).ec == std::errc{})
                        return format("integer `{}`", v);
                } else {
                    std::uint64_t v;
                    if (std::from_chars(text.data(), text.data() + text.size(), v).ec == std::errc{})
                        return format("integer `{}`", v);
                }
            }
            return "floating point `" + float_for_message(number_value(text)) + "`";
        }
        case TokenKind::BeginArray: return "sequence";
        case TokenKind::BeginObject: return "map";
        // Closing brackets and the end tokens have no value of their own and end up here.
        default: return "unit";
    }
}

// Runs the whole parse. Nothing is returned on failure: fault_, its message and its position are
// recorded, and stream_error() reports them when a read reaches that point.
Reader::Reader(std::string_view input) : input_(input) {
    SpacedStream stream(input.data(), input.size());
    end_token_.kind = TokenKind::End;
    // Comes before the first cast of an offset to 32 bits, because those casts depend on this
    // limit.
    if (input.size() > kMaxDocumentBytes) {
        fault_ = true;
        fault_message_ = format("document is larger than {} bytes", kMaxDocumentBytes);
        end_token_.kind = TokenKind::Fault;
        return;
    }
    end_token_.start = end_token_.end = static_cast<std::uint32_t>(input.size());
    // About one token per eight bytes in a document of records: reserved once, which
    // spares most of the growth (the vector still grows past it).
    tokens_.reserve(input.size() / 8 + 1);
    Collector collector(input, stream, tokens_, decoded_);
    rapidjson::Reader reader;
    // Iterative parsing keeps nesting off the call stack. Numbers as strings sends them to
    // RawNumber. Stopping when done leaves whatever follows the root value to finish(), and
    // encoding validation checks raw UTF-8, which text_token counts on.
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag |
                                rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseValidateEncodingFlag;
    rapidjson::ParseResult r = reader.Parse<kFlags>(stream, collector);
    if (r) return;

    fault_ = true;
    const std::size_t off = r.Offset();
    const bool at_eof = off >= input.size();
    const char here = at_eof ? '\0' : input[off];
    // Picks the wording by whether the input ran out. At the end the position is the input's size;
    // otherwise it is one past the offending byte, so the column names that byte.
    auto eof_or = [&](std::string_view eof_text, std::string_view text) {
        fault_message_ = at_eof ? std::string(eof_text) : std::string(text);
        fault_pos_ = at_eof ? input.size() : off + 1;
    };
    using rapidjson::ParseErrorCode;
    switch (r.Code()) {
        // This code means that a Collector callback returned false. The depth flag and the
        // surrogate offset tell two causes apart; what remains is a number out of range.
        case rapidjson::kParseErrorTermination:
            if (collector.depth_exceeded()) {
                fault_message_ = "recursion limit exceeded";
                // With 128 opening brackets and nothing else, 127 are stored, so next_start() is
                // 127 and the reported column is 128, the refused bracket.
                fault_pos_ = collector.next_start() + 1;
            } else if (const auto at = collector.surrogate_at()) {
                // Worded and placed as a lone leading surrogate is.
                fault_message_ = "lone leading surrogate in hex escape";
                fault_pos_ = *at + 1;
            } else {
                fault_message_ = "number out of range";
                fault_pos_ = collector.overflow_end();
            }
            break;
        case rapidjson::kParseErrorDocumentEmpty:
            eof_or("EOF while parsing a value", "expected value");
            break;
        case rapidjson::kParseErrorValueInvalid:
            if (here == ']') {
                // A comma before the closing bracket.
                fault_message_ = "trailing comma";
                fault_pos_ = off + 1;
            } else if (here == 't' || here == 'f' || here == 'n') {
                eof_or("EOF while parsing a value", "expected ident");
            } else {
                eof_or("EOF while parsing a value", "expected value");
            }
            break;
        case rapidjson::kParseErrorObjectMissName:
            // In `{"a":1,}` the brace is at offset 7, so the error is placed at column 8.
            if (here == '}') {
                fault_message_ = "trailing comma";
                fault_pos_ = off + 1;
            } else {
                eof_or("EOF while parsing an object", "key must be a string");
            }
            break;
        case rapidjson::kParseErrorObjectMissColon: eof_or("EOF while parsing an object", "expected `:`"); break;
        case rapidjson::kParseErrorObjectMissCommaOrCurlyBracket:
            eof_or("EOF while parsing an object", "expected `,` or `}`");
            break;
        case rapidjson::kParseErrorArrayMissCommaOrSquareBracket:
            eof_or("EOF while parsing a list", "expected `,` or `]`");
            break;
        case rapidjson::kParseErrorStringUnicodeEscapeInvalidHex:
        case rapidjson::kParseErrorStringEscapeInvalid:
            if (!at_eof && here != '\\') {
                // A raw control character inside a string.
                fault_message_ = "control character (\\u0000-\\u001F) found while parsing a string";
                fault_pos_ = off + 1;
            } else if (off + 1 >= input.size()) {
                fault_message_ = "EOF while parsing a string";
                fault_pos_ = input.size();
            } else {
                // Reported after the character that follows the backslash.
                fault_message_ = "invalid escape";
                // `off` is the backslash. In `"\q"` it is 1, so position 3 gives column 3, the q.
                fault_pos_ = off + 2;
            }
            break;
        case rapidjson::kParseErrorStringUnicodeSurrogateInvalid:
            eof_or("EOF while parsing a string", "lone leading surrogate in hex escape");
            break;
        case rapidjson::kParseErrorStringMissQuotationMark:
            // RapidJSON's memory stream yields a zero byte at its end, so a real zero byte in the
            // string and a missing quote arrive under the same code; at_eof separates them.
            if (!at_eof && here == '\0') {
                fault_message_ = "control character (\\u0000-\\u001F) found while parsing a string";
                fault_pos_ = off + 1;
            } else {
                eof_or("EOF while parsing a string", "EOF while parsing a string");
            }
            break;
        case rapidjson::kParseErrorStringInvalidEncoding:
            eof_or("EOF while parsing a string", "invalid unicode code point");
            break;
        case rapidjson::kParseErrorNumberTooBig: {
            // Reported where the number's text ends.
            std::size_t end = collector.next_start();
            while (end < input.size() && std::string_view("+-0123456789.eE").find(input[end]) != std::string_view::npos)
                ++end;
            fault_message_ = "number out of range";
            fault_pos_ = end;
            break;
        }
        case rapidjson::kParseErrorNumberMissFraction:
        case rapidjson::kParseErrorNumberMissExponent:
            eof_or("EOF while parsing a value", "invalid number");
            break;
        default:
            eof_or("EOF while parsing a value", "expected value");
            break;
    }
    // The tokens collected before the fault are kept, so a wrong type earlier in the document is
    // reported ahead of a syntax error later in it.
    end_token_.kind = TokenKind::Fault;
}

// Beyond the last token this keeps giving the end token, whose kind is End or Fault. Readers test
// for those two kinds, or go through invalid_type, which does.
const Token& Reader::peek() const { return cursor_ < tokens_.size() ? tokens_[cursor_] : end_token_; }

// At the end nothing changes, so repeated calls give the same end token. Otherwise last_end_
// follows the cursor; finish() and end_variant() search the input from it.
Token Reader::take() {
    if (cursor_ >= tokens_.size()) return end_token_;
    last_end_ = tokens_[cursor_].end;
    return tokens_[cursor_++];  // a copy: a rewound stream reads the same tokens again
}

Error Reader::error_at(std::size_t pos, std::string_view message) const {
    Position p = position_of(input_, pos);
    return Error{format("{} at line {} column {}", message, p.line, p.column)};
}

// Without a fault the document was sound but the caller wanted more tokens than it holds, which is
// worded as an early end.
Error Reader::stream_error() const {
    if (fault_) return error_at(fault_pos_, fault_message_);
    return error_at(input_.size(), "EOF while parsing a value");
}

// A scalar is consumed and reported at its end, while an array or object is left in place and
// reported at its start. In `{"a":true}` the value gives column 9; in `{"a":[1]}` it gives column
// 5, the number of bytes before the bracket.
Error Reader::invalid_type(std::string_view expected) {
    const Token& t = peek();
    if (t.kind == TokenKind::End || t.kind == TokenKind::Fault) return stream_error();
    std::string found = describe(t);
    if (t.kind == TokenKind::BeginArray || t.kind == TokenKind::BeginObject)
        return error_at(t.start, format("invalid type: {}, expected {}", found, expected));
    Token taken = take();
    return error_at(taken.end, format("invalid type: {}, expected {}", found, expected));
}

// `max` is inclusive. With 255, the text 256 is an invalid value, while 18446744073709551616 does
// not fit 64 bits and is an invalid type described as floating point. Text such as 1.0 is refused
// by its spelling.
Result<std::uint64_t> Reader::read_unsigned(std::uint64_t max, std::string_view expected) {
    const Token& t = peek();
    if (t.kind != TokenKind::Number || !is_integer_text(t.text())) return invalid_type(expected);
    const Token n = take();
    const std::string_view text = n.text();
    if (text[0] == '-') {
        std::int64_t v = 0;
        if (std::from_chars(text.data(), text.data() + text.size(), v).ec != std::errc{})
            return error_at(n.end, format("invalid type: {}, expected {}", describe(n), expected));
        // -0 is accepted as zero; any other negative integer is refused as a value and not as a
        // type.
        if (v == 0) return std::uint64_t{0};
        return error_at(n.end, format("invalid value: integer `{}`, expected {}", v, expected));
    }
    std::uint64_t v = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), v).ec != std::errc{})
        return error_at(n.end, format("invalid type: {}, expected {}", describe(n), expected));
    if (v > max) return error_at(n.end, format("invalid value: integer `{}`, expected {}", v, expected));
    return v;
}

// Text without a minus sign is read as unsigned first, so that an integer between the signed and
// the unsigned maximum is still reported by its exact value.
Result<std::int64_t> Reader::read_signed(std::int64_t min, std::int64_t max, std::string_view expected) {
    const Token& t = peek();
    if (t.kind != TokenKind::Number || !is_integer_text(t.text())) return invalid_type(expected);
    const Token n = take();
    const std::string_view text = n.text();
    if (text[0] != '-') {
        std::uint64_t v = 0;
        if (std::from_chars(text.data(), text.data() + text.size(), v).ec != std::errc{})
            return error_at(n.end, format("invalid type: {}, expected {}", describe(n), expected));
        // `max` must not be negative: the cast would turn it into a huge number and the check
        // would let too much through.
        if (v > static_cast<std::uint64_t>(max))
            return error_at(n.end, format("invalid value: integer `{}`, expected {}", v, expected));
        return static_cast<std::int64_t>(v);
    }
    std::int64_t v = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), v).ec != std::errc{})
        return error_at(n.end, format("invalid type: {}, expected {}", describe(n), expected));
    // Text with a minus sign gives zero or less, so with a `max` of zero or more only the lower
    // bound needs checking.
    if (v < min) return error_at(n.end, format("invalid value: integer `{}`, expected {}", v, expected));
    return v;
}

// Takes integers as well, so 5 reads as 5.0. Numbers that are not finite were refused during
// parsing.
Result<double> Reader::read_f64() {
    const Token& t = peek();
    if (t.kind != TokenKind::Number) return invalid_type("f64");
    return number_value(take().text());
}

Result<bool> Reader::read_bool() {
    const Token& t = peek();
    if (t.kind == TokenKind::True || t.kind == TokenKind::False) return take().kind == TokenKind::True;
    return invalid_type("a boolean");
}

// Returns a copy of its own, independent of the input and the decoded strings. An object key is a
// different token kind and is refused here.
Result<std::string> Reader::read_string(std::string_view expected) {
    if (peek().kind != TokenKind::String) return invalid_type(expected);
    return std::string(take().text());
}

// False means that another value is next and has not been consumed, so the caller can go on to
// read it.
Result<bool> Reader::take_null() {
    const Token& t = peek();
    if (t.kind == TokenKind::End || t.kind == TokenKind::Fault) return stream_error();
    if (t.kind != TokenKind::Null) return false;
    take();
    return true;
}

// Takes one whole value. The body runs at least once, so a scalar ends after one token; `[1,{}]`
// passes through depths 1, 1, 2, 1, 0. One counter serves both bracket kinds because the parser
// has matched them. The cursor must be at the start of a value, since a closing bracket would be
// consumed as if it were one.
Result<void> Reader::skip_value() {
    int depth = 0;
    do {
        const Token& t = peek();
        switch (t.kind) {
            case TokenKind::End:
            case TokenKind::Fault: return stream_error();
            case TokenKind::BeginArray:
            case TokenKind::BeginObject: ++depth; break;
            case TokenKind::EndArray:
            case TokenKind::EndObject: --depth; break;
            default: break;
        }
        take();
    } while (depth > 0);
    return {};
}

// Accepts "Name" as well as {"Name": null}. An empty `expected` selects the bare "expected value"
// message for other kinds; otherwise invalid_type words the error.
Result<std::size_t> Reader::read_variant(std::span<const std::string_view> names, std::string_view expected) {
    // Returns the first match. Callers pass a token already taken, so an unknown name is consumed
    // and the error is placed at its end.
    auto match = [&](const Token& name) -> Result<std::size_t> {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name.text()) return i;
        return error_at(name.end,
                        format("unknown variant `{}`, expected {}", text::shown(name.text()),
                               one_of(names, "there are no variants")));
    };
    const Token& t = peek();
    if (t.kind == TokenKind::End || t.kind == TokenKind::Fault) return stream_error();
    if (t.kind == TokenKind::String) return match(take());
    if (t.kind == TokenKind::BeginObject) {
        // {"Name": null}: one key, a null, and the object closes.
        take();
        const Token& key = peek();
        if (key.kind == TokenKind::End || key.kind == TokenKind::Fault) return stream_error();
        if (key.kind != TokenKind::Key) return error_at(key.start + 1, "expected value");
        ORV_TRY(std::size_t index, match(take()));
        if (peek().kind != TokenKind::Null) return invalid_type("unit");
        take();
        ORV_TRY_VOID(end_variant(names[index]));
        return index;
    }
    if (expected.empty()) return error_at(t.start + 1, "expected value");
    return invalid_type(expected);
}

// Closes the object around a variant, after the variant's value has been read completely.
// `variant` is used for the message when a second key follows.
Result<void> Reader::end_variant(std::string_view variant) {
    const Token& close = peek();
    if (close.kind == TokenKind::End || close.kind == TokenKind::Fault) return stream_error();
    if (close.kind == TokenKind::Key) {
        const std::string at = path();
        return error_at(close.end, format("unknown field `{}`{}, expected only `{}`", text::shown(close.text()),
                                          at.empty() ? "" : format(" in `{}`", at), variant));
    }
    // After a complete value an object can hold only a key or its closing brace, so another token
    // here means the value was not read to its end.
    if (close.kind != TokenKind::EndObject) {
        // Reported where the comma before the value stands.
        std::size_t pos = last_end_;
        while (pos < input_.size() && is_space(input_[pos])) ++pos;
        return error_at(pos, "expected value");
    }
    take();
    return {};
}

Result<void> Reader::begin_array(std::string_view expected) {
    if (peek().kind != TokenKind::BeginArray) return invalid_type(expected);
    take();
    return {};
}

// Looks without consuming: the closing bracket stays for end_array(). Commas are not tokens, so
// there is nothing to skip between elements.
Result<bool> Reader::has_element() {
    const Token& t = peek();
    if (t.kind == TokenKind::End || t.kind == TokenKind::Fault) return stream_error();
    return t.kind != TokenKind::EndArray;
}

Result<void> Reader::end_array() {
    const Token& t = peek();
    if (t.kind == TokenKind::End || t.kind == TokenKind::Fault) return stream_error();
    if (t.kind == TokenKind::EndArray) {
        take();
        return {};
    }
    // An element is left over. After two reads from `[1,2,3]` the 3 at offset 5 is reported at
    // column 6.
    return error_at(t.start + 1, "trailing characters");
}

// `element` must consume exactly one value per call. If it succeeded without taking anything,
// has_element() would stay true and the loop would not end.
Result<void> Reader::read_list(const std::function<Result<void>(Reader&)>& element) {
    ORV_TRY_VOID(begin_array("a sequence"));
    for (std::size_t i = 0;; ++i) {
        ORV_TRY(bool more, has_element());
        if (!more) break;
        const Step step(*this, i);
        ORV_TRY_VOID(element(*this));
    }
    return end_array();
}

// Requires exactly `count` elements. `[1,2]` with a count of 3 fails with length 2, the number
// read so far; extra elements are refused by end_array().
Result<void> Reader::read_fixed(std::size_t count, std::string_view expected,
                                const std::function<Result<void>(Reader&, std::size_t)>& element) {
    ORV_TRY_VOID(begin_array(expected));
    for (std::size_t i = 0; i < count; ++i) {
        ORV_TRY(bool more, has_element());
        if (!more) {
            // The closing bracket is taken before position() is asked for the place of the error.
            take();
            return error_at(position(), format("invalid length {}, expected {}", i, expected));
        }
        const Step step(*this, i);
        ORV_TRY_VOID(element(*this, i));
    }
    return end_array();
}

// An empty key marks an array index. The parts "units", 3 and "hp" give `units[3].hp`; the first
// part gets no dot.
std::string Reader::path() const {
    std::string out;
    for (const PathPart& part : path_) {
        if (part.key.empty()) {
            out += format("[{}]", part.index);
            continue;
        }
        if (!out.empty()) out += '.';
        out += part.key;
    }
    return out;
}

// To be called once the root value has been read completely, because it searches from the last
// token taken and would count unread ones as trailing. `{} x` has last_end_ 2, finds the x at 3
// and reports column 4.
Result<void> Reader::finish() {
    std::size_t pos = last_end_;
    while (pos < input_.size() && is_space(input_[pos])) ++pos;
    if (pos < input_.size()) return error_at(pos + 1, "trailing characters");
    return {};
}

// Joins names for messages: two are linked with "or", while three or more become a comma list
// after "one of".
std::string one_of(std::span<const std::string_view> names, std::string_view none_text) {
    switch (names.size()) {
        case 0: return std::string(none_text);
        case 1: return format("`{}`", names[0]);
        case 2: return format("`{}` or `{}`", names[0], names[1]);
        default: {
            std::string out = "one of ";
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (i) out += ", ";
                out += format("`{}`", names[i]);
            }
            return out;
        }
    }
}

// Reads a record either from an object, matching keys by name in whatever order they come, or from
// an array, matching values to shape.fields by position. In both forms read_field must consume
// exactly one value. It is not called for an absent field, so defaults have to be in place
// already.
Result<void> read_record(Reader& r, const RecordShape& shape,
                         const std::function<Result<void>(Reader&, std::size_t)>& read_field) {
    const std::size_t n = shape.fields.size();
    const Token& first = r.peek();
    if (first.kind == TokenKind::End || first.kind == TokenKind::Fault) return r.stream_error();

    if (first.kind == TokenKind::BeginObject) {
        r.take();
        // Which fields were met: on the stack for the usual few.
        constexpr std::size_t kInline = 16;
        std::array<bool, kInline> seen_inline{};
        // Stays empty, and so needs no storage, when the inline array is large enough.
        std::vector<bool> seen_many(n > kInline ? n : 0, false);
        auto seen = [&](std::size_t i) -> bool {
            if (n > kInline) return seen_many[i];
            return seen_inline[i];
        };
        auto mark_seen = [&](std::size_t i) {
            if (n > kInline) seen_many[i] = true;
            else seen_inline[i] = true;
        };
        for (;;) {
            const Token& t = r.peek();
            if (t.kind == TokenKind::End || t.kind == TokenKind::Fault) return r.stream_error();
            if (t.kind == TokenKind::EndObject) {
                r.take();
                break;
            }
            // After the checks above this token is a key, given that the previous read_field
            // consumed its whole value. The copy keeps the name and its end for the errors below.
            Token key = r.take();
            // n stands for a name that is not in the shape.
            std::size_t index = n;
            for (std::size_t i = 0; i < n; ++i)
                if (shape.fields[i].name == key.text()) {
                    index = i;
                    break;
                }
            if (index == n) {
                if (shape.refuse_unknown) {
                    std::vector<std::string_view> names;
                    for (const Field& f : shape.fields) names.push_back(f.name);
                    const std::string at = r.path();
                    return r.error_at(key.end, format("unknown field `{}`{}, expected {}", text::shown(key.text()),
                                                      at.empty() ? "" : format(" in `{}`", at), one_of(names)));
                }
                // The unknown field's value has to be passed over, nested contents included, so
                // that the next token is a key or the closing brace.
                ORV_TRY_VOID(r.skip_value());
                continue;
            }
            // Checked before reading, so a repeated field fails without read_field being called
            // for it again.
            if (seen(index)) return r.error_at(key.end, format("duplicate field `{}`", shape.fields[index].name));
            mark_seen(index);
            const Reader::Step step(r, shape.fields[index].name);
            ORV_TRY_VOID(read_field(r, index));
        }
        // Runs once the object is closed and reports the first missing field in the shape's order.
        // Only Required ones fail here.
        for (std::size_t i = 0; i < n; ++i)
            if (!seen(i) && shape.fields[i].presence == Presence::Required)
                return r.error_at(r.position(), format("missing field `{}`", shape.fields[i].name));
        return {};
    }

    if (first.kind == TokenKind::BeginArray) {
        r.take();
        for (std::size_t i = 0; i < n; ++i) {
            ORV_TRY(bool more, r.has_element());
            if (more) {
                const Reader::Step step(r, shape.fields[i].name);
                ORV_TRY_VOID(read_field(r, i));
                continue;
            }
            r.take();  // the closing bracket
            // A short array is accepted if the fields it leaves out are all Defaulted or
            // Omissible; other kinds of presence fail. With four fields, two values and a required
            // fourth, the check fails at k = 3 but reports length 2.
            for (std::size_t k = i; k < n; ++k) {
                if (shape.fields[k].presence == Presence::Defaulted || shape.fields[k].presence == Presence::Omissible)
                    continue;
                // The count is the number of values the array held.
                return r.error_at(r.position(), format("invalid length {}, expected struct {} with {} element{}", i,
                                                       shape.name, n, n == 1 ? "" : "s"));
            }
            return {};
        }
        // All n fields were read, so a further value is refused as trailing. A shape without
        // fields comes straight here and accepts only an empty array.
        return r.end_array();
    }

    return r.invalid_type(format("struct {}", shape.name));
}

}  // namespace orv_core::json
