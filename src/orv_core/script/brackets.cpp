/*
 * Expands '[' macros in script text, each named by the two characters after the bracket.
 * `expand_into` copies plain characters and hands a macro to `run_macro`, which reads the
 * arguments from the same `Cursor`, asks `Macros` for names, seeds and systems, and appends to the
 * shared output. Random picks go through `choice`, and a picked alternative is expanded in turn by
 * `expand_into`. Reading a variable may ask `Macros` for a seed, so the order of the reads is part
 * of the behaviour.
 */
#include "orv_core/script/brackets.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"
#include "orv_core/fixed/wrapping.hpp"

#include <string>

namespace orv_core::script::brackets {
namespace {

using fixed::wrapping_add;
using fixed::wrapping_mul;
using fixed::wrapping_neg;
using fixed::wrapping_sub;

constexpr char kApostropheByte = '\xD5';

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// One pass over the text; every read past its end gives NUL and moves nowhere.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool at_end() const { return pos_ >= text_.size(); }
    char peek() const { return at_end() ? '\0' : text_[pos_]; }
    char take() {
        const char c = peek();
        if (!at_end()) ++pos_;
        return c;
    }
    void skip() { (void)take(); }

    // An optional '-' and decimal digits, accumulated in 32 wrapping bits.
    std::int32_t signed_number() {
        // Without digits the result is 0, though a lone '-' is still taken. Large numbers wrap:
        // 4294967295 gives -1.
        const bool negative = peek() == '-';
        if (negative) skip();
        std::uint32_t value = 0;
        while (is_digit(peek())) value = wrapping_add(wrapping_mul(value, 10u), static_cast<std::uint32_t>(take() - '0'));
        return static_cast<std::int32_t>(negative ? wrapping_neg(value) : value);
    }

    // A variable's class letter and number, turned into a seed by the macros. A letter
    // of no class, or the end of the text, gives 0 without asking.
    std::uint32_t variable(Macros& macros) {
        if (at_end()) return 0;
        // The letter is taken even when it names no class, so whatever follows is read from the
        // character after it.
        const char letter = take();
        if (letter == 'G' || letter == 'L') return macros.seed(static_cast<std::uint8_t>(letter), signed_number());
        if (letter == 'R') return macros.seed('R', 0);
        return 0;
    }

    // After the one skipped opening character: up to the ')' that closes the list outside
    // quotes (taken), a NUL (left for the caller to copy) or the end of the text.
    std::string_view argument_list() {
        // Whatever character stands here is dropped unchecked. From `(a,(b),")")` the list is
        // `a,(b),")"`: the inner pair is counted by depth and the quoted ')' is ignored.
        skip();
        const std::size_t start = pos_;
        bool quoted = false;
        int depth = 0;
        while (!at_end()) {
            const char c = text_[pos_];
            if (c == '\0') return text_.substr(start, pos_ - start);
            if (c == '"') {
                quoted = !quoted;
            } else if (!quoted && c == '(') {
                ++depth;
            } else if (!quoted && c == ')') {
                if (depth == 0) {
                    const std::string_view list = text_.substr(start, pos_ - start);
                    ++pos_;
                    return list;
                }
                --depth;
            }
            ++pos_;
        }
        return text_.substr(start);
    }

    // A query name: up to the first ')' or NUL, which is taken, or the end.
    std::string_view query_name() {
        // Unlike `argument_list`, this knows neither quotes nor nesting, so a name cannot contain
        // ')'.
        const std::size_t start = pos_;
        while (!at_end() && text_[pos_] != ')' && text_[pos_] != '\0') ++pos_;
        const std::string_view name = text_.substr(start, pos_ - start);
        skip();
        return name;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

std::string decimal(std::int64_t v) { return std::to_string(v); }

// The double-quoted strings of an argument list, without their quotes.
std::vector<std::string_view> quoted_strings(std::string_view list) {
    std::vector<std::string_view> out;
    // npos means that no quote is open. An empty pair "" counts as a string, while a last quote
    // without a partner adds nothing.
    std::size_t open = std::string_view::npos;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] != '"') continue;
        if (open == std::string_view::npos) {
            open = i + 1;
        } else {
            out.push_back(list.substr(open, i - open));
            open = std::string_view::npos;
        }
    }
    return out;
}

// Declared ahead because `run_macro` and `expand_into` call each other.
void expand_into(std::string_view text, Macros& macros, std::string& out);

// Runs the macro of a known pair, or returns false.
bool run_macro(char first, char second, Cursor& in, Macros& macros, std::string& out) {
    const auto code = [&](char a, char b) { return first == a && second == b; };
    if (code('C', 'a')) {
        const std::int64_t cash = macros.cash();
        // Cash is counted in tenths: 1234 prints as $123.4. The remainder takes the sign of the
        // cash, so it is made positive: -123 prints as $-12.3.
        const std::int64_t rest = fixed::rem_trunc(cash, std::int64_t{10});
        out += orv_core::format("${}.{}", decimal(fixed::div_trunc(cash, std::int64_t{10})),
                                decimal(rest < 0 ? -rest : rest));
    } else if (code('P', 'n')) {
        out += macros.commander();
    } else if (code('R', 'e')) {
        out += macros.ostrel_rating();
    } else if (code('R', 'f') || code('R', 'i')) {
        out += macros.military_rank(second == 'f' ? 0 : 1);
    } else if (code('S', 'h')) {
        out += macros.ship_model_name();
    } else if (code('S', 'i')) {
        out += macros.name(18, macros.ship_seed());
    } else if (code('F', 'm') || code('F', 'f')) {
        out += macros.name(second == 'm' ? 1 : 2, in.variable(macros));
    } else if (code('C', 'o') || code('C', 'r')) {
        out += macros.name(12, in.variable(macros));
    } else if (code('C', 's')) {
        (void)in.variable(macros);  // read for its draw, not used
        out += macros.current_system_name();
    } else if (code('S', 'r')) {
        out += macros.model_name(15 + choice(in.variable(macros), 48));
    } else if (code('N', 'u') || code('D', 'r')) {
        // Reads a form such as `G1(10,20)`, where the three skips drop the bracket, the comma and
        // the closing bracket. The upper number is not reached: this one gives 10 to 19. The
        // wrapping sum lets a negative low number move a date back from today.
        const std::uint32_t s = in.variable(macros);
        in.skip();
        const std::int32_t low = in.signed_number();
        in.skip();
        const std::int32_t high = in.signed_number();
        in.skip();
        const std::uint32_t v = choice(s, wrapping_sub(static_cast<std::uint32_t>(high), static_cast<std::uint32_t>(low)));
        const std::uint32_t sum = wrapping_add(static_cast<std::uint32_t>(low), v);
        if (first == 'N')
            out += decimal(static_cast<std::int32_t>(sum));
        else
            out += macros.date(wrapping_add(macros.today(), sum));
    } else if (code('S', 'c')) {
        const std::uint32_t s = in.variable(macros);
        in.skip();
        const std::int32_t number = in.signed_number();
        in.skip();
        const std::uint32_t sys = macros.select_system(s, number, {});
        // A system word packs two 13-bit coordinates. Low bits of 5912 and next bits of 5412 print
        // as (0,0).
        out += orv_core::format("({},{})", decimal(std::int64_t{sys & 0x1FFF} - 5912),
                                decimal(std::int64_t{(sys >> 13) & 0x1FFF} - 5412));
    } else if (code('S', 'y') || code('C', 'i') || code('P', 'l')) {
        const std::uint32_t s = in.variable(macros);
        // A digit or '-' right after the variable means a system number; anything else is read as
        // an argument list. The form also matters for `Ci`, which names an object with a list but
        // a place with a number.
        const bool number_form = is_digit(in.peek()) || in.peek() == '-';
        std::uint32_t sys = 0;
        if (number_form) {
            sys = macros.select_system(s, in.signed_number(), {});
        } else {
            sys = macros.select_system(s, std::nullopt, in.argument_list());
        }
        if (first == 'S')
            out += macros.system_name(sys);
        else if (first == 'C' && !number_form)
            out += macros.system_object_name(s, sys);
        else
            out += macros.system_place_name(s, sys);
    } else if (code('M', 'i')) {
        const std::uint32_t s = in.variable(macros);
        in.skip();
        out += macros.query(s, text::lossy_utf8(in.query_name()));
    } else if (code('O', 'o')) {
        const std::uint32_t s = in.variable(macros);
        // Just the chosen piece is expanded, so macros in the other pieces never run and ask for
        // no seeds. A piece is shorter than the text it came from, which bounds the recursion.
        const auto pieces = alternatives(in.argument_list());
        if (!pieces.empty()) expand_into(pieces[choice(s, static_cast<std::uint32_t>(pieces.size()))], macros, out);
    } else if (code('S', 'l')) {
        const std::uint32_t s = in.variable(macros);
        // The chosen string is copied as it stands, without expanding macros inside it.
        const auto strings = quoted_strings(in.argument_list());
        if (!strings.empty()) out += strings[choice(s, static_cast<std::uint32_t>(strings.size()))];
    } else if (code('G', 'r')) {
        const bool negative = in.peek() == '-';
        if (negative) in.skip();
        // The value wraps at 8 bits, so 300 becomes 44 and -1 becomes 255. It follows the byte 2
        // raw, and may itself be 0.
        std::uint8_t value = 0;
        while (is_digit(in.peek())) value = static_cast<std::uint8_t>(value * 10 + (in.take() - '0'));
        if (negative) value = static_cast<std::uint8_t>(0u - value);
        out += '\x02';
        out += static_cast<char>(value);
    } else if (code('Z', 'z')) {
        // Adds no text. Each piece resets the word in turn, and a piece that does not start with a
        // number passes 0.
        for (std::string_view piece : alternatives(in.argument_list())) {
            Cursor number(piece);
            macros.reset_random_word(number.signed_number());
        }
    } else {
        return false;
    }
    return true;
}

void expand_into(std::string_view text, Macros& macros, std::string& out) {
    Cursor in(text);
    while (!in.at_end()) {
        const char c = in.take();
        if (c == kApostropheByte) {
            out += '\'';
        } else if (c != '[') {
            out += c;
        } else {
            const char first = in.take();
            const char second = in.take();
            // The two characters are already taken, so an unknown pair leaves just the bracket:
            // "[Xqab" gives "[ab". A '[' at the very end reads two NULs and is kept in the same
            // way.
            if (!run_macro(first, second, in, macros, out)) out += '[';
        }
    }
}

}  // namespace

std::uint32_t choice(std::uint32_t seed, std::uint32_t n) {
    // The upper 16 bits of the mixed seed are scaled to 0 to n - 1, which holds for n from 1 to
    // 65536; n = 0 gives 0. Seed 0x01000000 mixes to 0x22000000, and 0x2200 * 48 >> 16 = 6.
    const std::uint32_t t = wrapping_add(fixed::rotl32(seed, 5), wrapping_mul(seed, 2u));
    return wrapping_mul(t >> 16, n) >> 16;
}

std::vector<std::string_view> alternatives(std::string_view text) {
    std::vector<std::string_view> pieces;
    bool quoted = false;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '(') {
            ++depth;
        } else if (!quoted && c == ')') {
            // A stray ')' must not push the depth below 0, or later commas would stop splitting:
            // "a),b" still gives two pieces.
            if (depth > 0) --depth;
        } else if (!quoted && depth == 0 && c == ',') {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // The rest is added even when empty, so there is at least one piece. The pieces are views into
    // the caller's text and must not outlive it.
    pieces.push_back(text.substr(start));
    return pieces;
}

std::string expand(std::string_view text, Macros& macros) {
    std::string out;
    // A starting size, not a limit: macros can make the result longer or shorter than the text.
    out.reserve(text.size());
    expand_into(text, macros, out);
    return out;
}

}  // namespace orv_core::script::brackets
