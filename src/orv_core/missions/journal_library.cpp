/*
 * Runs the news journals: which articles wait, which are published, and which of those the player
 * is shown. Records live in one fixed pool and are threaded by index into two doubly linked lists
 * per journal, a queue of waiting articles and a list of published ones. A due journal publishes
 * by moving one record from its queue to its published list, and when nothing can be chosen a
 * story is picked and turned into new queue records. A record's article doubles as its free mark,
 * so lists and pool must change together. Loading checks the lists before the library is handed
 * out, since later operations follow the links as they stand.
 */
#include "orv_core/missions/journal_library.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"

#include <algorithm>
#include <string_view>
#include <variant>

namespace orv_core::journal_library {
namespace {

using fixed::wrapping_add;
using fixed::wrapping_mul;

// Stored in a record's article, it marks the record as free; -1 therefore cannot be used as a real
// article.
constexpr std::int32_t kFree = -1;
// The new-game reset clears the bits of stories 0..175 only.
constexpr std::size_t kNewGameUsedBytes = 22;

// An empty link and one past the pool are treated alike, as the end of a list.
bool in_pool(Link link) { return link && *link < kRecords; }

// Calls `visit` with each record of the list from `head`, reading the next link before the
// call so that `visit` may unlink or free the record. A link outside the pool ends the
// walk, and so does the pool's size in steps: a list built by hand with a cycle ends too.
template <class Visit>
void walk(const Library& lib, Link head, Visit&& visit) {
    Link at = head;
    for (std::size_t steps = 0; in_pool(at) && steps < kRecords; ++steps) {
        const std::uint16_t index = *at;
        at = lib.records[index].next;
        visit(index);
    }
}

// The first record of the list that holds the article.
Link find_article(const Library& lib, Link head, std::int32_t article) {
    Link found;
    walk(lib, head, [&](std::uint16_t i) {
        // The walk cannot be stopped early, so the test on found keeps later matches from
        // replacing the first.
        if (!found && lib.records[i].article == article) found = i;
    });
    return found;
}

// Takes the record out of the list that `head` starts: its neighbours are joined, or the
// head moves on when it was first.
void unlink(Library& lib, Link& head, std::uint16_t index) {
    Record& r = lib.records[index];
    if (in_pool(r.prev))
        lib.records[*r.prev].next = r.next;
    else
        head = r.next;
    if (in_pool(r.next)) lib.records[*r.next].prev = r.prev;
    // The links are cleared so that a freed or moved record does not keep pointing into the list
    // it left.
    r.next.reset();
    r.prev.reset();
}

// The record must be out of its former list already, because both its links are overwritten. Lists
// built this way run from the newest record to the oldest.
void push_front(Library& lib, Link& head, std::uint16_t index) {
    Record& r = lib.records[index];
    r.prev.reset();
    r.next = head;
    if (in_pool(head)) lib.records[*head].prev = index;
    head = index;
}

// Only the links and the article change. The other fields keep their old values until make_record
// takes the slot again.
void free_record(Library& lib, Link& head, std::uint16_t index) {
    unlink(lib, head, index);
    lib.records[index].article = kFree;
}

void free_list(Library& lib, Link& head) {
    walk(lib, head, [&](std::uint16_t i) { free_record(lib, head, i); });
    // Unlinking the last record copies its next link into the head, and that may be a link outside
    // the pool. The reset leaves the list empty in that case too.
    head.reset();
}

// A new record at the front of the journal's queue, in the free record of the lowest
// index; nothing when the pool is full. An article of -1 would make a listed record that
// the pool counts as free, which the next record made would take over while its list
// still ran through it: such a record is not made.
void make_record(Library& lib, std::size_t journal, std::int32_t article, std::int32_t priority,
                 std::uint32_t release) {
    if (article == kFree) return;
    for (std::size_t i = 0; i < kRecords; ++i) {
        Record& r = lib.records[i];
        if (r.article != kFree) continue;
        r.article = article;
        r.flags = 0;
        r.priority = priority;
        r.release = release;
        // A new record has no drawn words; article_word fills a slot when it is first read.
        r.slots = {};
        push_front(lib, lib.journals[journal].queue, static_cast<std::uint16_t>(i));
        return;
    }
}

// The released record of the highest priority, the last of equals winning; records below
// priority -1 never win.
Link choose(const Library& lib, Link queue, std::uint32_t today) {
    Link choice;
    // Together with the >= below, a start of -1 lets a record of priority -1 win when nothing
    // better is released.
    std::int32_t best = -1;
    walk(lib, queue, [&](std::uint16_t i) {
        const Record& r = lib.records[i];
        // Records are pushed to the front, so the last of equals is the one queued longest: of A
        // and then B, made with the same priority, the list runs B, A and A is published first.
        if (r.release <= today && r.priority >= best) {
            choice = i;
            best = r.priority;
        }
    });
    return choice;
}

// Story 10 is bit 2 of byte 1. Callers keep the index below kStoryBits, as nothing is checked
// here.
bool story_used(const Library& lib, std::size_t story) { return (lib.used[story / 8] >> (story % 8)) & 1u; }

void set_story_used(Library& lib, std::size_t story, bool on) {
    const auto bit = static_cast<std::uint8_t>(1u << (story % 8));
    if (on)
        lib.used[story / 8] |= bit;
    else
        lib.used[story / 8] &= static_cast<std::uint8_t>(~bit);
}

// Whether the story carries an article for the role: a pair of that role, or a grid whose
// first row has one.
bool belongs_to(const journal::Story& story, std::size_t role) {
    // A pair's journal field is compared with the role, not with an index into journals; refill
    // maps between the two through the role globals.
    if (const auto* pair = std::get_if<journal::Pair>(&story.body))
        return pair->journal == static_cast<std::int32_t>(role);
    const auto& rows = std::get<journal::Grid>(story.body).rows;
    return !rows.empty() && rows.front()[role] != -1;
}

// The name is kept as raw bytes that need not be valid UTF-8, hence the lossy conversion before it
// goes into the message.
std::string announcement(const Journal& journal) {
    const std::string_view name(reinterpret_cast<const char*>(journal.name.data()), journal.name.size());
    return format("The new issue of {} is now available. Get it from your local newsagent.", text::lossy_utf8(name));
}

}  // namespace

// --- publication ---------------------------------------------------------------------

std::vector<Published> Library::start(Stories stories, std::uint32_t today, bool docked, Context& ctx) {
    std::vector<Published> out;
    // The first call to publish sets the flag, so the first issues come out once per game. A daily
    // run that publishes first also uses up this chance.
    if (started) return out;
    for (std::uint32_t j = 0; j < kJournals; ++j)
        if (auto p = publish(stories, j, false, today, docked, ctx)) out.push_back(std::move(*p));
    return out;
}

std::vector<Published> Library::daily(Stories stories, std::uint32_t today, bool docked, Context& ctx) {
    std::vector<Published> out;
    for (std::uint32_t j = 0; j < kJournals; ++j) {
        Journal& journal = journals[j];
        // A subscription still counts on its expiry day: with expiry 100 it holds on day 100 and
        // lapses on day 101. This comes before the check for a due issue, so it lapses on days
        // without one too.
        if (journal.expiry < today) journal.flags &= ~kSubscribed;
        // A period of 0 marks a slot that no journal occupies. An issue is due on the very day
        // next_issue names, and later days catch up on a missed one.
        if (journal.period == 0 || (journal.flags & kClosed) != 0 || journal.next_issue > today) continue;
        if (auto p = publish(stories, j, true, today, docked, ctx)) out.push_back(std::move(*p));
    }
    return out;
}

std::optional<Published> Library::publish(Stories stories, std::uint32_t j, bool announce, std::uint32_t today,
                                          bool docked, Context& ctx) {
    // This is set before anything can fail, so a call that publishes nothing still counts as the
    // start.
    started = true;
    if (j >= kJournals) return std::nullopt;
    Journal& journal = journals[j];
    // The next issue is due a period on whether or not this one has anything to publish.
    journal.next_issue = wrapping_add(today, journal.period);

    // An empty queue gets one refill. If that brings nothing, the function leaves before the sweep
    // and the published list stays as it was.
    if (!in_pool(journal.queue)) {
        refill(stories, j, today, ctx);
        if (!in_pool(journal.queue)) return std::nullopt;
    }

    // Only a journal with something waiting sweeps out its expired records.
    walk(*this, journal.issue, [&](std::uint16_t i) {
        // An article published on day 100 with a retention of 10 goes on day 110. Freeing inside
        // the walk works because walk has read the next link already.
        if (wrapping_add(records[i].published, journal.retention) <= today) free_record(*this, journal.issue, i);
    });

    // A queue with records may still offer none, when their release days lie ahead or their
    // priorities are below -1. One more refill is tried, and after that the issue is skipped.
    Link choice = choose(*this, journal.queue, today);
    if (!choice) {
        refill(stories, j, today, ctx);
        choice = choose(*this, journal.queue, today);
        if (!choice) return std::nullopt;
    }
    // The record has to leave the queue first: push_front overwrites the links that unlink needs
    // to join its neighbours.
    unlink(*this, journal.queue, *choice);
    push_front(*this, journal.issue, *choice);
    Record& record = records[*choice];
    record.published = today;
    if ((journal.flags & kSubscribed) != 0) {
        // Delivery is fixed at publication, so subscribing later does not mark issues already out.
        // When docked, a delivered issue is shown at once; otherwise docked() can show it later.
        record.flags |= kDelivered;
        if (docked) record.flags |= kShown;
    }

    Published out;
    out.journal = j;
    out.article = record.article;
    if (announce) out.announcement = announcement(journal);
    return out;
}

void Library::refill(Stories stories, std::uint32_t j, std::uint32_t today, Context& ctx) {
    if (j >= kJournals) return;
    std::array<std::int32_t, kJournals> role_journal{};
    // Roles are mapped to journals by script globals, which are read anew at each refill, so a
    // script can move a role to another journal between issues.
    for (std::size_t r = 0; r < kJournals; ++r) role_journal[r] = ctx.global(kRoleGlobals[r]);
    // The value kJournals means no role found. The loop stops at the first role that names this
    // journal, and a journal without a role gets no stories.
    std::size_t role = kJournals;
    for (std::size_t r = 0; r < kJournals && role == kJournals; ++r)
        if (role_journal[r] == static_cast<std::int32_t>(j)) role = r;
    if (role == kJournals) return;

    // Stories from 192 on have no bit in `used`: they are never eligible and never cleared.
    const std::size_t usable = std::min(stories.size(), kStoryBits);
    std::vector<bool> eligible(usable, false);
    // Besides returning the highest priority, this fills eligible, which the choice below relies
    // on. A result of 0 means no story can win, whether none is eligible or those left have
    // priority 0.
    auto best_priority = [&]() {
        std::uint16_t best = 0;
        for (std::size_t k = 0; k < usable; ++k) {
            const journal::Story& s = stories[k];
            // A story with flag bit 0 set counts only while its global is non-zero; without the
            // bit the global does not matter.
            eligible[k] = !story_used(*this, k) && ((s.flags & 1u) == 0 || ctx.global(kFlaggedStoriesGlobal) != 0) &&
                          belongs_to(s, role);
            if (eligible[k]) best = std::max(best, s.priority);
        }
        return best;
    };
    std::uint16_t best = best_priority();
    if (best == 0) {
        // Every story of the role has been used: the role's stories start over, whatever
        // else they are. A story of priority 0 never wins even then.
        for (std::size_t k = 0; k < usable; ++k)
            if (belongs_to(stories[k], role)) set_story_used(*this, k, false);
        // The eligible marks were computed from the old bits, so they have to be built again after
        // the clearing.
        best = best_priority();
        if (best == 0) return;
    }

    std::vector<std::size_t> candidates;
    for (std::size_t k = 0; k < usable; ++k)
        if (eligible[k] && stories[k].priority == best) candidates.push_back(k);
    // Only stories that share the best priority take part in the draw. The list is not empty here,
    // since a best above 0 came from an eligible story.
    const std::uint32_t pick = ctx.bounded(static_cast<std::uint32_t>(candidates.size()));
    // The drawn index comes from the context, so it is checked before it is used on the list.
    if (pick >= candidates.size()) return;
    const std::size_t chosen = candidates[pick];
    const journal::Story& story = stories[chosen];

    if (const auto* pair = std::get_if<journal::Pair>(&story.body)) {
        // Release 0 is never later than today, so the article can be chosen at once.
        make_record(*this, j, pair->article, kStoryPriority, 0);
    } else {
        // One row per issue, in every journal that a role of the story names.
        const auto& rows = std::get<journal::Grid>(story.body).rows;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            for (std::size_t c = 0; c < kJournals; ++c) {
                const std::int32_t g = role_journal[c];
                // A column is a role, not a journal. It is skipped when its global names no valid
                // journal, and a cell of -1 means that this row has no article for the role.
                if (g < 0 || g >= static_cast<std::int32_t>(kJournals) || rows[k][c] == -1) continue;
                const auto target = static_cast<std::size_t>(g);
                // Row k waits k periods of the journal it goes to: from day 100 with a period of
                // 7, rows 0, 1 and 2 are released on days 100, 107 and 114. Journals with
                // different periods thus run through the same story at their own pace.
                const std::uint32_t release =
                    wrapping_add(today, wrapping_mul(static_cast<std::uint32_t>(k), journals[target].period));
                make_record(*this, target, rows[k][c], kStoryPriority, release);
            }
        }
    }
    // The story counts as used even when the pool was full and make_record dropped some or all of
    // its articles.
    set_story_used(*this, chosen, true);
}

// --- records and words ---------------------------------------------------------------

void Library::remove(std::uint32_t j, std::int32_t article) {
    if (j >= kJournals) return;
    // Each matching record goes, from the waiting and the published articles alike, not just the
    // first one found.
    for (Link* head : {&journals[j].queue, &journals[j].issue})
        walk(*this, *head, [&](std::uint16_t i) {
            if (records[i].article == article) free_record(*this, *head, i);
        });
}

std::uint32_t Library::random_word(std::uint32_t index, Context& ctx) {
    // An index out of range reads 0 without advancing the generator, so it does not shift later
    // draws.
    if (index >= kRandomWords) return 0;
    std::int32_t& word = random_words[index];
    // A word drawn as 0 is stored as 0 and so drawn again on the next read.
    if (word == 0) word = static_cast<std::int32_t>(ctx.advance());
    return static_cast<std::uint32_t>(word);
}

std::uint32_t Library::article_word(std::uint32_t slot, std::uint32_t j, std::int32_t article, Context& ctx) {
    // Article 0 stands for the library's own words. These are returned as stored, and a 0 among
    // them is not replaced by a draw.
    if (article == 0) return slot < kWords ? static_cast<std::uint32_t>(words[slot]) : 0;
    if (j >= kJournals) return 0;
    // Published records are searched first, so an article that is in both lists takes its words
    // from the published one.
    Link found = find_article(*this, journals[j].issue, article);
    if (!found) found = find_article(*this, journals[j].queue, article);
    if (!found || slot >= kSlots) return 0;
    std::int32_t& word = records[*found].slots[slot];
    // The word is drawn on first use and kept in the record, so later reads of the slot repeat it.
    // As in random_word, a stored 0 means not drawn yet.
    if (word == 0) word = static_cast<std::int32_t>(ctx.advance());
    return static_cast<std::uint32_t>(word);
}

std::vector<Shown> Library::shown_records(std::uint32_t j) const {
    std::vector<Shown> out;
    if (j >= kJournals) return out;
    // Publication pushes to the front, so the latest issue comes first in the result.
    walk(*this, journals[j].issue, [&](std::uint16_t i) {
        const Record& r = records[i];
        if ((r.flags & kShown) != 0) out.push_back({r.article, r.slots});
    });
    return out;
}

// --- what the mission scripts and the game do to it ----------------------------------

std::int32_t Library::open_journal(std::span<const std::uint8_t> name, std::int32_t masthead,
                                   std::uint32_t next_issue, std::uint32_t period, std::uint32_t retention,
                                   std::uint32_t today) {
    for (std::size_t j = 0; j < kJournals; ++j) {
        Journal& journal = journals[j];
        // The first slot with period 0 is taken. A closed journal keeps its period, so closing
        // does not make its slot available again.
        if (journal.period != 0) continue;
        // A free slot can still hold records (a journal opened with period 0, or the first
        // issues of a new game refilled into a slot no script had opened). Its lists start
        // empty, so those records go back to the pool instead of being lost to it.
        free_list(*this, journal.queue);
        free_list(*this, journal.issue);
        // Bytes beyond kNameBytes are cut off without an error.
        journal.name.assign(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(std::min(name.size(), kNameBytes)));
        journal.masthead = masthead;
        journal.period = period;
        // A next_issue of 0 means today, so the next daily run finds the journal due.
        journal.next_issue = next_issue != 0 ? next_issue : today;
        journal.retention = retention;
        // The new journal starts neither stocked, subscribed nor closed, whatever the slot's
        // former journal was.
        journal.flags = 0;
        journal.expiry = 0;
        return static_cast<std::int32_t>(j);
    }
    // All slots are taken, and nothing has been changed.
    return -1;
}

void Library::set_stocked(std::uint32_t j, bool on) {
    if (j >= kJournals) return;
    if (on)
        journals[j].flags |= kStocked;
    else
        journals[j].flags &= ~kStocked;
}

void Library::close_journal(std::uint32_t j) {
    if (j >= kJournals) return;
    // Only waiting articles are dropped. Published ones stay in their list and can still be shown;
    // daily passes over the journal from now on because of the flag.
    free_list(*this, journals[j].queue);
    journals[j].flags |= kClosed;
}

void Library::add_record(std::uint32_t j, std::int32_t article, std::int32_t priority) {
    if (j >= kJournals) return;
    // Release 0 leaves priority and queue order alone to decide when the article is published.
    make_record(*this, j, article, priority, 0);
}

void Library::replace_article(std::uint32_t j, std::int32_t old_article, std::int32_t new_article) {
    // A listed record of article -1 would count as free: see make_record.
    if (j >= kJournals || new_article == kFree) return;
    // Just the first match in each list is changed. The record keeps its place, flags, dates and
    // drawn words under the new article.
    if (Link q = find_article(*this, journals[j].queue, old_article)) records[*q].article = new_article;
    if (Link p = find_article(*this, journals[j].issue, old_article)) records[*p].article = new_article;
}

void Library::subscribe(std::uint32_t j, std::uint32_t days, std::uint32_t today) {
    if (j >= kJournals) return;
    Journal& journal = journals[j];
    journal.flags |= kSubscribed;
    // Days are added to what is left of a running subscription. On day 100, 30 days more give 150
    // when the expiry was 120, and 130 when it had passed on day 90.
    journal.expiry = wrapping_add(days, std::max(journal.expiry, today));
}

void Library::unsubscribe(std::uint32_t j) {
    if (j >= kJournals) return;
    // The expiry stays, so subscribing again before that day still adds to the remaining time.
    journals[j].flags &= ~kSubscribed;
}

// A waiting article does not count, and neither does one that the retention sweep has already
// freed.
bool Library::has_published(std::uint32_t j, std::int32_t article) const {
    return j < kJournals && find_article(*this, journals[j].issue, article).has_value();
}

void Library::docked() {
    for (const Journal& journal : journals) {
        if ((journal.flags & kStocked) == 0) continue;
        walk(*this, journal.issue, [&](std::uint16_t i) {
            // Docking shows just the issues that were marked as delivered when published, and only
            // for journals that are stocked.
            if ((records[i].flags & kDelivered) != 0) records[i].flags |= kShown;
        });
    }
}

void Library::reset_for_new_game() {
    for (Journal& journal : journals) {
        journal.period = 0;
        journal.masthead = 0;
        journal.flags = 0;
        // The records are all freed below: lists still naming them would run through
        // records that new ones then take over.
        journal.queue.reset();
        journal.issue.reset();
    }
    for (Record& record : records) {
        // This frees the whole pool at once, without unlinking record by record, which works
        // because the heads were reset above.
        record.article = kFree;
        record.next.reset();
        record.prev.reset();
    }
    // The drawn random_words and the library's words are not touched here, so they carry over into
    // the new game.
    std::fill(used.begin(), used.begin() + kNewGameUsedBytes, std::uint8_t{0});
    // With the flag down, start publishes first issues again.
    started = false;
}

// --- the save form -------------------------------------------------------------------

Result<void> Library::check_lists() const {
    // The marks are shared by both lists of all journals. A record met twice therefore reveals a
    // circle within one list as well as two lists that cross, and the walk ends because a record
    // is passed at most once.
    std::array<bool, kRecords> met{};
    for (std::size_t j = 0; j < kJournals; ++j) {
        const Journal& journal = journals[j];
        for (const bool queue : {true, false}) {
            const std::string_view list = queue ? "queue" : "published list";
            Link at = queue ? journal.queue : journal.issue;
            Link before;
            while (at) {
                // The range is checked before the link is used as an index into met and records.
                if (*at >= kRecords)
                    return Error{format("news journal {} {}: link {} is past the {} records", j, list, *at, kRecords)};
                const std::uint16_t i = *at;
                if (met[i]) return Error{format("news journal {} {}: record {} is met twice", j, list, i)};
                met[i] = true;
                const Record& r = records[i];
                // The back link must name the record just left, or be empty at the head. Otherwise
                // unlink would join the wrong neighbours or overwrite the wrong head.
                if (r.prev != before) {
                    if (before)
                        return Error{
                            format("news journal {} {}: record {} does not link back to record {}", j, list, i, *before)};
                    return Error{format("news journal {} {}: record {} at the head links back to record {}", j, list, i,
                                        *r.prev)};
                }
                if (r.article == kFree) return Error{format("news journal {} {}: record {} is free", j, list, i)};
                before = at;
                at = r.next;
            }
        }
    }
    // Only records reached from a journal are examined; the links of a record outside the lists
    // are not looked at.
    return {};
}

namespace {

// The position of a name is the field number that the switches in write_json and read_json handle.
// Adding or moving a name means changing both.
constexpr json::Field kLibraryFields[] = {
    {"journals"}, {"records"}, {"used"}, {"started"}, {"random_words"}, {"words"},
};
// The order must match the switches in write_journal and read_journal. The two links are optional
// on reading, so a save may leave them out.
constexpr json::Field kJournalFields[] = {
    {"name"},      {"masthead"}, {"read"},  {"period"}, {"next_issue"}, {"flags"},
    {"retention"}, {"expiry"},   {"queue", json::Presence::Optional}, {"issue", json::Presence::Optional},
};
// The order must match write_news_record and read_news_record in the same way.
constexpr json::Field kRecordFields[] = {
    {"article"}, {"flags"}, {"priority"}, {"release"}, {"published"}, {"slots"},
    {"next", json::Presence::Optional}, {"prev", json::Presence::Optional},
};

// An empty link is written as null, which read_link turns back into an empty one. An index of 0 is
// a real record and must not stand for empty.
void write_link(json::Writer& w, Link link) {
    if (link)
        w.integer(*link);
    else
        w.null();
}

template <class Range>
void write_integers(json::Writer& w, const Range& values) {
    w.begin_array();
    for (auto v : values) w.integer(v);
    w.end_array();
}

Result<void> read_link(json::Reader& r, Link& link) {
    ORV_TRY(bool null, r.take_null());
    if (null) {
        link.reset();
        return {};
    }
    // Each value that fits 16 bits is accepted here; whether it lies inside the pool is left to
    // check_lists.
    ORV_TRY(link, r.read_integer<std::uint16_t>());
    return {};
}

// A fixed-length list: exactly N values.
template <class T, std::size_t N, class ReadOne>
Result<void> read_array(json::Reader& r, std::array<T, N>& out, ReadOne&& read_one) {
    return r.read_fixed(N, format("an array of length {}", N), [&](json::Reader& e, std::size_t k) -> Result<void> {
        // An element that fails to read ends the whole array with its error.
        ORV_TRY(out[k], read_one(e));
        return {};
    });
}

template <class T, std::size_t N>
Result<void> read_integers(json::Reader& r, std::array<T, N>& out) {
    // Elements are read as the array's own type, so the allowed range follows from the member's
    // declaration.
    return read_array(r, out, [](json::Reader& e) { return e.read_integer<T>(); });
}

void write_journal(json::Writer& out, const Journal& j) {
    json::write_record(out, kJournalFields, [&](json::Writer& w, std::size_t field) {
        switch (field) {
            case 0: write_integers(w, j.name); break;
            case 1: w.integer(j.masthead); break;
            case 2: w.integer(j.read); break;
            case 3: w.integer(j.period); break;
            case 4: w.integer(j.next_issue); break;
            case 5: w.integer(j.flags); break;
            case 6: w.integer(j.retention); break;
            case 7: w.integer(j.expiry); break;
            case 8: write_link(w, j.queue); break;
            // The default takes the last field, number 9.
            default: write_link(w, j.issue); break;
        }
    });
}

Result<Journal> read_journal(json::Reader& in) {
    Journal j;
    const json::RecordShape shape{"Journal", kJournalFields};
    ORV_TRY_VOID(json::read_record(in, shape, [&](json::Reader& r, std::size_t field) -> Result<void> {
        switch (field) {
            case 0:
                // The name varies in length, so it is read as an open list of bytes and not
                // through read_array.
                return r.read_list([&](json::Reader& e) -> Result<void> {
                    ORV_TRY(auto byte, e.read_integer<std::uint8_t>());
                    j.name.push_back(byte);
                    return {};
                });
            case 1: { ORV_TRY(j.masthead, r.read_integer<std::int32_t>()); return {}; }
            case 2: { ORV_TRY(j.read, r.read_integer<std::int32_t>()); return {}; }
            case 3: { ORV_TRY(j.period, r.read_integer<std::uint32_t>()); return {}; }
            case 4: { ORV_TRY(j.next_issue, r.read_integer<std::uint32_t>()); return {}; }
            case 5: { ORV_TRY(j.flags, r.read_integer<std::uint32_t>()); return {}; }
            case 6: { ORV_TRY(j.retention, r.read_integer<std::uint32_t>()); return {}; }
            case 7: { ORV_TRY(j.expiry, r.read_integer<std::uint32_t>()); return {}; }
            case 8: return read_link(r, j.queue);
            default: return read_link(r, j.issue);
        }
    }));
    // The links are still unchecked here, because they can be judged only once the records have
    // been read too.
    return j;
}

void write_news_record(json::Writer& out, const Record& rec) {
    json::write_record(out, kRecordFields, [&](json::Writer& w, std::size_t field) {
        switch (field) {
            case 0: w.integer(rec.article); break;
            case 1: w.integer(rec.flags); break;
            case 2: w.integer(rec.priority); break;
            case 3: w.integer(rec.release); break;
            case 4: w.integer(rec.published); break;
            case 5: write_integers(w, rec.slots); break;
            case 6: write_link(w, rec.next); break;
            default: write_link(w, rec.prev); break;
        }
    });
}

Result<Record> read_news_record(json::Reader& in) {
    Record rec;
    const json::RecordShape shape{"Record", kRecordFields};
    ORV_TRY_VOID(json::read_record(in, shape, [&](json::Reader& r, std::size_t field) -> Result<void> {
        switch (field) {
            case 0: { ORV_TRY(rec.article, r.read_integer<std::int32_t>()); return {}; }
            case 1: { ORV_TRY(rec.flags, r.read_integer<std::uint32_t>()); return {}; }
            case 2: { ORV_TRY(rec.priority, r.read_integer<std::int32_t>()); return {}; }
            case 3: { ORV_TRY(rec.release, r.read_integer<std::uint32_t>()); return {}; }
            case 4: { ORV_TRY(rec.published, r.read_integer<std::uint32_t>()); return {}; }
            case 5: return read_integers(r, rec.slots);
            case 6: return read_link(r, rec.next);
            default: return read_link(r, rec.prev);
        }
    }));
    return rec;
}

}  // namespace

void Library::write_json(json::Writer& out) const {
    json::write_record(out, kLibraryFields, [&](json::Writer& w, std::size_t field) {
        switch (field) {
            case 0:
                w.begin_array();
                for (const Journal& j : journals) write_journal(w, j);
                w.end_array();
                break;
            case 1:
                w.begin_array();
                // Free records are written as well and in pool order: links are positions in this
                // array, so leaving one out would shift the records behind it.
                for (const Record& r : records) write_news_record(w, r);
                w.end_array();
                break;
            case 2: write_integers(w, used); break;
            case 3: w.boolean(started); break;
            case 4: write_integers(w, random_words); break;
            default: write_integers(w, words); break;
        }
    });
}

Result<Library> Library::read_json(json::Reader& in) {
    Library lib;
    const json::RecordShape shape{"Library", kLibraryFields};
    // A read that fails anywhere returns its error, and the half-filled library is dropped with
    // it.
    ORV_TRY_VOID(json::read_record(in, shape, [&](json::Reader& r, std::size_t field) -> Result<void> {
        switch (field) {
            case 0: return read_array(r, lib.journals, read_journal);
            case 1: return read_array(r, lib.records, read_news_record);
            case 2: return read_integers(r, lib.used);
            case 3: { ORV_TRY(lib.started, r.read_bool()); return {}; }
            case 4: return read_integers(r, lib.random_words);
            default: return read_integers(r, lib.words);
        }
    }));
    // The operations follow the links unchecked: a library whose lists leave the pool, run
    // in a circle or cross is refused here.
    if (auto lists = lib.check_lists(); !lists) return in.error_at(in.position(), lists.error().text);
    return lib;
}

}  // namespace orv_core::journal_library
