#include "orv_core/base/format.hpp"

#include "orv_core/base/float_text.hpp"

#include <cstdio>

namespace orv_core {
namespace {

struct Spec {
    bool alternate = false;  // '#'
    bool zero = false;       // '0' before the width
    unsigned width = 0;
    int precision = -1;
    char type = 0;  // 0, 'x', 'X' or '?'
};

bool parse_spec(std::string_view s, Spec& spec) {
    std::size_t i = 0;
    if (i < s.size() && s[i] == '#') { spec.alternate = true; ++i; }
    if (i < s.size() && s[i] == '0') { spec.zero = true; ++i; }
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') spec.width = spec.width * 10 + unsigned(s[i++] - '0');
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
        spec.precision = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') spec.precision = spec.precision * 10 + (s[i++] - '0');
    }
    if (i < s.size() && (s[i] == 'x' || s[i] == 'X' || s[i] == '?')) spec.type = s[i++];
    return i == s.size();
}

std::string hex(std::uint64_t v, bool upper) {
    char buf[24];
    int n = std::snprintf(buf, sizeof buf, upper ? "%llX" : "%llx", static_cast<unsigned long long>(v));
    return std::string(buf, static_cast<std::size_t>(n));
}

// Pads to the width: with zeros after any sign or "0x" prefix, or with spaces in front.
std::string pad(std::string body, std::string prefix, const Spec& spec) {
    std::size_t len = prefix.size() + body.size();
    if (len < spec.width) {
        if (spec.zero)
            body.insert(0, spec.width - len, '0');
        else
            prefix.insert(0, spec.width - len, ' ');
    }
    return prefix + body;
}

std::string debug_text(std::string_view s) {
    std::string out = "\"";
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

std::string format_one(const FormatArg& a, const Spec& spec) {
    using K = FormatArg::Kind;
    switch (a.kind()) {
        case K::Signed:
        case K::Unsigned: {
            bool negative = a.kind() == K::Signed && a.as_signed() < 0;
            if (spec.type == 'x' || spec.type == 'X') {
                std::uint64_t bits = a.as_unsigned();
                if (a.bits() < 64) bits &= (std::uint64_t{1} << a.bits()) - 1;
                return pad(hex(bits, spec.type == 'X'), spec.alternate ? "0x" : "", spec);
            }
            std::string body = a.kind() == K::Signed
                                   ? std::to_string(negative ? 0 - static_cast<std::uint64_t>(a.as_signed())
                                                             : static_cast<std::uint64_t>(a.as_signed()))
                                   : std::to_string(a.as_unsigned());
            return pad(body, negative ? "-" : "", spec);
        }
        case K::Double:
        case K::Float: {
            double v = a.kind() == K::Double ? a.as_double() : double(a.as_float());
            std::string text;
            if (spec.precision >= 0)
                text = float_text::fixed(v, spec.precision);
            else if (spec.type == '?')
                text = a.kind() == K::Double ? float_text::debug(v) : float_text::debug(a.as_float());
            else
                text = a.kind() == K::Double ? float_text::display(v) : float_text::display(a.as_float());
            std::string sign;
            if (!text.empty() && text[0] == '-') {
                sign = "-";
                text.erase(0, 1);
            }
            return pad(text, sign, spec);
        }
        case K::Text:
            return pad(spec.type == '?' ? debug_text(a.as_text()) : std::string(a.as_text()), "", spec);
        case K::Char:
            return pad(std::string(1, a.as_char()), "", spec);
        case K::Bool:
            return pad(a.as_bool() ? "true" : "false", "", spec);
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
        if (c != '{') { out += c; continue; }
        std::size_t close = fmt.find('}', i);
        if (close == std::string_view::npos) { out += fmt.substr(i); break; }
        std::string_view inner = fmt.substr(i + 1, close - i - 1);
        Spec spec;
        bool good = true;
        if (!inner.empty()) {
            good = inner[0] == ':' && parse_spec(inner.substr(1), spec);
        }
        if (!good || next >= args.size())
            out += "{?}";
        else
            out += format_one(args[next++], spec);
        i = close;
    }
    return out;
}

}  // namespace orv_core
