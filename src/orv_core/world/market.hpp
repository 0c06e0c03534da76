// Commodity tables and station markets: the factor tables, the 33 goods and the 38
// commodity names of the content cache (borrowed), one station's prices and
// availabilities generated from its system's inputs and a persistent generator and moved
// on once a day, the wording of refused trades, and the weight of illegal cargo.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/world/random_state.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv_core::market {

inline constexpr std::uint32_t kGoods = 33;
inline constexpr std::uint32_t kNames = 38;

struct Good {
    std::int32_t base_price = 0;  // tenths of a credit
    std::int32_t price_spread = 0;
    std::int32_t base_availability = 0;
    std::int32_t availability_spread = 0;
};

class Tables {
public:
    static Result<Tables> from_bytes(std::span<const std::uint8_t> payload);

    // Good 0..32; none above.
    std::optional<Good> good(std::uint32_t index) const;
    // Name 0..37; none above.
    std::optional<std::string_view> name(std::uint32_t index) const;

    // One price or availability for a good; each steps the generator (one and two XOR
    // steps). `kind` is the good's byte of the stock string.
    Result<std::int32_t> price(std::uint32_t good, std::uint32_t population, std::uint32_t danger,
                               std::uint8_t kind, RandomState& rng) const;
    Result<std::int32_t> availability(std::uint32_t good, std::uint32_t population, std::uint32_t danger,
                                      std::uint8_t kind, RandomState& rng) const;

private:
    explicit Tables(std::span<const std::uint8_t> payload) : payload_(payload) {}
    std::int32_t word(std::size_t offset) const;

    std::span<const std::uint8_t> payload_;
    std::vector<std::string_view> names_;
};

// The inputs of one station's market: a kind byte per good (at least 33), and the
// system's population and danger levels.
struct Inputs {
    std::span<const std::uint8_t> stock;
    std::uint32_t population = 0;
    std::uint32_t danger = 0;
};

struct Entry {
    std::int32_t availability = 0;
    std::int32_t price = 0;
    friend bool operator==(const Entry&, const Entry&) = default;
};

struct Market {
    std::array<Entry, kGoods> goods{};

    // A new market; consumes three XOR steps per good, 99 in all.
    static Result<Market> generate(const Tables& tables, const Inputs& inputs, RandomState& rng);
    // Moves the market one day towards freshly generated values: (new + 3 * old) / 4.
    // On failure the market is unchanged, but the generator stays stepped.
    Result<void> daily(const Tables& tables, const Inputs& inputs, RandomState& rng);

    friend bool operator==(const Market&, const Market&) = default;
};

enum class RefusalKind : std::uint8_t { HoldFull, NoStock, CannotAfford, NothingToSell, CannotAffordDisposal };

struct Refusal {
    static std::string message(RefusalKind kind, std::string_view good_name);
};

// The tonnes of every good whose kind byte marks it illegal (bit 7), over the shorter
// of the two lists.
std::uint32_t illegal_tonnes(std::span<const std::uint16_t> tonnes, std::span<const std::uint8_t> kinds);

}  // namespace orv_core::market
