/*
 * Turns article bytes into wrapped text with embedded pen codes, places its glyphs on the page,
 * and handles scrolling, arrow hits and the subscription line. `copy_pass` turns 10 into 13, the
 * byte at which `issue_text` splits paragraphs; `issue_text` builds and wraps each source, and
 * `layout` walks such text to produce glyph positions. The two share a convention: a pen argument
 * is half a pixel position, because `layout` doubles it. `Scroll` carries its offset and remaining
 * distance from tick to tick.
 */
#include "orvane/journal_page/journal_page.hpp"

#include <algorithm>
#include <optional>

namespace orvane::journal_page {
namespace {

constexpr std::uint8_t kEnd = 0;
constexpr std::uint8_t kSkipArgument = 1;
constexpr std::uint8_t kGapArgument = 2;  // costs 10 pixels
constexpr std::uint8_t kNoCost = 3;
constexpr std::uint8_t kNewLine = 13;
constexpr std::uint8_t kSpace = 32;
constexpr std::int64_t kGapCost = 10;

// The space that breaks a full line at i: the nearest one before i, else the first of the
// text that is not directly before the terminating 0; none when there is no such space.
std::optional<std::size_t> breaking_space(const std::vector<std::uint8_t>& text, std::size_t i) {
    // A 13 does not stop this search, so a line without a space can break at one in an earlier
    // line.
    for (std::size_t k = i; k-- > 0;)
        if (text[k] == kSpace) return k;
    // The 0 is counted in the size: with 6 bytes the 0 is at index 5, and index 4 is not tried.
    for (std::size_t k = 0; k + 2 < text.size(); ++k)
        if (text[k] == kSpace) return k;
    return std::nullopt;
}

}  // namespace

// Subtracts each byte's width from a budget that must stay above 0, so a width of 300 admits 299
// pixels. Breaks overwrite spaces, so the length is unchanged once the temporary 0 is popped.
void wrap(std::vector<std::uint8_t>& text, std::int32_t width, std::span<const std::uint8_t, kWidthTableBytes> widths) {
    text.push_back(kEnd);
    std::int64_t budget = width;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::uint8_t b = text[i];
        if (b == kEnd) break;
        if (b == kSkipArgument) {
            i += 2;
            continue;
        }
        if (b == kGapArgument) {
            budget -= kGapCost;
            i += 2;
            continue;
        }
        if (b == kNoCost) {
            ++i;
            continue;
        }
        // Read as signed: an entry of 128 or more is negative and restores the full budget. A 13
        // restores it only through such an entry.
        const auto w = static_cast<std::int8_t>(widths[b]);
        if (w < 0) {
            budget = width;
            ++i;
            continue;
        }
        budget -= w;
        if (b == kNewLine || budget > 0) {
            ++i;
            continue;
        }
        // The line is full. The backward search may break an earlier line again; every
        // break turns a space into 13, so the wrapping ends.
        std::optional<std::size_t> at = b == kSpace ? std::optional<std::size_t>(i) : breaking_space(text, i);
        if (!at) break;
        text[*at] = kNewLine;
        i = *at + 1;
        budget = width;
    }
    text.pop_back();
}

}  // namespace orvane::journal_page

namespace orvane::journal_page {

std::vector<std::uint8_t> issue_text(std::span<const Source> sources, std::span<const std::uint8_t> byline_label,
                                     std::span<const std::uint8_t, kWidthTableBytes> widths, const Advance& advance) {
    std::vector<std::uint8_t> out;
    for (const Source& source : sources) {
        const std::size_t start = out.size();
        // The 10 is a provisional pen argument that centring overwrites; a headline without a
        // closing 13 keeps it and starts at x 20.
        out.insert(out.end(), {13, 30, 10});
        const std::span<const std::uint8_t> text = source.text;
        std::size_t at = 0;
        bool headline = true;
        while (at < text.size()) {
            const auto end = std::find(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), std::uint8_t{13});
            const bool closed = end != text.end();
            const std::size_t next = closed ? static_cast<std::size_t>(end - text.begin()) + 1 : text.size();
            out.insert(out.end(), text.begin() + static_cast<std::ptrdiff_t>(at), text.begin() + static_cast<std::ptrdiff_t>(next));
            at = next;
            if (headline && closed) {
                std::int32_t sum = 0;
                // Capitals are set before measuring so that the sum fits the letters drawn. The
                // closing 13 is left out.
                for (std::size_t i = start + 2; i + 1 < out.size(); ++i) {
                    if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<std::uint8_t>(out[i] - 'a' + 'A');
                    if (out[i] >= 32 && out[i] <= 159 && advance) sum += advance(out[i]);
                }
                // With a sum of 120 this gives 200 / 4 = 50, so x 100. The byline's pen below is
                // (120 + 100 - 40) / 2 = 90, so x 180, 40 pixels before the headline's end at 220.
                out[start + 2] = static_cast<std::uint8_t>(static_cast<std::uint32_t>((320 - sum) / 4));
                out.push_back(30);
                out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>((sum + (320 - sum) / 2 - 40) / 2)));
                out.insert(out.end(), byline_label.begin(), byline_label.end());
                out.push_back(32);
                out.insert(out.end(), source.byline.begin(), source.byline.end());
                out.push_back(13);
            }
            headline = false;
            if (closed) out.insert(out.end(), 5, std::uint8_t{32});
        }
        std::vector<std::uint8_t> part(out.begin() + static_cast<std::ptrdiff_t>(start), out.end());
        // Wrapping each source alone keeps the backward search for a space out of the article
        // before it.
        wrap(part, 300, widths);
        out.resize(start);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

Layout layout(std::span<const std::uint8_t> text, std::int32_t start_y, const Advance& advance) {
    Layout out;
    if (start_y >= 192 || text.empty()) return out;
    std::int32_t x = 10;
    std::int32_t margin = 10;
    std::int32_t y = start_y;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint8_t b = text[i];
        if (b == 0) break;
        if (b == 1 || b == 2) {
            ++i;
        } else if (b == 13) {
            if (y > 181 || out.more) break;
            y += 10;
            x = margin;
        } else if (b == 30) {
            if (++i >= text.size()) break;
            x = 2 * std::int32_t{text[i]};
        } else if (b == 31) {
            if (i + 2 >= text.size()) break;
            x = margin = 2 * std::int32_t{text[i + 1]};
            y = text[i + 2];
            i += 2;
        } else if (b >= 32) {
            if (x >= 316) continue;
            // Glyphs at y 131 to 139 are still placed but already set `more`, which makes the next
            // 13 end the walk.
            if (y >= 140) {
                out.more = true;
                continue;
            }
            if (y >= 131) out.more = true;
            out.glyphs.push_back({x, y, b});
            x += advance ? advance(b) : 0;
        }
    }
    return out;
}

// A running scroll is served before a new action is looked at, so a press meanwhile is ignored.
// From offset 0 a line up sets `up` to 10, and the next five ticks return 8, 6, 4, 2 and 0 while
// the offset climbs to 10.
std::uint32_t Scroll::tick(bool pressed, std::uint32_t action, bool more) {
    if (up > 0) {
        const std::uint32_t old = up;
        if (offset >= 40) {
            up = 0;
            return old;
        }
        const std::int32_t before = offset;
        offset += 1;
        // From 39 only one pixel is left before the limit of 40, so the scroll ends here.
        if (before == 39) {
            up = 0;
            return old;
        }
        offset += 1;
        up -= 1;
        if (up == 0) return 1;
        up -= 1;
        return up;
    }
    if (down > 0) {
        if (!more) {
            const std::uint32_t old = down;
            down = 0;
            return old;
        }
        offset -= 2;
        down -= 1;
        if (down == 0) return 1;
        down -= 1;
        return down;
    }
    if (pressed && action >= 5 && action <= 15) {
        // At offset 4 the rest is 6, so a line up ends at 10; a page adds 50 to that distance.
        const std::int32_t r = offset % 10;
        const auto rest = static_cast<std::uint32_t>(10 - r);
        if (action == kLineUp) up = rest;
        if (action == kLineDown) down = rest;
        if (action == kPageUp) up = rest + 50;
        if (action == kPageDown) down = rest + 50;
        return static_cast<std::uint32_t>(r);
    }
    return 0;
}

std::optional<std::uint32_t> arrow_action(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    const std::int64_t x64 = x, y64 = y;
    if (y64 < 146 || y64 >= 146 + std::int64_t{height}) return std::nullopt;
    // A width above 12 makes the two boxes overlap, and the line-up box wins there because it is
    // tested first.
    if (x64 >= 136 && x64 < 136 + std::int64_t{width}) return kLineUp;
    if (x64 >= 124 && x64 < 124 + std::int64_t{width}) return kLineDown;
    return std::nullopt;
}

std::optional<std::string> subscription_status(const orv_core::journal_library::Journal& journal, std::uint32_t today,
                                               const orv_core::message_strings::Messages& messages) {
    // An expiry already past counts as 0, since the unsigned difference would wrap.
    const std::uint32_t left = journal.expiry > today ? journal.expiry - today : 0;
    const bool lapsing = (journal.flags & orv_core::journal_library::kSubscribed) == 0 || left <= journal.period - 1;
    // The message as text: its value code reads as an ellipsis, which the count replaces.
    const auto message = messages.text(lapsing ? 42502 : 42501);
    if (!message) return std::nullopt;
    std::string text = *message;
    if (!lapsing) {
        static constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
        // With a period of 30 and 61 left, the count is 60 / 30 = 2; with 60 left it is 1.
        if (const auto at = text.find(kEllipsis); at != std::string::npos)
            text.replace(at, kEllipsis.size(), std::to_string((left - 1) / journal.period));
    }
    return text;
}

// Yields at most one byte for each input byte: 'A', 38, 'B', 127, 10 becomes 'A', 43, 'B', 13.
std::vector<std::uint8_t> copy_pass(std::span<const std::uint8_t> text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size());
    for (const std::uint8_t b : text) {
        switch (b) {
            case 127: continue;
            case 10: out.push_back(13); break;
            case 14: out.push_back(131); break;
            case 38: out.push_back(43); break;
            case 213: out.push_back(39); break;
            default: out.push_back(b); break;
        }
    }
    return out;
}

}  // namespace orvane::journal_page
