// Station offers, missions and hyperspace over days and systems on synthetic payloads:
// the developer start with a drive and a second station; offers on day 0 and day 3; a
// passenger advert negotiated (half now) and accepted; the military desk and a removal
// briefing; a two-leg route flown and its transit stepped to the arrival with the crossed
// days taken; the offers written to JSON and read back equal. A digest of what the
// scenario saw guards against regressions.
#include "orvane/navigation/navigator.hpp"

#include "orv_core/base/sha256.hpp"
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"
#include "orv_core/missions/negotiation.hpp"
#include "support/navigation/world_cache.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace orvane::navigation;
namespace missions = orv_core::missions;

// Written into the system table by scenario_cache. The digest at the end covers text built from
// system codes, so another value here changes it.
constexpr std::uint32_t kHandmade = 0x02A3D715;
// An index into nav.bodies. The test asserts that a station stands there before it asks for
// offers.
constexpr std::size_t kStation = 2;

// Builds the payloads that the whole scenario runs on. The posts, hulls and route all follow from
// these tables, so a change to a value here can move the digest even when the navigator is
// unchanged.
orv_test::navigation::Payloads scenario_cache() {
    orv_test::navigation::WorldCache w;
    w.systems.dos_u32(20496, kHandmade);
    w.galaxy.fill_density(255);
    // Every system populous enough for the military desk.
    for (std::uint32_t r = 0; r < 8; ++r) w.systems.default_record(r).population = 5;
    // Each drive class gets the same range factor and no fuel saving, so the class mounted later
    // does not limit the route through its factor. Only drive_word differs, and it holds the class
    // number.
    for (std::uint32_t c = 0; c < orv_core::sector::Tables::kDriveClasses; ++c)
        w.galaxy.drive(c, orv_core::sector::Drive{.range_factor = 10'000'000, .fuel_saving = 0, .third = 0,
                                                  .drive_word = static_cast<std::int32_t>(c)});
    return w.payloads();
}

// Flattens one station's offers into text for the digest: the day, then code/text for each post,
// then model.word for each hull. The separators and the order count as much as the values, because
// the digest is taken over the bytes.
std::string summary(const StationOffers& o) {
    std::string s = std::to_string(o.day) + ":";
    for (const auto& p : o.posts) s += std::to_string(p.code) + "/" + p.text + ";";
    for (const auto& h : o.hulls) s += std::to_string(h.model) + "." + std::to_string(h.word) + ";";
    return s;
}

// The steps share one navigator and build on each other: the day 0 offers must be read before the
// clock moves, and the route starts from the clock and the fuel that the earlier steps left.
TEST(OffersScenario, DaysMissionsAndARoute) {
    const auto cache = scenario_cache();
    auto made = Navigator::create(cache);
    ASSERT_TRUE(made.ok()) << made.error().text;
    Navigator nav = std::move(*made);
    ASSERT_EQ(nav.bodies[kStation].kind, Kind::Station);
    // A second station beside the first.
    Body second = nav.bodies[kStation];
    // The copy is complete before push_back, so a reallocation of bodies cannot touch it. Its own
    // name tells the two stations apart.
    second.name = "Second Ring";
    nav.bodies.push_back(second);
    const std::size_t second_station = nav.bodies.size() - 1;
    // The route needs both a drive and fuel: check_route plans with them, and the jump later takes
    // its fuel from this 500.
    nav.drive = Drive{.drive_class = 3, .value = 100};
    nav.fuel = 500;
    std::string seen;

    // Day 0, then day 3: the daily tick brings both stations forward.
    ASSERT_TRUE(nav.station_offers(cache, kStation).ok());
    ASSERT_TRUE(nav.station_offers(cache, second_station).ok());
    // A copy, not a reference: the entry in nav.offers moves on to day 3, while day0 is needed
    // unchanged for the hand-made comparison and for the JSON round trip.
    const StationOffers day0 = nav.offers.at({.code = nav.system_code(), .station = kStation});
    seen += summary(day0) + "|" + summary(nav.offers.at({.code = nav.system_code(), .station = second_station}));
    // Three whole days forward, so tick_days must report exactly three days, one for each midnight
    // crossed.
    nav.clock += 3 * kDaySeconds;
    const auto ticks = nav.tick_days(cache);
    ASSERT_EQ(ticks.size(), 3u);
    // Brings the day 0 copy straight to day 3, without the navigator's tick. The hulls must come
    // out the same both ways; the posts are not compared.
    StationOffers by_hand = day0;
    by_hand.bring_to(3, nullptr);
    const StationOffers& day3 = **nav.station_offers(cache, kStation);
    EXPECT_EQ(day3.day, 3u);
    EXPECT_EQ(day3.hulls, by_hand.hulls);
    seen += "|" + summary(day3);

    // A passenger advert, negotiated for half now and accepted.
    std::optional<missions::Offer> passage;
    std::size_t post = 0;
    // The increment still runs after the pass that finds the advert. If it is post 4, the loop
    // ends with post at 5, and the --post below takes it back to 4.
    for (; post < day3.posts.size() && !passage; ++post) {
        auto offer = nav.mission_offer(cache, kStation, post);
        ASSERT_TRUE(offer.ok());
        // Two layers: the outer result says whether the lookup worked, the inner optional whether
        // this post carries a mission at all. A post without one is passed over, not treated as a
        // failure.
        if (*offer && (*offer)->kind == missions::Kind::Passenger) passage = *offer;
    }
    // Without a passenger advert the block is skipped and adds nothing to seen, so whether it ran
    // shows in the digest.
    if (passage) {
        --post;
        const std::string origin = nav.entries[nav.system_index].name;
        auto talk = missions::Negotiation::open(*passage, post, false);
        seen += "|" + talk.intro(nav.system_code(), origin);
        const auto answer = talk.respond(missions::kReplyHalfNow, 2, nav.system_code(), origin);
        EXPECT_EQ(answer.kind, missions::Reply::Kind::Answer);
        const missions::Deal deal = talk.acceptance();
        EXPECT_EQ(deal.advance, passage->reward / 2);
        // The mission book stands apart from the navigator: accepting the page does not take the
        // advert off the board here, so clear_post is called separately.
        missions::State book;
        ASSERT_TRUE(book.accept_page(deal.offer, nav.today(), nav.system_code(), origin,
                                     talk.acceptance_text(nav.system_code(), origin))
                        .ok());
        // Counted before clear_post, which must remove exactly one post from the stored offers.
        const std::size_t before = day3.posts.size();
        ASSERT_TRUE(nav.clear_post(cache, kStation, post).ok());
        EXPECT_EQ(nav.offers.at({.code = nav.system_code(), .station = kStation}).posts.size(), before - 1);
        seen += "|" + talk.acceptance_text(nav.system_code(), origin);
    }

    // The military desk and a removal briefing.
    const auto desk = nav.military_offers(cache, kStation, 2000);
    ASSERT_TRUE(desk.ok()) << desk.error().text;
    // An empty desk stops the test here with a clear message, rather than as a digest that does
    // not match.
    ASSERT_FALSE(desk->empty());
    for (const auto& o : *desk) seen += "|" + o.text;
    // Filled in by hand rather than drawn from the posts, so the briefing's outcome depends on
    // known fields and on the career value below.
    missions::Offer removal;
    removal.kind = missions::Kind::Assassination;
    removal.code = missions::kFirstRemovalAdvert;
    removal.destination = nav.entries[0].code;  // the target leaves from this system's station
    removal.destination_name = nav.entries[0].name;
    removal.cargo = "Mr Quillon of Brask Corp.";
    removal.reward = 9000;
    removal.seed = 65535;
    removal.side = 1;
    // One below the value at which this removal is given out. 20,478 is refused with a single row
    // of text; 20,479 a few lines down gets the full briefing.
    nav.career.ostrel = 20'478;
    const DialogWords words{.day = nav.today(), .date = nav.today() + 9, .post = 1};
    const auto refused = nav.removal_briefing(cache, kStation, removal, words, nullptr);
    ASSERT_TRUE(refused.ok()) << refused.error().text;
    EXPECT_TRUE(refused->refused);
    EXPECT_EQ(refused->rows().size(), 1u);
    nav.career.ostrel = 20'479;
    const auto briefing = nav.removal_briefing(cache, kStation, removal, words, nullptr);
    ASSERT_TRUE(briefing.ok());
    EXPECT_FALSE(briefing->refused);
    EXPECT_EQ(briefing->place, nav.bodies[kStation].name);
    EXPECT_EQ(briefing->ship, "Trader");
    EXPECT_EQ(briefing->date, words.date);
    seen += "|" + briefing->text + "|" + briefing->place + "|" + std::to_string(briefing->refused);

    // A two-leg route to two test systems.
    const std::vector<RouteLeg> legs = {RouteLeg{.code = nav.entries[1].code, .position = *nav.system_position(1)},
                                        RouteLeg{.code = nav.entries[2].code, .position = *nav.system_position(2)}};
    const auto check = nav.check_route(legs);
    // The streamed message is evaluated only when the assertion fails. With a RouteCheck in the
    // variant, the std::get in it would throw.
    ASSERT_TRUE(std::holds_alternative<RouteCheck>(check)) << std::get<RouteProblem>(check).text();
    // Empties the list so that take_crossed_days counts only the days that pass during the
    // transit.
    nav.crossed.clear();
    const std::int32_t fuel_before = nav.fuel;
    const auto jumped = nav.hyperspace_route(cache, legs, 0);
    ASSERT_TRUE(jumped.ok()) << jumped.error().text;
    // A misjump may end elsewhere and burn another amount, so the destination and the planned fuel
    // are checked only without one. The subtraction from the tank below holds in both cases.
    if (jumped->misjump == kNoMisjump) {
        EXPECT_EQ(nav.system_code(), nav.entries[2].code);
        EXPECT_EQ(jumped->fuel, std::get<RouteCheck>(check).fuel_used);
    }
    EXPECT_EQ(nav.fuel, fuel_before - jumped->fuel);
    ASSERT_TRUE(nav.transit);
    const double clock_before = nav.clock;
    // The cap on frames turns a transit that never arrives into a failure instead of an endless
    // loop. The transit is still set after arrival, since its total is read below.
    int frames = 0;
    while (!nav.transit_step(cache, 0.02)) ASSERT_LT(++frames, 100'000);
    EXPECT_NEAR(nav.clock - clock_before, nav.transit->total, 1e-3);
    const auto days = nav.take_crossed_days();
    // The clock stood in day 3 before the jump, so the days crossed are the final day number less
    // 3: arriving during day 5 gives 5 - 3 = 2.
    EXPECT_EQ(days.size(), static_cast<std::size_t>(std::floor(nav.clock / kDaySeconds)) - 3);
    seen += "|" + std::to_string(jumped->distance) + "/" + std::to_string(jumped->fuel) + "/" +
            std::to_string(jumped->misjump) + "/" + std::to_string(days.size());

    // The offers to JSON and back.
    orv_core::json::Writer w(orv_core::json::Writer::Style::Compact);
    day0.write_json(w);
    // The reader must rebuild an equal value from the compact text, so a field that is compared
    // but not written would show up here.
    const auto back = orv_core::json::read_document<StationOffers>(
        *w.text(), [](orv_core::json::Reader& r) { return StationOffers::read_json(r); });
    ASSERT_TRUE(back.ok()) << back.error().text;
    EXPECT_EQ(*back, day0);

    // The digest is taken over the bytes of seen. On a mismatch the whole text is printed, so it
    // can be compared piece by piece with an earlier run.
    const std::vector<std::uint8_t> bytes(seen.begin(), seen.end());
    EXPECT_EQ(orv_core::sha256::hex(bytes), "1c8c250897889a2d3ae257f09efe0aace98d038611348ec149230e189ce8ce0b")
        << seen;
}

}  // namespace
