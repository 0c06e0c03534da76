// The HUD message log: the short history of one-line game messages that the console's
// message area shows, each under the date at which it was posted. The log keeps at most
// ten entries, replaces a replaceable newest entry in place, animates its scroll offset two
// pixels a frame and drifts back to a rest position after a quiet period. The main loop
// posts through one `Channel`, which drops repeats of its last text and keeps a unique text
// once in the log; the screen owns the log, ticks it and draws the lines that `lines` lists.
#pragma once

#include "orvane/indexed/font.hpp"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::messages {

inline constexpr std::size_t kMaxEntries = 10;
inline constexpr std::size_t kTextWidth = 120;   // pixels an entry's text is wrapped to
inline constexpr std::size_t kStampWidth = 124;  // pixels a stamp is wrapped to
inline constexpr std::int32_t kLineHeight = 8;
// Game-clock units without an insert or a scroll request after which the log drifts back
// to its rest position: about 5 s at normal speed.
inline constexpr std::uint32_t kQuietUnits = 248'550;

// One message waiting to be posted.
struct Event {
    std::string text;     // empty: withdraw the newest entry when it is replaceable
    bool replace = false;  // replaces a replaceable newest entry, and is replaceable itself
    bool repeat = false;   // posted even when it equals the last text posted
    std::uint8_t kind = 0;  // category, read by the main loop when a post adds an entry
    bool unique = false;    // an earlier plain entry of the same text leaves the log: the text
                            // stands once, as the newest entry, however often it comes back
};

struct Entry {
    std::string text;
    std::string stamp;  // the date text current when it was posted; may be empty
    bool replaceable = false;
    bool operator==(const Entry&) const = default;
};

// One display line: from a stamp text (drawn in the stamp colour) or from an entry's text.
struct Line {
    std::string text;
    bool stamp = false;
    bool operator==(const Line&) const = default;
};

// The text cut into lines of at most `width` pixels: split at line feeds, then at single
// spaces; a word wider than the width is cut into pieces that fit. At least one line.
std::vector<std::string> wrap(const indexed::BitmapFont& font, std::string_view text, std::size_t width);

struct MessageLog {
    std::deque<Entry> entries;  // oldest first, never more than ten
    // Display line i is drawn at y = 158 + 8i - scroll: a larger offset shows older lines.
    std::int32_t scroll = 0;
    std::int32_t remaining = 0;  // pixels left in the running scroll animation
    std::int32_t step = 0;       // +1 or -1, the running animation's direction
    std::int32_t rest_line = -1;  // the log rests at rest_line·8 - 24 after a quiet period
    std::uint32_t idle = 0;       // game-clock units since the last insert or scroll request
    std::optional<bool> pending;  // the last inserted entry's replaceable flag, until the next tick

    // Adds a text under a stamp. An empty text is ignored; a replaceable text overwrites a
    // replaceable newest entry; a plain text equal to the newest entry's is dropped unless
    // forced. `kind` is accepted and not kept.
    void insert(std::string text, std::string_view stamp, bool replaceable, std::uint8_t kind, bool force);
    // One frame of the scroll animation; `amount` is the frame's game-clock time.
    void tick(std::uint32_t amount, const indexed::BitmapFont& font);
    // The display lines: the stamp (the given one, else the newest entry's), the newest
    // entry's text, then each older entry's stamp and text, newest first.
    std::vector<Line> lines(const indexed::BitmapFont& font, std::string_view stamp) const;
    // A player's scroll request one step toward older or newer lines: whether a scroll
    // started. Every request counts as activity, refused or not.
    bool request_scroll(bool older, const indexed::BitmapFont& font, std::string_view stamp);
};

// The main loop's posting channel.
struct Channel {
    std::string last;  // the last text posted; empty at start and after a withdrawal

    // 0: nothing changed (a repeat, or nothing to withdraw); 1: posted as a plain entry,
    // also when the log then drops it as a copy of its newest entry; 2: posted as a
    // replaceable entry; 3: the replaceable newest entry was withdrawn. A unique plain
    // text first takes its earlier plain entries out of the log.
    std::uint8_t post(MessageLog& log, Event event, std::string_view stamp);
};

}  // namespace orvane::messages
