#include "support/exe/synthetic_world.hpp"

#include "support/exe/ship_models.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/navigation/start_world.hpp"
#include "support/render/model_program.hpp"
#include "support/terrain/terrain_tables.hpp"
#include "support/world/sysgen_tables.hpp"

#include "orv_core/npc/spawn_tables.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <set>
#include <vector>

namespace orv_test::exe {

namespace embedded = orv_convert::embedded;

// Drive class k reaches 40,000 k / mass hundredths of a light year: a start ship of 36
// tonnes with class 3 reaches 33 light years, its 4 tonnes of fuel 25 of them.
constexpr std::int32_t kRangePerClass = 40'000;

constexpr std::uint32_t kTypeZeroStartMass = 13'500'000;

// The installation's worlds are light. Its orbit zones rise by 54 a step where the
// generator tests' typical tables rise by 234, up to the 0xFFFF that the generator takes
// past orbit position 0x4000: a world gets some quarter of the matter the typical zones
// give it, and a world whose share was small is not made at all. Its mass classes are
// shifted to match: debris (0) and small moons (1) below 2, large moons (2) below 20, the
// worlds that carry the ports (3) from 20 to 2,000 (an Earth is about 600), small planets
// (4) to 50,000 and rocky planets (5) up to 13,000,000; from there to 30,000,000 a small
// star (6, a star's type, model and luminosity), the typical stars' classes after it. The
// start systems' 13,500,000 is such a star, as every DOS system has one: its light turns
// the sky field and lights the worlds' day sides. Type 0's start star puts its starport on
// a world of about 83 (the start world), whose pull on the pad is about 1% of a start
// ship's vertical thrust at the ground's 15,032 km radius that synthetic_exe.cpp gives the
// port worlds' model: well inside the orbit of their stations (17,179 km), which the
// generator puts at the same radius round every world. Type 2's test system keeps a
// starport in its slot 95.
constexpr std::array<std::uint32_t, 6> kWorldClassThresholds = {1, 2, 20, 2'000, 50'000, 13'000'000};
// The small star: type 17 (the first the navigator counts a star), model 140, its worlds'
// orbits from position 0x02D0, 2,800 K, luminosity 3,000.
constexpr world::MassClassRow kSmallStar = {30'000'000, 17, 140, 0x02D0, 2800, 3000};
constexpr std::uint32_t kZoneStep = 54;

// The syllables of the generated stars' names, three to a name, as a DOS installation's
// galaxy tables hold them: every one of them has letters, so no generated star (the
// neighbours of the map and of the boards' adverts) is left without a name.
constexpr std::string_view kStarSyllables[32] = {"ar",  "bel", "cor", "dun", "ek",  "fal", "gri", "hes",
                                                 "ib",  "jor", "kel", "lum", "mir", "nov", "os",  "pra",
                                                 "quo", "rus", "sen", "tal", "ul",  "ven", "wex", "xi",
                                                 "yor", "zed", "ath", "bri", "cal", "dro", "ela", "fen"};

namespace {

// The neighbour's system record: a settled system of tech level 200 whose ships trade but
// never turn pirate, as type 0's own record does from now on.
void settle(world::SystemRecord& record, std::uint32_t id) {
    record.id = id;
    record.population = kSettledPopulation;
    record.tech_level = 200;
    record.details6 = {0, 0, kSettledTrade};  // pirate level, customs, trade level
}

// The neighbour stands alone in a special sector of its own beside type 0's: star 0 of
// special key 2 (special star 6, so system string 6 names it), its start mass from entry
// 8 like type 0's. The other two stars of the key stay at the sector's corner, massless.
// Its offsets lie in the map's range -64..63, so that the galaxy map's cursor selects it.
void place_neighbour(world::GalaxyBlob& galaxy, world::SystemBlock& systems) {
    galaxy.special_key(kNeighbourKey, kNeighbourSectorX, kNeighbourSectorY);
    galaxy.special_star(kNeighbourStar, {.attribute = 9,
                                         .height = -100,
                                         .y_offset = 16,
                                         .x_offset = 48,
                                         .extra = 0,
                                         .type = 8});
    settle(systems.record(1), kNeighbour);
    systems.record(1).class_word = kNeighbourSide << 6;
    settle(systems.record(0), navigation::kStart0);
}

}  // namespace

world::GalaxyBlob synthetic_galaxy() {
    world::GalaxyBlob galaxy;
    world::SystemBlock unused(329);
    navigation::place_start_systems(galaxy, unused);
    // A heavier star than the navigator tests' puts a starport, not a station, in type 0's
    // slot 106, so that the player can open the station services on its start pad.
    galaxy.start_mass(8, kTypeZeroStartMass);
    place_neighbour(galaxy, unused);
    for (std::uint32_t k = 0; k < std::size(kStarSyllables); ++k) galaxy.syllable(k, kStarSyllables[k]);
    for (std::uint32_t k = 1; k < orv_core::sector::Tables::kDriveClasses; ++k)
        galaxy.drive(k, {.range_factor = kRangePerClass * static_cast<std::int32_t>(k),
                         .fuel_saving = 0,
                         .third = 0,
                         .drive_word = static_cast<std::int32_t>(k)});
    return galaxy;
}

world::SystemBlock synthetic_systems(std::uint32_t records) {
    world::SystemBlock systems(records);
    world::add_sysgen_tables(systems);
    for (std::uint32_t k = 0; k < kWorldClassThresholds.size(); ++k) {
        world::MassClassRow row = world::kTypicalClasses[k];
        row.threshold = kWorldClassThresholds[k];
        systems.mass_class(k, row);
    }
    systems.mass_class(kWorldClassThresholds.size(), kSmallStar);
    for (std::uint32_t k = 0; k <= 256; ++k)
        systems.orbit_zone(k, static_cast<std::uint16_t>(0xFFFF - (256 - k) * kZoneStep));
    for (std::uint32_t k = 0; k < 6; ++k) systems.station_model(k, kSyntheticStationModel);
    // The starports stand at the corners of the terrain mesh's icosahedron, where the
    // mesh's ground lies on the world's sphere (between them its coarse triangles dip
    // below it). A port's up row is (cos c cos b, sin c, -sin b cos c) for the longitude c
    // and the phase b; corner k % 12 for place k.
    const auto& corners = terrain::TerrainTables::corners();
    const auto angle = [](double radians) {
        return static_cast<std::uint16_t>(std::lround(radians / (2 * std::numbers::pi) * 65536.0) & 0xFFFF);
    };
    for (std::uint32_t k = 0; k < 16; ++k) {
        const auto& [x, y, z] = corners[k % corners.size()];
        systems.starport_place(k, angle(std::asin(y)), angle(std::atan2(-z, x)));
    }
    world::GalaxyBlob unused;
    navigation::place_start_systems(unused, systems);
    place_neighbour(unused, systems);
    return systems;
}

namespace {

// A ship's flight statistics, in the fields of the 48-byte block.
struct ShipRow {
    std::uint32_t model;
    std::int16_t forward, reverse;  // thruster forces (the low and high half of word 0)
    std::uint8_t guns;
    std::int16_t mass, capacity;    // tonnes
    std::uint16_t shield_word, view_distance;
    std::int16_t crew;
    std::uint16_t pylons;
    std::int16_t drive;             // the drive code of the fitted drive
    std::uint16_t rating;
};

constexpr ShipRow kStartShips[] = {
    // model forward reverse guns mass capacity shield view   crew pylons drive rating
    {20,    2400,   -1200,  2,   30,  52,      0x60,  1400,  1,   4,     2,    3},
    {23,    2000,   -1000,  2,   45,  40,      0x80,  1800,  2,   4,     2,    4},
    {31,    3000,   -1500,  3,   60,  64,      0xA0,  2200,  2,   6,     3,    6},
    {38,    2600,   -1300,  2,   36,  48,      0x70,  1600,  1,   4,     3,    5},
};

// The models of the traffic lists (traders, bay ships, bulk carriers, pirates, police and
// shuttles), so that whatever the spawner draws is a ship with statistics.
const std::set<std::uint32_t>& traffic_models() {
    static const std::set<std::uint32_t> out = [] {
        std::set<std::uint32_t> models;
        for (std::size_t list = 0; list < orv_core::spawn::kModelListCount; ++list)
            for (const std::uint8_t m : orv_core::spawn::model_list(list)) models.insert(m);
        return models;
    }();
    return out;
}

// A traffic hull of its own for each model (and for the other hulls from 14 to 71, the
// escape vehicles among them): heavier with the model number, bulk carriers
// (70 and 71) far heavier; drive classes 1..3.
ShipRow traffic_row(std::uint32_t model) {
    const bool bulk = model >= 70;
    const auto k = static_cast<std::int16_t>(model % 8);
    const auto mass = static_cast<std::int16_t>(bulk ? 600 + 100 * k : 20 + 10 * k);
    return {model,
            static_cast<std::int16_t>(1800 + 100 * k),
            static_cast<std::int16_t>(-900 - 50 * k),
            static_cast<std::uint8_t>(1 + model % 2),
            mass,
            static_cast<std::int16_t>(mass + mass / 2),
            static_cast<std::uint16_t>(0x40 + 0x10 * (model % 4)),
            static_cast<std::uint16_t>(1200 + 50 * k),
            static_cast<std::int16_t>(1 + model % 3),
            static_cast<std::uint16_t>(2 + model % 3),
            static_cast<std::int16_t>(1 + model % 3),
            static_cast<std::uint16_t>(model % 9)};
}

std::optional<ShipRow> ship_row(std::uint32_t model) {
    const auto start = std::find_if(std::begin(kStartShips), std::end(kStartShips),
                                    [&](const ShipRow& s) { return s.model == model; });
    if (start != std::end(kStartShips)) return *start;
    if (traffic_models().contains(model) || is_hull(model)) return traffic_row(model);
    return std::nullopt;
}

}  // namespace

namespace {

// The control sequences of the dialog's texts: variable 0 as a number, variable 1 as a date.
constexpr std::string_view kAmount = "\xFF" "0" "\x01";
constexpr std::string_view kDate = "\xFF" "0" "\x0E";

std::string request(std::string_view reward, std::string_view due) {
    return "I farm on Talvenor and our seed grain is stuck here. Carry it to Talvenor by " + std::string(due) +
           " and we pay $" + std::string(reward) + " on delivery.";
}
std::string pay(std::string_view reward) {
    return "$" + std::string(reward) + ", paid in full when the grain reaches Talvenor.";
}
std::string due_by(std::string_view due) { return "At Talvenor by " + std::string(due) + ", before the autumn rains."; }
std::string accepted(std::string_view reward, std::string_view due) {
    return "Thank you. We pay you $" + std::string(reward) + " when the grain reaches Talvenor, by " +
           std::string(due) + ".";
}

}  // namespace

std::optional<std::string> grain_message(std::uint32_t index) {
    switch (index) {
    case kGrainTitle: return std::string(kGrainTitleText);
    case kGrainRequest: return request(kAmount, kDate);
    case kGrainAskPay: return std::string(kGrainAskPayText);
    case kGrainAskDue: return std::string(kGrainAskDueText);
    case kGrainAccept: return std::string(kGrainAcceptText);
    case kGrainPay: return pay(kAmount);
    case kGrainDue: return due_by(kDate);
    case kGrainAccepted: return accepted(kAmount, kDate);
    default: return std::nullopt;
    }
}

std::string grain_request(std::int32_t reward, std::string_view due) { return request(std::to_string(reward), due); }
std::string grain_pay(std::int32_t reward) { return pay(std::to_string(reward)); }
std::string grain_due(std::string_view due) { return due_by(due); }
std::string grain_accepted(std::int32_t reward, std::string_view due) { return accepted(std::to_string(reward), due); }

std::optional<Bytes> ship_stats(std::uint32_t model) {
    const std::optional<ShipRow> row = ship_row(model);
    if (!row) return std::nullopt;
    const ShipRow* ship = &*row;
    const auto u16 = [](std::int16_t v) { return static_cast<std::uint16_t>(v); };
    ByteBuilder b;
    b.u16(u16(ship->forward)).u16(u16(ship->reverse));         // 0: thrust
    b.u8(ship->guns).u8(1);                                      // 4: guns, a fuel scoop
    b.u16(u16(ship->mass)).u16(u16(ship->capacity));            // 6, 8
    b.u16(ship->shield_word).u16(ship->view_distance);           // 10, 12
    b.u16(static_cast<std::uint16_t>(model)).u16(u16(ship->crew));  // 14: name number, 16
    b.u16(ship->pylons).u16(u16(ship->drive)).u16(ship->rating);  // 18, 20, 22
    const GunMounts guns = gun_mounts(model).value_or(GunMounts{});
    b.u32(0).u32(0).u32(guns.front);                             // 24: placement, 28, 32: front gun
    b.u32(guns.rear).u32(0).u32(0);                              // 36: rear gun, 40 and 44: turrets
    return b.take();
}

namespace {

// The box: half-sides of 40 at scale 7; each vertex record is a corner and its mirror in x.
// Normals 2/3: +x/-x; 4: +y; 6: -y; 8: +z; 10: -z.
constexpr std::uint8_t kBoxScale = 7;

Bytes box_vertices() {
    return render::vertex_records({{0, 40, 40, 40}, {0, 40, -40, 40}, {0, 40, 40, -40}, {0, 40, -40, -40}});
}

Bytes box_normals() {
    return render::normal_records(
        {{0, 100, 0, 0}, {0, 0, 100, 0}, {2, 0, -100, 0}, {0, 0, 0, 100}, {4, 0, 0, -100}});
}

// Six lit faces in the given colour, the top lighter and the bottom darker.
Bytes box_program(std::uint16_t colour) {
    namespace program = orv_test::render::program;
    const auto lighter = static_cast<std::uint16_t>(colour | 0x0222);
    const auto darker = static_cast<std::uint16_t>(colour & 0x0888);
    render::ModelAsm a;
    program::quad(a, colour, 0, 2, 6, 4, 2);   // +x
    program::quad(a, colour, 1, 5, 7, 3, 3);   // -x
    program::quad(a, lighter, 0, 4, 5, 1, 4);  // +y
    program::quad(a, darker, 2, 3, 7, 6, 6);   // -y
    program::quad(a, colour, 0, 1, 3, 2, 8);   // +z
    program::quad(a, colour, 4, 6, 7, 5, 10);  // -z
    a.end();
    return a.bytes();
}

// A scene: the box as a child model at its one vertex, the centre.
Bytes scene_program() {
    render::ModelAsm a;
    render::program::child(a, kSceneBox, 0, 0);
    a.end();
    return a.bytes();
}

constexpr std::uint16_t kBoxColour = 0x0AAA;

// ---- the galaxy map's models ----
// The map places each model in view space with x the galactic height and y, z the
// sector's y and x: the flat marks lie in the x = 0 plane. A sector is 65,536 units
// across, its stars' offsets -64..63 from its centre.

using Record = render::VertexRecord;

// Lines between even vertices (each record's first), in one colour.
Bytes lines_program(std::uint16_t colour, std::span<const std::array<int, 2>> pairs) {
    render::ModelAsm a;
    for (const auto& [from, to] : pairs) render::program::line(a, colour, 2 * from, 2 * to);
    a.end();
    return a.bytes();
}

// The grid: the edges of the 3 x 3 sectors round the cursor's sector, at scale 10 (a
// sector is 64 units across, centred on the origin). Records 4c..4c+3 are the ends of the
// lines y = c and z = c.
constexpr std::uint8_t kGridScale = 10;
constexpr std::array<int, 4> kGridLines = {-96, -32, 32, 96};

Bytes grid_vertices() {
    std::vector<Record> records;
    for (const int c : kGridLines) {
        records.push_back({0, 0, c, -96});
        records.push_back({0, 0, c, 96});
        records.push_back({0, 0, -96, c});
        records.push_back({0, 0, 96, c});
    }
    return render::vertex_records(records);
}

Bytes grid_program() {
    std::vector<std::array<int, 2>> pairs;
    for (int k = 0; k < 4; ++k) {
        pairs.push_back({4 * k, 4 * k + 1});
        pairs.push_back({4 * k + 2, 4 * k + 3});
    }
    return lines_program(0x0236, pairs);
}

// The star field: one light points command over the stars that the map hands it in place
// of the vertex records, at scale 9 (offsets -64..63 span a sector). Room for 64 stars, a
// model's most vertices.
constexpr std::uint8_t kStarScale = 9;
constexpr std::uint8_t kStarVertices = 128;
constexpr std::uint16_t kLightPoints = 0x801E;

Bytes star_program() {
    render::ModelAsm a;
    a.word(kLightPoints);
    a.end();
    return a.bytes();
}

// A flat mark of four lines round the centre at half-width `w` (a cross or a square).
Bytes mark_vertices(int w) {
    return render::vertex_records({{0, 0, -w, 0}, {0, 0, w, 0}, {0, 0, 0, -w}, {0, 0, 0, w}});
}

// The current system: a cross; the selected star: a diamond round it; a special
// sector's feature: a larger diamond.
constexpr std::uint8_t kMarkScale = 8;
constexpr std::uint8_t kFeatureScale = 10;
constexpr std::array<std::array<int, 2>, 2> kCross = {{{0, 1}, {2, 3}}};
constexpr std::array<std::array<int, 2>, 4> kDiamond = {{{0, 2}, {2, 1}, {1, 3}, {3, 0}}};

Bytes here_program() { return lines_program(0x0FE4, kCross); }
Bytes selection_program() { return lines_program(0x0F44, kDiamond); }
Bytes feature_program() { return lines_program(0x048C, kDiamond); }

// ---- the flight view's sky models ----

// The background star field, drawn 8,192 units ahead of the camera: eight dashes two units
// long at scale 6, each star a record and its mirror in x with a second record two units
// inward, spread over the view (up to about 120 pixels from its centre across and 70 up
// and down, before the field turns) so that a world ahead leaves some of them in sight.
constexpr std::uint8_t kSkyScale = 6;
constexpr std::array<std::array<int, 3>, 4> kSkyStars = {{{60, 30, 0}, {25, -34, 20}, {45, -10, -30}, {12, 36, -10}}};

Bytes sky_vertices() {
    std::vector<Record> records;
    for (const auto& [x, y, z] : kSkyStars) {
        records.push_back({0, x, y, z});
        records.push_back({0, x - 2, y, z});
    }
    return render::vertex_records(records);
}

Bytes sky_program() {
    render::ModelAsm a;
    for (int k = 0; k < static_cast<int>(kSkyStars.size()); ++k) {
        render::program::line(a, 0x0DDD, 4 * k, 4 * k + 2);
        render::program::line(a, 0x0DDD, 4 * k + 1, 4 * k + 3);
    }
    a.end();
    return a.bytes();
}

// The dust and clouds: a cross of two lines 16 units long at scale 8, the first between a
// record and its mirror in x, the second between the even vertices of the other two.
constexpr std::uint8_t kDustScale = 8;

Bytes dust_vertices() { return render::vertex_records({{0, 8, 0, 0}, {0, 0, 8, 0}, {0, 0, -8, 0}}); }

Bytes dust_program() {
    render::ModelAsm a;
    render::program::line(a, 0x0ACE, 0, 1);
    render::program::line(a, 0x0ACE, 2, 4);
    a.end();
    return a.bytes();
}

bool is_feature(std::uint32_t model) {
    return std::find(std::begin(kMapFeatures), std::end(kMapFeatures), model) != std::end(kMapFeatures);
}

const std::vector<embedded::DeclaredRow>& rows() {
    static const std::vector<embedded::DeclaredRow> out = [] {
        const auto length = [](const Bytes& program) { return static_cast<std::uint16_t>(program.size()); };
        const auto vertices = [](const Bytes& records) { return static_cast<std::uint8_t>(records.size() / 3); };
        const embedded::DeclaredModel scene{length(scene_program()), 2, 2, 0};
        const embedded::DeclaredModel mark{length(here_program()), vertices(mark_vertices(1)), 2, kMarkScale};
        std::vector<embedded::DeclaredRow> made = {
            {kStartStationModel, *embedded::kDeclaredModels[kSyntheticStationModel]},
            {kSceneBox, {length(box_program(kBoxColour)), 8, 12, kBoxScale}},
            {kTombstone, scene},
            {kIntroSecondScene, scene},
            {kIntroFirstScene, scene},
            {kMapGrid, {length(grid_program()), vertices(grid_vertices()), 2, kGridScale}},
            {kMapSelection, {length(selection_program()), mark.vertices, 2, kMarkScale}},
            {kMapHere, mark},
            {kMapStars, {length(star_program()), kStarVertices, 2, kStarScale}},
            {kBackgroundStars, {length(sky_program()), vertices(sky_vertices()), 2, kSkyScale}},
            {kDustAndClouds, {length(dust_program()), vertices(dust_vertices()), 2, kDustScale}},
        };
        for (const std::uint32_t m : kMapFeatures)
            made.push_back({static_cast<std::uint16_t>(m),
                            {length(feature_program()), mark.vertices, 2, kFeatureScale}});
        for (const embedded::DeclaredRow& r : drawn_model_rows()) made.push_back(r);
        for (const embedded::DeclaredRow& r : world_model_rows()) made.push_back(r);
        std::sort(made.begin(), made.end(), [](const auto& a, const auto& b) { return a.model < b.model; });
        return made;
    }();
    return out;
}

}  // namespace

std::span<const embedded::DeclaredRow> scene_model_rows() { return rows(); }

std::optional<SceneModel> scene_model(std::uint32_t model) {
    if (model == kSceneBox) return SceneModel{box_program(kBoxColour), box_vertices(), box_normals()};
    if (model == kTombstone || model == kIntroSecondScene || model == kIntroFirstScene)
        return SceneModel{scene_program(), render::vertex_records({{0, 0, 0, 0}}), {}};
    if (model == kMapGrid) return SceneModel{grid_program(), grid_vertices(), {}};
    if (model == kMapStars) return SceneModel{star_program(), Bytes(std::size_t{kStarVertices} * 3, 0), {}};
    if (model == kMapHere) return SceneModel{here_program(), mark_vertices(8), {}};
    if (model == kMapSelection) return SceneModel{selection_program(), mark_vertices(12), {}};
    if (is_feature(model)) return SceneModel{feature_program(), mark_vertices(24), {}};
    if (model == kBackgroundStars) return SceneModel{sky_program(), sky_vertices(), {}};
    if (model == kDustAndClouds) return SceneModel{dust_program(), dust_vertices(), {}};
    return std::nullopt;
}

}  // namespace orv_test::exe
