// The script menu: what the mission scripts show the player and ask of the game. The
// scripts fill it (a screen, a title, text lines, selectable entries, a header, a timed
// screen) and the game lays it out and draws it; entries with built-in codes that the
// player chooses wait in `selected` for the game. The engine's menu operations and the
// menu statements are members of `script::engine::Engine` (engine_menu.cpp); this module
// holds the records, the place rule of the random insertion and their save form.
#pragma once

#include "orv_core/base/result.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv_core::json {
class Reader;
class Writer;
}  // namespace orv_core::json

namespace orv_core::script::menu {

// The scripts add no entry to a menu that holds this many, and the game's native entries
// are cut to as many.
inline constexpr std::size_t kMaxEntries = 45;
// Codes of offers that the game itself handles: a chosen entry with such a code goes to
// `selected` instead of to the scripts.
inline constexpr std::int32_t kFirstBuiltIn = 0x9800;  // 38,912
inline constexpr std::int32_t kLastBuiltIn = 0x9873;   // 39,027
// Header codes (message ids) of screen 2, with and without entries.
inline constexpr std::int32_t kHeaderWithEntries = 39'133;
inline constexpr std::int32_t kHeaderWithoutEntries = 39'134;

constexpr bool is_built_in(std::int32_t code) { return code >= kFirstBuiltIn && code <= kLastBuiltIn; }

struct Entry {
    std::int32_t code = 0;                  // a message id or a built-in code
    std::array<std::int32_t, 3> words{};    // parameter words
    std::int32_t flags = 0;                 // -1 on the lines and headers the scripts build
    std::int32_t ship = 0;                  // a ship reference; 0 in the scripts' entries
    std::array<std::int32_t, 2> extra{};    // the scripts set only the first

    friend bool operator==(const Entry&, const Entry&) = default;
};

struct Line {
    Entry entry;
    bool is_new = false;  // saved as "new" (a C++ keyword): the appending statement marked it new

    friend bool operator==(const Line&, const Line&) = default;
};

struct Menu {
    bool active = false;   // a script menu has been opened; only the game clears it
    std::int32_t screen = 0;
    std::int32_t title = 0;
    std::array<std::int32_t, 3> words{};
    std::int32_t timer = 0;  // how long a timed screen lasts, 49,710 per second of game time
    bool timed = false;
    Entry header;            // all zero when there is none
    std::vector<Entry> entries;
    std::vector<Line> lines;  // the engine only appends
    bool rebuild = false;     // the game must lay the menu out again; only the game clears it
    std::vector<Entry> selected;  // chosen built-in entries, oldest first
    std::vector<Entry> answers;   // the answers to the current query; not saved

    friend bool operator==(const Menu&, const Menu&) = default;
};

// Where the random insertion of `code` puts a new entry among n > 0 entries. On 32-bit
// words: h = code * 65,536 | code, r = rotl(h, 5) + 2h, place = ((r >> 16) * n) >> 16,
// at most n - 1.
std::size_t insertion_place(std::int32_t code, std::size_t n);

// --- the save form ---
void write_json(json::Writer& out, const Entry& entry);
void write_json(json::Writer& out, const Line& line);
// Everything but `answers`.
void write_json(json::Writer& out, const Menu& menu);
Result<Entry> read_entry(json::Reader& in);
Result<Line> read_line(json::Reader& in);
// A loaded menu has no answers.
Result<Menu> read_menu(json::Reader& in);

}  // namespace orv_core::script::menu
