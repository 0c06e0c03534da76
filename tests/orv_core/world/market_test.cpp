/*
 * Pins down how market tables are parsed, the fixed-point price and supply arithmetic, and how a
 * market is generated and then blended from day to day. The pricing tests build a payload with
 * MarketTables, parse it with Tables::from_bytes and pass in an explicit RandomState, so the
 * expected numbers are exact. The generator's state is checked along with the results: a price
 * takes one step and an availability two, which makes 99 for 33 goods, and a change in that count
 * would shift the numbers drawn for the goods that follow.
 */
#include "orv_core/world/market.hpp"

#include "support/world/market_tables.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orv_core::market {
namespace {

using orv_test::world::MarketTables;

// Takes the state by value, so a test can work out where the generator should stand after some XOR
// steps and still use its starting state.
RandomState stepped(RandomState s, int steps) {
    for (int i = 0; i < steps; ++i) s.xor_step();
    return s;
}

TEST(MarketTables, Construction) {
    auto with_names = [](std::vector<std::string> names) {
        MarketTables t;
        t.names = std::move(names);
        return t.bytes();
    };
    std::vector<std::string> names37(37, "x");
    std::vector<std::string> names39(39, "x");
    std::vector<std::string> control(38, "x");
    control[5] = "a\tb";
    std::vector<std::string> high(38, "x");
    // Byte 127 sits in the last name, which shows that the check runs to the end of the list.
    high[37] = "\x7F";
    std::vector<std::string> empty_names(38, "");
    auto unterminated = MarketTables().bytes();
    // The default payload is accepted, so the one byte added after it, with no NUL behind it, is
    // what gets refused.
    unterminated.push_back('x');

    struct Case {
        const char* what;
        std::vector<std::uint8_t> payload;
        const char* want;  // nullptr: accepted
    };
    const Case kCases[] = {
        {"default", MarketTables().bytes(), nullptr},
        {"38 empty names", with_names(empty_names), nullptr},
        {"703 bytes", std::vector<std::uint8_t>(703, 0), "market tables are too short"},
        {"no names", std::vector<std::uint8_t>(704, 0), "market names are not 38 printable strings"},
        {"37 names", with_names(names37), "market names are not 38 printable strings"},
        {"39 names", with_names(names39), "market names are not 38 printable strings"},
        {"a tab", with_names(control), "market names are not 38 printable strings"},
        {"byte 127", with_names(high), "market names are not 38 printable strings"},
        {"not ending in a NUL", unterminated, "market names are not 38 printable strings"},
    };
    for (const auto& c : kCases) {
        auto t = Tables::from_bytes(c.payload);
        if (c.want == nullptr) {
            EXPECT_TRUE(t.ok()) << c.what << ": " << t.error().text;
        } else {
            // ASSERT ends the test here if the payload was accepted, so error() below is not asked
            // of a good result.
            ASSERT_FALSE(t.ok()) << c.what;
            EXPECT_EQ(t.error().text, c.want) << c.what;
        }
    }

    MarketTables m;
    m.goods[32] = {1, 2, 3, 4};
    const auto bytes = m.bytes();
    const Tables t = *Tables::from_bytes(bytes);
    EXPECT_EQ(t.name(0), "Good 0");
    EXPECT_EQ(t.name(37), "Good 37");
    // There are 38 names but 33 goods, so 37 is the last valid name and 32 the last valid good;
    // one past either gives no value instead of reading on.
    EXPECT_FALSE(t.name(38).has_value());
    ASSERT_TRUE(t.good(32).has_value());
    EXPECT_EQ(t.good(32)->availability_spread, 4);
    EXPECT_FALSE(t.good(33).has_value());
}

TEST(MarketTables, PriceAndAvailability) {
    MarketTables m;
    m.kind_factor[1] = 0x4000;  // kinds 1, 9 and 0x81: half the spread
    // The four values are base price, price spread, base availability and availability spread.
    // With half the spread, kind 1 starts from 1000 + 50 and 100 - 20; kind 9 starts from 1000 -
    // 50 and 100 + 20, hence a supply of 189 against 126.
    m.goods[0] = {1000, 100, 100, 40};
    m.goods[1] = {32767, 0, -100, 0};
    m.goods[2] = {40000, 0, 100, 0};
    m.goods[3] = {20000, 0, 100, 0};
    m.goods[4] = {1000, 100, 100, 0};
    m.price_population[9] = 0x10000;
    m.price_danger[7] = 0x4000;
    m.supply_population[9] = 0x10000;
    m.supply_danger[7] = 0x4000;
    const auto bytes = m.bytes();
    const Tables t = *Tables::from_bytes(bytes);

    struct Case {
        const char* what;
        std::uint32_t good, population, danger;
        std::uint8_t kind;
        RandomState state;
        std::int32_t want_price, want_availability;
    };
    // From (0, 0) the price's factor is 0x3E00 + 0x102 (the low bits of 0x7910A502).
    const Case kCases[] = {
        {"spread added to the price, taken from the supply", 0, 0, 0, 0x01, {0, 0}, 2067, 126},
        {"bit 3 reverses both", 0, 0, 0, 0x09, {0, 0}, 1870, 189},
        // Illegal: the price doubled, the supply an eighth.
        {"illegal good", 0, 0, 0, 0x81, {0, 0}, 4134, 15},
        {"a negative supply is 0", 1, 0, 0, 0x00, {0, 0}, 32259, 0},
        {"top price through the 0x7FFF0000 cap", 1, 0, 0, 0x00, {400, 0}, 32767, 0},
        {"q of 0x8000 or more", 2, 0, 0, 0x00, {0, 0}, 32259, 157},
        {"doubled rather than quadrupled", 3, 0, 0, 0x00, {0, 0}, 19689, 157},
        {"population 9 and danger 7 factors", 4, 9, 7, 0x00, {0, 0}, 1181, 157},
    };
    for (const auto& c : kCases) {
        // Price and availability each start from a fresh copy of the case's state, so the supplies
        // here are not those that follow a price draw in a generated market.
        RandomState p = c.state;
        auto price = t.price(c.good, c.population, c.danger, c.kind, p);
        ASSERT_TRUE(price.ok()) << c.what;
        EXPECT_EQ(*price, c.want_price) << c.what;
        // The count is the same for the capped and illegal cases, so the draws do not depend on
        // the kind of good.
        EXPECT_EQ(p, stepped(c.state, 1)) << c.what;
        RandomState a = c.state;
        auto availability = t.availability(c.good, c.population, c.danger, c.kind, a);
        ASSERT_TRUE(availability.ok()) << c.what;
        EXPECT_EQ(*availability, c.want_availability) << c.what;
        EXPECT_EQ(a, stepped(c.state, 2)) << c.what;
    }
}

TEST(MarketTables, LevelsOutsideTheTables) {
    const auto bytes = MarketTables().bytes();
    const Tables t = *Tables::from_bytes(bytes);
    struct Case {
        std::uint32_t good, population, danger;
        const char* want;
    };
    // When population and danger are both out of range the message names the population, so that
    // one is checked first.
    const Case kCases[] = {
        {0, 10, 0, "population 10 is outside the market tables"},
        {0, 0, 8, "danger 8 is outside the market tables"},
        {0, 10, 8, "population 10 is outside the market tables"},
        {33, 0, 0, "good 33 is outside the market tables"},
    };
    for (const auto& c : kCases) {
        RandomState s{1, 2};
        auto p = t.price(c.good, c.population, c.danger, 0, s);
        ASSERT_FALSE(p.ok());
        EXPECT_EQ(p.error().text, c.want);
        auto a = t.availability(c.good, c.population, c.danger, 0, s);
        ASSERT_FALSE(a.ok());
        EXPECT_EQ(a.error().text, c.want);
        EXPECT_EQ(s, (RandomState{1, 2}));  // refused before any step

        const std::array<std::uint8_t, 33> kinds{};
        auto m = Market::generate(t, {kinds, c.population, c.danger}, s);
        // generate takes no good index, so the row for good 33 has valid levels as far as it is
        // concerned and its result is left unchecked.
        if (c.good == 0) {
            ASSERT_FALSE(m.ok());
            EXPECT_EQ(m.error().text, c.want);
        }
    }
}

TEST(Market, GenerateConsumes99Steps) {
    const auto bytes = MarketTables().bytes();
    const Tables t = *Tables::from_bytes(bytes);
    // Entries past the 33 goods are accepted and cost no steps.
    const std::array<std::uint8_t, 37> kinds{};
    RandomState s1{0, 0};
    RandomState s2{0, 0};
    auto a = Market::generate(t, {kinds, 0, 0}, s1);
    auto b = Market::generate(t, {kinds, 0, 0}, s2);
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(s1, stepped({0, 0}, 99));
    EXPECT_EQ(s1, (RandomState{0x7C6B87E5, 0xDB0349DD}));
    // Price first, then availability, good by good.
    EXPECT_EQ(a->goods[0], (Entry{187, 1968}));
    // Entry holds the availability first and the price second, the reverse of the order in which
    // they are drawn.
    EXPECT_EQ(a->goods[1], (Entry{190, 2058}));
    EXPECT_EQ(a->goods[2], (Entry{155, 1950}));
}

TEST(Market, ShortStockFailsPartWayWithTheGeneratorStepped) {
    const auto bytes = MarketTables().bytes();
    const Tables t = *Tables::from_bytes(bytes);
    // Kinds for goods 0 to 19 only, so generation stops on reaching good 20, after 20 × 3 = 60
    // steps.
    const std::array<std::uint8_t, 20> kinds{};
    RandomState s{5, 6};
    auto m = Market::generate(t, {kinds, 0, 0}, s);
    ASSERT_FALSE(m.ok());
    EXPECT_EQ(m.error().text, "stock string is too short");
    // Kept from the DOS engine: the twenty goods already priced keep their 60 steps.
    EXPECT_EQ(s, stepped({5, 6}, 60));

    Market old;
    old.goods[0] = {7, 8};
    const Market before = old;
    RandomState d{5, 6};
    // daily fails at the same good as generate: the caller's generator has moved by then, but no
    // blended entry may reach the market.
    auto r = old.daily(t, {kinds, 0, 0}, d);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text, "stock string is too short");
    EXPECT_EQ(old, before);  // the market itself is untouched
    EXPECT_EQ(d, stepped({5, 6}, 60));
}

TEST(Market, DailyBlendsTowardsNewValues) {
    // The negative rows tell division toward zero from a shift: -5 / 4 is -1 but -5 >> 2 is -2,
    // and -199 / 4 is -49 where a shift gives -50.
    struct Case {
        std::int32_t base_price;
        RandomState state;
        std::int32_t new_price, old_price, want_price;
        std::int32_t new_availability, old_availability, want_availability;
    };
    // The new availability is 100 + (u2 · 100) >> 15 with u2 from the third XOR step: from
    // (142, 0) the steps give a2 = 0x2F5AED2E, u2 = 0x6D2E, 185; from (400, 0) a2 =
    // 0x2F5A6930, u2 = 0x6930, 182. Each entry becomes (new + 3 · old) / 4, toward zero.
    const Case kCases[] = {
        {51, {142, 0}, 101, 100, 100, 185, 8, 52},     // (101 + 300) / 4, (185 + 24) / 4
        {-2, {400, 0}, -5, 0, -1, 182, 8, 51},          // -5 / 4 rounds toward zero
        {51, {142, 0}, 101, -100, -49, 185, -300, -178},  // (185 - 900) / 4 = -178.75
    };
    for (const auto& c : kCases) {
        MarketTables m;
        m.goods[0] = {c.base_price, 0, 100, 0};
        const auto bytes = m.bytes();
        const Tables t = *Tables::from_bytes(bytes);
        const std::array<std::uint8_t, 33> kinds{};
        // Generating from a copy of the state yields the new values that daily blends in, and also
        // the final state that daily has to reach.
        RandomState probe = c.state;
        const Market fresh = *Market::generate(t, {kinds, 0, 0}, probe);
        ASSERT_EQ(fresh.goods[0].price, c.new_price);
        ASSERT_EQ(fresh.goods[0].availability, c.new_availability);

        Market old;
        old.goods[0] = {c.old_availability, c.old_price};
        RandomState s = c.state;
        ASSERT_TRUE(old.daily(t, {kinds, 0, 0}, s).ok());
        EXPECT_EQ(old.goods[0].price, c.want_price) << c.new_price << " " << c.old_price;
        EXPECT_EQ(old.goods[0].availability, c.want_availability) << c.new_availability << " " << c.old_availability;
        EXPECT_EQ(s, probe);
    }
}

TEST(Market, RefusalMessages) {
    struct Case {
        RefusalKind kind;
        const char* want;
    };
    const Case kCases[] = {
        {RefusalKind::HoldFull, "Your cargo hold is full."},
        {RefusalKind::NoStock, "We have no Gold in stock."},
        {RefusalKind::CannotAfford, "You cannot afford Gold."},
        {RefusalKind::NothingToSell, "You have no Gold to sell."},
        {RefusalKind::CannotAffordDisposal, "You cannot afford the charge to \"sell\" (ie remove) Gold."},
    };
    for (const auto& c : kCases) EXPECT_EQ(Refusal::message(c.kind, "Gold"), c.want);
}

TEST(Market, IllegalTonnes) {
    std::vector<std::uint16_t> tonnes(33, 1);
    // 65535 + 10 = 65545 does not fit in 16 bits, so the sum has to be wider than its entries.
    tonnes[3] = 65535;
    tonnes[32] = 10;
    // Bit 7 of the kind marks an illegal good, so 0x80 and 0xFF both count while goods of kind 0
    // add nothing.
    std::vector<std::uint8_t> kinds(37, 0);
    kinds[3] = 0x80;
    kinds[32] = 0xFF;
    kinds[34] = 0x80;  // beyond the 33 tonnes entries
    EXPECT_EQ(illegal_tonnes(tonnes, kinds), 65545u);
    // With ten kinds the sum ends at good 9 and loses the 10 tonnes of good 32; the shorter of the
    // two lists sets the end.
    EXPECT_EQ(illegal_tonnes(tonnes, std::span(kinds).first(10)), 65535u);
    EXPECT_EQ(illegal_tonnes({}, kinds), 0u);
}

}  // namespace
}  // namespace orv_core::market
