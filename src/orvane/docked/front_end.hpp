// Three answers of the navigator that the docked screens need: how many adverts and hulls
// the docked station offers (for the Bulletin and Ships prompts), the Police screen's
// greeting, and what opening a bulletin-board post shows (the black-market advert opens
// the market of its dealer instead).
#pragma once

#include "orv_content/cache/asset_lookup.hpp"
#include "orvane/station/dock_state.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace orvane::navigation {
struct Navigator;
}

namespace orvane {

// The black-market advert: with illegal goods on sale it opens its dealer's market.
inline constexpr std::uint16_t kBlackMarketAdvert = 38953;

// (adverts on the board, hull rows for `ship_model`) of the docked station; (0, 0) with no
// navigator, when not docked at a station, or when its offers cannot be made.
std::pair<std::size_t, std::size_t> station_offer_counts(navigation::Navigator* navigator,
                                                         const orv_content::AssetLookup& cache,
                                                         std::uint32_t ship_model);

// The Police screen's greeting at station `name` with `fine` tenths owed here, or "You
// have no outstanding fine in this jurisdiction."
std::string police_text(std::uint32_t fine, std::string_view name);

// "Contact Local Police." with no navigator; the police greeting with the fine owed here;
// else "You have no outstanding fine in this jurisdiction."
std::string police_message(const navigation::Navigator* navigator);

// The text that opening post `index` of station `station`'s board shows; none when the
// offers cannot be made or the post is not on the board. The black-market advert, when
// illegal goods are on sale here, opens its market in `dock` instead.
std::optional<std::string> open_bulletin_post(navigation::Navigator& navigator, const orv_content::AssetLookup& cache,
                                              std::size_t station, std::size_t index, station::DockState& dock);

}  // namespace orvane
