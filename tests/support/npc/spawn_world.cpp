/*
 * Builds a two-sector world for the spawner tests and hands it out as a spawn context. Two byte
 * blobs are made first and then parsed into the sector and system tables, so the tests go through
 * the real readers. The star list and the system records both cover six stars, three in each
 * sector. The hull and description sources are plain callables that can be told to know nothing of
 * chosen models.
 */
#include "support/npc/spawn_world.hpp"

#include "orv_core/base/format.hpp"
#include "support/npc/ships.hpp"
#include "support/world/galaxy_blob.hpp"
#include "support/world/system_block.hpp"

namespace orv_test::npc {

namespace {

std::vector<std::uint8_t> galaxy_blob() {
    world::GalaxyBlob g;
    for (std::uint32_t i = 0; i < 6; ++i) {
        // Signed, because the offsets below go negative. All of them must fit in 8 bits: star 5
        // has height 3, y offset 50 and x offset -93, but an eighth star (i = 7) would give an x
        // offset of -133, which does not fit.
        const auto n = static_cast<std::int8_t>(i);
        g.special_star(i, orv_core::sector::Star{.attribute = 9, .height = static_cast<std::int8_t>(n - 2),
                                                  .y_offset = static_cast<std::int8_t>(10 * n),
                                                  .x_offset = static_cast<std::int8_t>(-20 * n + 7), .extra = 0,
                                                  .type = 0});
    }
    // Every class has the same long range; only drive_word, which holds the class number, tells
    // them apart.
    for (std::uint32_t c = 0; c < orv_core::sector::Tables::kDriveClasses; ++c)
        g.drive(c, orv_core::sector::Drive{.range_factor = 10'000'000, .fuel_saving = 0, .third = 0,
                                           .drive_word = static_cast<std::int32_t>(c)});
    return g.bytes();
}

std::vector<std::uint8_t> system_block() {
    world::SystemBlock b(329);
    for (std::uint32_t i = 0; i < 6; ++i) {
        auto& r = b.record(i);
        // Records 0 to 2 are stars 0 to 2 of sector 100, and records 3 to 5 the same stars of
        // sector 101. Record 5 is therefore star 2 of sector 101, kPoorSystem, and gets population
        // 2.
        r.id = system_id(i < 3 ? 100 : 101, i % 3);
        r.population = r.id == kPoorSystem ? 2 : 10;
        r.tech_level = 7;
    }
    auto& home = b.record(0);
    home.details6 = {3, 1, 200};
    home.class_word = 2 << 6;
    return b.bytes();
}

}  // namespace

// The byte members are declared before the tables, so they are filled by the time from_bytes reads
// them. Its results are dereferenced without a check, so both builders must produce blobs that it
// accepts.
SpawnWorld::SpawnWorld()
    : galaxy_bytes_(galaxy_blob()),
      system_bytes_(system_block()),
      sectors_(*orv_core::sector::Tables::from_bytes(galaxy_bytes_)),
      galaxy_(*orv_core::galaxy::Tables::from_bytes(system_bytes_)) {}

// The home system's values are read back from the parsed table, not repeated here: the class word
// 2 << 6 is 128 and gives size class 2, and `economy` takes the record's population. The hull
// source knows every model; replace `spec` in the returned context to test gaps.
orv_core::spawn::Context SpawnWorld::context(std::uint32_t stations, std::vector<std::uint32_t> places) const {
    const auto market = galaxy_.market(kHomeSystem);
    return orv_core::spawn::Context{.places = std::move(places),
                                    .sectors = sectors_,
                                    .galaxy = galaxy_,
                                    .spec = fake_hulls(),
                                    .excluded = {},
                                    .system = kHomeSystem,
                                    .size_class = market.class_word >> 6,
                                    .economy = market.population,
                                    .tech_level = galaxy_.tech_level(kHomeSystem),
                                    .station_count = stations};
}

orv_core::spawn::HullSource fake_hulls(std::set<std::uint32_t> missing) {
    // The set is captured by value, so the callable stays valid after this function returns.
    return [missing](std::uint32_t model) -> std::optional<orv_core::spawn::HullData> {
        if (missing.contains(model)) return std::nullopt;
        return orv_core::spawn::HullData{.mass = 100, .capacity = 60, .missile_mountings = 2, .drive_word = 0x0503};
    };
}

orv_core::npc::SpecSource fake_specs(std::set<std::uint32_t> missing) {
    return [missing](std::uint32_t model) -> std::optional<orv_core::ships::ShipSpec> {
        if (missing.contains(model)) return std::nullopt;
        // Only the model and the name differ between models, as in "Hull 12" for model 12; all
        // other values are those of ship_spec.
        auto spec = ship_spec();
        spec.model = model;
        spec.name = orv_core::format("Hull {}", model);
        return spec;
    };
}

// The parking anchor has no station index, so code that looks up an anchor's station must check
// for one first.
std::vector<orv_core::npc::Anchor> anchors() {
    using orv_core::npc::Anchor;
    return {
        Anchor{.station = 4, .position = {10'000'000, 0, 0}, .radius = 1'000'000, .parking = false},
        Anchor{.station = 5, .position = {40'000'000, 0, 0}, .radius = 1'000'000, .parking = false},
        Anchor{.station = std::nullopt, .position = {0, 0, 200'000'000}, .radius = 6'000'000, .parking = true},
    };
}

}  // namespace orv_test::npc
