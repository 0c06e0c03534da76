// New games on the synthetic installation's own cache, as the game's test variant makes
// them: each start type's port, a commander on each start ship, a market with goods at
// type 3's start station; at type 0's the mission scripts' board advert, the traffic of
// the start and a neighbour within the drive's reach with a station of its own.
#include "orvane/navigation/navigator.hpp"

#include "orv_content/cache/archive.hpp"
#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/terrain/surface.hpp"
#include "orv_core/text/message_strings.hpp"
#include "orvane/app/game_flow.hpp"
#include "orvane/boot/new_commander.hpp"
#include "orvane/boot/ship_stats.hpp"
#include "orvane/docked/docked_stage.hpp"
#include "orvane/frame/keys/keys_rig.hpp"
#include "orvane/navigation/autopilot.hpp"
#include "orvane/navigation/library.hpp"
#include "orvane/navigation/surface_sites.hpp"
#include "orvane/scripts/assets.hpp"
#include "orvane/scripts/commerce.hpp"
#include "orvane/scripts/entry_points.hpp"
#include "orvane/saves/save_game.hpp"
#include "orvane/scripts/texts.hpp"
#include "orvane/ships/ship_list.hpp"
#include "support/exe/synthetic_world.hpp"
#include "support/navigation/pull.hpp"
#include "support/install/installation_cache.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>

namespace {

using namespace orvane::navigation;
using orv_test::exe::Release;

const orv_content::VerifiedCache& synthetic_cache() {
    static const orv_content::VerifiedCache cache = [] {
        const auto& archive = orv_test::install::installation_cache(Release::Floppy);
        EXPECT_TRUE(archive.ok()) << archive.error().text;
        auto read = orv_content::read(*archive);
        EXPECT_TRUE(read.ok()) << read.error().text;
        return std::move(read).value();
    }();
    return cache;
}

TEST(SyntheticStart, EveryStartType) {
    const orv_content::VerifiedCache& cache = synthetic_cache();
    const orv_content::CacheLookup lookup(cache);
    struct Case {
        std::uint8_t type;
        std::uint32_t slot;  // the port docked at; 0: the start fails
        std::uint32_t ship;
        std::uint16_t hull;  // 4 x the ship's mass
    };
    constexpr Case kCases[] = {
        {0, 106, 31, 240}, {1, 0, 0, 0}, {2, 95, 23, 180}, {3, 112, 38, 144}, {4, 106, 31, 240}, {5, 106, 31, 240},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        const auto nav = Navigator::for_new_game(lookup, c.type);
        if (c.slot == 0) {
            // The one hand-made layout known puts type 1's station in slot 112.
            ASSERT_FALSE(nav.ok());
            EXPECT_TRUE(nav.error().text.ends_with(" has no starport in slot 0x6e")) << nav.error().text;
            continue;
        }
        ASSERT_TRUE(nav.ok()) << nav.error().text;
        ASSERT_TRUE(nav->docked.has_value());
        EXPECT_EQ(nav->bodies[*nav->docked].slot, c.slot);
        ASSERT_TRUE(nav->new_game.has_value());
        EXPECT_EQ(nav->new_game->ship, c.ship);
        const auto stats = orvane::boot::ship_stats(cache, c.ship);
        ASSERT_TRUE(stats.ok()) << stats.error().text;
        EXPECT_EQ(static_cast<std::uint16_t>((stats->mass & 0x3FFF) * 4), c.hull);
        const auto made = orvane::boot::new_commander(cache, *nav);
        ASSERT_TRUE(made.ok()) << made.error().text;
        EXPECT_EQ(made->first.ship, c.ship);
    }
    // The default flight record's ship has statistics too.
    EXPECT_TRUE(orvane::boot::ship_stats(cache, 20).ok());
}

// Gateway's worlds, the default start's system, have a ground: each takes the surface
// test, and the height that the collision query reads over it (a start ship's centre
// alone, along the line to the world's centre) is the ship's height over the ground,
// within the ship's radius, from 100 m to 20 km up over a corner of its terrain mesh and
// over each of its starports. Each starport stands upright on that ground: its up row
// (row 1 of its composed matrix) lies along the world's outward normal at the port
// within a degree, its centre reads no height (within the ship's radius), and the
// autopilot's approach point, 6,144,000 mm up that row, lies above the world's ground.
TEST(SyntheticStart, GatewaysWorldsHaveAGroundAndItsPortsStandOnIt) {
    const orv_content::VerifiedCache& cache = synthetic_cache();
    const orv_content::CacheLookup lookup(cache);
    const auto nav = Navigator::for_new_game(lookup, 0);
    ASSERT_TRUE(nav.ok()) << nav.error().text;
    const Library models(lookup);
    const auto tables = lookup.payload("base:terrain/tables");
    const auto maps = lookup.payload("base:terrain/maps");
    ASSERT_TRUE(tables && maps);
    constexpr std::uint32_t kShip = 31;
    const auto ship_model = models.model(kShip);
    const auto ship_shape = models.shape(kShip);
    ASSERT_TRUE(ship_model && ship_shape);
    const double ship_radius = static_cast<double>(ship_model->radii()[1]);

    using Vec = std::array<double, 3>;
    const auto length = [](const Vec& v) { return std::hypot(v[0], v[1], v[2]); };
    const auto from = [](const Triple64& a, const Triple64& b) {
        return Vec{static_cast<double>(a[0] - b[0]), static_cast<double>(a[1] - b[1]), static_cast<double>(a[2] - b[2])};
    };
    // The height the query reads for a ship's centre at `offset` from the world's centre.
    const auto height = [&](const Body& world, const Vec& offset) -> std::optional<double> {
        const auto info = models.model(world.model());
        const auto shape = models.shape(world.model());
        if (!info || !shape) return std::nullopt;
        orv_core::terrain::Terrain terrain = orv_core::terrain::Terrain::create(*tables, *maps);
        orv_core::surface::Hull mover;
        mover.radius_a = ship_model->radii()[0];
        mover.radius_b = ship_model->radii()[1];
        mover.orientation = orv_core::model_math::kIdentity;
        mover.slot = 1;
        orv_core::surface::HitState state;
        state.nearest = std::numeric_limits<std::int64_t>::max();
        const Triple64 d{std::llround(offset[0]), std::llround(offset[1]), std::llround(offset[2])};
        const std::uint64_t r = orv_core::surface::Scene{terrain, models, 1}.hit(
            state, mover, *ship_shape, orv_core::surface::Hull::from_body(landing_body(world, *info)), *shape, d);
        if (orv_core::surface::is_error(r)) return std::nullopt;
        return static_cast<double>(state.distance);
    };
    const auto above = [](const Vec& ground, double h) {
        const double l = std::hypot(ground[0], ground[1], ground[2]);
        return Vec{ground[0] * (l + h) / l, ground[1] * (l + h) / l, ground[2] * (l + h) / l};
    };
    constexpr double kHeights[] = {100'000, 1'000'000, 20'000'000};

    std::size_t worlds = 0, ports = 0;
    for (const Body& world : nav->bodies) {
        if (world.kind != Kind::Planet && world.kind != Kind::Moon) continue;
        SCOPED_TRACE(world.name);
        ++worlds;
        const auto info = models.model(world.model());
        ASSERT_TRUE(info.has_value());
        EXPECT_TRUE(info->surface) << "no surface test";
        // Corner 0 of the mesh, (0, 1, phi) / |.| in the world's axes, on the ground
        // halfway between its two radii.
        const double ground = (static_cast<double>(world.radius) + static_cast<double>(world.second_radius)) / 2;
        const double phi = std::numbers::phi, norm = std::hypot(1.0, phi);
        Vec corner{};
        for (std::size_t i = 0; i < 3; ++i) corner[i] = (world.axes[1][i] + phi * world.axes[2][i]) / norm * ground;
        for (const double h : kHeights) {
            const auto read = height(world, above(corner, h));
            ASSERT_TRUE(read.has_value());
            EXPECT_NEAR(*read, h, ship_radius) << "over the corner at " << h << " mm";
        }
    }
    for (const Body& port : nav->bodies) {
        if (port.kind != Kind::Starport) continue;
        SCOPED_TRACE(port.name);
        ++ports;
        ASSERT_TRUE(port.parent.has_value());
        const Body& world = nav->bodies[*port.parent];
        const Vec out = from(port.position, world.position);
        const Vec& up = port.axes[1];
        const double cosine = (out[0] * up[0] + out[1] * up[1] + out[2] * up[2]) / (length(out) * length(up));
        const double degrees = std::acos(std::min(cosine, 1.0)) * 180 / std::numbers::pi;
        EXPECT_LT(degrees, 1.0) << "tilted by " << degrees << " degrees";
        const auto on = height(world, out);
        ASSERT_TRUE(on.has_value());
        EXPECT_NEAR(*on, 0, ship_radius) << "not on the ground";
        for (const double h : kHeights) {
            const auto read = height(world, above(out, h));
            ASSERT_TRUE(read.has_value());
            EXPECT_NEAR(*read, h, ship_radius) << "over the port at " << h << " mm";
        }
        const double approach = length(from(approach_point(port, std::nullopt, std::nullopt), world.position));
        EXPECT_GT(approach, length(out)) << "the approach point lies under the ground";
    }
    EXPECT_GE(worlds, 2u);
    EXPECT_GE(ports, 2u);
}

TEST(SyntheticStart, AMarketWithGoodsAtTheStartStation) {
    const orv_content::VerifiedCache& cache = synthetic_cache();
    const orv_content::CacheLookup lookup(cache);
    for (const std::uint8_t type : {0, 3}) {
        SCOPED_TRACE(static_cast<int>(type));
        auto nav = Navigator::for_new_game(lookup, type);
        ASSERT_TRUE(nav.ok()) << nav.error().text;
        const auto market = nav->market(lookup, *nav->docked);
        ASSERT_TRUE(market.ok()) << market.error().text;
        const auto offered = std::count_if(market->goods.begin(), market->goods.end(),
                                           [](const auto& g) { return g.availability > 0 && g.price > 0; });
        EXPECT_GE(offered, 3);
    }
}

// The hold slot of hydrogen fuel.
constexpr std::size_t kHydrogenSlot = 19;

// Type 0's new game as the run makes it, the drive facts handed over as the map keys do.
struct TypeZero {
    Navigator nav;
    orvane::flight::Flight player;
};
TypeZero type_zero(const orv_content::AssetLookup& lookup, const orv_core::npc::SpecSource& specs = {}) {
    const orv_content::VerifiedCache& cache = synthetic_cache();
    auto nav = Navigator::for_new_game(lookup, 0, specs);
    EXPECT_TRUE(nav.ok()) << nav.error().text;
    auto made = orvane::boot::new_commander(cache, *nav);
    EXPECT_TRUE(made.ok()) << made.error().text;
    const auto stats = orvane::boot::ship_stats(cache, made->first.ship);
    EXPECT_TRUE(stats.ok()) << stats.error().text;
    nav->drive = Drive{.drive_class = made->first.combat.drive, .value = stats->mass};
    nav->fuel = made->first.hold.at(kHydrogenSlot);
    return {std::move(*nav), std::move(made->first)};
}

std::size_t neighbour_entry(const Navigator& nav) {
    const auto it = std::find_if(nav.entries.begin(), nav.entries.end(),
                                 [](const Entry& e) { return e.code == orv_test::exe::kNeighbour; });
    EXPECT_NE(it, nav.entries.end());
    return static_cast<std::size_t>(it - nav.entries.begin());
}

// The Bulletin screen opened at type 0's start station: the game hands the board's posts
// to the scripts, mission 0 adds its advert after them, and the header says the board has
// adverts; the advert's text is its message.
TEST(SyntheticStart, TheScriptsPostAnAdvertOnTheStartStationsBoard) {
    orv_test::keys::Rig rig;
    ASSERT_TRUE(rig.ready());
    orvane::RunState& s = rig.state();
    const orv_content::CacheLookup lookup(*s.cache);
    TypeZero start = type_zero(lookup);
    s.player = std::move(start.player);
    s.navigator.emplace(std::move(start.nav));
    ASSERT_TRUE(s.navigator->docked.has_value());

    const auto assets = orvane::scripts::Assets::load(lookup);
    ASSERT_TRUE(assets.has_value());
    const orvane::scripts::Commerce commerce;
    std::ostringstream errors;
    orvane::scripts::World world{s.player, *s.navigator, lookup, commerce, errors};
    orvane::scripts::Pass pass;
    pass.docked = true;
    orvane::scripts::with_all(world, *assets, pass);
    ASSERT_TRUE(s.player.scripts.has_value()) << errors.str();

    s.dock.open(orvane::station::Screen::Bulletin);
    ASSERT_EQ(s.navigator->bodies[*s.navigator->docked].kind, Kind::Starport);
    // Type 0 begins on the pad of a starport, where the player opens the station services.
    s.port_services = true;
    const orvane::session::Frame frame = orv_test::app::key_frame({});
    const orvane::keys::Context ctx{.opts = rig.opts, .frame = frame, .step = frame.dt, .clock = rig.clock,
                                    .scripts = &*assets, .commerce = &commerce};
    orvane::keys::FrameKeys facts;
    facts.focused = true;
    testing::internal::CaptureStderr();
    const auto done = orvane::docked::docked_keys(s, ctx, facts);
    const std::string stderr_text = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(done.ok()) << done.error().text;
    EXPECT_EQ(stderr_text, "");

    const auto offers = s.navigator->station_offers(lookup, *s.navigator->docked);
    ASSERT_TRUE(offers.ok()) << offers.error().text;
    const orv_core::script::menu::Menu& menu = s.player.scripts->engine.menu;
    EXPECT_EQ(menu.screen, 2);
    EXPECT_EQ(menu.header.code, 39133);  // the board has adverts
    ASSERT_EQ(menu.entries.size(), (*offers)->posts.size() + 1);
    const orv_core::script::menu::Entry& advert = menu.entries.back();
    EXPECT_EQ(advert.code, orv_test::exe::kBoardAdvert);

    const auto messages = orv_core::message_strings::Messages::from_bytes(*lookup.payload("base:text/messages"));
    ASSERT_TRUE(messages.ok()) << messages.error().text;
    const orvane::scripts::TextSources sources{.commander = "Ilsa Marrow", .deadline_note = false, .model_name = {}};
    const auto texts = orvane::scripts::expand_all(world, sources, *assets, &*messages, std::span(&advert, 1));
    ASSERT_TRUE(texts.ok()) << texts.error().text;
    EXPECT_EQ(*texts, std::vector<std::string>{std::string(orv_test::exe::kBoardAdvertText)});
}

// The neighbour is within the start ship's reach with the fuel aboard, and entering it
// finds an orbital station with a market. Its places list (the ports in body order) is as
// README's docking step tells it: eleven rows, the 3rd, 5th, 7th, 9th and 11th stations.
TEST(SyntheticStart, ANeighbourWithinReachHasAStationWithAMarket) {
    const orv_content::CacheLookup lookup(synthetic_cache());
    TypeZero start = type_zero(lookup);
    Navigator& nav = start.nav;
    const std::size_t index = neighbour_entry(nav);
    EXPECT_EQ(nav.entries[index].name, orv_test::exe::kNeighbourName);
    const auto report = nav.jump_report(index);
    const auto ranges = nav.drive_ranges();
    ASSERT_TRUE(report.has_value() && ranges.has_value());
    EXPECT_GT(report->first, 0);
    EXPECT_LE(report->first, ranges->second);
    EXPECT_GE(report->second.reached, 0);

    ASSERT_TRUE(nav.jump(lookup, index).ok());
    EXPECT_EQ(nav.system_code(), orv_test::exe::kNeighbour);
    const auto station = std::find_if(nav.bodies.begin(), nav.bodies.end(),
                                      [](const Body& b) { return b.kind == Kind::Station; });
    ASSERT_NE(station, nav.bodies.end());
    const auto market = nav.market(lookup, static_cast<std::size_t>(station - nav.bodies.begin()));
    ASSERT_TRUE(market.ok()) << market.error().text;
    EXPECT_GE(std::count_if(market->goods.begin(), market->goods.end(), [](const auto& g) { return g.price > 0; }), 3);

    std::vector<std::size_t> station_rows;
    std::size_t rows = 0;
    for (const Body& b : nav.bodies) {
        if (!orvane::navigation::is_port(b.kind)) continue;
        ++rows;
        if (b.kind == Kind::Station) station_rows.push_back(rows);
    }
    EXPECT_EQ(rows, 11u);
    EXPECT_EQ(station_rows, (std::vector<std::size_t>{3, 5, 7, 9, 11}));
}

// Every system a start ship reaches from either start (type 0 in Gateway, whose neighbour
// Talvenor has stations and starports of its own; type 3 in its hand-made system, whose
// neighbourhood is settled by no one): no world reaches out to the orbit at which the
// generator puts every station (the soft float 0x227FFF, 32,767 x 2^19 mm, some 17,179
// km), and every station's sphere lies clear of its world's. The pull on the start's pad
// (type 0) or at the start's station (type 3) is a small share of the start ship's
// vertical thrust, its world being light, not large.
TEST(SyntheticStart, EveryWorldWithinReachLiesInsideItsStationsOrbit) {
    const orv_content::VerifiedCache& cache = synthetic_cache();
    const orv_content::CacheLookup lookup(cache);
    constexpr double kStationOrbit = 32'767.0 * 524'288.0;
    struct Case {
        std::uint8_t type;
        std::size_t systems_with_stations;  // the start's system among them
        double pull_below;                  // of the start ship's vertical thrust
    };
    constexpr Case kCases[] = {{0, 2, 0.02}, {3, 1, 0.05}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        auto nav = Navigator::for_new_game(lookup, c.type);
        ASSERT_TRUE(nav.ok()) << nav.error().text;
        auto made = orvane::boot::new_commander(cache, *nav);
        ASSERT_TRUE(made.ok()) << made.error().text;
        const auto stats = orvane::boot::ship_stats(cache, made->first.ship);
        ASSERT_TRUE(stats.ok()) << stats.error().text;
        nav->drive = Drive{.drive_class = made->first.combat.drive, .value = stats->mass};
        const auto ranges = nav->drive_ranges();
        ASSERT_TRUE(ranges.has_value());

        std::vector<std::pair<std::string, std::vector<Body>>> systems = {{nav->entries[nav->system_index].name, nav->bodies}};
        for (std::size_t i = 0; i < nav->entries.size(); ++i) {
            const auto report = nav->jump_report(i);
            if (i == nav->system_index || !report || report->first <= 0 || report->first > ranges->first) continue;
            auto built = system_with_list(lookup, nav->entries[i], 0, 0);
            ASSERT_TRUE(built.ok()) << built.error().text;
            systems.emplace_back(nav->entries[i].name, std::move(built->bodies));
        }
        ASSERT_GT(systems.size(), 100u) << "the drive reaches the start's neighbourhood";

        std::size_t with_stations = 0;
        for (const auto& [name, bodies] : systems) {
            SCOPED_TRACE(name);
            bool station = false;
            for (const Body& b : bodies) {
                if (b.kind == Kind::Planet || b.kind == Kind::Moon) {
                    EXPECT_LT(static_cast<double>(b.radius), kStationOrbit) << b.name << " reaches a station's orbit";
                }
                if (b.kind != Kind::Station || !b.parent) continue;
                station = true;
                const Body& world = bodies[*b.parent];
                const double d = std::hypot(static_cast<double>(b.position[0] - world.position[0]),
                                            static_cast<double>(b.position[1] - world.position[1]),
                                            static_cast<double>(b.position[2] - world.position[2]));
                EXPECT_GT(d - static_cast<double>(world.radius), static_cast<double>(b.radius))
                    << b.name << " orbits inside " << world.name;
            }
            with_stations += station ? 1 : 0;
        }
        EXPECT_EQ(with_stations, c.systems_with_stations);

        ASSERT_TRUE(nav->docked.has_value());
        const Body& port = nav->bodies[*nav->docked];
        ASSERT_TRUE(port.parent.has_value());
        const Body& world = nav->bodies[*port.parent];
        const double share =
            orv_test::navigation::pull_share(world, port, static_cast<std::int16_t>(-stats->reverse_thrust()));
        EXPECT_GT(share, 0.0);
        EXPECT_LT(share, c.pull_below) << world.name << " pulls at " << port.name;
    }
}

// Every port of the neighbour's busy system with its offers made, as opening each one's
// Bulletin or Ships screen makes them (each station's offers know a destination for every
// star-map entry): the game still saves within the file limit, and the save loads back to
// the same offers, their destinations made again.
TEST(SyntheticStart, EveryBoardOfABusySystemOpenedSavesAndLoads) {
    namespace saves = orvane::saves;
    const orv_content::CacheLookup lookup(synthetic_cache());
    TypeZero start = type_zero(lookup);
    Navigator& nav = start.nav;
    ASSERT_TRUE(nav.jump(lookup, neighbour_entry(nav)).ok());
    std::size_t ports = 0;
    for (std::size_t i = 0; i < nav.bodies.size(); ++i) {
        if (!is_port(nav.bodies[i].kind)) continue;
        const auto offers = nav.station_offers(lookup, i);
        ASSERT_TRUE(offers.ok()) << offers.error().text;
        EXPECT_EQ((*offers)->destinations.size(), nav.entries.size());
        ++ports;
    }
    ASSERT_GE(ports, 7u);
    ASSERT_GT(nav.entries.size(), 2000u);

    const saves::SaveGame save = saves::SaveGame::create(saves::Commander::defaults(), start.player, nav.save_state());
    const auto bytes = saves::encode_game(save);
    ASSERT_TRUE(bytes.ok()) << bytes.error().text;
    EXPECT_LT(bytes->size(), saves::kSaveLimit / 2);
    const auto loaded = saves::decode_game(*bytes);
    ASSERT_TRUE(loaded.ok()) << loaded.error().text;
    ASSERT_TRUE(loaded->navigation.has_value());
    const auto restored = Navigator::from_save(lookup, *loaded->navigation);
    ASSERT_TRUE(restored.ok()) << restored.error().text;
    EXPECT_EQ(restored->offers, nav.offers);
    EXPECT_EQ(restored->save_state(), *loaded->navigation);
}

// Traffic at the start and on arrival at the neighbour: every ship spawned is a hull with
// statistics of its own model.
TEST(SyntheticStart, TrafficSpawnsInBothSystems) {
    const orv_content::VerifiedCache& cache = synthetic_cache();
    const orv_content::CacheLookup lookup(cache);
    const orv_core::npc::SpecSource specs = [&](std::uint32_t model) { return orvane::ships::npc_spec(lookup, model); };
    TypeZero start = type_zero(lookup, specs);
    Navigator& nav = start.nav;
    const auto hulls = [&](const Navigator& n) {
        for (const auto& ship : n.ships) EXPECT_TRUE(orvane::boot::ship_stats(cache, ship.model).ok()) << ship.model;
        return n.ships.size();
    };
    EXPECT_GT(hulls(nav), 0u);

    const auto arrival = nav.jump(lookup, neighbour_entry(nav));
    ASSERT_TRUE(arrival.ok()) << arrival.error().text;
    EXPECT_TRUE(nav.spawn_traffic(lookup, specs, *arrival, {0, 0, 1}));
    EXPECT_GT(hulls(nav), 0u);

    // The spawn keeps the player's object slot, so no ship takes it: a save of this system
    // restores every ship in its own slot (a ship that held the player's slot came back in
    // another one).
    const auto player = nav.slots.player_slot();
    ASSERT_TRUE(player.has_value());
    for (const auto& ship : nav.ships) EXPECT_NE(ship.slot, *player) << ship.id;
    const auto saved = nav.save_state();
    const auto restored = Navigator::from_save(lookup, saved);
    ASSERT_TRUE(restored.ok()) << restored.error().text;
    EXPECT_EQ(restored->save_state(), saved);
}

// The run's own new game makes the start's traffic too.
TEST(SyntheticStart, TheRunsNewGameHasItsStartTraffic) {
    orv_test::keys::Rig rig;
    ASSERT_TRUE(rig.ready());
    const auto made = orvane::restart_new_game(rig.state(), 0);
    ASSERT_TRUE(made.ok()) << made.error().text;
    ASSERT_TRUE(rig.state().navigator.has_value());
    EXPECT_FALSE(rig.state().navigator->ships.empty());
}

}  // namespace
