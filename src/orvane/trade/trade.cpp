// Market rows, unit-by-unit trading, the credits text, the hold, the free capacity, the
// illegal-goods test and the police sting.
//
// The DOS engine works a trade's credits in signed 32-bit words, so a sale near a price of
// 2^31 (or a buy at a large negative price) overflows there. Here credits and stock are
// worked in 64 bits and clamped on the way back: the credits to 0..1,000,000,000 as the
// engine does, the stock saturating at the 32-bit range.
#include "orvane/trade/trade.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/fixed/saturating.hpp"
#include "orv_core/ships/ship_stats.hpp"

#include <algorithm>
#include <limits>

namespace orvane::trade {

using orv_core::Error;
using orv_core::Result;
using orv_core::market::RefusalKind;

namespace {

constexpr std::size_t kTraded = orv_core::market::kGoods;  // commodities 0..32
constexpr std::int64_t kCreditsCap = 1'000'000'000;
constexpr std::uint32_t kStingSurcharge = 5000;  // tenths: the $500.0 the sting names
constexpr std::uint32_t kIllegalTrading = 5;     // the legal record's offence

// One start type's standard equipment, which a new game's first hull figure includes.
struct StartLoadout {
    std::uint32_t general;
    std::uint8_t missiles;  // slots from the first, each holding kStartMissile
    std::uint8_t drive;
};
constexpr std::uint8_t kStartMissile = 0x82;
constexpr StartLoadout kStartLoadouts[] = {
    {0x40240020, 2, 2},  // 0
    {0x40240020, 2, 2},  // 1
    {0x40200020, 2, 1},  // 2
    {0x00240020, 4, 3},  // 3
    {0x40240020, 2, 2},  // 4
    {0x40240020, 2, 2},  // 5
};

std::int32_t saturate_i32(std::int64_t v) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Adds in 64 bits over the full list, including entries past kHoldSlots.
std::int64_t hold_sum(const std::vector<std::uint16_t>& hold) {
    std::int64_t sum = 0;
    for (std::uint16_t t : hold) sum += t;
    return sum;
}

// The drive the hull carries built in: the low byte of a negative drive word.
std::uint8_t integral_drive(const orv_content::AssetLookup& cache, std::uint32_t model) {
    const auto stats = cache.payload("base:ship/stats");
    // Worked in 64 bits so that a large model number cannot wrap round to a valid offset. A model
    // whose block is not wholly inside the payload gets drive 0.
    const std::uint64_t at = std::uint64_t{model} * orv_core::ships::ShipStats::kBlockBytes;
    if (!stats || stats->size() < at + orv_core::ships::ShipStats::kBlockBytes) return 0;
    const auto block = orv_core::ships::ShipStats::from_block(stats->subspan(at, orv_core::ships::ShipStats::kBlockBytes));
    if (!block || block->drive >= 0) return 0;
    // A drive word of -253 (0xFF03) gives drive 3, while zero or a positive word means nothing is
    // built in.
    return static_cast<std::uint8_t>(block->drive & 0xFF);
}

}  // namespace

Result<std::vector<Listing>> listing_with(station::Dockside& dockside, const orv_content::AssetLookup& cache,
                                          std::size_t station, const flight::Flight& player, bool show_illegal) {
    ORV_TRY(const station::Legality legality, dockside.conditions(cache));
    const auto tables = orv_core::market::Tables::from_bytes(dockside.market_bytes());
    if (!tables) return Error{"no market tables"};
    ORV_TRY(const orv_core::market::Market* market, dockside.market(cache, station));
    std::vector<Listing> rows;
    for (std::size_t i = 0; i < kTraded; ++i) {
        // The top bit of a legality byte marks an illegal good. Skipped goods leave no row, so a
        // row's place in the list can differ from its commodity number; use the row's `index` when
        // calling trade.
        if (!show_illegal && (legality[i] & 0x80)) continue;
        const auto name = tables->name(static_cast<std::uint32_t>(i));
        rows.push_back({.name = name ? std::string(*name) : std::string("?"),
                        .index = i,
                        .price = market->goods[i].price,
                        .stock = market->goods[i].availability,
                        .tonnes = i < player.hold.size() ? player.hold[i] : std::uint16_t{0}});
    }
    return rows;
}

// Works on local copies of the credits, hold and stock and writes them back once after the loop.
// Every error return comes before that point. A refusal does not undo earlier units: asking for 5
// tonnes with 3 in stock buys 3 and returns the no-stock message.
Result<std::string> trade(station::Dockside& dockside, const orv_content::AssetLookup& cache, flight::Flight& player,
                          std::size_t station, std::size_t index, bool buy, std::uint32_t count) {
    if (index >= kTraded) return Error{"no such commodity"};
    // The tonnes already in the hold are not passed to this calculation, so the buying branch
    // compares the hold's running total with it.
    const std::int64_t free = capacity(dockside, cache, player);
    const auto tables = orv_core::market::Tables::from_bytes(dockside.market_bytes());
    if (!tables) return Error{"no market tables"};
    const auto name = tables->name(static_cast<std::uint32_t>(index));
    if (!name) return Error{"no market tables"};

    std::array<std::uint16_t, kHoldSlots> hold{};
    // A shorter hold list is filled up with zeros, which makes the slot of every traded commodity
    // valid.
    std::copy_n(player.hold.begin(), std::min(player.hold.size(), kHoldSlots), hold.begin());
    std::int64_t used = hold_sum(player.hold);
    // Credits above the signed 32-bit maximum count as 2,147,483,647 during the trade.
    std::int64_t credits = std::min<std::uint32_t>(player.credits, std::numeric_limits<std::int32_t>::max());

    ORV_TRY(orv_core::market::Market* market, dockside.market(cache, station));
    auto& entry = market->goods[index];
    std::int64_t stock = entry.availability;
    const std::int64_t price = entry.price;
    std::uint16_t& slot = hold[index];
    const std::uint32_t units = std::max<std::uint32_t>(count, 1);

    std::optional<RefusalKind> refusal;
    if (buy) {
        // A full hold is reported before an empty stock when both apply.
        if (used >= free)
            refusal = RefusalKind::HoldFull;
        else if (stock == 0)
            refusal = RefusalKind::NoStock;
        // Hold and stock are tested before the first unit and again only if more units are wanted,
        // so buying exactly the last tonne succeeds. The price is tested before each unit, because
        // the credits fall as the loop runs.
        for (std::uint32_t n = 1; !refusal; ++n) {
            // A price of 0 or below is not tested: a negative one pays the buyer.
            if (price > 0 && credits < price) {
                refusal = RefusalKind::CannotAfford;
                break;
            }
            stock -= 1;
            if (slot < 0xFFFF) ++slot;
            used += 1;
            credits -= price;
            if (n == units) break;
            if (used >= free)
                refusal = RefusalKind::HoldFull;
            else if (stock == 0)
                refusal = RefusalKind::NoStock;
        }
    } else {
        if (slot == 0) refusal = RefusalKind::NothingToSell;
        for (std::uint32_t n = 1; !refusal; ++n) {
            // At a negative price the seller pays for each tonne. With 50 tenths and a price of
            // -30, the first unit leaves 20 and the second is refused, so one tonne is gone.
            if (price < 0 && credits < -price) {
                refusal = RefusalKind::CannotAffordDisposal;
                break;
            }
            // The slot cannot wrap below 0: it is tested before the loop and again before each
            // further unit.
            --slot;
            stock += 1;
            credits += price;
            if (n == units) break;
            if (slot == 0) refusal = RefusalKind::NothingToSell;
        }
    }

    // Success and refusal both reach these writes, so even a refused trade clamps the credits and
    // leaves the hold list kHoldSlots long.
    player.credits = static_cast<std::uint32_t>(std::clamp<std::int64_t>(credits, 0, kCreditsCap));
    player.hold.assign(hold.begin(), hold.end());
    entry.availability = saturate_i32(stock);

    if (refusal) return orv_core::market::Refusal::message(*refusal, *name);
    return orv_core::format(buy ? "Buying {}." : "Selling {}.", *name);
}

std::string credits(std::int32_t tenths) {
    // Negating in unsigned arithmetic also works for the lowest 32-bit value, which prints as
    // -214748364.8. The sign is printed separately, since -7 / 10 would lose it.
    const std::uint32_t magnitude =
        tenths < 0 ? 0u - static_cast<std::uint32_t>(tenths) : static_cast<std::uint32_t>(tenths);
    return orv_core::format("{}{}.{}", tenths < 0 ? "-" : "", magnitude / 10, magnitude % 10);
}

Hold hold_of(const flight::Flight& player, std::int32_t capacity) {
    Hold h{.slots = {}, .capacity = capacity, .used = saturate_i32(hold_sum(player.hold))};
    std::copy_n(player.hold.begin(), std::min(player.hold.size(), kHoldSlots), h.slots.begin());
    return h;
}

orv_core::equipment::Loadout baseline(const station::Dockside& dockside, const orv_content::AssetLookup& cache,
                                      const flight::Flight& player) {
    orv_core::equipment::Loadout base;
    const auto start = dockside.unbought_start();
    // With no start type, or one beyond the table, only the hull's built-in drive counts as
    // standard.
    if (!start || *start >= std::size(kStartLoadouts)) {
        base.drive = integral_drive(cache, player.ship);
        return base;
    }
    const StartLoadout& s = kStartLoadouts[*start];
    base.general = s.general;
    // Missile slots after the first s.missiles keep the empty loadout's value.
    std::fill_n(base.missiles.begin(), s.missiles, kStartMissile);
    base.drive = s.drive;
    return base;
}

std::int32_t capacity(const station::Dockside& dockside, const orv_content::AssetLookup& cache,
                      const flight::Flight& player) {
    const std::int32_t hull = dockside.hold(cache, player.ship);
    // The baseline is passed along so that equipment already counted in the hull figure is not
    // charged a second time.
    const std::int32_t free = player.loadout.capacity(hull, baseline(dockside, cache, player), player.combat.lasers);
    // A result of 0 makes trade refuse every purchase as a full hold, since the used tonnage is
    // never below 0.
    return std::max(free, 0);
}

std::optional<std::int32_t> galactic_average(std::span<const std::uint8_t> market_bytes, std::size_t index) {
    const auto tables = orv_core::market::Tables::from_bytes(market_bytes);
    if (!tables || index >= kTraded) return std::nullopt;
    const auto good = tables->good(static_cast<std::uint32_t>(index));
    if (!good) return std::nullopt;
    // This comes from the commodity tables alone and does not depend on a station's current price.
    return good->base_price;
}

Result<bool> illegal_available(const station::Dockside& dockside, const orv_content::AssetLookup& cache) {
    ORV_TRY(const station::Legality legality, dockside.conditions(cache));
    // Tests the whole legality array, which is longer than the range of commodities the market
    // lists.
    return std::any_of(legality.begin(), legality.end(), [](std::uint8_t b) { return (b & 0x80) != 0; });
}

Sting police_sting(station::Dockside& dockside) {
    // The fine is owed to the system's own allegiance, which the Police screen reads, so
    // that the fine the message names can be paid at this station.
    const std::uint32_t allegiance = dockside.allegiance();
    orv_core::npc::Legal& legal = dockside.legal();
    // The offence is recorded before the surcharge is added, so the two amounts stay separate: a
    // notice of 1200 tenths is returned as 6200 owed. Without a notice the result is 5000.
    const auto notice = legal.record(kIllegalTrading, allegiance);
    auto& owed = legal.fines[allegiance % orv_core::npc::kAllegiances];
    // Saturating keeps a very large debt at the maximum, where plain addition would wrap it to a
    // small one.
    owed = orv_core::fixed::saturating_add(owed, kStingSurcharge);
    return {.message = orv_core::format("Trading in illegal goods is not permitted here. Pay a ${} fine.",
                                        credits(static_cast<std::int32_t>(kStingSurcharge))),
            .fine = notice ? notice->fine : 0,
            .fine_owed = orv_core::fixed::saturating_add(notice ? notice->fine_tenths : 0, kStingSurcharge),
            .had_fine = notice && notice->repeat};
}

}  // namespace orvane::trade
