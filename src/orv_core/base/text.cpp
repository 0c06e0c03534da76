#include "orv_core/base/text.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace orv_core::text {
namespace {

// The shape of a well-formed sequence that starts with the lead byte c: its length and
// the range of its second byte (later bytes are always 0x80..0xBF). Length 0: no sequence
// starts with c.
struct Lead {
    std::size_t len = 0;
    std::uint8_t lo = 0x80, hi = 0xBF;
};

Lead lead_of(std::uint8_t c) {
    if (c < 0x80) return {1};
    if (c >= 0xC2 && c <= 0xDF) return {2};
    if (c == 0xE0) return {3, 0xA0, 0xBF};
    if (c >= 0xE1 && c <= 0xEC) return {3};
    if (c == 0xED) return {3, 0x80, 0x9F};
    if (c >= 0xEE && c <= 0xEF) return {3};
    if (c == 0xF0) return {4, 0x90, 0xBF};
    if (c >= 0xF1 && c <= 0xF3) return {4};
    if (c == 0xF4) return {4, 0x80, 0x8F};
    return {0};
}

// How many bytes from s[i] on fit the sequence its lead byte starts (at least 1).
std::size_t fitting(std::string_view s, std::size_t i, const Lead& lead) {
    std::size_t k = 1;
    for (; k < lead.len && i + k < s.size(); ++k) {
        const auto x = static_cast<std::uint8_t>(s[i + k]);
        const std::uint8_t lo = k == 1 ? lead.lo : 0x80, hi = k == 1 ? lead.hi : 0xBF;
        if (x < lo || x > hi) break;
    }
    return k;
}

// Length of the valid UTF-8 sequence at s[i], or 0 when none starts there.
std::size_t valid_sequence(std::string_view s, std::size_t i) {
    const Lead lead = lead_of(static_cast<std::uint8_t>(s[i]));
    if (lead.len == 0) return 0;
    return fitting(s, i, lead) == lead.len ? lead.len : 0;
}

// How many bytes of an invalid sequence one replacement character stands for: the
// longest prefix of a well-formed sequence, or one byte (the usual "maximal subpart").
std::size_t invalid_run(std::string_view s, std::size_t i) {
    const Lead lead = lead_of(static_cast<std::uint8_t>(s[i]));
    return lead.len == 0 ? 1 : fitting(s, i, lead);
}

// The code of the control character whose valid n-byte sequence starts at s[i]: C0 and
// DEL as one byte, C1 as C2 80..C2 9F; -1 for any other character.
int control_code(std::string_view s, std::size_t i, std::size_t n) {
    const auto c = static_cast<std::uint8_t>(s[i]);
    if (n == 1 && (c < 0x20 || c == 0x7F)) return c;
    if (n == 2 && c == 0xC2 && static_cast<std::uint8_t>(s[i + 1]) < 0xA0) return static_cast<std::uint8_t>(s[i + 1]);
    return -1;
}

// The letters A-Z turned to a-z.
char lower_letter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    // Most texts are plain ASCII: eight bytes at a time while no high bit is set.
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080u) break;
    }
    while (i < bytes.size()) {
        if (static_cast<std::uint8_t>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t n = valid_sequence(bytes, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::size_t character_length(std::string_view s, std::size_t i) {
    const std::size_t n = valid_sequence(s, i);
    return n != 0 ? n : invalid_run(s, i);
}

std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t n = valid_sequence(bytes, i);
        if (n != 0) {
            out.append(bytes.substr(i, n));
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            i += invalid_run(bytes, i);
        }
    }
    return out;
}

namespace {

// How `escaped` writes a byte of an invalid UTF-8 sequence.
enum class Invalid : std::uint8_t {
    Hex,       // each byte as \xff
    Replaced,  // the run as U+FFFD, as lossy_utf8 does
};

// The one escaping of outside text that `shown` and `shown_whole` share; after `limit`
// characters the rest is left out and "..." marks the cut.
std::string escaped(std::string_view bytes, char quote, std::size_t limit, Invalid invalid) {
    constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < bytes.size(); ++characters) {
        if (characters == limit) {
            out += "...";
            break;
        }
        const std::size_t n = valid_sequence(bytes, i);
        if (n == 0) {
            const std::size_t run = invalid_run(bytes, i);
            if (invalid == Invalid::Replaced) {
                out += "\xEF\xBF\xBD";
                i += run;
                continue;
            }
            // Each byte of the invalid run on its own, so that the message shows them all.
            for (std::size_t k = run; k > 0; --k, ++i) {
                const auto b = static_cast<std::uint8_t>(bytes[i]);
                out += "\\x";
                out += kHex[b >> 4];
                out += kHex[b & 0xF];
            }
            continue;
        }
        const auto c = static_cast<std::uint8_t>(bytes[i]);
        const int control = control_code(bytes, i, n);
        if (c == '\\' || (quote != '\0' && c == static_cast<std::uint8_t>(quote))) {
            out += '\\';
            out += static_cast<char>(c);
        } else if (control == '\n') {
            out += "\\n";
        } else if (control == '\r') {
            out += "\\r";
        } else if (control == '\t') {
            out += "\\t";
        } else if (control >= 0) {
            out += "\\u{";
            if (control >= 0x10) out += kHex[control >> 4];
            out += kHex[control & 0xF];
            out += '}';
        } else {
            out.append(bytes.substr(i, n));
        }
        i += n;
    }
    return out;
}

}  // namespace

std::string shown(std::string_view bytes, char quote) { return escaped(bytes, quote, kShownCharacters, Invalid::Hex); }

std::string shown_whole(std::string_view bytes) {
    return escaped(bytes, '\0', std::numeric_limits<std::size_t>::max(), Invalid::Replaced);
}

bool has_control_character(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = valid_sequence(bytes, i);
        if (n != 0 && control_code(bytes, i, n) >= 0) return true;
        i += n != 0 ? n : invalid_run(bytes, i);
    }
    return false;
}

std::string quoted(std::string_view bytes) { return '"' + shown(bytes, '"') + '"'; }

std::string_view trim(std::string_view s) {
    constexpr std::string_view kSpace = " \t\n\r\v\f";
    auto b = s.find_first_not_of(kSpace);
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(kSpace);
    return s.substr(b, e - b + 1);
}

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower_letter(c);
    return out;
}

std::string ascii_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string with_detail(std::string_view sentence, std::string_view detail) {
    const bool stop = sentence.ends_with('.');
    if (stop) sentence.remove_suffix(1);
    std::string out(sentence);
    out += ": ";
    out += detail;
    if (stop) out += '.';
    return out;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    // Letter by letter, without lower-cased copies: number parsing asks this of every text.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower_letter(x) == lower_letter(y); });
}

}  // namespace orv_core::text
