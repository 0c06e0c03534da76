// A month at one station: a board is made and refreshed daily, its passenger, parcel and
// removal adverts are turned into offers and taken, the day tick runs while the player
// visits the destinations, one removal target is killed and one strike is carried out
// and returned. The records then go to JSON and back.
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"
#include "orv_core/missions/bbs.hpp"
#include "orv_core/missions/bulletin.hpp"
#include "orv_core/missions/missions.hpp"

#include "support/missions/bulletin_builders.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

namespace orv_core::missions {
namespace {

using orv_test::missions::kHome;

constexpr std::uint32_t kCabins = 6;
constexpr std::uint32_t kStrikeTarget = 0x1005;

// 64-bit FNV-1a, exclusive-or first and multiply second. The cast to unsigned char keeps bytes of
// 0x80 and above from being sign-extended where char is signed, which would give another digest
// there.
std::uint64_t fnv1a(std::string_view text) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    return h;
}

// T is deduced from both the value and the writer, so the two must name the same record type
// exactly.
template <class T>
std::string to_json(const T& value, void (*write)(json::Writer&, const T&)) {
    json::Writer w;
    write(w, value);
    return *w.document();
}

// A text that does not read records a failure and gives a default T, so the caller's comparison
// still runs instead of dereferencing a Result that holds an error.
template <class T>
T from_json(const std::string& text, Result<T> (*read)(json::Reader&)) {
    auto value = json::read_document<T>(text, [&](json::Reader& r) { return read(r); });
    EXPECT_TRUE(value.ok()) << value.error().text;
    return value ? *value : T{};
}

// The texts a page or log entry of this scenario may hold.
bool known_text(const std::string& text) {
    // embedded() may have no page for an id, so the page is tested before its text is compared.
    for (std::uint16_t id : {kKillFailedPage, kTooLatePage, kPassengerThanksPage, kPassengersThanksPage,
                             kDeliveryDonePage, kParcelDonePage, kCannotPayPage, kOverduePage, kFailedPage, kLatePage})
        if (const auto page = bulletin::embedded(id); page && *page == text) return true;
    return text.starts_with("Excellent. $") || text.starts_with("Target destroyed. Return to Velmora") ||
           text.starts_with("Congratulations! Your have earned a promotion to ");
}

TEST(AdvertsScenario, AMonthAtOneStation) {
    orv_test::missions::SyntheticNames names;
    const bulletin::World world = orv_test::missions::six_destinations(&names.names());
    // The first board state of a fixed series whose board shows a removal and a passage.
    const auto shows = [](const std::vector<bulletin::Post>& board, std::uint16_t low, std::uint16_t high) {
        return std::any_of(board.begin(), board.end(), [&](const auto& p) { return p.code >= low && p.code <= high; });
    };
    RandomState board_state;
    std::vector<bulletin::Post> posts;
    // The loop has no upper bound: it ends only when a seed gives both kinds of advert.
    // board_state is left as generate() advanced it, and the daily refresh goes on drawing from
    // there.
    for (std::uint32_t k = 0;; ++k) {
        board_state = RandomState{0x5EED1234 + k, 0x00C0FFEE};
        posts = bulletin::generate(board_state, world, 0);
        if (shows(posts, kFirstRemovalAdvert, kLastRemovalAdvert) && shows(posts, kPassengerAdvert, kParcelAdvert)) break;
    }
    State state;
    state.next_id = 1;

    ASSERT_FALSE(posts.empty());
    ASSERT_LE(posts.size(), bulletin::kMaxPosts);

    std::uint64_t paid = 0;
    int accepted = 0, known_or_refused = 0, outcomes_seen = 0;
    bool killed = false, struck = false;
    std::uint32_t strike_id = 0;

    for (std::uint32_t d = 0; d < 30; ++d) {
        const std::uint32_t day = bulletin::kFirstDay + d;
        // The board counts days from 0, as in the generate() call above, while the mission state
        // is given day, which starts at kFirstDay.
        bulletin::daily(board_state, posts, world, d);

        // Take every advert that makes an offer, unless it is known or refused.
        for (std::size_t k = 0; k < posts.size();) {
            const auto o = offer(posts[k], world);
            if (!o) {
                ++k;
                continue;
            }
            // A refused post stays on the board and can be counted again the next day, so this
            // counter holds refusals, not distinct posts.
            if (state.is_offer_known(*o, day) || state.cabin_refusal(*o, kCabins) || state.roster_refusal()) {
                ++known_or_refused;
                ++k;
                continue;
            }
            // An assassination goes through accept_page because its acceptance text is built by
            // removal_accepted_text; other kinds use accept.
            Result<Accepted> taken = o->kind == Kind::Assassination
                                         ? state.accept_page(*o, day, kHome, world.name,
                                                             removal_accepted_text(*o, kHome, world.name))
                                         : state.accept(*o, day, kHome, world.name);
            ASSERT_TRUE(taken.ok()) << taken.error().text;
            EXPECT_TRUE(state.is_offer_known(*o, day));
            ++accepted;
            posts.erase(posts.begin() + static_cast<std::ptrdiff_t>(k));
        }

        // The military desk's strike, taken on day 2.
        if (d == 2) {
            Offer strike;
            strike.destination = kStrikeTarget;
            strike.destination_name = world.system_name(kStrikeTarget);
            strike.cargo = "enemy governor";
            strike.reward = 15000;
            strike.seed = 44;
            strike.basic_data = 0x2000;
            strike.days = 20;
            strike.code = kBombingCode;
            strike.kind = Kind::MilitaryStrike;
            strike.side = 1;
            auto taken = state.accept(strike, day, kHome, world.name);
            ASSERT_TRUE(taken.ok());
            strike_id = taken->id;
        }

        // Odd days at home, even days at the destinations in turn.
        const std::uint32_t system = d % 2 == 1 ? kHome : 0x1001 + (d / 2) % 6;
        // The flag lets the strike be carried out once although the route comes back to the target
        // on day 20.
        if (system == kStrikeTarget && !struck) {
            ASSERT_EQ(state.bases_in(system).size(), 1u);
            ASSERT_TRUE(state.strike_done(strike_id, day));
            struck = true;
        }
        if (!killed) {
            // One kill is enough for the month: the break leaves the loop at once, and the flag
            // keeps later visits from looking for targets. Whatever target_destroyed pays is added
            // here, apart from the outcomes of the tick.
            for (std::uint32_t target : state.targets_in(system)) {
                auto kill = state.target_destroyed(target, day, system);
                ASSERT_TRUE(kill.ok()) << kill.error().text;
                EXPECT_EQ(kill->status, Status::Complete);
                paid += kill->payment;
                killed = true;
                break;
            }
        }
        // Payments made by the tick are gathered beside the kill's, and the page of every outcome
        // must also have been kept in state.pages.
        for (const Outcome& outcome : state.tick(day, system)) {
            ++outcomes_seen;
            paid += outcome.payment;
            EXPECT_NE(std::find(state.pages.begin(), state.pages.end(), outcome.page), state.pages.end());
        }
    }

    EXPECT_TRUE(killed);
    EXPECT_TRUE(struck);
    EXPECT_GT(accepted, 5);
    EXPECT_GT(outcomes_seen, 3);
    const auto strike_it = std::find_if(state.missions.begin(), state.missions.end(),
                                        [&](const Mission& m) { return m.id == strike_id; });
    ASSERT_NE(strike_it, state.missions.end());
    EXPECT_EQ(strike_it->status, Status::Complete);
    EXPECT_EQ(state.military_points, 500u);
    EXPECT_EQ(state.rank, 4);

    // Payments are the rewards of the completed missions, paid once each.
    std::uint64_t rewards = 0;
    // paid has been summed from the kill and the ticks alone, so a reward paid twice, or a
    // completed mission left unpaid, breaks the equality.
    for (const Mission& m : state.missions)
        if (m.status == Status::Complete) rewards += m.reward;
    EXPECT_EQ(paid, rewards);
    for (const Page& p : state.pages) EXPECT_TRUE(known_text(p.text)) << p.text;
    for (const Entry& e : state.journal) EXPECT_TRUE(known_text(e.text)) << e.text;
    EXPECT_TRUE(state.validate());

    // The records to JSON and back: equal, and written again byte for byte.
    const std::vector<bbs::BoardTriple> triples = {{kHome, 0, orv_test::missions::board(18, 13, 0x05)},
                                                   {0x1004, 3, orv_test::missions::board(2, 1, 0)}};
    // The final generator state is put into these two records to give them values that depend on
    // the month's draws.
    const std::vector<bbs::Job> jobs = {{38996, 0x1003, bulletin::kFirstDay + 40, 800, 39290, board_state.a}};
    const bbs::Remembered remembered{{board_state.b, 0, 0, 0}};

    const std::string posts_json = to_json(posts, bulletin::write_posts);
    const std::string destinations_json = to_json(world.destinations, bulletin::write_destinations);
    const std::string triples_json = to_json(triples, bbs::write_board_triples);
    const std::string jobs_json = to_json(jobs, bbs::write_jobs);
    const std::string remembered_json = to_json(remembered, bbs::write_remembered);
    EXPECT_EQ(from_json(posts_json, bulletin::read_posts), posts);
    EXPECT_EQ(from_json(destinations_json, bulletin::read_destinations), world.destinations);
    EXPECT_EQ(from_json(triples_json, bbs::read_board_triples), triples);
    EXPECT_EQ(from_json(jobs_json, bbs::read_jobs), jobs);
    EXPECT_EQ(from_json(remembered_json, bbs::read_remembered), remembered);
    EXPECT_EQ(to_json(from_json(posts_json, bulletin::read_posts), bulletin::write_posts), posts_json);
    EXPECT_EQ(to_json(from_json(triples_json, bbs::read_board_triples), bbs::write_board_triples), triples_json);

    json::Writer sw;
    state.write_json(sw);
    const std::string state_json = *sw.document();
    auto state_back = json::read_document<State>(state_json, [](json::Reader& r) { return State::read_json(r); });
    ASSERT_TRUE(state_back.ok());
    EXPECT_EQ(*state_back, state);

    // A digest of the month's end guards every draw and text above.
    const std::uint64_t digest = fnv1a(state_json + posts_json + remembered_json);
    EXPECT_EQ(digest, 0x3A1D56E1479D6B38u) << std::hex << digest << " missions " << state.missions.size() << " paid " << std::dec << paid
                          << " reputation " << state.reputation << " accepted " << accepted << " skipped "
                          << known_or_refused;
}

}  // namespace
}  // namespace orv_core::missions
