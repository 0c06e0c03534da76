/*
 * Wraps message text to pixel widths and runs a short log that scrolls its newest entry into view.
 * A post first meets `Channel`, which compares it with its own last text, then
 * `MessageLog::insert`, which only leaves a `pending` flag; the next `tick` has the font at hand
 * and works out the scroll target from it. The scroll targets, the limit in `request_scroll` and
 * the drawn lines all rest on the same `wrap`, so they agree only while the same font is passed
 * throughout.
 */
#include "orvane/messages/messages.hpp"

#include "orv_core/fixed/wrapping.hpp"

#include <algorithm>
#include <limits>

namespace orvane::messages {
namespace {

using orv_core::fixed::wrapping_add;

std::span<const std::uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Whether the text measures and fits. A text that fails the measure does not fit.
bool fits(const indexed::BitmapFont& font, std::string_view s, std::size_t width) {
    const auto w = font.width(bytes_of(s));
    return w.ok() && *w <= width;
}

// Not inside a UTF-8 sequence: the first byte, the end, or a byte that is no continuation.
bool character_boundary(std::string_view s, std::size_t at) {
    if (at == 0 || at >= s.size()) return true;
    const auto b = static_cast<std::uint8_t>(s[at]);
    return b < 0x80 || b >= 0xC0;
}

// One piece without line feeds, wrapped at spaces.
void wrap_piece(const indexed::BitmapFont& font, std::string_view text, std::size_t width,
                std::vector<std::string>& lines) {
    const std::size_t first = lines.size();
    std::string current;
    std::size_t at = 0;
    while (true) {
        const std::size_t space = text.find(' ', at);
        const std::string_view word = text.substr(at, space == std::string_view::npos ? std::string_view::npos : space - at);

        // A space is added only after a non-empty line, so leading spaces vanish, while a double
        // space inside a line survives as an empty word: "a" becomes "a " and then "a  b".
        std::string candidate = current.empty() ? std::string(word) : current + " " + std::string(word);
        if (fits(font, candidate, width)) {
            current = std::move(candidate);
        } else {
            if (!current.empty()) lines.push_back(std::move(current));
            current.clear();
            const auto word_width = font.width(bytes_of(word));
            if (!word_width.ok() || *word_width <= width) {
                // An empty word leaves the line empty; a word that fails the measure stands
                // whole on its line.
                current = std::string(word);
            } else {
                std::string_view rest = word;
                while (true) {
                    if (fits(font, rest, width)) {
                        current = std::string(rest);
                        break;
                    }
                    // Takes the longest prefix that fits, trying from the long end. When none of
                    // two bytes or more fits, one byte is cut regardless, so a very narrow width
                    // still makes progress. Backing up to a character boundary reaches 0 if the
                    // first character itself is multi-byte; the remainder then stands whole, which
                    // ends the loop.
                    std::size_t cut = 1;
                    for (std::size_t n = rest.size() - 1; n >= 2; --n) {
                        if (fits(font, rest.substr(0, n), width)) {
                            cut = n;
                            break;
                        }
                    }
                    while (cut > 0 && !character_boundary(rest, cut)) --cut;
                    if (cut == 0) {
                        current = std::string(rest);
                        break;
                    }
                    lines.emplace_back(rest.substr(0, cut));
                    rest.remove_prefix(cut);
                    if (rest.empty()) break;
                }
            }
        }
        if (space == std::string_view::npos) break;
        at = space + 1;
    }
    // An empty piece still gives one blank line, so "a\n\nb" wraps to three lines.
    if (!current.empty() || lines.size() == first) lines.push_back(std::move(current));
}

std::int32_t saturate32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Starts a move of |d| pixels in d's direction.
void start_move(MessageLog& log, std::int64_t d) {
    log.remaining = saturate32(d < 0 ? -d : d);
    log.step = d >= 0 ? 1 : -1;
}

}  // namespace

std::vector<std::string> wrap(const indexed::BitmapFont& font, std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    if (text.find('\n') == std::string_view::npos) {
        wrap_piece(font, text, width, lines);
        return lines;
    }
    std::size_t at = 0;
    while (true) {
        const std::size_t feed = text.find('\n', at);
        wrap_piece(font, text.substr(at, feed == std::string_view::npos ? std::string_view::npos : feed - at), width, lines);
        if (feed == std::string_view::npos) break;
        at = feed + 1;
    }
    return lines;
}

void MessageLog::insert(std::string text, std::string_view stamp, bool replaceable, std::uint8_t, bool force) {
    if (text.empty()) return;
    Entry entry{std::move(text), std::string(stamp), replaceable};
    if (replaceable && !entries.empty() && entries.back().replaceable) {
        entries.back() = std::move(entry);
    } else {
        // A dropped copy returns before `pending` and `idle` are set, so it neither scrolls the
        // log nor delays the drift to rest.
        if (!replaceable && !force && !entries.empty() && entries.back().text == entry.text) return;
        if (entries.size() >= kMaxEntries) entries.pop_front();
        entries.push_back(std::move(entry));
    }
    pending = replaceable;
    idle = 0;
}

void MessageLog::tick(std::uint32_t amount, const indexed::BitmapFont& font) {
    // Several inserts between two ticks give one move, toward the entry that is newest now. Three
    // lines give a target of 2·8 - 24 = -8, one line gives -24. A replaceable entry rests at that
    // same offset, a plain one at -1·8 - 24 = -32.
    if (const std::optional<bool> inserted = std::exchange(pending, std::nullopt)) {
        const std::int64_t n =
            entries.empty() ? 1 : static_cast<std::int64_t>(wrap(font, entries.back().text, kTextWidth).size());
        rest_line = *inserted ? saturate32(n - 1) : -1;
        const std::int64_t target = (n - 1) * kLineHeight - 24;
        start_move(*this, target - scroll);
    }
    // Testing `remaining` for each pixel lets an odd distance end exactly on its target.
    for (int i = 0; i < 2 && remaining > 0; ++i) {
        scroll = wrapping_add(scroll, step);
        --remaining;
    }
    // Saturates, because a wrapped sum would look like recent activity and stop the drift.
    idle = amount > std::numeric_limits<std::uint32_t>::max() - idle ? std::numeric_limits<std::uint32_t>::max()
                                                                     : idle + amount;
    if (idle > kQuietUnits) {
        // Measured afresh from the current offset on each quiet tick; a scroll request or an
        // insert ends the drift by clearing `idle`.
        const std::int64_t d = std::int64_t{rest_line} * kLineHeight - 24 - scroll;
        if (d != 0) start_move(*this, d);
    }
}

std::vector<Line> MessageLog::lines(const indexed::BitmapFont& font, std::string_view stamp) const {
    std::vector<Line> out;
    const auto add = [&](std::string_view text, std::size_t width, bool is_stamp) {
        for (std::string& line : wrap(font, text, width)) out.push_back({std::move(line), is_stamp});
    };
    if (!stamp.empty())
        add(stamp, kStampWidth, true);
    else if (!entries.empty() && !entries.back().stamp.empty())
        add(entries.back().stamp, kStampWidth, true);
    if (entries.empty()) return out;
    add(entries.back().text, kTextWidth, false);
    for (auto e = entries.rbegin() + 1; e != entries.rend(); ++e) {
        if (!e->stamp.empty()) add(e->stamp, kStampWidth, true);
        add(e->text, kTextWidth, false);
    }
    return out;
}

bool MessageLog::request_scroll(bool older, const indexed::BitmapFont& font, std::string_view stamp) {
    idle = 0;
    if (remaining != 0) return false;
    if (older) {
        const auto count = static_cast<std::int64_t>(lines(font, stamp).size());
        // The limit puts the last line at y = 158. A step is 24 pixels, but a distance below 32 is
        // covered in one go: d = 31 moves 31, d = 32 moves 24 and leaves 8.
        const std::int64_t d = (count - 1) * kLineHeight - scroll;
        if (d <= 0) return false;
        remaining = d < 32 ? static_cast<std::int32_t>(d) : 24;
        step = 1;
        return true;
    }
    // Never below -32.
    if (scroll < -23) return false;
    // From 0 or above this is a full 32 pixels; from -10 it is 22, which ends at -32.
    remaining = 32 + std::min(scroll, 0);
    step = -1;
    return true;
}

std::uint8_t Channel::post(MessageLog& log, Event event, std::string_view stamp) {
    if (event.text.empty()) {
        if (log.entries.empty() || !log.entries.back().replaceable) return 0;
        log.entries.pop_back();
        log.rest_line = -1;
        // An insert not yet ticked must now be handled as a plain one, since the entry it
        // announced is gone. Without one, no move starts here and the quiet drift brings the log
        // to its new rest line.
        if (log.pending) log.pending = false;
        last.clear();
        return 3;
    }
    if (event.text == last && !event.repeat) return 0;
    last = event.text;
    if (event.replace) {
        log.insert(std::move(event.text), stamp, true, event.kind, false);
        return 2;
    }
    // Has to come before the insert: a copy still standing as the newest entry would make an
    // unforced `insert` drop this post and keep the old stamp.
    if (event.unique)
        std::erase_if(log.entries, [&](const Entry& e) { return !e.replaceable && e.text == event.text; });
    log.insert(std::move(event.text), stamp, false, event.kind, event.repeat);
    return 1;
}

}  // namespace orvane::messages
