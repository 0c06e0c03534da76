// New games at the start types that take a bay: the seat on the allocated bay's pad of the
// start port, the start's ship, cash, cargo and the DOS game's player bytes, on synthetic
// payloads that put a port in the slot each start names.
#include "orvane/navigation/navigator.hpp"

#include "orv_core/world/objects.hpp"
#include "orvane/navigation/entries.hpp"
#include "support/navigation/start_world.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace orvane::navigation;
using orv_test::navigation::Payloads;
using orv_test::navigation::kStart0;
using orv_test::navigation::kStart1;
using orv_test::navigation::kStart2;
using orv_test::navigation::kStart3;
using orv_test::navigation::start_world;

struct Start {
    std::uint8_t type;
    std::uint32_t code;
    std::uint32_t slot;
    Kind kind;
    std::uint32_t ship;
    std::int32_t cash;
    std::uint8_t player_state, player_index;
    std::uint16_t bay;
    std::int32_t cargo;  // the hull less 16 (type 0) or 13 (type 2), at least 0
};

TEST(NewGameStart, SeatOnTheAllocatedBay) {
    const Payloads cache = start_world().payloads();
    const auto records = cache.payload("base:model/records");
    const auto stats = cache.payload("base:ship/stats");
    const auto gameplay = cache.payload("base:gameplay/tables");
    ASSERT_TRUE(records && stats && gameplay);
    const orv_core::objects::Models models{.records = *records, .stats = *stats, .gameplay = *gameplay};

    const Start starts[] = {
        {0, kStart0, 106, Kind::Station, 31, 10000, 48, 87, 3, 24},
        {4, kStart0, 106, Kind::Station, 31, 10000, 48, 87, 3, 24},
        {5, kStart0, 106, Kind::Station, 31, 10000, 48, 87, 3, 24},
        {2, kStart2, 95, Kind::Starport, 23, 1000, 48, 61, 5, 0},
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(static_cast<int>(s.type));
        const auto nav = Navigator::for_new_game(cache, s.type);
        ASSERT_TRUE(nav.ok()) << nav.error().text;
        EXPECT_EQ(nav->entries[nav->system_index].code, s.code);
        ASSERT_TRUE(nav->docked.has_value());
        const Body& port = nav->bodies[*nav->docked];
        EXPECT_EQ(port.slot, s.slot);
        EXPECT_EQ(port.kind, s.kind);
        ASSERT_TRUE(nav->new_game.has_value());
        const NewGameState& start = *nav->new_game;

        // The search runs from the top bay down: a fresh record gives its last bay.
        EXPECT_EQ(start.bay, s.bay);
        ASSERT_TRUE(nav->traffic.contains(*nav->docked));
        EXPECT_EQ(nav->traffic.at(*nav->docked).bay_of(kPlayerBayKey), std::optional<std::uint16_t>(s.bay));
        ASSERT_TRUE(nav->pads.has_value());
        // The pad offset for a ship as tall as its model's second radius.
        const auto info = models.info(s.ship);
        ASSERT_TRUE(info.has_value());
        const std::int64_t height = info->radii()[1];
        ASSERT_NE(height, info->radii()[0]) << "the two radii must differ to tell them apart";
        const auto offset = port.pad_offset(*nav->pads, start.bay, static_cast<std::int32_t>(height), false);
        ASSERT_TRUE(offset.ok()) << offset.error().text;
        ASSERT_NE(*offset, (Triple64{0, 0, 0}));
        EXPECT_EQ(start.seat, plus(port.position, *offset));
        const auto by_first = port.pad_offset(*nav->pads, start.bay, static_cast<std::int32_t>(info->radii()[0]), false);
        ASSERT_TRUE(by_first.ok());
        EXPECT_NE(start.seat, plus(port.position, *by_first)) << "the first radius would seat the ship elsewhere";
        EXPECT_EQ(nav->player_at, start.seat);

        EXPECT_EQ(start.ship, s.ship);
        EXPECT_EQ(start.cash, s.cash);
        EXPECT_EQ(start.cargo, s.cargo);
        EXPECT_EQ(start.acceleration, 994u);
        EXPECT_EQ(start.start_type, s.type);
        EXPECT_EQ(start.player_state, s.player_state);
        EXPECT_EQ(start.player_index, s.player_index);
        EXPECT_FALSE(start.bought);
        EXPECT_EQ(nav->clock, kStartClock);
        EXPECT_EQ(nav->legal.fines[1], 0u) << "only type 3 owes";
        EXPECT_EQ(nav->legal.fines[2], 0u);
    }
}

TEST(NewGameStart, EveryStartSystemOfTheTable) {
    const Payloads cache = start_world().payloads();
    struct Case {
        std::uint8_t type;
        std::uint32_t code;
        const char* failure;  // none: the start succeeds
    };
    const Case cases[] = {
        {0, kStart0, nullptr},
        {1, kStart1, " has no starport in slot 0x6e"},  // the hand-made station sits in slot 112
        {2, kStart2, nullptr},
        {3, kStart3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        const auto nav = Navigator::for_new_game(cache, c.type);
        if (c.failure != nullptr) {
            ASSERT_FALSE(nav.ok());
            EXPECT_TRUE(nav.error().text.ends_with(c.failure)) << nav.error().text;
            continue;
        }
        ASSERT_TRUE(nav.ok()) << nav.error().text;
        EXPECT_EQ(nav->entries[nav->system_index].code, c.code);
    }
    // The hand-made system of type 1 is in the list all the same.
    const auto list = galaxy(cache);
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(list->front().code, kStart1);
    EXPECT_EQ((*list)[4].name, "Test-3");
    EXPECT_EQ((*list)[4].code, kStart2);
}

}  // namespace
