/*
 * Drives mission_action on a docked player and checks what choosing a row of the bulletin board, a
 * reply dialog, a briefing or the military list does to the dock, the player, the status line, the
 * log and the sounds. Desk joins the key rig to the offers world, and its tests set up, act on and
 * read back the one RunState the rig holds. A board row leads to a reply dialog and a military row
 * to a briefing, so a dialog must be open before one of its rows can be chosen. Taking the log or
 * the sounds empties them, so leftovers from the setup have to be taken before a check. The last
 * test goes through the key dispatch instead.
 */
#include "orvane/frame/keys/mission_dialogs.hpp"

#include "keys_rig.hpp"
#include "orv_core/missions/military.hpp"
#include "orv_core/missions/negotiation.hpp"
#include "orvane/scripts/queries.hpp"
#include "orvane/station/texts.hpp"
#include "support/missions/bulletin_builders.hpp"
#include "support/navigation/offers_world.hpp"
#include "support/saves/resumable_world.hpp"
#include "support/scripts/world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using orv_test::keys::Rig;
using orvane::RunState;
using orvane::docked::ActionKind;
using orvane::station::Screen;
namespace missions = orv_core::missions;
namespace nav_test = orv_test::navigation;

constexpr std::size_t kStation = 0;  // "Quent Ring" of the offers world

// The player docked at the offers world's station, the Bulletin screen open, with cabins
// for passengers; the mission rows run one at a time.
struct Desk {
    Rig rig;
    nav_test::OffersWorld world;
    const orv_content::AssetLookup* other = nullptr;  // answers instead of the offers world

    // When the rig is not ready the navigator stays unset, and nav() would then dereference an
    // empty optional. Each test therefore checks rig.ready() before it touches the desk.
    Desk() {
        if (!rig.ready()) return;
        s().navigator = world.navigator();
        nav().docked = kStation;
        s().player.mode = orvane::flight::Mode::Docked;
        s().player.loadout.cabins = 8;
        s().dock.open(Screen::Bulletin);
    }
    RunState& s() { return rig.state(); }
    orvane::navigation::Navigator& nav() { return *s().navigator; }

    // The station's board holds exactly these posts.
    void board(std::vector<orv_core::bulletin::Post> posts) {
        // The posts are written through the pointer into the offers the navigator keeps, so the
        // action and posts() later find them under the same station. A failed ASSERT leaves only
        // this function, and the test itself goes on.
        auto offers = nav().station_offers(world.cache, kStation);
        ASSERT_TRUE(offers.ok()) << offers.error().text;
        (*offers)->posts = std::move(posts);
    }
    // Called between the setup and the action under test, so that the exact comparisons of log and
    // sounds see that action alone.
    void quiet() {
        rig.take_log();
        rig.loop.take_sounds();
    }
    std::size_t posts() { return (*nav().station_offers(world.cache, kStation))->posts.size(); }

    // Runs one row action without any key: the frame is empty because the row is already chosen.
    // The result is true when the action is one of the mission kinds, even if the row is past the
    // end and nothing opens.
    bool act(ActionKind kind, std::size_t row) {
        const orvane::session::Frame frame = orv_test::app::key_frame({});
        const orvane::docked::Action action{.kind = kind, .row = row, .screen = {}, .buy = false, .text = {}};
        // A test that replaces the navigator must also point other at the cache that navigator was
        // made from, so that both describe the same world.
        return orvane::keys::mission_action(s(), rig.context(frame), other ? *other : world.cache, action);
    }

    // The row of the open dialog whose code is `code`.
    std::size_t reply_row(std::uint16_t code) {
        // Needs an open reply. EXPECT does not stop the test, so a missing code is reported and
        // the result is codes.size(), a row past the end, which the dialog treats as going back to
        // the board.
        const auto codes = s().dock.reply->codes();
        const auto at = std::find(codes.begin(), codes.end(), code);
        EXPECT_NE(at, codes.end()) << code;
        return static_cast<std::size_t>(at - codes.begin());
    }
    // The same lookup in the open briefing, with the same result past the end when the code is
    // missing.
    std::size_t briefing_row(std::uint16_t code) {
        const auto codes = s().dock.briefing->codes();
        const auto at = std::find(codes.begin(), codes.end(), code);
        EXPECT_NE(at, codes.end()) << code;
        return static_cast<std::size_t>(at - codes.begin());
    }
};

// These adverts differ only in their reward, which lets a test tell by the reward which post was
// opened.
orv_core::bulletin::Post passage(std::uint32_t reward) {
    return orv_test::missions::passage_post(reward, nav_test::kAway, 0x5A17, 0, 0);
}

// The generator's state and the n its draw gives (worked out by hand from the step
// t = a + b + rotl(b, 5), a' = rotl(t, 16), b' = rotl(b, 5); n = ((a' & 0xFFFF) x 9) >> 16).
struct DrawCase {
    std::uint32_t a, b;
    std::int32_t n;
    std::uint32_t next_a, next_b;
};
// In the first row rotl(b, 5) is 0x1C4BB29D and t wraps to 0x140714A6, so a' is 0x14A61407 and n
// is (0x1407 x 9) >> 16 = 46143 >> 16 = 0. In the last row 0xFD39 x 9 = 583425, which gives 8. The
// factor 9 on a 16-bit value keeps n within 0 to 8, and the table holds both ends.
constexpr DrawCase kDraws[] = {
    {0x0ED90475, 0xE8E25D94, 0, 0x14A61407, 0x1C4BB29D}, {0x269E0D37, 0x6513270E, 1, 0x16112E16, 0xA264E1CC},
    {0x6CAD4A26, 0x0F21DDB6, 3, 0xDE9D600A, 0xE43BB6C1}, {0x52E6B438, 0xF2A74DE4, 5, 0xBEBA9A77, 0x54E9BC9E},
    {0xF29D0DA9, 0x0FD630F1, 8, 0x5CBBFD39, 0xFAC61E21},
};

TEST(MissionDialogs, AdvertRefusesBelowMinusTheDraw) {
    Desk d;
    if (!d.rig.ready()) GTEST_SKIP() << "no synthetic cache";
    for (const DrawCase& c : kDraws) {
        // The two values on either side of the limit: with n = 3 a reputation of -3 is still heard
        // and -4 is refused.
        for (const std::int32_t reputation : {-c.n, -c.n - 1}) {
            // Set again for each reputation because the call advances the generator; otherwise the
            // second check would use a different n.
            d.nav().random = {c.a, c.b};
            d.s().player.missions.reputation = reputation;
            EXPECT_EQ(orvane::keys::advert_refuses(d.s()), reputation < -c.n) << c.n << " at " << reputation;
            // The draw is spent whether or not the advert refuses, and exactly once. A skipped or
            // second draw would shift the random numbers that follow it.
            EXPECT_EQ(d.nav().random, (orv_core::RandomState{c.next_a, c.next_b})) << c.n;
        }
    }
}

// Since n runs from 0 to 8, the limit -n lies between -8 and 0. Reputation 0 is never below it and
// -9 is below it for any draw, so the outcome here depends on the reputation alone.
TEST(MissionDialogs, ReputationZeroNeverRefusesMinusNineAlways) {
    Desk d;
    if (!d.rig.ready()) GTEST_SKIP() << "no synthetic cache";
    d.board({passage(900)});
    const std::string origin = "Velmora";
    for (const DrawCase& c : kDraws) {
        for (const std::int32_t reputation : {0, -9}) {
            // The previous round left the dock on the reply dialog, so the board has to be opened
            // again before its row is chosen.
            d.s().dock.open(Screen::Bulletin);
            d.nav().random = {c.a, c.b};
            d.s().player.missions.reputation = reputation;
            d.rig.loop.take_sounds();
            ASSERT_TRUE(d.act(ActionKind::BoardRow, 0));
            ASSERT_EQ(d.s().dock.screen, Screen::Reply);
            const missions::Negotiation& reply = *d.s().dock.reply;
            const bool refused = reputation < 0;
            EXPECT_EQ(reply.closed, refused) << c.n;
            // A refusal opens the reply dialog too, already closed and showing the refusal instead
            // of the introduction.
            const std::string text =
                refused ? reply.refusal(nav_test::kHome, origin) : reply.intro(nav_test::kHome, origin);
            EXPECT_EQ(d.s().status_line, text);
            EXPECT_EQ(d.rig.take_log(), (std::vector<std::pair<std::string, int>>{{text, 9}}));
            // Only a refusal is heard here; a dialog that opens for talks makes no sound.
            EXPECT_EQ(d.rig.loop.take_sounds(), refused ? std::vector<int>{3} : std::vector<int>{}) << c.n;
        }
    }
}

TEST(MissionDialogs, HalfNowPaysTenTimesHalfTheRewardAtOnce) {
    Desk d;
    if (!d.rig.ready()) GTEST_SKIP() << "no synthetic cache";
    // The passage stands behind another post, so its row is 1 and the dialog cannot pass by
    // working on the first post.
    d.board({orv_test::missions::removal_post(5000, nav_test::kAway, 0x11, "Mr Odrin Vale", 0), passage(900)});
    // A reputation above zero is never below -n, so the advert cannot refuse and the generator
    // needs no fixed state.
    d.s().player.missions.reputation = 5;
    d.s().player.credits = 1000;
    ASSERT_TRUE(d.act(ActionKind::BoardRow, 1));
    ASSERT_TRUE(d.s().dock.reply.has_value());
    // Half now has to be settled before the agreement: it puts 450 of the 900 into the advance
    // that the acceptance then uses. The row is looked up by code each time because an answer can
    // change the rows on offer.
    ASSERT_TRUE(d.act(ActionKind::ReplyRow, d.reply_row(missions::kReplyHalfNow)));
    ASSERT_EQ(d.s().dock.reply->acceptance().advance, 450u) << "the advertiser agreed to half now";
    d.quiet();
    ASSERT_TRUE(d.act(ActionKind::ReplyRow, d.reply_row(missions::kReplyAgreed)));
    // The reward counts in tens of credits: the advance of 450 pays 450 x 10 = 4500, while the
    // mission keeps its other 450 in the reward's own unit.
    EXPECT_EQ(d.s().player.credits, 1000u + 4500u);
    ASSERT_EQ(d.s().player.missions.missions.size(), 1u);
    EXPECT_EQ(d.s().player.missions.missions[0].reward, 450u) << "the rest is paid on arrival";
    EXPECT_EQ(d.posts(), 1u) << "the taken post leaves the board";
    const missions::Negotiation& reply = *d.s().dock.reply;
    EXPECT_TRUE(reply.closed);
    // The dialog stays on screen after the deal with a single row left, so the selection must be
    // back at 0 to point at a row that exists.
    EXPECT_EQ(reply.codes(), std::vector<std::uint16_t>{missions::kReplyHangUp});
    EXPECT_EQ(d.s().dock.selected, 0u);
    const std::string line = reply.acceptance_line(nav_test::kHome, "Velmora");
    EXPECT_EQ(d.s().status_line, line);
    EXPECT_EQ(d.rig.take_log(), (std::vector<std::pair<std::string, int>>{{line, 9}}));
    EXPECT_EQ(d.rig.loop.take_sounds(), std::vector<int>{3});
}

// A military contract of `code` for the briefing tests.
missions::Offer contract(std::uint16_t code) {
    missions::Offer o;
    o.code = code;
    // Any code but the delivery code makes a strike, so bombing, assassination and photograph
    // contracts all count towards the limit on strikes.
    o.kind = code == missions::kDeliveryCode ? missions::Kind::MilitaryDelivery : missions::Kind::MilitaryStrike;
    o.destination = nav_test::kAway;
    o.destination_name = "Tessaly";
    o.cargo = "a sealed crate of survey gear";
    o.reward = 3000;
    o.days = 12;
    o.seed = 0x77;
    o.side = 1;
    return o;
}

// Opens the dialog without going through the military list, so a test can brief any contract
// whether or not the station offers it.
void open_briefing(Desk& d, std::uint16_t code) {
    d.s().dock.open_briefing(missions::Briefing::open(contract(code), "Report to the duty officer.", d.nav().today(),
                                                      "Orrin Dock", "Trader", "OV-12"));
}

// A briefing words its acceptance with one of two codes. If neither is present, the second is
// returned and briefing_row then reports it as missing.
std::uint16_t accept_code(const missions::Briefing& b) {
    const auto codes = b.codes();
    const bool agreed = std::find(codes.begin(), codes.end(), missions::kBriefingAgreed) != codes.end();
    return agreed ? missions::kBriefingAgreed : missions::kBriefingTakeContract;
}

TEST(MissionDialogs, BriefingAcceptanceFitsOrRefuses) {
    enum class Want { Accepted, Bombing, ListFull };
    struct Case {
        const char* name;
        std::uint16_t code;
        std::size_t loaded;   // missile pylons loaded, from the first
        std::size_t strikes;  // active strike contracts held
        Want want;
    };
    // Six active strikes are the limit: with 5 held one more is accepted, with 6 it is refused,
    // and a delivery is not counted. A bombing contract also needs a free pylon. With six strikes
    // and ten loaded pylons both refusals apply, and the full list has to win.
    const Case cases[] = {
        {"bombing, ten pylons loaded", missions::kBombingCode, 10, 0, Want::Bombing},
        {"bombing, pylon 3 free", missions::kBombingCode, 3, 0, Want::Accepted},
        {"bombing, list full first", missions::kBombingCode, 10, 6, Want::ListFull},
        {"seventh strike", missions::kAssassinationCode, 0, 6, Want::ListFull},
        {"sixth strike", missions::kAssassinationCode, 0, 5, Want::Accepted},
        {"delivery beside six strikes", missions::kDeliveryCode, 0, 6, Want::Accepted},
        {"photographs", missions::kPhotographCode, 0, 0, Want::Accepted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d;
        if (!d.rig.ready()) GTEST_SKIP() << "no synthetic cache";
        auto& book = d.s().player.missions;
        for (std::size_t i = 0; i < c.strikes; ++i) {
            missions::Mission strike;
            strike.id = static_cast<std::uint32_t>(i + 1);
            strike.kind = missions::Kind::MilitaryStrike;
            strike.destination = nav_test::kFar;
            strike.reward = 100;
            strike.deadline_day = 40;
            book.missions.push_back(strike);
        }
        // The strikes were put into the book by hand with ids 1 to c.strikes, so the next id has
        // to follow them or the accepted contract would repeat one.
        book.next_id = static_cast<std::uint32_t>(c.strikes + 1);
        auto& pylons = d.s().player.loadout.missiles;
        for (std::size_t i = 0; i < c.loaded; ++i) pylons[i] = 0x81;
        // A copy of the whole player, whereas book and pylons are references into the live one. It
        // must be taken after the setup and before the action.
        const auto before = d.s().player;
        open_briefing(d, c.code);
        ASSERT_TRUE(d.act(ActionKind::BriefingRow, d.briefing_row(accept_code(*d.s().dock.briefing))));

        ASSERT_EQ(d.s().dock.screen, Screen::Briefing);
        const missions::Briefing& b = *d.s().dock.briefing;
        EXPECT_EQ(d.s().status_line, b.page);
        EXPECT_EQ(d.rig.take_log(), (std::vector<std::pair<std::string, int>>{{b.page, 9}}));
        if (c.want != Want::Accepted) {
            const std::string refusal =
                c.want == Want::Bombing ? missions::bombing_refusal() : missions::military_contract_full();
            EXPECT_EQ(b.page, refusal);
            EXPECT_FALSE(b.refused) << "a refusal leaves the briefing open";
            // A refused acceptance must leave no trace: neither a mission entry nor a change to
            // the loadout, and no sound.
            EXPECT_EQ(d.s().player.missions, before.missions);
            EXPECT_EQ(d.s().player.loadout, before.loadout);
            EXPECT_EQ(d.rig.loop.take_sounds(), std::vector<int>{});
            continue;
        }
        // The refused flag marks a closed briefing, so it is set after a successful acceptance and
        // stays false when the contract could not be taken.
        EXPECT_TRUE(b.refused) << "closed: only the way out remains";
        ASSERT_EQ(book.missions.size(), c.strikes + 1);
        EXPECT_EQ(book.missions.back().code, c.code);
        EXPECT_EQ(d.rig.loop.take_sounds(), std::vector<int>{3});
        // The expected loadout is the old one plus what the contract fits. With 3 pylons loaded
        // the bomb goes to index 3, the first free one; photographs set the strike gear bits;
        // other contracts add nothing. Comparing the whole loadout also catches a change anywhere
        // else.
        auto fitted = before.loadout;
        if (c.code == missions::kBombingCode) fitted.missiles[c.loaded] = 0x89;
        if (c.code == missions::kPhotographCode) fitted.general |= orvane::keys::kStrikeGear;
        EXPECT_EQ(d.s().player.loadout, fitted);
    }
}

TEST(MissionDialogs, GoingBackToTheBoardRefreshesItTheMissionListDoesNot) {
    struct Case {
        const char* name;
        bool reply;         // a reply dialog, else a delivery briefing
        std::uint16_t code;  // the code of the row chosen; 0: a row past the end
        Screen screen;
        bool refresh;
    };
    const Case cases[] = {
        {"reply row past the codes", true, 0, Screen::Bulletin, true},
        {"reply hang-up", true, missions::kReplyHangUp, Screen::Bulletin, true},
        {"briefing back to the list", false, missions::kBriefingBack, Screen::Military, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d;
        if (!d.rig.ready()) GTEST_SKIP() << "no synthetic cache";
        d.board({passage(700)});
        // 99 lies past the rows of the dialog and stays in use for the case with code 0.
        std::size_t row = 99;
        if (c.reply) {
            ASSERT_TRUE(d.act(ActionKind::BoardRow, 0));
            if (c.code != 0) row = d.reply_row(c.code);
        } else {
            open_briefing(d, missions::kDeliveryCode);
            row = d.briefing_row(c.code);
        }
        d.quiet();
        ASSERT_TRUE(d.act(c.reply ? ActionKind::ReplyRow : ActionKind::BriefingRow, row));
        EXPECT_EQ(d.s().dock.screen, c.screen);
        EXPECT_FALSE(d.s().dock.reply.has_value());
        EXPECT_FALSE(d.s().dock.briefing.has_value());
        // Only the way back to the bulletin board asks for a refresh; the military list is shown
        // again without one.
        EXPECT_EQ(d.s().docked_stage.board_refresh, c.refresh);
        if (c.screen == Screen::Bulletin) {
            EXPECT_EQ(d.s().status_line, "Please choose advertisement. Direct link will be made with advertiser.");
        } else {
            // The hint depends on the number of offers, asked for here with 0 points because this
            // test gives the player none.
            const auto offers = d.nav().military_offers(d.world.cache, kStation, 0);
            ASSERT_TRUE(offers.ok());
            EXPECT_EQ(d.s().status_line, orvane::station::hint(Screen::Military, offers->size(), 0));
        }
        // Going back changes the status line without writing to the log, unlike opening a dialog.
        EXPECT_EQ(d.rig.take_log(), (std::vector<std::pair<std::string, int>>{}));
    }
}

TEST(MissionDialogs, BoardRowsOpenTheirPosts) {
    orv_core::bulletin::Post polish;
    polish.code = 38900;
    polish.text = "Hull polish, half price this week.";
    orv_core::bulletin::Post navy;
    navy.code = 38951;
    navy.text = "The navy needs pilots.";
    struct Case {
        const char* name;
        std::size_t row;
        std::optional<std::int32_t> native;  // a scripts' menu on the Script screen with this native entry
        Screen screen;
        std::uint32_t reward;  // of the opened reply dialog
    };
    // The board holds passages of 700 and 800 with the navy's post between them. On the Script
    // screen the row counts menu entries: row 0 there is a native entry naming post 2, so the 800
    // advert must open, while reading the row as a post would open the 700 one. Row 3 is the first
    // past the three posts and leaves the board open.
    const Case cases[] = {
        {"a passage at its row", 2, std::nullopt, Screen::Reply, 800},
        {"a native script row names its post", 0, 2, Screen::Reply, 800},
        {"the navy's advert opens the desk", 1, std::nullopt, Screen::Military, 0},
        {"a row past the posts", 3, std::nullopt, Screen::Bulletin, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d;
        if (!d.rig.ready()) GTEST_SKIP() << "no synthetic cache";
        d.board({passage(700), navy, passage(800)});
        if (c.native) {
            d.s().player.scripts.emplace();
            d.s().player.scripts->engine.menu.entries = {orvane::scripts::native_entry(*c.native, 0)};
            d.s().dock.open(Screen::Script);
        }
        ASSERT_TRUE(d.act(ActionKind::BoardRow, c.row));
        EXPECT_EQ(d.s().dock.screen, c.screen);
        if (c.screen == Screen::Reply) {
            ASSERT_TRUE(d.s().dock.reply.has_value());
            EXPECT_EQ(d.s().dock.reply->offer.reward, c.reward);
            EXPECT_EQ(d.s().dock.reply->post, 2u);
        }
    }
}

TEST(MissionDialogs, MilitaryRowBriefsTheOffersNotHeld) {
    Desk d;
    if (!d.rig.ready()) GTEST_SKIP() << "no synthetic cache";
    // A world whose systems are all populous enough for the military desk.
    auto w = orv_test::saves::resumable_world();
    for (std::uint32_t r = 0; r < 8; ++r) w.systems.default_record(r).population = 5;
    // d.other points at this local, so it has to stay in scope for as long as the desk acts.
    const nav_test::Payloads cache = w.payloads();
    auto made = orvane::navigation::Navigator::create(cache);
    ASSERT_TRUE(made.ok()) << made.error().text;
    d.s().navigator = std::move(*made);
    d.other = &cache;
    const std::size_t station = orv_test::saves::kResumeStation;
    ASSERT_EQ(d.nav().docked, station);
    // The same 2000 points are passed to military_offers below, so that the expected list is the
    // one the action works with.
    d.s().player.missions.military_points = 2000;
    const auto offers = d.nav().military_offers(cache, station, 2000);
    ASSERT_TRUE(offers.ok()) << offers.error().text;
    ASSERT_GE(offers->size(), 2u);
    // The first offer taken today already: row 0 is the second offer.
    ASSERT_TRUE(d.s().player.missions.accept((*offers)[0], d.nav().today(), d.nav().system_code(), "Home").ok());
    d.s().dock.open(Screen::Military);
    d.quiet();
    ASSERT_TRUE(d.act(ActionKind::MilitaryRow, 0));
    ASSERT_EQ(d.s().dock.screen, Screen::Briefing);
    const missions::Briefing& b = *d.s().dock.briefing;
    EXPECT_EQ(b.offer, (*offers)[1]);
    EXPECT_EQ(d.s().status_line, b.page);
    EXPECT_EQ(d.rig.take_log(), (std::vector<std::pair<std::string, int>>{{b.page, 9}}));
    EXPECT_EQ(d.rig.loop.take_sounds(), std::vector<int>{1});

    // A row past the open offers does nothing.
    d.s().dock.open(Screen::Military);
    // One of the offers is held, so the open rows end at size - 2 and size - 1 is the first row
    // past them. With two offers only row 0 is open and row 1 does nothing.
    ASSERT_TRUE(d.act(ActionKind::MilitaryRow, offers->size() - 1));
    EXPECT_EQ(d.s().dock.screen, Screen::Military);
}

TEST(MissionDialogs, OtherActionsAreNotTheirs) {
    Desk d;
    if (!d.rig.ready()) GTEST_SKIP() << "no synthetic cache";
    const auto before = d.s().dock;
    // False tells the caller that the action is still to be handled, and the dock must then be
    // exactly as it was.
    EXPECT_FALSE(d.act(ActionKind::Launch, 0));
    EXPECT_FALSE(d.act(ActionKind::PayFine, 0));
    EXPECT_EQ(d.s().dock, before);
}

// The docked menu hands its mission rows to the dialogs: Key1 on the board of the small
// system's station opens the first advert's reply dialog.
TEST(MissionDialogs, TheDockedMenuHandsItsRowsOver) {
    Rig rig;
    if (!rig.ready()) GTEST_SKIP() << "no synthetic cache";
    RunState& s = rig.state();
    constexpr std::size_t kSmallStation = 2;
    s.player = orv_test::scripts::record();
    s.player.mode = orvane::flight::Mode::Docked;
    s.player.loadout.cabins = 8;
    s.navigator = orv_test::scripts::navigator();
    s.navigator->docked = kSmallStation;
    s.navigator->landed.reset();
    s.navigator->new_game.reset();
    const orv_content::CacheLookup cache(*s.cache);
    auto offers = s.navigator->station_offers(cache, kSmallStation);
    ASSERT_TRUE(offers.ok()) << offers.error().text;
    (*offers)->posts = {passage(650)};
    s.dock.open(Screen::Bulletin);
    rig.run(orv_test::app::key_frame({orvane::input::WindowKey::Key1}));
    ASSERT_EQ(s.dock.screen, Screen::Reply);
    EXPECT_EQ(s.dock.reply->offer.reward, 650u);
    // A single log line shows that the key press ran its row once.
    EXPECT_EQ(rig.take_log().size(), 1u);
}

}  // namespace
