// The navigator's answers through the dockside seam, on the synthetic world of the
// navigator's own tests: a trade changes the live market kept under the station's key.
#include "orvane/station/dockside.hpp"

#include "orvane/navigation/navigator.hpp"
#include "orvane/trade/trade.hpp"
#include "support/navigation/world_cache.hpp"
#include "support/player/records.hpp"

#include <gtest/gtest.h>

namespace orvane::station {
namespace {

constexpr std::uint32_t kHandmade = 0x02A3D715;
constexpr std::size_t kStation = 2;

orv_test::navigation::Payloads handmade_cache() {
    orv_test::navigation::WorldCache w;
    w.systems.dos_u32(20496, kHandmade);
    w.galaxy.fill_density(255);
    return w.payloads();
}

TEST(NavigatorDockside, ATradeStaysInTheLiveMarket) {
    const auto cache = handmade_cache();
    auto made = navigation::Navigator::create(cache);
    ASSERT_TRUE(made) << made.error().text;
    navigation::Navigator nav = std::move(*made);
    ASSERT_EQ(nav.docked, kStation);
    NavigatorDockside dock(nav);
    EXPECT_EQ(dock.docked(), kStation);

    const auto before = nav.market(cache, kStation);
    ASSERT_TRUE(before) << before.error().text;
    constexpr std::size_t kGood = 4;
    auto player = orv_test::player::fitted({.cargo = {{kGood, 2}}});
    player.credits = 1'000'000;
    const auto sold = trade::trade(dock, cache, player, kStation, kGood, false, 1);
    ASSERT_TRUE(sold) << sold.error().text;
    EXPECT_EQ(player.hold[kGood], 1);

    const auto after = nav.market(cache, kStation);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->goods[kGood].availability, before->goods[kGood].availability + 1);
    const auto rows = trade::listing_with(dock, cache, kStation, player, true);
    ASSERT_TRUE(rows) << rows.error().text;
    EXPECT_EQ(rows->at(kGood).stock, after->goods[kGood].availability);
}

TEST(NavigatorDockside, NewGameStateAndTheSting) {
    const auto cache = handmade_cache();
    auto made = navigation::Navigator::create(cache);
    ASSERT_TRUE(made) << made.error().text;
    navigation::Navigator nav = std::move(*made);
    NavigatorDockside dock(nav);
    EXPECT_EQ(dock.unbought_start(), std::nullopt);
    dock.mark_bought();  // no new game: nothing to mark
    EXPECT_FALSE(nav.new_game);

    nav.new_game = navigation::NewGameState{};
    nav.new_game->start_type = 3;
    nav.new_game->cargo = 25;
    EXPECT_EQ(dock.unbought_start(), 3);
    EXPECT_EQ(dock.hold(cache, 20), 25);  // the start's free cargo until a hull is bought
    dock.mark_bought();
    EXPECT_TRUE(nav.new_game->bought);
    EXPECT_EQ(dock.unbought_start(), std::nullopt);

    // The sting's fine is the one the Police screen asks for here.
    const trade::Sting sting = trade::police_sting(dock);
    EXPECT_EQ(nav.fine_here(), sting.fine_owed);
}

}  // namespace
}  // namespace orvane::station
