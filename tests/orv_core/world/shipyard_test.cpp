/*
 * Checks the ship model records, the model lists, trade-in prices and the random stock of a
 * shipyard. Records and prices are compared with fixed rows. For stock and daily, Replay repeats
 * the rules one draw at a time from the same seed, and both the hulls and the final random state
 * must agree. Comparing the state catches a draw that is missing or extra even when the resulting
 * hulls happen to match.
 */
#include "orv_core/world/shipyard.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace orv_core::shipyard {
namespace {

TEST(Shipyard, TellingRecords) {
    struct Case {
        std::uint32_t model;
        const char* name;
        std::uint32_t price;
        std::uint16_t trade, stat_a;
        std::int32_t stat_b_low, stat_b_high;
        std::uint16_t stat_c, drive_word;
    };
    // stat_b is given in halves and packed as low | high << 16. The low byte of drive_word is the
    // drive class, so 258 (0x102) means class 2 and 515 (0x203) class 3.
    constexpr Case kCases[] = {
        {14, "Escape Capsule", 11000, 11, 5, 4, 40, 0, 1},
        {26, "Hornet", 44000, 44, 33, 25, 150, 0, 258},
        {38, "Vudod Av IZO", 124000, 124, 100, 80, 150, 4, 515},
        {69, "Videveze Transporter", 15001000, 15001, 15000, 14920, 500, 0, 14},
        {71, "Long-range Cruiser", 16110000, 16110, 16000, 15000, 100, 0, 258},
    };
    for (const auto& c : kCases) {
        const auto r = model(c.model);
        ASSERT_TRUE(r.has_value()) << c.model;
        EXPECT_EQ(r->name, c.name);
        EXPECT_EQ(r->model, c.model);
        EXPECT_EQ(r->price, c.price);
        EXPECT_EQ(r->trade_value, c.trade);
        EXPECT_EQ(r->stat_a, c.stat_a);
        EXPECT_EQ(r->stat_b, c.stat_b_low | (c.stat_b_high << 16));
        EXPECT_EQ(r->stat_c, c.stat_c);
        EXPECT_EQ(r->drive_word, c.drive_word);
        EXPECT_FALSE(r->stand_in);
    }
}

TEST(Shipyard, ModelTable) {
    ASSERT_EQ(models().size(), 58u);
    EXPECT_FALSE(model(13).has_value());
    EXPECT_FALSE(model(72).has_value());
    EXPECT_EQ(model(48)->name, "Cyclone ");  // with its trailing space
    for (std::uint32_t m : {17u, 49u, 50u, 51u, 52u, 63u}) EXPECT_EQ(model(m)->name, "Unknown") << m;
    EXPECT_EQ(model(15)->name, "Interplanetary Shuttle");
    EXPECT_EQ(model(70)->name, "Vuri Zore Vorived");
    // All records follow the telling records' rules; only those five are not stand-ins.
    std::size_t known = 0;
    for (std::size_t i = 0; i < models().size(); ++i) {
        const ModelRecord& r = models()[i];
        EXPECT_EQ(r.model, kFirstModel + i);
        EXPECT_EQ(r.trade_value, r.price / 1000) << r.model;
        EXPECT_LE(r.drive_word & 0xFF, 14) << r.model;
        if (!r.stand_in) ++known;
    }
    EXPECT_EQ(known, 5u);
}

TEST(Shipyard, ListsAndDriveValues) {
    // Lists 0 to 9 form pairs for the shipyard classes 0 to 4, first list 2k and second list 2k +
    // 1. List 13 holds the two small craft, 15 and 18, that craft_roll picks from.
    constexpr std::size_t kLengths[] = {9, 18, 10, 8, 12, 16, 23, 27, 11, 12, 15, 24, 10, 2, 4, 3, 20, 12, 1};
    for (std::size_t i = 0; i < kListCount; ++i) EXPECT_EQ(model_list(i).size(), kLengths[i]) << i;
    EXPECT_TRUE(model_list(19).empty());
    EXPECT_EQ(model_list(13)[0], 15);
    EXPECT_EQ(model_list(13)[1], 18);
    EXPECT_EQ(model_list(7)[26], 68);
    for (std::size_t i = 0; i < kListCount; ++i)
        for (auto m : model_list(i)) EXPECT_TRUE(model(m).has_value()) << m;

    // Indexed by drive class. A class past 14 counts as 0, the same as class 0.
    constexpr std::uint32_t kValues[] = {0, 5, 8, 15, 30, 60, 120, 240, 480, 950, 25, 50, 100, 250, 0};
    for (std::uint32_t c = 0; c < 15; ++c) EXPECT_EQ(drive_value(c), kValues[c]) << c;
    EXPECT_EQ(drive_value(15), 0u);
}

TEST(Shipyard, OfferRows) {
    struct Case {
        const char* what;
        std::uint32_t hull, player;
        bool has_drive;
        std::uint32_t drive_class;
        std::uint32_t want_allowance;
        std::int64_t want_price;
    };
    // The allowance is 950 times the trade value, after swapping the standard drive's value for
    // the fitted one: 950 * (15 + 44 - 8) = 48450. Without has_drive the class is ignored and the
    // standard drive is assumed. The price is the hull's price less the allowance and may be
    // negative, so it needs a signed type.
    constexpr Case kCases[] = {
        // The Hornet's trade value 44 with its standard drive: 950 x 44.
        {"a Hornet for a Hornet", 26, 26, false, 0, 41800, 2200},
        {"the standard drive fitted", 26, 26, true, 2, 41800, 2200},
        {"a better drive fitted", 26, 26, true, 3, 48450, -4450},   // 15 + 44 - 8
        {"no drive fitted", 26, 26, true, 0, 34200, 9800},          // 0 + 44 - 8
        {"a drive class above 14", 26, 26, true, 15, 34200, 9800},
        {"no record for the player's ship", 26, 5, true, 3, 0, 44000},
        {"a cruiser for a capsule", 14, 71, false, 0, 15304500, 11000 - 15304500},
    };
    for (const auto& c : kCases) {
        const auto r = row(c.hull, c.player, c.has_drive, c.drive_class, 0x1234);
        ASSERT_TRUE(r.has_value()) << c.what;
        EXPECT_EQ(r->allowance, c.want_allowance) << c.what;
        EXPECT_EQ(r->price, c.want_price) << c.what;
    }
    const auto hornet = *row(26, 26, false, 0, 0x1234);
    EXPECT_EQ(hornet, (Hull{"Hornet", 2200, 26, 44000, 41800, 25, 33, 0, 0x1234, 258}));
    EXPECT_FALSE(row(13, 26, false, 0, 0).has_value());
    EXPECT_FALSE(row(72, 26, false, 0, 0).has_value());
}

// The stock rules written out draw by draw, to check the rolls, lists and caps.
struct Replay {
    RandomState state;
    Stock stock;

    // Every random number goes through here, so the order of calls is itself part of what is
    // checked.
    std::uint32_t draw() { return state.pick_step(); }
    void roll(std::span<const std::uint8_t> list) {
        // Scales a 16-bit draw to an index below the list size; for 9 entries a draw of 0x8000
        // gives 4. An empty list must not reach this line.
        const std::uint32_t m = list[(draw() * list.size()) >> 16];
        const std::uint32_t keep = draw();
        // The top three bits all set, one chance in eight, drop the hull. The first two draws are
        // spent by then, but the third is taken only when a hull is added, so a full stock uses
        // two draws per roll.
        if ((keep >> 13) == 7 || stock.size() == 13) return;
        stock.push_back({m, static_cast<std::uint16_t>(draw())});
    }
    void craft_roll() {
        const std::uint32_t m = (draw() & 0x8000) ? 18 : 15;
        const std::uint32_t keep = draw();
        if ((keep >> 13) == 7 || stock.size() == 13) return;
        stock.push_back({m, static_cast<std::uint16_t>(draw())});
    }
    // Gives the usable front part of the second list, rounded down: 27 entries with quarters 1
    // leave 6. From 4 quarters up the whole list counts, and 0 leaves nothing.
    static std::size_t second_length(std::uint32_t k, std::uint32_t quarters) {
        const std::size_t n = model_list(2 * k + 1).size();
        return quarters <= 3 ? (n * quarters) >> 2 : n;
    }
};

TEST(Shipyard, Stock) {
    struct Case {
        std::uint32_t shipyard_class, quarters, rounds1, rounds2, craft;
    };
    constexpr Case kCases[] = {
        {0, 4, 0, 0, 0}, {1, 2, 1, 1, 5}, {2, 3, 2, 0, 9}, {3, 1, 0, 2, 1}, {4, 0, 1, 3, 0}, {9, 4, 1, 1, 2},
        {0, 4, 10, 10, 4},  // many rolls: the stock fills up
    };
    for (const auto& c : kCases) {
        const RandomState seed{0x1234 + c.rounds1, 0xABCDEF + c.craft};
        Replay want{seed, {}};
        const std::uint32_t k = std::min(c.shipyard_class, 4u);
        // One craft roll for craft 0 to 4, two for 5 to 8, three for 9. They come before the list
        // rolls, so craft get their places first when the stock fills up.
        for (std::uint32_t i = 0; i < ((std::max(c.craft, 1u) - 1) >> 2) + 1; ++i) want.craft_roll();
        for (std::uint32_t i = 0; i < 3 * c.rounds1 + 1; ++i) want.roll(model_list(2 * k));
        const std::size_t n = Replay::second_length(k, c.quarters);
        if (n != 0)
            for (std::uint32_t i = 0; i < 3 * c.rounds2 + 1; ++i) want.roll(model_list(2 * k + 1).first(n));

        RandomState s = seed;
        const Stock got = stock(s, c.shipyard_class, c.quarters, c.rounds1, c.rounds2, c.craft);
        EXPECT_EQ(got, want.stock) << c.shipyard_class << " " << c.quarters;
        EXPECT_EQ(s, want.state) << c.shipyard_class << " " << c.quarters;
        EXPECT_LE(got.size(), kMaxHulls);
    }

    // Once 13 hulls are held, rolls still take their model and keep draws.
    RandomState full{77, 88};
    const Stock s13 = stock(full, 0, 4, 20, 0, 0);
    ASSERT_EQ(s13.size(), 13u);
    // quarters 0 makes the second list unusable: rounds2 changes nothing.
    RandomState a{5, 5};
    RandomState b{5, 5};
    EXPECT_EQ(stock(a, 1, 0, 1, 0, 0), stock(b, 1, 0, 1, 7, 0));
    EXPECT_EQ(a, b);
    // 3 x rounds1 past 32 bits or equal to 0xFFFFFFFF: no rolls from the first list.
    RandomState c1{5, 5};
    RandomState c2{5, 5};
    // 3 * 0x55555555 is 0xFFFFFFFF, and adding 1 would wrap to 0 rolls; 3 * 0xFFFFFFFF no longer
    // fits 32 bits. With quarters 0 closing the second list too, only the single craft roll
    // remains.
    EXPECT_EQ(stock(c1, 1, 0, 0x55555555, 0, 0), stock(c2, 1, 0, 0xFFFFFFFF, 0, 0));
    EXPECT_EQ(c1, c2);
    RandomState c3{5, 5};
    Replay only_craft{{5, 5}, {}};
    only_craft.craft_roll();
    EXPECT_EQ(stock(c3, 1, 0, 0x55555555, 0, 0), only_craft.stock);
    EXPECT_EQ(c3, only_craft.state);
}

TEST(Shipyard, Daily) {
    struct Case {
        std::uint32_t shipyard_class, quarters, chance1, chance2, craft;
    };
    constexpr Case kCases[] = {
        {0, 4, 9, 9, 27}, {1, 0, 9, 9, 0}, {4, 2, 0, 9, 27}, {7, 4, 5, 5, 13},
    };
    const Stock start = {{26, 1}, {28, 2}, {30, 3}};
    for (const auto& c : kCases) {
        for (std::uint32_t salt = 0; salt < 20; ++salt) {
            const RandomState seed{salt * 0x9E3779B9u, 0x5555 + salt};
            Replay want{seed, start};
            const std::uint32_t k = std::min(c.shipyard_class, 4u);
            // The chance of losing the oldest hull grows with the stock: 3 in 14 here, 13 in 14
            // when full, none when empty. Removal comes before the additions, so it can free a
            // place for them.
            if (((want.draw() * 14) >> 16) < want.stock.size()) want.stock.erase(want.stock.begin());
            if (((want.draw() * 9) >> 16) < c.chance1) want.roll(model_list(2 * k));
            const std::size_t n = Replay::second_length(k, c.quarters);
            // The decision draw comes first in the condition, so it is spent even when the second
            // list is unusable.
            if (((want.draw() * 9) >> 16) < c.chance2 && n != 0) want.roll(model_list(2 * k + 1).first(n));
            if (((want.draw() * 27) >> 16) < c.craft) want.craft_roll();

            Stock got = start;
            RandomState s = seed;
            daily(got, s, c.shipyard_class, c.quarters, c.chance1, c.chance2, c.craft);
            EXPECT_EQ(got, want.stock) << c.shipyard_class << " " << salt;
            EXPECT_EQ(s, want.state) << c.shipyard_class << " " << salt;
        }
    }
    // With quarters 0 and no chances only the four decision draws are taken.
    Stock empty;
    RandomState s{1, 2};
    // A chance2 of 9 always passes its draw, yet quarters 0 leaves no list to roll from.
    daily(empty, s, 0, 0, 0, 9, 0);
    RandomState four{1, 2};
    for (int i = 0; i < 4; ++i) four.pick_step();
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(s, four);
}

}  // namespace
}  // namespace orv_core::shipyard
