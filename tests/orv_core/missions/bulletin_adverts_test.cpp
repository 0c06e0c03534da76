/*
 * Checks how adverts are drawn from a RandomState and turned into posts. A kind is drawn first,
 * generate_one makes a post of that kind or none, generate repeats this to fill a board, daily
 * changes at most one post a day, and post_from_raw turns a raw board entry into a post. The draws
 * share one state in sequence, so the tests compare not only the posts but often the state left
 * behind: one draw more or fewer would change what follows. Exact variables and texts of drawn
 * posts therefore hold only for the starting states given.
 */
#include "orv_core/missions/bbs.hpp"
#include "orv_core/missions/bulletin.hpp"

#include "support/missions/bulletin_builders.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace orv_core::bulletin {
namespace {

using orv_test::missions::bare_world;
using orv_test::missions::six_destinations;
using orv_test::missions::vars;

// The number of rotate-and-add steps between two states (at most `limit`).
int steps_between(RandomState from, const RandomState& to, int limit = 10000) {
    // from is a copy, so the caller's state stays as it was. Equal states give 0; -1 says that to
    // was not reached within limit steps.
    for (int n = 0; n <= limit; ++n) {
        if (from == to) return n;
        from.rotate_add_step();
    }
    return -1;
}

// A state whose next rotate-and-add value has its top bit as asked.
RandomState with_top_bit(bool set) {
    for (std::uint32_t k = 1;; ++k) {
        RandomState s{k, k * 7};
        // The step is tried on a copy, so that the returned state has still to make it.
        RandomState probe = s;
        if (((probe.rotate_add_step() >> 31) != 0) == set) return s;
    }
}

TEST(BulletinAdverts, KindTable) {
    struct Case {
        std::uint32_t top5, want;
    };
    constexpr Case kCases[] = {{0, 0}, {4, 0}, {5, 1}, {6, 6}, {9, 6}, {10, 2}, {11, 3}, {12, 3}, {13, 4},
                               {23, 4}, {24, 5}, {26, 5}, {27, 9}, {28, 7}, {29, 7}, {30, 8}, {31, 8}};
    // The table gives both ends of each run of top-five-bit values, and the 27 lower bits are all
    // set to show that they have no say: 5 becomes 0x2FFFFFFF and still gives kind 1.
    for (const auto& c : kCases) EXPECT_EQ(advert_kind((c.top5 << 27) | 0x07FFFFFF), c.want) << c.top5;
}

TEST(BulletinAdverts, NeighbourWithoutCandidatesLeavesTheState) {
    World w = six_destinations(nullptr);
    RandomState state{0x12345678, 0x9ABCDEF0};
    const RandomState before = state;
    // A search that finds nobody must cost no draw, or later adverts would differ; the successful
    // one below costs exactly one step.
    EXPECT_FALSE(w.neighbour(state, 6));
    EXPECT_EQ(state, before);
    // The current system is never a candidate, whatever its population.
    w.destinations.push_back({orv_test::missions::kHome, "Self", 200, 0});
    w.system = orv_test::missions::kHome;
    EXPECT_FALSE(w.neighbour(state, 6));
    EXPECT_EQ(state, before);
    auto found = w.neighbour(state, 5);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "Dest5");
    EXPECT_EQ(steps_between(before, state), 1);
}

TEST(BulletinAdverts, PassengerAdvert) {
    const World w = six_destinations(nullptr);
    RandomState state{0x12345678, 0x9ABCDEF0};
    // Variables come in the order payment, wording, system, seed, packed number. The last, 5634,
    // is 0x1602: its 0x2000 bit is clear, so this is a passage and not a parcel, and its low three
    // bits are 2.
    const auto post = generate_one(4, state, w, 1000, {});
    ASSERT_TRUE(post);
    EXPECT_EQ(post->code, 38939);
    EXPECT_EQ(post->vars, vars(Var::integer(6200), Var::text_of("passage for a small group"), Var::system(0x1004),
                               Var::seed(32632), Var::integer(5634)));
    EXPECT_EQ(post->text, "SHIP REQUIRED: Payment of $6200 for passage for a small group to the Dest3 system.");
    EXPECT_EQ(post->day, 1000u);
    EXPECT_EQ(post->date, 1000u);
    EXPECT_FALSE(post->fake);
    EXPECT_EQ(state, (RandomState{0x6796BC51, 0xBCDEF09A}));  // the neighbour's step and seven more
}

TEST(BulletinAdverts, RemovalAdverts) {
    struct Case {
        RandomState state;
        std::uint16_t code;
        Vars vars;
        std::uint32_t date;
        const char* text;
    };
    // In a removal post the variables have another order: seeds in places 1 and 3 and the target's
    // text last. Its date lies after the day of posting, 18 days in the first row, where the
    // passenger post above has both equal.
    const Case kCases[] = {
        {{0x12345678, 0x9ABCDEF0},
         38944,
         vars(Var::integer(6000), Var::seed(53608), Var::system(0x1004), Var::seed(64075), Var::text_of("Mafia operative")),
         1018,
         "BIOGRAPHICAL: Some admirers wish Mafia operative to have a fitting career end in the Dest3 system for $6000."},
        // Target row 39348 is not known: the target reads "???".
        {{1, 2},
         38945,
         vars(Var::integer(2955), Var::seed(3169), Var::system(0x1004), Var::seed(35940), Var::text_of("???")),
         1043,
         "WANTED: Someone for a removal job. ??? needs removing from the Dest3 system. Payment $2955."},
        // A target template with a name sequence is expanded when the text is shown.
        {{5, 99},
         38945,
         vars(Var::integer(3955), Var::seed(58563), Var::system(0x1004), Var::seed(42283),
              Var::text_of("\xC3\xBF\xC2\x92\x03 the merchant")),
         1050,
         "WANTED: Someone for a removal job. ??? the merchant needs removing from the Dest3 system. Payment $3955."},
    };
    const World w = six_destinations(nullptr);
    for (const auto& c : kCases) {
        RandomState state = c.state;
        const auto post = generate_one(7, state, w, 1000, {});
        ASSERT_TRUE(post) << c.text;
        EXPECT_EQ(post->code, c.code);
        EXPECT_EQ(post->vars, c.vars) << c.text;
        EXPECT_EQ(post->date, c.date);
        EXPECT_EQ(post->day, 1000u);
        EXPECT_EQ(post->text, c.text);
        EXPECT_EQ(steps_between(c.state, state), 7);
    }
    // The removal date stops at the last day.
    RandomState late{0x12345678, 0x9ABCDEF0};
    // The state is that of the first row, which adds 18 days. Only 15 remain between 0xFFFFFFF0
    // and the largest value, so plain addition would wrap round to 2.
    EXPECT_EQ(generate_one(7, late, w, 0xFFFFFFF0u, {})->date, 0xFFFFFFFFu);
}

TEST(BulletinAdverts, KindsWithoutDraws) {
    World w = six_destinations(nullptr);
    const RandomState start{0xCAFEBABE, 0x0BADF00D};
    for (const std::uint32_t kind : {2u, 3u, 5u, 10u}) {
        RandomState state = start;
        EXPECT_FALSE(generate_one(kind, state, w, 5, {})) << kind;
        EXPECT_EQ(state, start) << kind;
    }
    // Recruitment: one per side, none on side 0, no draw either way.
    struct Case {
        std::uint16_t side;
        bool already;
        std::optional<std::uint16_t> want;
    };
    constexpr Case kCases[] = {{1, false, 38952}, {2, false, 38951}, {0, false, std::nullopt},
                               {3, false, std::nullopt}, {1, true, std::nullopt}};
    for (const auto& c : kCases) {
        w.side = c.side;
        // One post stands on the board in each row. The rows that still get an advert show that an
        // ordinary post does not prevent it; code 38952 does.
        std::vector<Post> made(1);
        if (c.already) made[0].code = 38952;
        RandomState state = start;
        const auto post = generate_one(6, state, w, 5, made);
        EXPECT_EQ(post ? std::optional<std::uint16_t>(post->code) : std::nullopt, c.want) << c.side;
        EXPECT_EQ(state, start);
    }
    // No destination of population 3 or more: no passenger or removal advert, no draw.
    const World empty = bare_world(9);
    for (const std::uint32_t kind : {4u, 7u}) {
        RandomState state = start;
        EXPECT_FALSE(generate_one(kind, state, empty, 5, {}));
        EXPECT_EQ(state, start);
    }
}

TEST(BulletinAdverts, GoodsDealers) {
    const World w = bare_world(3);
    // Kind 1 looks at the top bit of its first value: clear makes a fake dealer, set makes
    // nothing. Either outcome needs a chosen starting state.
    RandomState genuine = with_top_bit(false);
    const RandomState start = genuine;
    RandomState probe = start;
    probe.rotate_add_step();
    // The first value of the copy is thrown away because it decides on the post; the upper half of
    // the second becomes the seed.
    const std::uint32_t s2 = probe.rotate_add_step();
    const auto fake = generate_one(1, genuine, w, 5, {});
    ASSERT_TRUE(fake);
    EXPECT_TRUE(fake->fake);
    EXPECT_EQ(fake->code, 38953);
    EXPECT_EQ(fake->vars[3], Var::seed(s2 >> 16));
    EXPECT_EQ(fake->text, "GOODS BOUGHT AND SOLD: At ???. Highest prices paid for items interesting or otherwise.");

    RandomState refused = with_top_bit(true);
    const RandomState refused_start = refused;
    // The refusal still costs the one draw that decided it, unlike the kinds that make nothing
    // without drawing.
    EXPECT_FALSE(generate_one(1, refused, w, 5, {}));
    EXPECT_EQ(steps_between(refused_start, refused), 1);

    // Kind 0 from the same starting state gives a genuine post, so the fake flag follows from the
    // kind and not from the draws.
    RandomState dealer = start;
    const auto post = generate_one(0, dealer, w, 5, {});
    ASSERT_TRUE(post);
    EXPECT_FALSE(post->fake);
    EXPECT_EQ(steps_between(start, dealer), 1);
}

TEST(BulletinAdverts, CrewAndCharity) {
    const World w = bare_world(3);
    for (std::uint32_t k = 1; k < 40; ++k) {
        RandomState state{k * 0x01000193u, k};
        const auto crew = generate_one(8, state, w, 5, {});
        ASSERT_TRUE(crew);
        EXPECT_GE(crew->code, 38947);
        EXPECT_LE(crew->code, 38950);
        const auto gift = generate_one(9, state, w, 5, {});
        ASSERT_TRUE(gift);
        EXPECT_TRUE(gift->code == 38956 || gift->code == 38957);
        // Unknown charity rows fall back to "a charity"; known ones name someone.
        const std::string& charity = gift->vars[1].text;
        EXPECT_TRUE(charity == "a charity" || charity.starts_with("the ")) << charity;
    }
}

TEST(BulletinAdverts, BoardAttempts) {
    // 4 x population + 1 attempts, each drawing a kind first; the board keeps 18 posts at
    // most but every attempt still draws.
    struct Case {
        std::uint32_t population;
        std::uint32_t attempts;
    };
    constexpr Case kCases[] = {{0, 1}, {3, 13}, {100, 401}};
    for (const auto& c : kCases) {
        World w = six_destinations(nullptr);
        w.population = c.population;
        RandomState state{0x5EED0000u + c.population, 0x0F0F0F0F};
        RandomState replay = state;
        const auto posts = generate(state, w, 77);
        std::vector<Post> kept;
        for (std::uint32_t k = 0; k < c.attempts; ++k) {
            // replay is passed by reference, so the kind's draw is already in it when generate_one
            // starts. The call is made even when kept is full: skipping it would leave out draws
            // and put the two states apart. kept goes in because an earlier recruitment advert
            // stops a second one.
            auto post = generate_one(advert_kind(replay.rotate_add_step()), replay, w, 77, kept);
            if (post && kept.size() < kMaxPosts) kept.push_back(*post);
        }
        EXPECT_EQ(state, replay) << c.population;
        EXPECT_EQ(posts, kept) << c.population;
        EXPECT_LE(posts.size(), kMaxPosts);
        if (c.population == 100) {
            EXPECT_EQ(posts.size(), kMaxPosts);
        }
    }
}

TEST(BulletinAdverts, BoardsHoldOneRecruitmentAndNoEightPassengers) {
    for (std::uint32_t k = 0; k < 60; ++k) {
        World w = six_destinations(nullptr);
        w.population = 40;
        // Sides 0, 1 and 2 take turns, 20 boards each, and 4 x 40 + 1 = 161 attempts a board make
        // repeated recruitment draws likely.
        w.side = static_cast<std::uint16_t>(k % 3);
        RandomState state{k * 2654435761u, k + 1};
        const auto posts = generate(state, w, 10);
        const auto count = [&](std::uint16_t code) {
            return std::count_if(posts.begin(), posts.end(), [&](const Post& p) { return p.code == code; });
        };
        EXPECT_LE(count(38951) + count(38952), 1) << k;
        if (w.side == 0) {
            EXPECT_EQ(count(38951) + count(38952), 0) << k;
        }
        for (const Post& p : posts) {
            // Other codes are passed over because their vars[4] may hold something else, such as
            // the target's text of a removal.
            if (p.code != 38938 && p.code != 38939) continue;
            const auto basic = static_cast<std::uint32_t>(p.vars[4].number);
            if ((basic & 7) == 7) {
                EXPECT_NE(basic & 0x2000, 0u) << k;  // a full row is a parcel
            }
        }
    }
}

TEST(BulletinAdverts, DailyRefresh) {
    const World w = six_destinations(nullptr);
    std::vector<Post> none;
    RandomState state{3, 4};
    // An empty board is left alone without a draw.
    daily(state, none, w, 9);
    EXPECT_EQ(state, (RandomState{3, 4}));
    EXPECT_TRUE(none.empty());

    // Population 0: the first draw always says no change.
    World quiet = w;
    quiet.population = 0;
    std::vector<Post> posts = {orv_test::missions::passage_post(10, 0x1004, 1, 0, 3)};
    const auto before = posts;
    daily(state, posts, quiet, 9);
    EXPECT_EQ(posts, before);
    EXPECT_EQ(steps_between(RandomState{3, 4}, state), 1);

    // Over many days at most one post changes a day, and the board keeps its size.
    World busy = w;
    busy.population = 7;
    RandomState board_state{0xABCDEF01, 0x13579BDF};
    auto board = generate(board_state, busy, 0);
    ASSERT_FALSE(board.empty());
    int changed_days = 0;
    for (std::uint32_t day = 1; day <= 40; ++day) {
        const auto yesterday = board;
        daily(board_state, board, busy, day);
        ASSERT_EQ(board.size(), yesterday.size());
        int changed = 0;
        // Posts are compared place by place, which works because a replaced post keeps its index.
        // changed is then 0 or 1, so its sum counts days.
        for (std::size_t k = 0; k < board.size(); ++k) changed += board[k] != yesterday[k];
        EXPECT_LE(changed, 1) << day;
        changed_days += changed;
    }
    // Without this a refresh that never changed anything would pass.
    EXPECT_GT(changed_days, 0);
}

TEST(BulletinAdverts, PostsFromRawEntries) {
    const World w = six_destinations(nullptr);
    // The name repeats the number it is asked for, so the text shows what was passed: 0x8E05
    // arrives as 5 and reads "goods5".
    const CommodityName commodity = [](std::uint32_t n) { return "goods" + std::to_string(n); };
    struct Case {
        bbs::Raw raw;
        std::uint16_t code;
        Vars vars;
        bool fake;
        const char* text;
    };
    // Raw arguments change places on the way into a post. For 38938, argument 3 (480) becomes
    // vars[0], argument 0 picks the wording, 1 is the system, 4 the seed and 2 the packed number.
    // A first argument of 0xFFFFFFFF marks a dealer as fake, dealers and charities get kHome as
    // their system, and a price of 125 is shown as $12.5.
    const Case kCases[] = {
        {{38953, {0xFFFFFFFF, 0, 0, 0, 9}}, 38953, vars(Var::integer(0), Var::integer(0), Var::system(orv_test::missions::kHome),
                                                        Var::seed(9), Var::integer(0)),
         true, "GOODS BOUGHT AND SOLD: At ???. Highest prices paid for items interesting or otherwise."},
        {{38953, {0, 0, 0, 0, 9}}, 38953, vars(Var::integer(0), Var::integer(0), Var::system(orv_test::missions::kHome), Var::seed(9),
                                               Var::integer(0)),
         false, "GOODS BOUGHT AND SOLD: At ???. Highest prices paid for items interesting or otherwise."},
        {{38938, {39196, 0x1005, 0x2007, 480, 3}}, 38938,
         vars(Var::integer(480), Var::text_of("a ship to take a small package"), Var::system(0x1005), Var::seed(3),
              Var::integer(0x2007)),
         false, "WANTED: a ship to take a small package to the Dest4 system. Will pay $480."},
        {{38941, {5, 0x1002, 6, 700, 8}}, 38941,
         vars(Var::integer(700), Var::integer(5), Var::system(0x1002), Var::seed(8), Var::integer(6)), false,
         "MISSING PERSON: ??? last seen in the Dest1 system. $700 paid for useful information."},
        {{38954, {0x8E05, 125, 0, 0, 4}}, 38954,
         vars(Var::integer(0), Var::text_of("goods5"), Var::integer(125), Var::seed(4), Var::integer(0)), false,
         "WANTED: goods5. Will pay $12.5 per tonne."},
        {{38956, {39384, 0, 0, 0, 4}}, 38956,
         vars(Var::integer(0), Var::text_of("a charity"), Var::system(orv_test::missions::kHome), Var::seed(0), Var::integer(0)),
         false, "DONATIONS: To a charity. We need YOUR cash NOW!"},
        {{38946, {11, 0x1006, 39360, 9000, 2}}, 38946,
         vars(Var::integer(9000), Var::integer(11), Var::system(0x1006), Var::seed(2), Var::text_of("Mafia operative")),
         false, "RETIREMENT: For $9000 we wish to encourage Mafia operative in the Dest5 system to stop work permanently."},
        {{38948, {0, 0x1003, 0, 0, 6}}, 38948,
         vars(Var::integer(0), Var::integer(0), Var::system(0x1003), Var::seed(6), Var::integer(0)), false,
         "VACANCY REQUIRED: as a crew member on a starship."},
        // A post takes the entry code's low 16 bits; code 4,464 has no template.
        {{70000, {0, 0, 0, 0, 0}}, 4464,
         vars(Var::integer(0), Var::integer(0), Var::system(orv_test::missions::kHome), Var::seed(0), Var::integer(0)), false, ""},
    };
    for (const auto& c : kCases) {
        // A raw entry brings no date of its own here, so the given day serves as both day and
        // date.
        const Post p = post_from_raw(c.raw, 1187070, w, commodity);
        EXPECT_EQ(p.code, c.code) << c.text;
        EXPECT_EQ(p.vars, c.vars) << c.text;
        EXPECT_EQ(p.fake, c.fake) << c.text;
        EXPECT_EQ(p.text, c.text);
        EXPECT_EQ(p.day, 1187070u);
        EXPECT_EQ(p.date, 1187070u);
    }
}

}  // namespace
}  // namespace orv_core::bulletin
