/*
 * Answers docked-screen questions from the navigator's current state, giving a neutral result when
 * that state is missing. Counts and post texts come from the station's offers, while the Police
 * greeting combines the fine with a station name. Only opening a post can change the menu state,
 * and only when it leads to the black market.
 */
#include "orvane/docked/front_end.hpp"

#include "orv_core/world/status.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/station/dockside.hpp"
#include "orvane/station/texts.hpp"
#include "orvane/trade/trade.hpp"

namespace orvane {

std::pair<std::size_t, std::size_t> station_offer_counts(navigation::Navigator* navigator,
                                                         const orv_content::AssetLookup& cache,
                                                         std::uint32_t ship_model) {
    // The order matters: the pointer, the docked index and its range are each tested before the
    // body is read, and a docked body of another kind counts as no station.
    if (!navigator || !navigator->docked || *navigator->docked >= navigator->bodies.size() ||
        navigator->bodies[*navigator->docked].kind != navigation::Kind::Station)
        return {0, 0};
    const auto offers = navigator->station_offers(cache, *navigator->docked);
    if (!offers) return {0, 0};
    // How many hulls give a row; their prices, which the fitted drive moves, do not count.
    return {(*offers)->posts.size(), (*offers)->rows({.model = ship_model}).size()};
}

std::string police_text(std::uint32_t fine, std::string_view name) {
    if (fine == 0) return "You have no outstanding fine in this jurisdiction.";
    return orv_core::status::police_greeting(name, fine);
}

std::string police_message(const navigation::Navigator* navigator) {
    if (!navigator) return std::string(station::hint(station::Screen::Police, 0, 0));
    const auto& docked = navigator->docked;
    // The name is read only for an index within `bodies`; otherwise the fine is still looked up
    // and the greeting gets an empty name.
    const bool at_body = docked && *docked < navigator->bodies.size();
    return police_text(navigator->fine_here(), at_body ? std::string_view(navigator->bodies[*docked].name) : "");
}

std::optional<std::string> open_bulletin_post(navigation::Navigator& navigator, const orv_content::AssetLookup& cache,
                                              std::size_t station, std::size_t index, station::DockState& dock) {
    const station::NavigatorDockside dockside(navigator);
    const auto illegal = trade::illegal_available(dockside, cache);
    // A check that fails counts as nothing on sale, so the advert then shows its ordinary text.
    const bool on_sale = illegal && *illegal;
    const auto offers = navigator.station_offers(cache, station);
    if (!offers || index >= (*offers)->posts.size()) return std::nullopt;
    const orv_core::bulletin::Post& post = (*offers)->posts[index];
    if (post.code == kBlackMarketAdvert && on_sale) {
        using Kind = orv_core::bulletin::Var::Kind;
        const orv_core::bulletin::Var& dealer = post.vars[3];
        std::optional<std::int32_t> company;
        // Only these two kinds give a company number; with others `company` stays empty and the
        // market opens all the same. The casts keep the low 32 bits and reread them as signed, so
        // 4294967295 becomes -1 and 4294967301 becomes 5.
        if (dealer.kind == Kind::Int || dealer.kind == Kind::Seed)
            company = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(dealer.number)));
        dock.open_black_market(post.fake, company);
        return std::string(station::hint(station::Screen::Market, 0, 0));
    }
    // Reached by all other posts, and by the advert itself when nothing illegal is on sale; `dock`
    // is left as it was.
    return post.text;
}

}  // namespace orvane
