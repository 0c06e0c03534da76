/*
 * Prices and stocks a station's goods from fixed-point factor tables and a random generator.
 * Tables checks a payload once, then reads words from it on demand; it and its names point into
 * that payload, which must outlive them. Market::generate asks Tables for a price and an
 * availability per good, and daily blends such a fresh market into the present one. The generator
 * is shared state: the number and order of its draws decide all later values.
 */
#include "orv_core/world/market.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/fixed/wrapping.hpp"

#include <algorithm>

namespace orv_core::market {

using fixed::i32;
using fixed::sar32;
using fixed::wrapping_add;
using fixed::wrapping_mul;
using fixed::wrapping_sub;

namespace {

// Offsets of the commodity tables; factors are 1.15 fixed point.
constexpr std::size_t kKindFactor = 0;          // 8, by kind & 7
constexpr std::size_t kPricePopulation = 32;    // 10
constexpr std::size_t kPriceDanger = 72;        // 8
constexpr std::size_t kSupplyPopulation = 104;  // 10
constexpr std::size_t kSupplyDanger = 144;      // 8
// Four words per good: 33 x 16 = 528 bytes, which end at 704 where the names begin.
constexpr std::size_t kGoodRecords = 176;       // 33 x 16 bytes
constexpr std::size_t kNameText = 704;

constexpr std::uint32_t kPopulationLevels = 10;
constexpr std::uint32_t kDangerLevels = 8;

// Set, it takes the scaled spread off the price and adds it to the availability; clear, it does
// the reverse.
constexpr std::uint8_t kDirectionBit = 0x08;
constexpr std::uint8_t kIllegalBit = 0x80;

// Indexed by the value of RefusalKind, so the order must match that enum.
constexpr std::string_view kRefusals[] = {
    "Your cargo hold is full.",
    "We have no {} in stock.",
    "You cannot afford {}.",
    "You have no {} to sell.",
    "You cannot afford the charge to \"sell\" (ie remove) {}.",
};

// The factor tables lie end to end, so an index too high would read the next table instead of
// failing: price population 10 would land on the first danger factor at 72.
Result<void> check_levels(std::uint32_t good, std::uint32_t population, std::uint32_t danger) {
    if (good >= kGoods) return Error{format("good {} is outside the market tables", good)};
    if (population >= kPopulationLevels) return Error{format("population {} is outside the market tables", population)};
    if (danger >= kDangerLevels) return Error{format("danger {} is outside the market tables", danger)};
    return {};
}

// (a * b) >> 15 in wrapping 32-bit arithmetic: a 1.15 factor applied.
i32 apply(i32 a, i32 b) { return sar32(wrapping_mul(a, b), 15); }

}  // namespace

Result<Tables> Tables::from_bytes(std::span<const std::uint8_t> payload) {
    if (payload.size() < kNameText) return Error{"market tables are too short"};
    const auto text = payload.subspan(kNameText);
    const bool printable = std::all_of(text.begin(), text.end(), [](std::uint8_t c) { return c == 0 || (c >= 32 && c <= 126); });
    const auto nuls = std::count(text.begin(), text.end(), std::uint8_t{0});
    // A final zero and exactly 38 zeros in all mean that the split below yields 38 names with no
    // bytes left over. The empty test must come first, since back() needs an element.
    if (text.empty() || text.back() != 0 || !printable || nuls != static_cast<std::ptrdiff_t>(kNames))
        return Error{"market names are not 38 printable strings"};
    Tables t(payload);
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != 0) continue;
        t.names_.emplace_back(reinterpret_cast<const char*>(text.data()) + start, i - start);
        start = i + 1;
    }
    return t;
}

// Does no range check of its own: callers keep the offset below kNameText, which from_bytes has
// made sure the payload reaches.
std::int32_t Tables::word(std::size_t offset) const { return le::i32(payload_, offset); }

std::optional<Good> Tables::good(std::uint32_t index) const {
    if (index >= kGoods) return std::nullopt;
    const std::size_t at = kGoodRecords + 16 * std::size_t{index};
    return Good{word(at), word(at + 4), word(at + 8), word(at + 12)};
}

std::optional<std::string_view> Tables::name(std::uint32_t index) const {
    if (index >= names_.size()) return std::nullopt;
    return names_[index];
}

Result<std::int32_t> Tables::price(std::uint32_t good_index, std::uint32_t population, std::uint32_t danger,
                                   std::uint8_t kind, RandomState& rng) const {
    // Checked before the draw, so a refused call leaves the generator unstepped; it also means the
    // good looked up next exists.
    ORV_TRY_VOID(check_levels(good_index, population, danger));
    const Good g = *good(good_index);
    const i32 k = word(kKindFactor + 4 * (kind & 7u));
    i32 c = apply(word(kPricePopulation + 4 * population), g.price_spread);
    c = apply(k, c);
    // With a base of 100 and a scaled spread of 10 this gives 90 or 110, doubled below to 180 or
    // 220 for an illegal good.
    i32 x = (kind & kDirectionBit) ? wrapping_sub(g.base_price, c) : wrapping_add(g.base_price, c);
    if (kind & kIllegalBit) x = fixed::shl32(x, 1);
    const i32 q = apply(x, word(kPriceDanger + 4 * danger));
    // The doubling stays in the result: q = 100 gives m = 200, and the random factor then spreads
    // the price from 193 to 206.
    const i32 m = q < 0x8000 ? wrapping_mul(q, 2) : 0x7FFF;
    // A random factor of about 0.97 to 1.03 in 2.14 fixed point.
    const i32 f = static_cast<i32>((rng.xor_step() & 0x3FF) + 0x3E00);
    const i32 r = wrapping_mul(m, f);
    // For a positive r each branch keeps s below 2^31, so the final shift gives at most 32767.
    const i32 s = r < 0x20000000 ? wrapping_mul(r, 4) : r < 0x40000000 ? wrapping_mul(r, 2) : 0x7FFF0000;
    return sar32(s, 16);
}

Result<std::int32_t> Tables::availability(std::uint32_t good_index, std::uint32_t population, std::uint32_t danger,
                                          std::uint8_t kind, RandomState& rng) const {
    ORV_TRY_VOID(check_levels(good_index, population, danger));
    const Good g = *good(good_index);
    const i32 c = apply(word(kKindFactor + 4 * (kind & 7u)), g.availability_spread);
    i32 x = (kind & kDirectionBit) ? wrapping_add(g.base_availability, c) : wrapping_sub(g.base_availability, c);
    // Illegal goods are eight times scarcer.
    x = sar32(wrapping_mul(x, word(kSupplyPopulation + 4 * population)), (kind & kIllegalBit) ? 18 : 15);
    x = apply(x, word(kSupplyDanger + 4 * danger));
    // Both draws lie from 0x4000 to 0x7FFF, a factor of one half to just under 1. For x = 100, r
    // is 50 to 99 and the total 150 to 199.
    const i32 u1 = static_cast<i32>((rng.xor_step() & 0x3FFF) | 0x4000);
    const i32 u2 = static_cast<i32>((rng.xor_step() & 0x3FFF) | 0x4000);
    i32 r = apply(u2, x);
    // u1 counts only through the sign of its wrapped product with x, yet its draw must stay to
    // keep the generator in step.
    if (wrapping_mul(u1, x) < 0) r = fixed::wrapping_neg(r);
    const i32 total = wrapping_add(x, r);
    return total > 0 ? total : 0;
}

Result<Market> Market::generate(const Tables& tables, const Inputs& inputs, RandomState& rng) {
    Market m;
    for (std::uint32_t i = 0; i < kGoods; ++i) {
        // The stock string is read good by good: a short one fails part-way, and the
        // steps already taken stay taken, as in the DOS engine. Kept.
        if (i >= inputs.stock.size()) return Error{"stock string is too short"};
        const std::uint8_t kind = inputs.stock[i];
        ORV_TRY(m.goods[i].price, tables.price(i, inputs.population, inputs.danger, kind, rng));
        // Price first, then availability: swapping them would hand each the other's random draws.
        ORV_TRY(m.goods[i].availability, tables.availability(i, inputs.population, inputs.danger, kind, rng));
    }
    return m;
}

Result<void> Market::daily(const Tables& tables, const Inputs& inputs, RandomState& rng) {
    // The whole fresh market is made before any good is touched, so a failure cannot leave a
    // half-blended one.
    ORV_TRY(const Market fresh, generate(tables, inputs, rng));
    // The division drops the fraction: old 100 and new 120 give 105, but old 100 and new 103 stay
    // at 100.
    auto blend = [](i32 now, i32 old) { return fixed::div_trunc(wrapping_add(now, wrapping_mul(old, 3)), 4); };
    for (std::uint32_t i = 0; i < kGoods; ++i) {
        goods[i].price = blend(fresh.goods[i].price, goods[i].price);
        goods[i].availability = blend(fresh.goods[i].availability, goods[i].availability);
    }
    return {};
}

std::string Refusal::message(RefusalKind kind, std::string_view good_name) {
    const auto index = static_cast<std::size_t>(kind);
    // A value outside the enum gives an empty string rather than a read past the table.
    return index < std::size(kRefusals) ? format(kRefusals[index], good_name) : std::string();
}

std::uint32_t illegal_tonnes(std::span<const std::uint16_t> tonnes, std::span<const std::uint8_t> kinds) {
    std::uint32_t total = 0;
    // Only bit 7 counts: 5 tonnes of kind 0x80 and 3 of kind 0x08 make 5.
    for (std::size_t i = 0; i < std::min(tonnes.size(), kinds.size()); ++i)
        if (kinds[i] & kIllegalBit) total = fixed::wrapping_add(total, std::uint32_t{tonnes[i]});
    return total;
}

}  // namespace orv_core::market
