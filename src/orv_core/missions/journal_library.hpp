// News library: the state behind the game's journals. Five journal slots; a pool of 700
// news records, threaded by 16-bit links into each journal's queue of waiting articles
// and its list of published ones (newest first); the bits of the news stories already
// used; and two lists of 100 words that the text macros read. It is a plain value owned
// by the script runtime and saved with it. What it needs of the game (script globals and
// random numbers) it asks of the Context handed to each call; the stories come from the
// story table (journal::Story) and are only read.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/text/journal.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orv_core::json {
class Reader;
class Writer;
}  // namespace orv_core::json

namespace orv_core::journal_library {

inline constexpr std::size_t kJournals = 5;
inline constexpr std::size_t kRecords = 700;
inline constexpr std::size_t kUsedBytes = 24;
inline constexpr std::size_t kStoryBits = kUsedBytes * 8;  // stories 0..191
inline constexpr std::size_t kRandomWords = 100;
inline constexpr std::size_t kWords = 100;
inline constexpr std::size_t kSlots = 10;
// Bytes of a journal's name that opening it keeps.
inline constexpr std::size_t kNameBytes = 19;
// Priority of every record made from a story.
inline constexpr std::int32_t kStoryPriority = 1;
// The script globals holding the journal of story roles 0..4, and the one that lets
// flagged stories be used.
inline constexpr std::uint32_t kRoleGlobals[kJournals] = {20, 18, 17, 19, 21};
inline constexpr std::uint32_t kFlaggedStoriesGlobal = 22;

// Journal flags.
inline constexpr std::uint32_t kStocked = 1;     // set by the scripts: docking shows its delivered records
inline constexpr std::uint32_t kSubscribed = 2;  // the player subscribes: what is published is delivered
inline constexpr std::uint32_t kClosed = 4;      // no more issues
// Record flags.
inline constexpr std::uint32_t kShown = 0x100;      // readable on the journal page
inline constexpr std::uint32_t kDelivered = 0x400;  // published while the journal was subscribed

// A record's index in the pool, or none.
using Link = std::optional<std::uint16_t>;

struct Journal {
    std::vector<std::uint8_t> name;  // 8-bit text, at most 19 bytes when a script opens it
    std::int32_t masthead = 0;       // not interpreted here
    std::int32_t read = 0;           // kept when the journal is reopened; not interpreted here
    std::uint32_t period = 0;        // days between issues; 0 marks a free slot
    std::uint32_t next_issue = 0;    // day number
    std::uint32_t flags = 0;         // kStocked, kSubscribed, kClosed
    std::uint32_t retention = 0;     // days a published record stays listed
    std::uint32_t expiry = 0;        // last day of the subscription
    Link queue;                      // first waiting record
    Link issue;                      // first published record (the newest)

    friend bool operator==(const Journal&, const Journal&) = default;
};

struct Record {
    std::int32_t article = -1;  // article number in the journal text table; -1: free
    std::uint32_t flags = 0;    // kShown, kDelivered
    std::int32_t priority = 0;
    std::uint32_t release = 0;    // first day it may be published
    std::uint32_t published = 0;  // day of its publication
    std::array<std::int32_t, kSlots> slots{};  // the article's words; 0: not drawn yet
    Link next;
    Link prev;

    friend bool operator==(const Record&, const Record&) = default;
};

// One publication.
struct Published {
    std::optional<std::string> announcement;  // for the player, when the caller asked for one
    std::uint32_t journal = 0;
    std::int32_t article = 0;

    friend bool operator==(const Published&, const Published&) = default;
};

// A record readable on the journal page.
struct Shown {
    std::int32_t article = 0;
    std::array<std::int32_t, kSlots> slots{};

    friend bool operator==(const Shown&, const Shown&) = default;
};

// What the library asks of the game.
class Context {
public:
    virtual ~Context() = default;
    // Script global `number`; 0 outside the globals.
    virtual std::int32_t global(std::uint32_t number) = 0;
    // A random number below n.
    virtual std::uint32_t bounded(std::uint32_t n) = 0;
    // A fresh random word.
    virtual std::uint32_t advance() = 0;
};

using Stories = std::span<const journal::Story>;

struct Library {
    std::array<Journal, kJournals> journals;
    std::array<Record, kRecords> records;
    std::array<std::uint8_t, kUsedBytes> used{};  // bit j of byte j / 8: story j used
    bool started = false;                         // a publication since the last new game
    std::array<std::int32_t, kRandomWords> random_words{};  // 0: not drawn yet
    std::array<std::int32_t, kWords> words{};     // the words of the text being expanded

    // --- publication ---
    // The first issue of every journal, unless something was published already.
    std::vector<Published> start(Stories stories, std::uint32_t today, bool docked, Context& ctx);
    // The day tick: lapsed subscriptions end, and the issues due today are published.
    std::vector<Published> daily(Stories stories, std::uint32_t today, bool docked, Context& ctx);
    // One issue of a journal.
    std::optional<Published> publish(Stories stories, std::uint32_t journal, bool announce, std::uint32_t today,
                                      bool docked, Context& ctx);
    // Fills queues from one story chosen for the journal's story role.
    void refill(Stories stories, std::uint32_t journal, std::uint32_t today, Context& ctx);

    // --- records and words ---
    // Frees every record of the journal's lists that holds the article.
    void remove(std::uint32_t journal, std::int32_t article);
    std::uint32_t random_word(std::uint32_t index, Context& ctx);
    std::uint32_t article_word(std::uint32_t slot, std::uint32_t journal, std::int32_t article, Context& ctx);
    // The readable records of a journal, newest first.
    std::vector<Shown> shown_records(std::uint32_t journal) const;

    // --- what the mission scripts and the game do to it ---
    // Takes the first free slot (period 0); its index, or -1 when none is free.
    std::int32_t open_journal(std::span<const std::uint8_t> name, std::int32_t masthead, std::uint32_t next_issue,
                              std::uint32_t period, std::uint32_t retention, std::uint32_t today);
    void set_stocked(std::uint32_t journal, bool on);
    // Frees the waiting records and stops the issues.
    void close_journal(std::uint32_t journal);
    // A new record at the front of the queue, released at once.
    void add_record(std::uint32_t journal, std::int32_t article, std::int32_t priority);
    // The first waiting record and the first published record with the old article.
    void replace_article(std::uint32_t journal, std::int32_t old_article, std::int32_t new_article);
    void subscribe(std::uint32_t journal, std::uint32_t days, std::uint32_t today);
    void unsubscribe(std::uint32_t journal);
    // Whether the journal's published list holds the article.
    bool has_published(std::uint32_t journal, std::int32_t article) const;
    // The player docked: delivered records of stocked journals become readable.
    void docked();
    // A new game: every journal's period, masthead and flags 0 and its lists empty, every
    // record freed, stories 0..175 usable again, nothing published yet. The journals'
    // other fields, the later story bits and both word lists stay.
    void reset_for_new_game();

    // --- the save form ---
    // The lists checked as a loaded library is: each walked from its head, links inside
    // the pool, no record met twice, each `prev` the record before, no free record listed.
    Result<void> check_lists() const;
    void write_json(json::Writer& out) const;
    static Result<Library> read_json(json::Reader& in);

    friend bool operator==(const Library&, const Library&) = default;
};

}  // namespace orv_core::journal_library
