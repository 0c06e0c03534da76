#include "orv_core/world/system_text.hpp"

#include "orv_core/fixed/wrapping.hpp"

#include <algorithm>

namespace orv_core::system_text {

namespace {

constexpr int kMaxDepth = 7;

// Both far above any text of the DOS game. Its expansion has no limit of its own: codes
// that refer to themselves several times over could grow the output, or the work, without
// end. The walk ends at every level as soon as either limit is reached.
constexpr std::size_t kMaxOutput = 65536;  // bytes written
constexpr std::size_t kMaxCodes = 65536;   // codes expanded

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

class Expansion {
public:
    Expansion(const Words& words, const Lookup& lookup) : words_(words), lookup_(lookup) {}

    void text(std::string_view text, int depth) {
        for (std::size_t i = 0; i < text.size() && !ended();) {
            const auto c = static_cast<std::uint8_t>(text[i]);
            if (c == 0x00) return;
            if (c == 0xFD || c == 0xFE) {
                // Display control sequences pass through whole (cut short at the text's end).
                const std::size_t length = c == 0xFD ? 2 : 3;
                append(text.substr(i, length));
                i += length;
            } else if (c == 0xFF) {
                if (i + 3 > text.size()) return;  // a code cut off by the end of the text
                const auto code = static_cast<std::uint16_t>((static_cast<std::uint8_t>(text[i + 1]) << 8) |
                                                             static_cast<std::uint8_t>(text[i + 2]));
                this->code(code, depth);
                i += 3;
            } else {
                append(text.substr(i, 1));
                ++i;
            }
        }
    }

    std::string take() { return std::move(out_); }

private:
    bool ended() const { return out_.size() >= kMaxOutput || codes_ >= kMaxCodes; }

    // As much of `text` as the output limit leaves room for.
    void append(std::string_view text) { out_.append(text.substr(0, kMaxOutput - std::min(out_.size(), kMaxOutput))); }

    void code(std::uint16_t code, int depth) {
        if (depth > kMaxDepth || ended()) return;
        ++codes_;
        if (code & 0x8000) {
            if (lookup_) {
                if (auto text = lookup_(code)) this->text(*text, depth + 1);
            }
            return;
        }
        if (code >= 0x3001 && code <= 0x3003) {
            append(write_int(words_[code - 0x3001]));
        } else if (code >= 0x3004 && code <= 0x300C) {
            const unsigned f = code - 0x3004u;
            append(write_decimals(words_[f % 3], f / 3 + 1));
        } else if (code >= 0x3018 && code <= 0x301C) {
            const auto inner = static_cast<std::uint16_t>(words_[code - 0x3018]);
            this->code(inner, depth + 1);
        } else if (code == 0x301D || code == 0x301E) {
            append(write_int(words_[code - 0x301D + 3]));
        } else if (code >= 0x301F && code <= 0x3021) {
            const std::int32_t w = words_[code - 0x301F];
            append(w == 0 ? std::string("-") : write_int(w) + "t");
        }
        // Codes below 0x3000 and the unused ones expand to nothing.
    }

    const Words& words_;
    const Lookup& lookup_;
    std::string out_;
    std::size_t codes_ = 0;
};

}  // namespace

std::string expand(std::string_view text, const Words& words, const Lookup& lookup) {
    Expansion expansion(words, lookup);
    expansion.text(text, 0);
    return expansion.take();
}

std::string write_int(std::int32_t value) { return std::to_string(value); }

}  // namespace orv_core::system_text
