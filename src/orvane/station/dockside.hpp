// The one seam through which the station commerce (trading, outfitting, repairs, the
// shipyard) reaches the live world: the few answers of the navigator it needs, and the
// few records it writes back (a station's market, the new-game `bought` flag, the legal
// record). `navigation::Navigator` answers through `NavigatorDockside`; tests answer
// through a double of their own.
#pragma once

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/result.hpp"
#include "orv_core/npc/legal.hpp"
#include "orv_core/world/market.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace orvane::navigation {
struct Navigator;
struct NewGameState;
struct StationOffers;
}  // namespace orvane::navigation

namespace orvane::station {

// One legality byte per commodity index 0..36; bit 7 set: illegal in this system.
using Legality = std::array<std::uint8_t, 37>;

class Dockside {
public:
    virtual ~Dockside() = default;

    // The body index of the station the player is docked at; none in flight.
    virtual std::optional<std::size_t> docked() const = 0;
    // The current system's legality bytes, or the navigator's error ("no system tables").
    virtual orv_core::Result<Legality> conditions(const orv_content::AssetLookup& cache) const = 0;
    // The market-table bytes the commodity tables are read from; empty when none.
    virtual std::span<const std::uint8_t> market_bytes() const = 0;
    // The live market of station `station`, brought to today; changes to it stay.
    virtual orv_core::Result<orv_core::market::Market*> market(const orv_content::AssetLookup& cache,
                                                                std::size_t station) = 0;
    // The hull capacity of `model` in tonnes, never below 0.
    virtual std::int32_t hold(const orv_content::AssetLookup& cache, std::uint32_t model) const = 0;
    // The start type of a new game whose first hull is still in use; none when there is no
    // new-game state or a hull has been bought.
    virtual std::optional<std::uint8_t> unbought_start() const = 0;
    // Notes that a hull was bought (the new-game state's `bought`, when there is one).
    virtual void mark_bought() = 0;
    virtual std::optional<std::uint32_t> tech_level(const orv_content::AssetLookup& cache) const = 0;
    // Game seconds now and at the start of the game; dates count from the start.
    virtual double clock() const = 0;
    virtual double start_clock() const = 0;
    // The offers of station `station` for today; the shipyard list changes in place.
    virtual orv_core::Result<navigation::StationOffers*> station_offers(const orv_content::AssetLookup& cache,
                                                                         std::size_t station) = 0;
    // The drive code of `model`'s hull (the low byte of its drive word), 0 without one.
    virtual std::uint8_t hull_drive(const orv_content::AssetLookup& cache, std::uint32_t model) const = 0;
    // The legal record and the allegiance whose fines `fine_here` reads.
    virtual orv_core::npc::Legal& legal() = 0;
    virtual std::uint32_t allegiance() const = 0;
};

// The navigator's answers.
class NavigatorDockside final : public Dockside {
public:
    explicit NavigatorDockside(navigation::Navigator& navigator) : navigator_(navigator) {}

    std::optional<std::size_t> docked() const override;
    orv_core::Result<Legality> conditions(const orv_content::AssetLookup& cache) const override;
    std::span<const std::uint8_t> market_bytes() const override;
    orv_core::Result<orv_core::market::Market*> market(const orv_content::AssetLookup& cache,
                                                        std::size_t station) override;
    std::int32_t hold(const orv_content::AssetLookup& cache, std::uint32_t model) const override;
    std::optional<std::uint8_t> unbought_start() const override;
    void mark_bought() override;
    std::optional<std::uint32_t> tech_level(const orv_content::AssetLookup& cache) const override;
    double clock() const override;
    double start_clock() const override;
    orv_core::Result<navigation::StationOffers*> station_offers(const orv_content::AssetLookup& cache,
                                                                 std::size_t station) override;
    std::uint8_t hull_drive(const orv_content::AssetLookup& cache, std::uint32_t model) const override;
    orv_core::npc::Legal& legal() override;
    std::uint32_t allegiance() const override;

private:
    navigation::Navigator& navigator_;
};

}  // namespace orvane::station
