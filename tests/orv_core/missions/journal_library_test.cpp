/*
 * Drives the journal library by writing its public fields directly, calling one operation, and
 * reading the linked lists back newest first. A record enters a journal's queue through add_record
 * or refill, moves to the front of the published list through publish, and goes back to the pool
 * through remove, the retention sweep, closing, reopening or a new game. The scripted context
 * supplies the role globals, the bounded choices and the random words, and counts how often it is
 * asked. Many expectations rest on those counts, so a change that asks the context once more or
 * once less fails here even when the lists come out the same.
 */
#include "orv_core/missions/journal_library.hpp"

#include "support/missions/list_walker.hpp"
#include "support/missions/scripted_context.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace orv_core::journal_library {
namespace {

using orv_test::missions::published_articles;
using orv_test::missions::queue_articles;
using orv_test::missions::ScriptedContext;
using orv_test::missions::walk_lists;
using Articles = std::vector<std::int32_t>;
using Row = std::array<std::int32_t, 5>;

// The role says which journal the article is for: the story is eligible for a journal only if that
// journal holds the role. Priority 0 keeps a story from being chosen at all.
journal::Story pair(std::uint16_t priority, std::int32_t article, std::int32_t role, std::uint16_t flags = 0) {
    return {priority, flags, journal::Pair{article, role}};
}

// Column r of a row is the article for role r, and -1 means the row has nothing for that role. The
// row {100, 200, 300, 400, -1} gives 100 to role 0 and 400 to role 3.
journal::Story grid(std::uint16_t priority, std::vector<Row> rows, std::uint16_t flags = 0) {
    return {priority, flags, journal::Grid{std::move(rows)}};
}

// One bit per story, lowest bit first: story 10 is bit 2 of byte 1. There is no bounds check, so
// the story must have a bit in `used`.
bool used(const Library& lib, std::size_t story) { return (lib.used[story / 8] >> (story % 8)) & 1u; }

// A library with journal 0 open (period 1), published records kept 100 days, and no
// story role given to any journal.
struct News : ::testing::Test {
    Library lib;
    ScriptedContext ctx;
    // Empty unless a test fills it, so by default a refill finds nothing to make and only
    // hand-added records can be published.
    std::vector<journal::Story> stories;

    // The long retention keeps the sweep inside publish from freeing records in tests that are
    // about something else; the sweep test lowers it for itself.
    News() {
        ctx.clear_roles();
        lib.journals[0].period = 1;
        for (Journal& j : lib.journals) j.retention = 100;
    }
    // Passes false for the third argument, and the results obtained this way carry no
    // announcement.
    std::optional<Published> publish(std::uint32_t day, bool docked = false, std::uint32_t journal = 0) {
        return lib.publish(stories, journal, false, day, docked, ctx);
    }
    // Dereferences the queue without a check, so the journal must have a record queued. New
    // records go to the front, so right after add_record this is the index of the record just
    // added.
    std::uint16_t head(std::uint32_t journal = 0) const { return *lib.journals[journal].queue; }
};

TEST_F(News, PublishWithoutRoleOrQueueStillMovesTheIssueDay) {
    lib.journals[0].period = 7;
    stories = {pair(5, 10, 0)};  // role 0 belongs to no journal
    // With an empty queue and no role there is nothing to choose and nothing to refill from, yet
    // the next issue day is still set to 100 + 7 = 107.
    EXPECT_EQ(publish(100), std::nullopt);
    EXPECT_EQ(lib.journals[0].next_issue, 107u);
    EXPECT_TRUE(lib.started);
    // The context is not asked to choose when there are no candidates.
    EXPECT_EQ(ctx.bounded_calls, 0);

    // 0xFFFFFFFE + 7 is 5 in 32-bit unsigned arithmetic.
    EXPECT_EQ(publish(0xFFFFFFFE), std::nullopt);
    EXPECT_EQ(lib.journals[0].next_issue, 5u);  // the day wraps

    // A journal index past the slots only marks the library started.
    Library fresh;
    EXPECT_EQ(fresh.publish(stories, 5, true, 10, false, ctx), std::nullopt);
    EXPECT_TRUE(fresh.started);
}

TEST_F(News, ChoosesTheOldestReleasedRecordOfTheHighestPriority) {
    lib.add_record(0, 11, 1);
    lib.add_record(0, 12, 1);
    lib.add_record(0, 13, 5);
    // The head is article 13, the last one added. Without the later release day its priority would
    // win at once.
    lib.records[head()].release = 21;  // the priority-5 record is due tomorrow
    EXPECT_EQ(queue_articles(lib, 0), (Articles{13, 12, 11}));

    // On day 20 article 13 is held back (21 > 20), so the choice is between 11 and 12, both of
    // priority 1, and the tie goes to the older one.
    auto p = publish(20);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->article, 11);  // added first, so nearest the end of the queue
    EXPECT_EQ(p->journal, 0u);
    EXPECT_EQ(p->announcement, std::nullopt);
    EXPECT_EQ(queue_articles(lib, 0), (Articles{13, 12}));
    EXPECT_EQ(published_articles(lib, 0), (Articles{11}));

    // A record is released on its release day itself, so on day 21 article 13 wins by priority and
    // goes in front of 11 in the published list.
    ASSERT_TRUE(publish(21));
    EXPECT_EQ(published_articles(lib, 0), (Articles{13, 11}));
}

TEST_F(News, PriorityMinusOneCanBePublishedMinusTwoNever) {
    // No role is set in this test, so when the choice fails the refill cannot supply another
    // record and the result stays empty.
    lib.add_record(0, 7, -2);
    EXPECT_EQ(publish(3), std::nullopt);
    EXPECT_EQ(queue_articles(lib, 0), (Articles{7}));
    lib.add_record(0, 8, -1);
    // Article 8 is chosen past article 7, which stays queued at -2.
    auto p = publish(3);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->article, 8);
}

TEST_F(News, NothingReleasedRefillsOnceAndChoosesAgain) {
    ctx.set_role(0, 0);
    stories = {pair(3, 40, 0)};
    // Article 30 has the higher priority but is not due until day 50. That makes the first choice
    // fail on day 10 and forces the refill.
    lib.add_record(0, 30, 9);
    lib.records[head()].release = 50;
    // The refill turns story 0 into a record already released on day 10, and the second choice in
    // the same call finds it.
    auto p = publish(10);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->article, 40);
    EXPECT_EQ(queue_articles(lib, 0), (Articles{30}));
    EXPECT_TRUE(used(lib, 0));
}

TEST_F(News, GridFeedsEveryJournalOfItsRolesOneRowPerIssue) {
    lib.journals[0].period = 7;
    lib.journals[1].period = 7;
    ctx.set_role(0, 0);
    ctx.set_role(1, 1);
    ctx.set_role(2, 6);  // a role whose journal is outside 0..4 gets nothing
    ctx.set_role(3, 2);  // journal 2 (period 0) gets the rows that have an article for it
    stories = {grid(3, {{100, 200, 300, 400, -1}, {101, 201, 301, -1, -1}, {102, 202, 302, 402, -1}})};
    // The refill is asked for journal 1, but the chosen grid also feeds journals 0 and 2. Row n is
    // released on day 50 + n * period, so with period 7 the rows fall on days 50, 57 and 64.
    lib.refill(stories, 1, 50, ctx);

    // Reads the release days from the head of the queue, so the last row comes first.
    auto releases = [&](std::size_t j) {
        std::vector<std::uint32_t> out;
        for (auto at = lib.journals[j].queue; at; at = lib.records[*at].next) out.push_back(lib.records[*at].release);
        return out;
    };
    EXPECT_EQ(queue_articles(lib, 0), (Articles{102, 101, 100}));
    EXPECT_EQ(queue_articles(lib, 1), (Articles{202, 201, 200}));
    // Role 3 names journal 2, so column 3 applies: 400, nothing for the middle row, then 402.
    EXPECT_EQ(queue_articles(lib, 2), (Articles{402, 400}));
    EXPECT_EQ(releases(0), (std::vector<std::uint32_t>{64, 57, 50}));
    EXPECT_EQ(releases(1), (std::vector<std::uint32_t>{64, 57, 50}));
    // A period of 0 adds nothing per row, so both records are due at once.
    EXPECT_EQ(releases(2), (std::vector<std::uint32_t>{50, 50}));
    // The made record carries kStoryPriority; the story's own priority of 3 serves to choose among
    // stories.
    EXPECT_EQ(lib.records[*lib.journals[1].queue].priority, kStoryPriority);
    // Three records each for journals 0 and 1 and two for journal 2.
    EXPECT_EQ(walk_lists(lib).listed, 8u);
    EXPECT_EQ(lib.used[0], 1u);  // one story, one bit
    // The context is asked even when there is a single candidate, so scripted answers must allow
    // for that call.
    EXPECT_EQ(ctx.bounded_calls, 1);
}

TEST_F(News, RoleIsTheFirstGlobalNamingTheJournal) {
    // Roles 0 and 3 both name journal 0: role 0 counts, so the role-3 pair is not eligible.
    ctx.set_role(0, 0);
    ctx.set_role(3, 0);
    // The ineligible story has the higher priority, 9 against 2, so article 2 can win only if the
    // role is checked before priorities are compared.
    stories = {pair(9, 1, 3), pair(2, 2, 0)};
    lib.refill(stories, 0, 5, ctx);
    EXPECT_EQ(queue_articles(lib, 0), (Articles{2}));
}

TEST_F(News, UsedRoleStoriesStartOverAndPriorityZeroIsNeverUsed) {
    ctx.set_role(0, 0);
    stories = {pair(2, 10, 0), pair(0, 11, 0), pair(5, 12, 1)};
    // Role 0 has no unused story above priority 0 left. The refill therefore clears the bits of
    // that role's stories, giving 0b100, and choosing story 0 sets its bit again.
    lib.used[0] = 0b101;  // stories 0 and 2 used
    lib.refill(stories, 0, 1, ctx);
    EXPECT_EQ(queue_articles(lib, 0), (Articles{10}));
    EXPECT_EQ(lib.used[0], 0b101);  // story 0 used again; the other role's bit stayed

    // Story 0 is used up once more, so the same reset runs and its article is queued a second
    // time.
    lib.refill(stories, 0, 2, ctx);
    EXPECT_EQ(queue_articles(lib, 0), (Articles{10, 10}));

    // With only a priority-0 story left for the role nothing is made, even after the reset.
    stories = {pair(0, 11, 0)};
    lib.used = {};
    lib.refill(stories, 0, 3, ctx);
    EXPECT_EQ(queue_articles(lib, 0), (Articles{10, 10}));
    // The two refills that made a record asked the context; the third had no candidate and did
    // not.
    EXPECT_EQ(ctx.bounded_calls, 2);
}

TEST_F(News, EqualStoriesAreChosenByTheContextAndAnAnswerPastThemChoosesNone) {
    ctx.set_role(0, 0);
    stories = {pair(4, 1, 0), pair(3, 2, 0), pair(4, 3, 0)};
    // Stories 0 and 2 tie at priority 4. Answer 1 counts from zero within the tied stories, so it
    // picks story 2 and article 3.
    ctx.bounded_answers = {1};
    lib.refill(stories, 0, 1, ctx);
    EXPECT_EQ(queue_articles(lib, 0), (Articles{3}));
    EXPECT_TRUE(used(lib, 2));

    // With one candidate the only valid answer is 0. Answer 1 lies past it, so no record is made
    // and no bit is set.
    ctx.bounded_answers = {1};  // only story 0 is left at priority 4
    lib.refill(stories, 0, 1, ctx);
    EXPECT_EQ(queue_articles(lib, 0), (Articles{3}));
    EXPECT_FALSE(used(lib, 0));
}

TEST_F(News, FlaggedStoriesNeedGlobal22AskedForEachStory) {
    ctx.set_role(0, 0);
    stories = {pair(5, 1, 0, 1), grid(5, {{2, -1, -1, -1, -1}}, 1), pair(1, 3, 0)};
    // The two flagged stories have the higher priority but are passed over while the global is not
    // set, which leaves story 2.
    lib.refill(stories, 0, 1, ctx);
    EXPECT_EQ(queue_articles(lib, 0), (Articles{3}));
    // The global is read again for each of the two flagged stories, and not for the unflagged one.
    EXPECT_EQ(ctx.flagged_global_calls, 2);

    ctx.globals[kFlaggedStoriesGlobal] = 1;
    // With the global set, stories 0 and 1 tie at priority 5, and answer 1 picks the grid with
    // article 2.
    ctx.bounded_answers = {1};
    lib.refill(stories, 0, 1, ctx);
    EXPECT_EQ(queue_articles(lib, 0), (Articles{2, 3}));
}

TEST_F(News, StoriesFrom192OnAreNeverEligibleNorCleared) {
    ctx.set_role(0, 0);
    // The filler takes indexes 0 to 194, so the story pushed next lands at 195, past the 192 that
    // can be tracked. Without the limit it would win as the one story of role 0.
    stories.assign(195, pair(1, 1, 1));  // stories 0..194 belong to role 1
    stories.push_back(pair(9, 77, 0));    // story 195: role 0, no bit in `used`
    lib.refill(stories, 0, 1, ctx);
    EXPECT_EQ(queue_articles(lib, 0), Articles{});
    // Neither choosing nor clearing may write for a story that has no bit.
    EXPECT_EQ(lib.used, (std::array<std::uint8_t, kUsedBytes>{}));
    EXPECT_EQ(ctx.bounded_calls, 0);
}

TEST_F(News, FullPoolSkipsTheRecordButMarksTheStory) {
    // Uses up the whole pool through journal 1. Articles start at 1 because -1 marks a free record
    // and article 0 has its own meaning in article_word.
    for (std::size_t i = 0; i < kRecords; ++i) lib.add_record(1, static_cast<std::int32_t>(i + 1), 0);
    EXPECT_EQ(walk_lists(lib).free, 0u);
    lib.add_record(0, 5, 0);
    EXPECT_EQ(queue_articles(lib, 0), Articles{});

    ctx.set_role(0, 0);
    stories = {pair(1, 9, 0)};
    // The story counts as used even though no record could be made, so it is not tried again until
    // its role starts over.
    lib.refill(stories, 0, 1, ctx);
    EXPECT_EQ(queue_articles(lib, 0), Articles{});
    EXPECT_TRUE(used(lib, 0));
}

TEST_F(News, SubscriptionMarksDeliveredAndShownRecords) {
    struct Case {
        std::uint32_t expiry;
        bool docked;
        std::uint32_t want_journal_flags, want_record_flags;
    };
    // A subscription still covers its expiry day: 21 is good for the issue of day 21, while 20 has
    // lapsed and loses kSubscribed. Delivery needs the subscription, and being docked adds kShown
    // to a delivered record of a stocked journal.
    const Case kCases[] = {
        {20, true, kStocked, 0},  // lapsed the day before the issue
        {21, false, kStocked | kSubscribed, kDelivered},
        {21, true, kStocked | kSubscribed, kDelivered | kShown},
    };
    for (const auto& c : kCases) {
        // A fresh library for each row, because daily changes the journal's flags and lists.
        Library l;
        l.journals[0].period = 1;
        l.journals[0].next_issue = 21;
        l.journals[0].flags = kStocked | kSubscribed;
        l.journals[0].expiry = c.expiry;
        l.add_record(0, 5, 1);
        auto out = l.daily(stories, 21, c.docked, ctx);
        ASSERT_EQ(out.size(), 1u) << c.expiry;
        EXPECT_EQ(l.journals[0].flags, c.want_journal_flags) << c.expiry;
        EXPECT_EQ(l.records[*l.journals[0].issue].flags, c.want_record_flags) << c.expiry << c.docked;
    }
}

TEST_F(News, DockingShowsDeliveredRecordsOfStockedJournals) {
    for (std::uint32_t j : {0u, 1u}) {
        lib.journals[j].period = 1;
        // The flag is set directly, without an expiry day, and publish goes by the flag.
        lib.journals[j].flags = kSubscribed;
        lib.add_record(j, 1, 1);
        lib.add_record(j, 2, 1);
        ASSERT_TRUE(publish(1, false, j));
    }
    // Ending the subscription between the two issues leaves article 1 delivered and article 2 not.
    // That is the difference docked() has to respect.
    lib.unsubscribe(0);
    ASSERT_TRUE(publish(2));  // article 2, not delivered
    lib.set_stocked(0, true);
    lib.docked();

    EXPECT_EQ(lib.shown_records(0).size(), 1u);
    EXPECT_EQ(lib.shown_records(0)[0].article, 1);
    EXPECT_TRUE(lib.shown_records(1).empty());  // journal 1 is not stocked
    EXPECT_TRUE(lib.shown_records(7).empty());

    // Stocking journal 1 later is enough: its record kept kDelivered, so the next docking shows
    // it.
    lib.set_stocked(1, true);
    lib.set_stocked(0, false);
    lib.docked();
    EXPECT_EQ(lib.shown_records(1).size(), 1u);
    // unsubscribe removed kSubscribed and set_stocked removed kStocked, so no flag is left.
    EXPECT_EQ(lib.journals[0].flags, 0u);
}

TEST_F(News, RetentionSweepRunsOnlyWithSomethingQueued) {
    lib.journals[0].retention = 3;
    lib.add_record(0, 1, 1);
    ASSERT_TRUE(publish(10));

    // The lists are indexes into the library's own records, so a copy is independent and this
    // branch leaves `lib` as it was.
    Library idle = lib;  // nothing queued and no role: publishing on day 13 sweeps nothing
    EXPECT_EQ(idle.publish(stories, 0, false, 13, false, ctx), std::nullopt);
    EXPECT_EQ(published_articles(idle, 0), (Articles{1}));

    lib.add_record(0, 2, 1);
    // The queue is not empty now, so the sweep runs, but article 1 stays through day 12 and goes
    // on day 13.
    ASSERT_TRUE(publish(12));
    EXPECT_EQ(published_articles(lib, 0), (Articles{2, 1}));  // 10 + 3 > 12: kept
    lib.add_record(0, 3, 1);
    ASSERT_TRUE(publish(13));
    EXPECT_EQ(published_articles(lib, 0), (Articles{3, 2}));  // 10 + 3 <= 13: freed
    const auto walk = walk_lists(lib);
    EXPECT_TRUE(walk.clean()) << walk.fault;
    EXPECT_EQ(walk.free, kRecords - 2);
}

TEST_F(News, DailyPublishesDueOpenJournalsInOrderWithAnnouncements) {
    for (std::uint32_t j = 0; j < kJournals; ++j) {
        lib.journals[j].period = 2;
        lib.journals[j].next_issue = 10;
        // The article is the journal's index plus one, so a result shows which queue it came from.
        lib.add_record(j, static_cast<std::int32_t>(j + 1), 1);
    }
    // Journals 1, 2 and 3 each fail one condition: closed, not open (period 0), and not due until
    // tomorrow. That leaves 0 and 4.
    lib.journals[1].flags = kClosed;
    lib.journals[2].period = 0;
    lib.journals[3].next_issue = 11;
    // 0xFF is not valid UTF-8, so the announcement shows the replacement character, the bytes EF
    // BF BD.
    lib.journals[4].name = {'T', 'i', 'm', 'e', 's', 0xFF};
    const auto out = lib.daily(stories, 10, false, ctx);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].journal, 0u);
    EXPECT_EQ(out[1].journal, 4u);
    EXPECT_EQ(out[1].article, 5);
    EXPECT_EQ(out[1].announcement,
              "The new issue of Times\xEF\xBF\xBD is now available. Get it from your local newsagent.");
    EXPECT_EQ(lib.journals[0].next_issue, 12u);
    EXPECT_EQ(lib.journals[3].next_issue, 11u);
}

TEST_F(News, StartPublishesEveryJournalOnceWithoutAnnouncements) {
    for (std::uint32_t j = 0; j < kJournals; ++j) lib.add_record(j, static_cast<std::int32_t>(j + 1), 1);
    const auto first = lib.start(stories, 4, false, ctx);
    ASSERT_EQ(first.size(), 5u);  // period-0 slots too
    for (const auto& p : first) EXPECT_EQ(p.announcement, std::nullopt);
    // Queues are filled again so that the empty second result comes from the library having
    // started, not from a lack of records.
    for (std::uint32_t j = 0; j < kJournals; ++j) lib.add_record(j, 9, 1);
    EXPECT_TRUE(lib.start(stories, 5, false, ctx).empty());
}

TEST_F(News, RandomWordsAreDrawnOnceUntilReset) {
    // An index past the words gives 0 and must not use up a draw.
    EXPECT_EQ(lib.random_word(100, ctx), 0u);
    EXPECT_EQ(ctx.advance_calls, 0);

    // 0 doubles as the mark for "not drawn yet". The first read draws 0 and stores nothing
    // lasting, the second draws 77, the third returns the stored 77, and 88 is left for after the
    // reset.
    ctx.advance_answers = {0, 77, 88};
    EXPECT_EQ(lib.random_word(5, ctx), 0u);   // a draw of 0 is drawn again next time
    EXPECT_EQ(lib.random_word(5, ctx), 77u);
    EXPECT_EQ(lib.random_word(5, ctx), 77u);
    EXPECT_EQ(ctx.advance_calls, 2);
    lib.random_words[5] = 0;  // the text macro's reset
    EXPECT_EQ(lib.random_word(5, ctx), 88u);
}

TEST_F(News, ArticleWordsReadThePublishedRecordFirst) {
    lib.words[3] = 42;
    EXPECT_EQ(lib.article_word(3, 9, 0, ctx), 42u);  // article 0 reads `words`, any journal
    EXPECT_EQ(lib.article_word(100, 0, 0, ctx), 0u);

    lib.add_record(0, 6, 1);
    ASSERT_TRUE(publish(1));
    // The same article is now both published and queued. The queued copy holds 5 in slot 2, so
    // reading that copy would show up as a 5.
    lib.add_record(0, 6, 1);
    lib.records[head()].slots[2] = 5;  // the queued copy
    ctx.advance_answers = {0xFFFFFFF0};
    EXPECT_EQ(lib.article_word(2, 0, 6, ctx), 0xFFFFFFF0u);  // drawn into the published record
    EXPECT_EQ(lib.article_word(2, 0, 6, ctx), 0xFFFFFFF0u);
    // Slots are signed, so 0xFFFFFFF0 is kept as -16 and converts back to the same 32 bits when
    // read.
    EXPECT_EQ(lib.records[*lib.journals[0].issue].slots[2], -16);
    // A slot past the end, a journal past the slots and an unknown article each give 0 without a
    // draw, so advance_calls stays at 1.
    EXPECT_EQ(lib.article_word(10, 0, 6, ctx), 0u);
    EXPECT_EQ(lib.article_word(1, 5, 6, ctx), 0u);
    EXPECT_EQ(lib.article_word(1, 0, 99, ctx), 0u);
    EXPECT_EQ(ctx.advance_calls, 1);

    lib.remove(0, 6);  // the queued record and the published one
    EXPECT_EQ(walk_lists(lib).listed, 0u);
}

TEST_F(News, RemoveFreesEveryMatchingRecordOfBothLists) {
    lib.add_record(0, 1, 1);
    ASSERT_TRUE(publish(1));
    // Puts matches at the head, next to each other and at the tail, so removal has to relink in
    // each of these places.
    for (std::int32_t a : {3, 2, 3, 3}) lib.add_record(0, a, 1);
    EXPECT_EQ(queue_articles(lib, 0), (Articles{3, 3, 2, 3}));
    lib.remove(0, 3);
    EXPECT_EQ(queue_articles(lib, 0), (Articles{2}));
    // The record that becomes the head must lose its link to the freed one before it.
    EXPECT_FALSE(lib.records[head()].prev.has_value());
    lib.remove(0, 1);
    EXPECT_EQ(published_articles(lib, 0), Articles{});
    lib.remove(5, 2);
    const auto walk = walk_lists(lib);
    EXPECT_TRUE(walk.clean()) << walk.fault;
    // Each record is either in a list or free; a smaller sum would mean one was lost.
    EXPECT_EQ(walk.listed + walk.free, kRecords);
    EXPECT_EQ(walk.listed, 1u);
}

TEST_F(News, ScriptOperations) {
    // Open: the first slot of period 0, the name cut to 19 bytes, next issue today when 0.
    lib.journals[1].read = 33;
    const std::vector<std::uint8_t> name(25, 'N');
    // Slot 0 already has period 1 from the fixture, so slot 1 is the first free one.
    EXPECT_EQ(lib.open_journal(name, 4, 0, 7, 14, 300), 1);
    EXPECT_EQ(lib.journals[1].name.size(), kNameBytes);
    EXPECT_EQ(lib.journals[1].next_issue, 300u);
    // Opening leaves `read` alone; it keeps the value from before.
    EXPECT_EQ(lib.journals[1].read, 33);
    EXPECT_EQ(lib.open_journal(name, 4, 305, 7, 14, 300), 2);
    EXPECT_EQ(lib.journals[2].next_issue, 305u);
    // These two take slots 3 and 4. With all five in use the next call returns -1.
    lib.open_journal(name, 0, 0, 1, 1, 1);
    lib.open_journal(name, 0, 0, 1, 1, 1);
    EXPECT_EQ(lib.open_journal(name, 0, 0, 1, 1, 1), -1);

    // Replace: the first match of each list.
    lib.add_record(1, 8, 1);
    lib.add_record(1, 8, 1);
    ASSERT_TRUE(publish(300, false, 1));
    lib.add_record(1, 8, 1);
    // The queue holds 8 twice and the published list once. One call changes the first match in
    // each, so an 8 stays queued.
    lib.replace_article(1, 8, 9);
    EXPECT_EQ(queue_articles(lib, 1), (Articles{9, 8}));
    EXPECT_EQ(published_articles(lib, 1), (Articles{9}));
    EXPECT_TRUE(lib.has_published(1, 9));
    EXPECT_FALSE(lib.has_published(1, 8));
    EXPECT_FALSE(lib.has_published(5, 9));

    // Close: the queue is freed and daily no longer publishes.
    lib.close_journal(1);
    EXPECT_EQ(queue_articles(lib, 1), Articles{});
    EXPECT_EQ(published_articles(lib, 1), (Articles{9}));
    EXPECT_NE(lib.journals[1].flags & kClosed, 0u);
    // Gives the closed journal something to publish, so the closed flag alone keeps it out.
    // Journals 2 to 4 have neither records nor a role and add no result.
    lib.add_record(1, 4, 1);
    lib.add_record(0, 5, 1);
    const auto out = lib.daily(stories, 400, false, ctx);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].journal, 0u);
    EXPECT_EQ(queue_articles(lib, 1), (Articles{4}));
}

TEST_F(News, SubscribingExtendsFromTheLaterOfExpiryAndToday) {
    struct Case {
        std::uint32_t expiry, today, days, want;
    };
    // Days are added to the larger of expiry and today: 10 + 30 = 40, then 50 + 30 = 80. The last
    // row wraps, 0xFFFFFFF0 + 0x20 = 0x10.
    constexpr Case kCases[] = {{5, 10, 30, 40}, {50, 10, 30, 80}, {0xFFFFFFF0, 1, 0x20, 0x10}};
    for (const auto& c : kCases) {
        Library l;
        l.journals[3].expiry = c.expiry;
        l.subscribe(3, c.days, c.today);
        EXPECT_EQ(l.journals[3].expiry, c.want) << c.expiry;
        EXPECT_EQ(l.journals[3].flags, kSubscribed);
    }
    // A journal index past the slots must change nothing, so the whole library is compared.
    const Library before = lib;
    lib.subscribe(5, 30, 10);
    EXPECT_TRUE(lib == before);
}

// An article of -1 marks a free record: a listed record holding it would be taken over by
// the next record made while its list still ran through it.
TEST_F(News, NoListedRecordEverHoldsTheFreeMark) {
    // add_record refuses the mark outright, and replace_article below leaves article 5 as it is.
    lib.add_record(0, -1, 1);
    EXPECT_EQ(walk_lists(lib).listed, 0u);
    lib.add_record(0, 5, 1);
    lib.replace_article(0, 5, -1);
    EXPECT_EQ(queue_articles(lib, 0), (Articles{5}));

    ctx.set_role(0, 0);
    // As with a full pool, the story is marked used although it makes no record.
    stories = {pair(1, -1, 0)};
    lib.refill(stories, 0, 1, ctx);
    EXPECT_EQ(queue_articles(lib, 0), (Articles{5}));
    EXPECT_TRUE(used(lib, 0));
}

// A slot of period 0 can hold records (refilled by the first issues of a new game before
// any script opened it). Opening it starts its lists empty: the records go back to the pool.
TEST_F(News, OpeningAFreeSlotReturnsItsRecordsToThePool) {
    lib.journals[0].period = 0;
    ctx.set_role(0, 0);
    stories = {pair(1, 2, 0), pair(1, 3, 0)};
    // Stories 0 and 1 tie, and answer 0 makes article 2, which is published at once. With article
    // 4 queued afterwards, both lists of the slot hold a record.
    ctx.bounded_answers = {0};
    ASSERT_TRUE(publish(1));
    lib.add_record(0, 4, 1);
    EXPECT_EQ(walk_lists(lib).listed, 2u);
    // Period 0 is what makes a slot free to open, even while records hang on it.
    EXPECT_EQ(lib.open_journal({}, 0, 0, 1, 1, 2), 0);
    const auto walk = walk_lists(lib);
    EXPECT_EQ(walk.listed, 0u);
    EXPECT_EQ(walk.free, kRecords);
}

TEST_F(News, NewGameResetFreesEverythingAndEmptiesTheLists) {
    // Distinct non-zero values, so the checks below can tell reset fields from kept ones: period,
    // masthead and flags go to 0, while name, `read` and retention stay.
    lib.journals[0] = {{'A'}, 3, 4, 7, 9, kSubscribed | kStocked, 2, 8, {}, {}};
    lib.add_record(0, 1, 1);
    ASSERT_TRUE(publish(9));
    lib.add_record(0, 2, 1);
    lib.used.fill(0xFF);
    lib.random_words[0] = 5;
    lib.reset_for_new_game();

    const Journal& j = lib.journals[0];
    EXPECT_EQ(j.period, 0u);
    EXPECT_EQ(j.masthead, 0);
    EXPECT_EQ(j.flags, 0u);
    EXPECT_EQ(j.name, (std::vector<std::uint8_t>{'A'}));
    EXPECT_EQ(j.read, 4);
    EXPECT_EQ(j.retention, 2u);
    EXPECT_EQ(walk_lists(lib).free, kRecords);
    EXPECT_FALSE(j.queue.has_value());
    EXPECT_FALSE(j.issue.has_value());
    // The reset covers the first 22 bytes, the bits of stories 0 to 175; later bytes keep their
    // value.
    for (std::size_t b = 0; b < kUsedBytes; ++b) EXPECT_EQ(lib.used[b], b < 22 ? 0u : 0xFFu) << b;
    EXPECT_FALSE(lib.started);
    EXPECT_EQ(lib.random_words[0], 5);
}

}  // namespace
}  // namespace orv_core::journal_library
