/*
 * Chooses a clip list from the station's facts and a name from that list, all on one stream of
 * draws. The number and order of draws are part of the result: one draw more or less shifts every
 * later choice made with the same pair.
 */
#include "orvane/fmv/fmv_select.hpp"

#include "orv_core/fixed/wrapping.hpp"

namespace orvane::fmv_select {

namespace fixed = orv_core::fixed;

namespace {

// A draw whose value's low 16 bits fall below this gives the plain list.
constexpr std::uint32_t kPlainBelow = 0x2667;  // 9,831
constexpr std::uint32_t kWornHull = 75;
constexpr std::uint32_t kFineLimit = 50;
constexpr std::uint16_t kLowTech = 180;
constexpr std::uint32_t kMilitaryPoints = 10000;

bool coin(RandomPair& pair) { return (draw(pair) & 0x8000u) != 0; }
bool plain_draw(RandomPair& pair) { return (draw(pair) & 0xFFFFu) < kPlainBelow; }

List all(std::span<const std::string_view> names) { return List{names, names.size()}; }

}  // namespace

std::uint32_t draw(RandomPair& pair) {
    // Both words must still hold their old values here, so t is computed before either is
    // replaced.
    const std::uint32_t t = fixed::wrapping_add(fixed::wrapping_add(pair.s0, pair.s1), fixed::rotl32(pair.s1, 5));
    pair.s0 = fixed::rotl32(t, 16);
    pair.s1 = fixed::rotl32(pair.s1, 5);
    return pair.s0;
}

std::string_view List::pick(RandomPair& pair) const {
    // Scales 0..65,535 to an index below eligible: with 8 eligible, 0x8000 gives 4 and 0xFFFF
    // gives 7. The list must not be empty, as index 0 is read even then.
    const std::uint64_t high = draw(pair) & 0xFFFFu;  // t >> 16
    return names[static_cast<std::size_t>((eligible * high) >> 16)];
}

std::optional<List> shipyard(std::uint16_t allegiance, std::uint32_t hull_percent, RandomPair& pair) {
    if (allegiance == kNoClipAllegiance) return std::nullopt;
    List list = allegiance == 1 ? all(kShipyard1) : allegiance == 2 ? all(kShipyard2) : all(kShipyardOther);
    if (plain_draw(pair)) list = all(kShipyardOther);
    // Tested last, so heads replaces even the plain list. At hull 75 or more the && skips the coin
    // and its draw.
    if (hull_percent < kWornHull && coin(pair)) list = all(kShipyardWorn);
    return list;
}

std::optional<List> services_root(const ServicesFacts& f, RandomPair& pair) {
    List list = all(kServicesOther);
    switch (f.allegiance) {
    case 0:
        list = List{kServices0, 8};
        // Later heads win in this case, yet earlier coins are still drawn: hull 60, fine 60 and
        // technology 100 take three coins plus the plain draw.
        if (f.hull_percent < kWornHull && coin(pair)) list = all(kServices0Worn);
        if (f.fine > kFineLimit && coin(pair)) list = List{kServices0Fined, 8};
        if (f.tech_level < kLowTech && coin(pair)) list = List{kServices0LowTech, 10};
        break;
    case 1:
        list = List{kServices1, 9};
        if (f.military_points_1 >= kMilitaryPoints && coin(pair)) list = List{kServices1Military, 6};
        break;
    case 2:
        list = all(kServices2);
        if (f.military_points_2 >= kMilitaryPoints && coin(pair)) list = List{kServices2Military, 6};
        if (f.hull_percent < kWornHull && coin(pair)) list = List{kServices2Worn, 4};
        break;
    default:
        break;
    }
    const bool plain = plain_draw(pair);  // always drawn
    if (f.allegiance == kNoClipAllegiance || f.station_model == kNoClipStation) return std::nullopt;
    if (plain) list = all(kServicesOther);
    return list;
}

}  // namespace orvane::fmv_select
