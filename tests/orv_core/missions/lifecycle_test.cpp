/*
 * Runs missions through their whole life on a bare State: an offer is accepted, time or an event
 * settles it, and the test compares payment, reputation, log entries and pages. accept turns an
 * Offer into an active Mission, and tick, settle, expire or target_destroyed closes it. A strike
 * needs strike_done first and is then paid on return. Offers from the helpers run 28 days, so kDay
 * + 28 is the last day in time and kDay + 29 the first late one. The later tests cover script
 * deliveries and contracts, the rank table and the text of single pages.
 */
#include "orv_core/missions/missions.hpp"

#include "support/missions/bulletin_builders.hpp"
#include "support/missions/state_builders.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace orv_core::missions {
namespace {

// The origin, the destination and a third system that is neither, so a test can choose between
// returning, arriving and being somewhere unrelated.
constexpr std::uint32_t kHomeSystem = 0x100;
constexpr std::uint32_t kAway = 0x200;
constexpr std::uint32_t kElsewhere = 0x300;
constexpr std::uint32_t kDay = 1'187'500;

// Terms that the tests don't vary are fixed here, above all the 28 days that the deadline checks
// count on. The side is left at its default; strike() sets it.
Offer offer_of(Kind kind, std::uint16_t code, std::uint32_t reward, std::uint32_t seed, std::uint32_t basic_data,
               std::uint8_t passengers) {
    Offer o;
    o.destination_name = "Away";
    o.cargo = kind == Kind::Assassination ? "Mafia operative" : "secret plans";
    o.text = "advert";
    o.client = "Ferrin Ask";
    o.destination = kAway;
    o.reward = reward;
    o.seed = seed;
    o.basic_data = basic_data;
    o.days = 28;
    o.code = code;
    o.kind = kind;
    o.passengers = passengers;
    return o;
}

// basic_data holds the number of passengers minus one, so two passengers give 1. The count must be
// at least 1, since 0 would wrap to 0xFFFFFFFF.
Offer passenger(std::uint8_t passengers = 1, std::uint32_t seed = 5) {
    return offer_of(Kind::Passenger, 38938, 300, seed, passengers - 1u, passengers);
}
// The seed is a parameter because a late parcel with seed 0 costs no reputation in tick.
Offer parcel(std::uint32_t seed = 5) { return offer_of(Kind::Parcel, 38938, 200, seed, 0x2007, 0); }
Offer removal() { return offer_of(Kind::Assassination, 38943, 6000, 77, 0, 0); }
// The code selects the job (38997 film, 38998 bomb, 38999 kill) and the side selects whose name
// appears in the contract row.
Offer strike(std::uint16_t code, std::uint8_t side = 1) {
    Offer o = offer_of(Kind::MilitaryStrike, code, 12000, 9, 0x2000, 0);
    o.side = side;
    return o;
}

// Accepts an offer that the test expects to succeed. On refusal it records a failure and returns
// 0, an id that accept does not hand out, so the test goes on without reading a missing value.
std::uint32_t take(State& s, const Offer& o, std::uint32_t day = kDay) {
    auto accepted = s.accept(o, day, kHomeSystem, "Home");
    EXPECT_TRUE(accepted.ok()) << accepted.error().text;
    return accepted ? accepted->id : 0;
}

// The sample mission is a closed one. Status, settled day and both marks are set back together so
// that the result is consistent as an open mission.
Mission active(std::uint32_t id) {
    Mission m = orv_test::missions::sample_mission(id);
    m.status = Status::Active;
    m.settled_day.reset();
    m.done = false;
    m.overdue_noticed = false;
    return m;
}

TEST(MissionLifecycle, AcceptanceWritesTheLogAndAPage) {
    State s;
    auto accepted = s.accept(passenger(), kDay, kHomeSystem, "Home");
    ASSERT_TRUE(accepted.ok());
    EXPECT_EQ(accepted->id, 1u);
    // The reward and the destination's name are filled in from the offer. The same text is then
    // expected in the reply, the log entry and the page.
    EXPECT_EQ(accepted->text, "Excellent. $300 will be paid on arrival at the Away system.");
    EXPECT_EQ(s.next_id, 2u);
    ASSERT_EQ(s.missions.size(), 1u);
    const Mission& m = s.missions[0];
    EXPECT_EQ(m.deadline_day, kDay + 28);
    EXPECT_EQ(m.origin_name, "Home");
    EXPECT_EQ(m.client, "Ferrin Ask");
    EXPECT_EQ(m.status, Status::Active);
    EXPECT_EQ(s.journal, (std::vector<Entry>{{kDay, EntryKind::Accepted, accepted->text}}));
    EXPECT_EQ(s.pages, (std::vector<Page>{{PageKind::Message, kDay, accepted->text, true}}));

    // A strike is paid on return, so its acceptance uses another text without a destination.
    // Expected texts are compared exactly, spelling included.
    auto strike_taken = s.accept(strike(38997), kDay, kHomeSystem, "Home");
    EXPECT_EQ(strike_taken->text, "Excellent. $12000 will be paid on your succesful return. Good Luck!");
    // The deadline stops at the last day.
    EXPECT_EQ(s.accept(passenger(), 0xFFFFFFF0u, kHomeSystem, "Home").ok(), true);
    // 0xFFFFFFF0 + 28 would wrap to 12, a deadline long past, so the sum stops at the maximum
    // instead.
    EXPECT_EQ(s.missions.back().deadline_day, 0xFFFFFFFFu);
}

TEST(MissionLifecycle, RosterOfFiftyNine) {
    struct Case {
        std::size_t active;
        bool accepted;
    };
    // The roster holds 59 active missions: with 58 there is room for one more, with 59 there is
    // none.
    constexpr Case kCases[] = {{58, true}, {59, false}};
    for (const auto& c : kCases) {
        State s;
        for (std::size_t k = 0; k < c.active; ++k) s.missions.push_back(active(static_cast<std::uint32_t>(k + 1)));
        s.missions.push_back(orv_test::missions::sample_mission(500));  // closed ones do not count
        // Taken before accept, so it can answer roster_refusal for the same state and prove that a
        // refused offer changes nothing.
        const State before = s;
        auto accepted = s.accept(passenger(), kDay, kHomeSystem, "Home");
        EXPECT_EQ(accepted.ok(), c.accepted) << c.active;
        EXPECT_EQ(before.roster_refusal().has_value(), !c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(accepted.error().text, "There's no room on your carriage roster.");
            EXPECT_EQ(*before.roster_refusal(), "There's no room on your carriage roster.");
            EXPECT_EQ(s, before);
        }
    }
}

TEST(MissionLifecycle, NextIdEnds) {
    struct Case {
        std::uint32_t next_id, want_id, want_next;
    };
    // A stored 0 is treated as 1, so no mission gets id 0. At the maximum the counter stays where
    // it is instead of wrapping to 0.
    constexpr Case kCases[] = {{0, 1, 2}, {1, 1, 2}, {41, 41, 42}, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}};
    for (const auto& c : kCases) {
        State s;
        s.next_id = c.next_id;
        EXPECT_EQ(take(s, parcel()), c.want_id) << c.next_id;
        EXPECT_EQ(s.next_id, c.want_next) << c.next_id;
        State script;
        script.next_id = c.next_id;
        // Script deliveries draw from the same counter under the same rules as accepted offers.
        EXPECT_EQ(script.add_script_delivery(0, 1, kAway, "Away", kDay, 0, kDay, kHomeSystem, "Home"), c.want_id);
        EXPECT_EQ(script.next_id, c.want_next);
    }
}

TEST(MissionLifecycle, OverduePassengerFailsInOneTick) {
    State s;
    const std::uint32_t id = take(s, passenger(2));
    // One day past the deadline. The same tick first writes the overdue page and then fails the
    // mission, which with the acceptance makes three pages.
    const auto outcomes = s.tick(kDay + 29, kElsewhere);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].id, id);
    EXPECT_EQ(outcomes[0].status, Status::Failed);
    EXPECT_EQ(outcomes[0].payment, 0u);
    EXPECT_EQ(outcomes[0].page.text, "Don't even ask for payment! I'm reporting you to the authorities.");
    EXPECT_EQ(outcomes[0].entry.kind, EntryKind::Failed);
    // An overdue passenger costs 2; an overdue kill contract costs 1.
    EXPECT_EQ(s.reputation, -2);
    ASSERT_EQ(s.pages.size(), 3u);
    EXPECT_EQ(s.pages[1].text, "Where are we? I've waited a month - take me to the nearest city NOW!");
    EXPECT_EQ(s.missions[0].settled_day, kDay + 29);
    EXPECT_TRUE(s.missions[0].overdue_noticed);
    // Closed: the next tick makes nothing.
    EXPECT_TRUE(s.tick(kDay + 30, kAway).empty());
}

TEST(MissionLifecycle, LateParcelWithoutSeedIsOnlyExpired) {
    State s;
    take(s, parcel(0));
    // The ship is at the destination, but lateness counts before arrival, so the parcel is expired
    // and not paid.
    const auto outcomes = s.tick(kDay + 29, kAway);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].status, Status::Expired);
    EXPECT_EQ(outcomes[0].page.text, "We're displeased with your late arrival. It's been noted on your record. ");
    EXPECT_EQ(outcomes[0].entry.kind, EntryKind::Expired);
    EXPECT_EQ(s.reputation, 0);
    // The acceptance and the expiry.
    EXPECT_EQ(s.pages.size(), 2u);  // a parcel writes no overdue page
}

TEST(MissionLifecycle, KillContracts) {
    State s;
    const std::uint32_t id = take(s, removal());
    // Arriving does not settle a kill; a kill does.
    EXPECT_TRUE(s.tick(kDay + 1, kAway).empty());
    // Lists the ids of active kill contracts for that system, which is what a caller needs in
    // order to report the kill.
    EXPECT_EQ(s.targets_in(kAway), std::vector<std::uint32_t>{id});
    EXPECT_TRUE(s.targets_in(kElsewhere).empty());
    // An id that matches no kill contract gets this refusal, and the right id in the wrong system
    // gets the next one. Neither closes the contract, as the paid call below shows.
    EXPECT_EQ(s.target_destroyed(id + 1, kDay + 1, kAway).error().text, "That contract is not paid for a kill.");
    EXPECT_EQ(s.target_destroyed(id, kDay + 1, kElsewhere).error().text, "That mission is not for this system.");
    auto paid = s.target_destroyed(id, kDay + 2, kAway);
    ASSERT_TRUE(paid.ok());
    EXPECT_EQ(paid->payment, 6000u);
    EXPECT_EQ(paid->status, Status::Complete);
    // A paid kill uses the same completion text as a delivered parcel.
    EXPECT_EQ(paid->page.text, "I've now collected the parcel. Payment has been made in full.");
    EXPECT_EQ(s.reputation, 1);
    // A second report of the same kill must not pay twice.
    EXPECT_EQ(s.target_destroyed(id, kDay + 2, kAway).error().text, "That mission is no longer active.");

    State late;
    const std::uint32_t late_id = take(late, removal());
    // Being in the target's system does not help once the deadline has passed without a kill.
    const auto outcomes = late.tick(kDay + 29, kAway);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].id, late_id);
    EXPECT_EQ(outcomes[0].status, Status::Expired);
    EXPECT_EQ(outcomes[0].page.text, "We're disappointed with your failure to carry out the contract.");
    EXPECT_EQ(outcomes[0].entry, (Entry{kDay + 29, EntryKind::Expired, outcomes[0].page.text}));
    EXPECT_EQ(late.reputation, -1);
}

TEST(MissionLifecycle, StrikeDoneAndReturnedPromotes) {
    State s;
    const std::uint32_t id = take(s, strike(38998));
    // A strike is listed with its code as well as its id, so the caller can tell which kind of job
    // the base is for.
    EXPECT_EQ(s.bases_in(kAway), (std::vector<std::pair<std::uint32_t, std::uint16_t>>{{id, 38998}}));
    // An unknown id yields no message.
    EXPECT_FALSE(s.strike_done(id + 7, kDay + 3));
    EXPECT_EQ(s.strike_done(id, kDay + 3), "Target destroyed. Return to Home by the deadline for payment.");
    // Finishing the strike adds no log entry; the last one is still the acceptance.
    EXPECT_EQ(s.journal.back().kind, EntryKind::Accepted);
    // Once done, the base is no longer offered as a target although the mission stays active until
    // it is paid.
    EXPECT_TRUE(s.bases_in(kAway).empty());
    // Payment happens at the origin and needs strike_done to have been called before.
    const auto outcomes = s.tick(kDay + 4, kHomeSystem);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].payment, 12000u);
    EXPECT_EQ(outcomes[0].status, Status::Complete);
    // A completed strike earns 500 points. That takes the rank from 0 to 4 in one step, so a
    // single promotion page names the final rank.
    EXPECT_EQ(s.military_points, 500u);
    EXPECT_EQ(s.rank, 4);
    // On a promotion the outcome carries the rank page. The completion page is still written, just
    // before it in the list.
    EXPECT_EQ(outcomes[0].page, (Page{PageKind::Rank, kDay + 4, "Congratulations! Your have earned a promotion to Major.", true}));
    EXPECT_EQ(outcomes[0].entry.kind, EntryKind::Rank);
    ASSERT_GE(s.pages.size(), 2u);
    EXPECT_EQ(s.pages[s.pages.size() - 2].text, "Your delivery has been succesfully completed, thank you.");
    // Strikes pay in military points and leave reputation alone.
    EXPECT_EQ(s.reputation, 0);

    State film;
    const std::uint32_t film_id = take(film, strike(38997));
    EXPECT_EQ(film.strike_done(film_id, kDay), "Photographs taken. Return to Home by the deadline for payment.");

    // No threshold crossed: no promotion page.
    State veteran;
    // 1000 points are already past the 729 of rank 5, and 1500 is still below the 4096 of rank 6,
    // so the outcome keeps its ordinary completion page.
    veteran.military_points = 1000;
    veteran.rank = 5;
    const std::uint32_t v_id = take(veteran, strike(38997));
    veteran.strike_done(v_id, kDay);
    const auto settled = veteran.settle(v_id, kDay + 1, kAway);  // the destination counts once done
    ASSERT_TRUE(settled.ok());
    EXPECT_EQ(settled->page.kind, PageKind::Message);
    EXPECT_EQ(veteran.rank, 5);
    EXPECT_EQ(veteran.military_points, 1500u);
}

TEST(MissionLifecycle, SettlementRefusalsAndOutcomes) {
    // One settle call per row. A status of Active stands for a refusal, in which case `want` is
    // the error text and the last two fields are not compared.
    struct Case {
        Offer offer;
        std::uint32_t day;
        std::uint32_t system;
        const char* want;  // the page, or the refusal
        Status status;
        std::uint32_t payment;
        std::int32_t reputation;
    };
    Offer cannot_pay = passenger();
    // With this value the client cannot pay: the mission fails on arrival with no payment, and
    // reputation stays at 0.
    cannot_pay.basic_data = 0x1400;
    // The two parcel rows sit on either side of the deadline: day 28 pays 200 and adds 1, day 29
    // pays nothing and takes 1. The text for passengers changes between one and several.
    const Case kCases[] = {
        {passenger(1), kDay + 3, kAway, "Thanks for carrying me safely here. I've paid in full. Good Luck!",
         Status::Complete, 300, 1},
        {passenger(3), kDay + 3, kAway, "Thanks for bringing us here. We've now paid in full. Good Luck!", Status::Complete,
         300, 1},
        {parcel(), kDay + 28, kAway, "I've now collected the parcel. Payment has been made in full.", Status::Complete, 200,
         1},
        {parcel(), kDay + 29, kAway, "Unfortunately you have returned too late. You will not be paid.", Status::Expired, 0,
         -1},
        {cannot_pay, kDay + 3, kAway, "Sorry, but I can't pay at the moment. I may be able to pay later.", Status::Failed, 0,
         0},
        {parcel(), kDay + 3, kElsewhere, "That mission is not for this system.", Status::Active, 0, 0},
    };
    for (const auto& c : kCases) {
        State s;
        const std::uint32_t id = take(s, c.offer);
        auto outcome = s.settle(id, c.day, c.system);
        // The refused rows end here, since there is no outcome to read.
        if (c.status == Status::Active) {
            ASSERT_FALSE(outcome.ok());
            EXPECT_EQ(outcome.error().text, c.want);
            continue;
        }
        ASSERT_TRUE(outcome.ok()) << c.want;
        EXPECT_EQ(outcome->page.text, c.want);
        EXPECT_EQ(outcome->status, c.status);
        EXPECT_EQ(outcome->payment, c.payment);
        EXPECT_EQ(s.reputation, c.reputation) << c.want;
        EXPECT_EQ(s.missions[0].settled_day, c.day);
    }
    State s;
    // Both calls look the id up first and refuse an unknown one with the same text.
    EXPECT_EQ(s.settle(4, kDay, kAway).error().text, "No such mission.");
    EXPECT_EQ(s.expire(4, kDay, kAway).error().text, "No such mission.");
}

TEST(MissionLifecycle, ReputationBounds) {
    State top;
    // Already at the upper bound, so the 1 earned by the delivery is dropped.
    top.reputation = 5;
    (void)top.settle(take(top, parcel()), kDay, kAway);
    EXPECT_EQ(top.reputation, 5);
    State bottom;
    // A failed passenger costs 2, which would give -129; the value stops at -128.
    bottom.reputation = -127;
    (void)bottom.expire(take(bottom, passenger()), kDay, kElsewhere);
    EXPECT_EQ(bottom.reputation, -128);
}

TEST(MissionLifecycle, TickOrderAcrossItsThreeLists) {
    State s;
    // Accepted 40 days back, the passenger and the kill were due on kDay - 12. The parcel from
    // yesterday still has 27 days and counts as a plain arrival.
    const std::uint32_t overdue = take(s, passenger(1, 5), kDay - 40);
    const std::uint32_t kill = take(s, removal(), kDay - 40);
    const std::uint32_t arrived = take(s, parcel(), kDay - 1);
    // All three missions are for this system, yet the two late ones are closed as late and only
    // the parcel is paid.
    const auto outcomes = s.tick(kDay, kAway);
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0].id, overdue);
    EXPECT_EQ(outcomes[0].status, Status::Failed);
    EXPECT_EQ(outcomes[1].id, kill);
    EXPECT_EQ(outcomes[1].status, Status::Expired);
    EXPECT_EQ(outcomes[2].id, arrived);
    EXPECT_EQ(outcomes[2].status, Status::Complete);
    EXPECT_EQ(s.reputation, -2);  // -2, -1, +1
}

TEST(MissionLifecycle, SweepCutsTheLists) {
    // One below the mission limit and exactly at the limits for log entries and pages, so a single
    // acceptance makes all three lists overflow.
    State s = orv_test::missions::sized_state(118, 256, 64);
    const std::uint32_t id = take(s, parcel());
    // The 119th mission triggers the cut down to the newest 59. Ids 1 to 60 go, which leaves 61 to
    // 119.
    ASSERT_EQ(s.missions.size(), 59u);
    EXPECT_EQ(s.missions.front().id, 61u);
    EXPECT_EQ(s.missions.back().id, id);
    // Log and pages lose just their oldest item, so "entry 1" and "page 1" move to the front.
    EXPECT_EQ(s.journal.size(), 256u);
    EXPECT_EQ(s.journal.front().text, "entry 1");
    EXPECT_EQ(s.pages.size(), 64u);
    EXPECT_EQ(s.pages.front().text, "page 1");
    EXPECT_TRUE(s.validate());

    // A script's delivery is cut the same way, so a save never holds 119.
    State script = orv_test::missions::sized_state(118, 0, 0);
    // add_script_delivery bypasses accept, so it has to apply the cut itself.
    const std::uint32_t delivery = script.add_script_delivery(7, 90, kAway, "Away", kDay + 9, 3, kDay, kHomeSystem, "Home");
    ASSERT_EQ(script.missions.size(), 59u);
    EXPECT_EQ(script.missions.back().id, delivery);
    // Unlike an accepted offer, a script's delivery writes no log entry.
    EXPECT_TRUE(script.journal.empty());
    EXPECT_TRUE(script.validate());
}

TEST(MissionLifecycle, ScriptDeliveries) {
    struct Case {
        std::uint32_t basic_data;
        Kind kind;
        std::uint8_t passengers;
    };
    // The kind is worked out from basic_data. 1 and 7 become passengers with one more than the
    // value, 2 and 8; 0 and 0x2000 are parcels without passengers.
    constexpr Case kCases[] = {{0, Kind::Parcel, 0}, {0x2000, Kind::Parcel, 0}, {1, Kind::Passenger, 2},
                               {7, Kind::Passenger, 8}};
    for (const auto& c : kCases) {
        State s;
        s.script_contracts.push_back({1, 2});
        s.add_script_delivery(c.basic_data, 90, kAway, "Away", kDay + 9, 3, kDay, kHomeSystem, "Home");
        const Mission& m = s.missions[0];
        EXPECT_EQ(m.kind, c.kind) << c.basic_data;
        EXPECT_EQ(m.passengers, c.passengers);
        EXPECT_EQ(m.code, 0);
        // The script gives the deadline as a day, not as a number of days to add.
        EXPECT_EQ(m.deadline_day, kDay + 9);
        EXPECT_EQ(m.status, Status::Active);
        // The player gets no message page for a delivery that a script adds.
        EXPECT_TRUE(s.pages.empty());
        EXPECT_TRUE(s.validate());
    }
}

TEST(MissionLifecycle, ScriptContracts) {
    State s;
    EXPECT_EQ(s.add_script_contract(9), 1);
    take(s, removal());                      // id 1
    take(s, strike(38999));                  // id 2
    s.script_contracts.push_back({3, 3});
    s.script_contracts.push_back({5, 4});
    s.add_script_delivery(0, 1, kAway, "Away", kDay, 0, kDay, kHomeSystem, "Home");  // a parcel does not count
    // The limit of six counts script contracts together with the active kill and strike missions:
    // three and two here. The new id is one above the largest script contract id, and mission ids
    // play no part in it.
    EXPECT_EQ(s.add_script_contract(11), 6);  // five held, the largest 5
    EXPECT_EQ(s.script_contracts.back(), (ScriptContract{6, 11}));
    // The list is now full, and -1 reports that nothing was added.
    EXPECT_EQ(s.add_script_contract(12), -1);
    // Frees one place but not the number: the next contract gets 7, one above the remaining 6.
    s.remove_script_contract(5);
    EXPECT_EQ(s.script_contracts.size(), 3u);
    EXPECT_EQ(s.add_script_contract(12), 7);

    State negative;
    // The search for the largest id starts from 0, so a negative id does not pull the next one
    // below 1.
    negative.script_contracts = {{-4, 1}};
    EXPECT_EQ(negative.add_script_contract(2), 1);
}

TEST(MissionLifecycle, ContractRows) {
    struct Case {
        Kind kind;
        std::uint16_t code;
        std::uint8_t side;
        const char* want;
    };
    // Sides 2 and 3 both name the Federal forces, and code 38999 uses shorter forms of both names.
    // A strike with side 0 and a kill contract for any side fall back to the plain "Kill" row
    // without a prefix.
    constexpr Case kCases[] = {
        {Kind::MilitaryStrike, 38997, 1, "IMPERIAL NAVY: Film secret plans, return to Home"},
        {Kind::MilitaryStrike, 38997, 3, "FED. MILITARY: Film secret plans, return to Home"},
        {Kind::MilitaryStrike, 38998, 2, "FED. MILITARY: Bomb secret plans, return to Home"},
        {Kind::MilitaryStrike, 38999, 1, "IMP. NAVY: Kill secret plans, return to Home"},
        {Kind::MilitaryStrike, 38999, 2, "FED. MIL.: Kill secret plans, return to Home"},
        {Kind::MilitaryStrike, 38998, 0, "Kill secret plans, return to Home"},
        {Kind::Assassination, 38943, 1, "Kill secret plans, return to Home"},
    };
    for (const auto& c : kCases) {
        // Only the fields that the row reads are set; the others keep their defaults.
        Mission m;
        m.kind = c.kind;
        m.code = c.code;
        m.side = c.side;
        m.cargo = "secret plans";
        m.origin_name = "Home";
        EXPECT_EQ(m.row_text(), c.want);
    }
}

TEST(MissionLifecycle, Ranks) {
    struct Case {
        std::uint32_t points;
        std::uint8_t rank;
        const char* name;
    };
    // Pairs such as 15 and 16 show that a rank starts exactly at its threshold. Anything from
    // 14641 up, including the largest value, stays at rank 8.
    constexpr Case kCases[] = {{0, 0, "Private"},      {1, 1, "Corporal"},   {15, 1, "Corporal"},
                               {16, 2, "Sergeant"},    {81, 3, "Sergeant-Major"}, {500, 4, "Major"},
                               {729, 5, "Colonel"},    {4096, 6, "Lieutenant"},   {6561, 7, "Lt. Commander"},
                               {14641, 8, "Captain"}, {0xFFFFFFFF, 8, "Captain"}};
    for (const auto& c : kCases) {
        EXPECT_EQ(rank_for(c.points), c.rank) << c.points;
        EXPECT_EQ(rank_name(c.rank), c.name);
    }
    // A rank past the table gets the last name instead of reading beyond the end.
    EXPECT_EQ(rank_name(200), "Captain");
}

TEST(MissionPages, PageText) {
    using bulletin::Var;
    // The values that the pages pick from: 450 fills the "$" amount, 2 the plain number, and
    // system 0x42 matches the destination passed below, so it prints as "Dest".
    const bulletin::Vars v =
        orv_test::missions::vars(Var::integer(450), Var::integer(2), Var::system(0x42), Var::seed(0), Var::integer(0));
    EXPECT_EQ(page_text(39210, v, 0x99, "Velmora", 0x42, "Dest"),
              "Excellent. $450 will be paid on arrival at the Dest system.");
    // A code without a text yields a marker with the code in hexadecimal, 39979 being 0x9c2b, so a
    // missing page is visible instead of blank.
    EXPECT_EQ(page_text(39979, v, 0x99, "Velmora", 0x42, "Dest"), "[mission page 0x9c2b]");
    EXPECT_EQ(page_text(40000, v, 0x99, "Velmora", 0x42, "Dest"), "[mission page 0x9c40]");
    // Names come out as "???": the page world has no name generator.
    EXPECT_EQ(page_text(39198, v, 0x99, "Velmora", 0x42, "Dest"),
              "I'm ??? and I need 2, but I won't deal with someone of your reputation.");
}

}  // namespace
}  // namespace orv_core::missions
