/*
 * Fills bulletin worlds, posts and boards with fixed values, so that a test can compare results
 * with known numbers. The post builders share one helper that packs five variables in order, and
 * the meaning of each position depends on the advert's code. Values derived from an index differ
 * from entry to entry, which lets a mixed-up order show.
 */
#include "support/missions/bulletin_builders.hpp"

#include "support/world/names_text.hpp"

#include <stdexcept>

namespace orv_test::missions {

using orv_core::bulletin::Destination;
using orv_core::bulletin::Var;
using orv_core::bulletin::World;

// bytes_ is declared before names_, so it is filled first and destroyed last. Text that does not
// parse throws, so a constructed object has its names.
SyntheticNames::SyntheticNames() : bytes_(orv_test::world::NamesText().bytes()) {
    auto names = orv_core::names::Names::from_bytes(bytes_);
    if (!names) throw std::runtime_error(names.error().text);
    names_ = std::make_unique<orv_core::names::Names>(std::move(*names));
}

World six_destinations(const orv_core::names::Names* names) {
    World w;
    w.name = "Velmora";
    w.station_name = "Quent Ring";
    for (std::uint32_t k = 0; k < 6; ++k)
        w.destinations.push_back(Destination{0x1001 + k, "Dest" + std::to_string(k), k, 2});
    // The pointer is borrowed: the names must outlive the world that uses them.
    w.names = names;
    w.system = kHome;
    w.population = 3;
    w.danger = 2;
    w.side = 1;
    return w;
}

World bare_world(std::uint32_t population) {
    World w;
    w.name = "Velmora";
    w.system = kHome;
    w.population = population;
    return w;
}

orv_core::bulletin::Vars vars(Var v0, Var v1, Var v2, Var v3, Var v4) {
    return {std::move(v0), std::move(v1), std::move(v2), std::move(v3), std::move(v4)};
}

orv_core::bulletin::Post passage_post(std::uint32_t reward, std::uint32_t destination, std::uint32_t seed,
                                      std::uint32_t basic_data, std::uint32_t day) {
    orv_core::bulletin::Post p;
    p.code = 38938;
    p.day = day;
    // Here the date equals the day, while a removal post is dated later.
    p.date = day;
    p.vars = vars(Var::integer(reward), Var::text_of("passage on a fast ship"), Var::system(destination),
                  Var::seed(seed), Var::integer(basic_data));
    p.text = "WANTED: passage";
    return p;
}

orv_core::bulletin::Post removal_post(std::uint32_t reward, std::uint32_t destination, std::uint32_t seed,
                                      std::string target, std::uint32_t day) {
    orv_core::bulletin::Post p;
    p.code = 38943;
    p.day = day;
    // The date falls nine days after the day: day 100 gives 109.
    p.date = day + 9;
    // The main seed sits in variable 3, as in the passage post; variable 1 holds seed + 1, so the
    // two can be told apart.
    p.vars = vars(Var::integer(reward), Var::seed(seed + 1), Var::system(destination), Var::seed(seed),
                  Var::text_of(std::move(target)));
    p.text = "REMOVAL REQUIRED";
    return p;
}

orv_core::bbs::Board board(std::size_t entries, std::size_t ships, std::uint8_t flags) {
    orv_core::bbs::Board b;
    for (std::size_t k = 0; k < entries; ++k) {
        const auto n = static_cast<std::uint32_t>(k);
        // Entry 1 has code 38939 and the words 1, 0x1001, 2, 101 and 0xFFFFFFF1. The last word
        // starts near the top of the 32-bit range and wraps to 0 at entry 16.
        b.entries.push_back({38938 + n, {n, 0x1001, 2 * n, 100 + n, 0xFFFFFFF0u + n}});
    }
    // Ships count down from the largest 16-bit value: 65535 with 465, then 65534 with 464.
    for (std::size_t k = 0; k < ships; ++k)
        b.ships.push_back({static_cast<std::uint16_t>(65535 - k), static_cast<std::uint32_t>(465 - k)});
    b.flags = flags;
    return b;
}

}  // namespace orv_test::missions
