/*
 * Expands a format text in one pass from left to right. format_args copies plain text, undoes
 * doubled braces and hands the inside of a placeholder to parse_placeholder; format_one then turns
 * the next argument into text by its kind. Numbers are split into a prefix (sign or "0x") and a
 * body, so that pad can put zeros between the two. Faults in the format show up in the output as
 * "{?}" and do not stop the work.
 */
#include "orv_core/base/format.hpp"

#include "orv_core/base/float_text.hpp"

#include <cstdio>

namespace orv_core {
namespace {

struct Placeholder {
    bool alternate = false;  // '#'
    bool zero = false;       // '0' before the width
    unsigned width = 0;
    // -1 means no precision was given, which keeps it apart from an explicit ".0".
    int precision = -1;
    char type = 0;  // 0, 'x', 'X' or '?'
};

// Reads the parts after the colon in one fixed order: '#', '0', width, precision, type. "#06x"
// gives alternate, zero, width 6 and type 'x'. On false, ph may be partly filled and must not be
// used.
bool parse_placeholder(std::string_view s, Placeholder& ph) {
    std::size_t i = 0;
    if (i < s.size() && s[i] == '#') { ph.alternate = true; ++i; }
    // Only the first '0' is the flag; in "10" the zero belongs to the width.
    if (i < s.size() && s[i] == '0') { ph.zero = true; ++i; }
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ph.width = ph.width * 10 + unsigned(s[i++] - '0');
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
        ph.precision = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ph.precision = ph.precision * 10 + (s[i++] - '0');
    }
    if (i < s.size() && (s[i] == 'x' || s[i] == 'X' || s[i] == '?')) ph.type = s[i++];
    // Anything left over, such as an unknown type letter or parts out of order, makes the
    // placeholder bad.
    return i == s.size();
}

std::string hex(std::uint64_t v, bool upper) {
    // A 64-bit value has at most 16 hexadecimal digits, so the buffer always suffices.
    char buf[24];
    int n = std::snprintf(buf, sizeof buf, upper ? "%llX" : "%llx", static_cast<unsigned long long>(v));
    return std::string(buf, static_cast<std::size_t>(n));
}

// Pads to the width: with zeros after any sign or "0x" prefix, or with spaces in front.
std::string pad(std::string body, std::string prefix, const Placeholder& ph) {
    // The prefix counts towards the width: 255 under "{:#06x}" has "0x" and "ff", gets two zeros
    // and becomes "0x00ff".
    std::size_t len = prefix.size() + body.size();
    if (len < ph.width) {
        if (ph.zero)
            body.insert(0, ph.width - len, '0');
        else
            prefix.insert(0, ph.width - len, ' ');
    }
    return prefix + body;
}

std::string debug_text(std::string_view s) {
    std::string out = "\"";
    // Unsigned, so that bytes from 0x80 up do not compare as below 0x20; they pass unchanged and
    // UTF-8 sequences stay whole.
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buf[12];
                    std::snprintf(buf, sizeof buf, "\\u{%x}", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string format_one(const FormatArg& a, const Placeholder& ph) {
    using K = FormatArg::Kind;
    switch (a.kind()) {
        case K::Signed:
        case K::Unsigned: {
            bool negative = a.kind() == K::Signed && a.as_signed() < 0;
            if (ph.type == 'x' || ph.type == 'X') {
                std::uint64_t bits = a.as_unsigned();
                // Cuts off the sign extension: an int16_t of -1 shows as "ffff", not sixteen
                // digits. A full 64-bit value skips this, as a shift by 64 is undefined.
                if (a.bits() < 64) bits &= (std::uint64_t{1} << a.bits()) - 1;
                return pad(hex(bits, ph.type == 'X'), ph.alternate ? "0x" : "", ph);
            }
            // Negating in unsigned arithmetic also holds for the lowest 64-bit value, whose
            // magnitude no signed 64-bit integer can hold.
            std::string body = a.kind() == K::Signed
                                   ? std::to_string(negative ? 0 - static_cast<std::uint64_t>(a.as_signed())
                                                             : static_cast<std::uint64_t>(a.as_signed()))
                                   : std::to_string(a.as_unsigned());
            return pad(body, negative ? "-" : "", ph);
        }
        case K::Double:
        case K::Float: {
            double v = a.kind() == K::Double ? a.as_double() : double(a.as_float());
            std::string text;
            // A precision wins over '?'. The shortest forms take the float itself, because widened
            // to double 0.1f would show the digits of its rounding error.
            if (ph.precision >= 0)
                text = float_text::fixed(v, ph.precision);
            else if (ph.type == '?')
                text = a.kind() == K::Double ? float_text::debug(v) : float_text::debug(a.as_float());
            else
                text = a.kind() == K::Double ? float_text::display(v) : float_text::display(a.as_float());
            std::string sign;
            // The sign moves to the prefix so that zeros follow it: -1.5 under "{:06}" becomes
            // "-001.5".
            if (!text.empty() && text[0] == '-') {
                sign = "-";
                text.erase(0, 1);
            }
            return pad(text, sign, ph);
        }
        case K::Text:
            return pad(ph.type == '?' ? debug_text(a.as_text()) : std::string(a.as_text()), "", ph);
        case K::Char:
            return pad(std::string(1, a.as_char()), "", ph);
        case K::Bool:
            return pad(a.as_bool() ? "true" : "false", "", ph);
    }
    return "{?}";
}

}  // namespace

std::string format_args(std::string_view fmt, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(fmt.size() + 16 * args.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c == '{' && i + 1 < fmt.size() && fmt[i + 1] == '{') { out += '{'; ++i; continue; }
        if (c == '}' && i + 1 < fmt.size() && fmt[i + 1] == '}') { out += '}'; ++i; continue; }
        // A single '}' outside a placeholder is copied as it stands.
        if (c != '{') { out += c; continue; }
        std::size_t close = fmt.find('}', i);
        // A '{' that is never closed puts the rest of the text out unchanged.
        if (close == std::string_view::npos) { out += fmt.substr(i); break; }
        std::string_view inner = fmt.substr(i + 1, close - i - 1);
        Placeholder ph;
        bool good = true;
        if (!inner.empty()) {
            good = inner[0] == ':' && parse_placeholder(inner.substr(1), ph);
        }
        // A bad placeholder uses up no argument: "{:q} {}" with 7 gives "{?} 7". Arguments left
        // over at the end are ignored.
        if (!good || next >= args.size())
            out += "{?}";
        else
            out += format_one(args[next++], ph);
        i = close;
    }
    return out;
}

}  // namespace orv_core
