// New games on the synthetic installation's own cache, as the game's test variant makes
// them: each start type's port, a commander on each start ship, and a market with goods at
// type 3's start station.
#include "orvane/navigation/navigator.hpp"

#include "orv_content/cache/archive.hpp"
#include "orv_content/cache/asset_lookup.hpp"
#include "orvane/boot/new_commander.hpp"
#include "orvane/boot/ship_stats.hpp"
#include "support/install/installation_cache.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace orvane::navigation;
using orv_test::exe::Release;

const orv_content::VerifiedCache& synthetic_cache() {
    static const orv_content::VerifiedCache cache = [] {
        const auto& archive = orv_test::install::installation_cache(Release::Floppy);
        EXPECT_TRUE(archive.ok()) << archive.error().text;
        auto read = orv_content::read(*archive);
        EXPECT_TRUE(read.ok()) << read.error().text;
        return std::move(read).value();
    }();
    return cache;
}

TEST(SyntheticStart, EveryStartType) {
    const orv_content::VerifiedCache& cache = synthetic_cache();
    const orv_content::CacheLookup lookup(cache);
    struct Case {
        std::uint8_t type;
        std::uint32_t slot;  // the port docked at; 0: the start fails
        std::uint32_t ship;
        std::uint16_t hull;  // 4 x the ship's mass
    };
    constexpr Case kCases[] = {
        {0, 106, 31, 240}, {1, 0, 0, 0}, {2, 95, 23, 180}, {3, 112, 38, 144}, {4, 106, 31, 240}, {5, 106, 31, 240},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        const auto nav = Navigator::for_new_game(lookup, c.type);
        if (c.slot == 0) {
            // The one hand-made layout known puts type 1's station in slot 112.
            ASSERT_FALSE(nav.ok());
            EXPECT_TRUE(nav.error().text.ends_with(" has no starport in slot 0x6e")) << nav.error().text;
            continue;
        }
        ASSERT_TRUE(nav.ok()) << nav.error().text;
        ASSERT_TRUE(nav->docked.has_value());
        EXPECT_EQ(nav->bodies[*nav->docked].slot, c.slot);
        ASSERT_TRUE(nav->new_game.has_value());
        EXPECT_EQ(nav->new_game->ship, c.ship);
        const auto stats = orvane::boot::ship_stats(cache, c.ship);
        ASSERT_TRUE(stats.ok()) << stats.error().text;
        EXPECT_EQ(static_cast<std::uint16_t>((stats->mass & 0x3FFF) * 4), c.hull);
        const auto made = orvane::boot::new_commander(cache, *nav);
        ASSERT_TRUE(made.ok()) << made.error().text;
        EXPECT_EQ(made->first.ship, c.ship);
    }
    // The default flight record's ship has statistics too.
    EXPECT_TRUE(orvane::boot::ship_stats(cache, 20).ok());
}

TEST(SyntheticStart, AMarketWithGoodsAtTheStartStation) {
    const orv_content::VerifiedCache& cache = synthetic_cache();
    const orv_content::CacheLookup lookup(cache);
    auto nav = Navigator::for_new_game(lookup, 3);
    ASSERT_TRUE(nav.ok()) << nav.error().text;
    const auto market = nav->market(lookup, *nav->docked);
    ASSERT_TRUE(market.ok()) << market.error().text;
    const auto offered = std::count_if(market->goods.begin(), market->goods.end(),
                                       [](const auto& g) { return g.availability > 0 && g.price > 0; });
    EXPECT_GE(offered, 3);
}

}  // namespace
