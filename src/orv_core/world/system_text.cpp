#include "orv_core/world/system_text.hpp"

#include "orv_core/fixed/wrapping.hpp"

namespace orv_core::system_text {

namespace {

constexpr int kMaxDepth = 7;

void expand_text(std::string_view text, const Words& words, const Lookup& lookup, int depth, std::string& out);

// A word with `decimals` digits after a full stop, padded so that at least one digit
// stands before it ("0.05" for 5 with two decimals).
std::string write_decimals(std::int32_t value, std::size_t decimals) {
    std::string digits = std::to_string(fixed::unsigned_abs(value));
    if (digits.size() < decimals + 1) digits = std::string(decimals + 1 - digits.size(), '0') + digits;
    const std::size_t point = digits.size() - decimals;
    std::string out = value < 0 ? "-" : "";
    out.append(digits, 0, point);
    out += '.';
    out.append(digits, point);
    return out;
}

void expand_code(std::uint16_t code, const Words& words, const Lookup& lookup, int depth, std::string& out) {
    if (depth > kMaxDepth) return;
    if (code & 0x8000) {
        if (lookup) {
            if (auto text = lookup(code)) expand_text(*text, words, lookup, depth + 1, out);
        }
        return;
    }
    if (code >= 0x3001 && code <= 0x3003) {
        out += write_int(words[code - 0x3001]);
    } else if (code >= 0x3004 && code <= 0x300C) {
        const unsigned f = code - 0x3004u;
        out += write_decimals(words[f % 3], f / 3 + 1);
    } else if (code >= 0x3018 && code <= 0x301C) {
        const auto inner = static_cast<std::uint16_t>(words[code - 0x3018]);
        expand_code(inner, words, lookup, depth + 1, out);
    } else if (code == 0x301D || code == 0x301E) {
        out += write_int(words[code - 0x301D + 3]);
    } else if (code >= 0x301F && code <= 0x3021) {
        const std::int32_t w = words[code - 0x301F];
        out += w == 0 ? std::string("-") : write_int(w) + "t";
    }
    // Codes below 0x3000 and the unused ones expand to nothing.
}

void expand_text(std::string_view text, const Words& words, const Lookup& lookup, int depth, std::string& out) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        if (c == 0x00) return;
        if (c == 0xFD || c == 0xFE) {
            // Display control sequences pass through whole (cut short at the text's end).
            const std::size_t length = c == 0xFD ? 2 : 3;
            out.append(text.substr(i, length));
            i += length;
        } else if (c == 0xFF) {
            if (i + 3 > text.size()) return;  // a code cut off by the end of the text
            const auto code = static_cast<std::uint16_t>((static_cast<std::uint8_t>(text[i + 1]) << 8) |
                                                         static_cast<std::uint8_t>(text[i + 2]));
            expand_code(code, words, lookup, depth, out);
            i += 3;
        } else {
            out.push_back(text[i++]);
        }
    }
}

}  // namespace

std::string expand(std::string_view text, const Words& words, const Lookup& lookup) {
    std::string out;
    expand_text(text, words, lookup, 0, out);
    return out;
}

std::string write_int(std::int32_t value) { return std::to_string(value); }

}  // namespace orv_core::system_text
