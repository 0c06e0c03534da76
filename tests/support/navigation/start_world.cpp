/*
 * Fills a new world cache with the two ship models and their statistics, then hands its galaxy and
 * system tables to the placing function. That function needs only those two tables, so it also
 * works without a cache.
 */
#include "support/navigation/start_world.hpp"

namespace orv_test::navigation {

WorldCache start_world() {
    WorldCache w;
    w.models.model(31, {.scale_a = 8, .scale_b = 0, .flags = 0, .surface = 0, .radius_a = 120, .radius_b = 45,
                        .has_stats = 1, .extent_high = 0})
        .stats(31, {.s0 = 0, .s2 = 0, .byte4 = 0, .s6 = 0, .capacity = 40, .drive = 0, .includes_drive = false})
        .model(23, {.scale_a = 8, .scale_b = 0, .flags = 0, .surface = 0, .radius_a = 300, .radius_b = 80,
                    .has_stats = 1, .extent_high = 0})
        .stats(23, {.s0 = 0, .s2 = 0, .byte4 = 0, .s6 = 0, .capacity = 10, .drive = 0, .includes_drive = false});
    place_start_systems(w.galaxy, w.systems);
    return w;
}

void place_start_systems(world::GalaxyBlob& galaxy, world::SystemBlock& systems) {
    // List entries lie 8 bytes apart: type 1's code goes to 20496 and type 3's to 20504.
    systems.dos_u32(kHandmadeList, kStart1);
    systems.dos_u32(kHandmadeList + 8, kStart3);
    galaxy.fill_density(255);
    galaxy.special_key(0, 5910, 5411).special_key(1, 5911, 5411);
    galaxy.start_mass(8, 20000000);
    systems.record(0).id = kStart0;
    systems.record(0).tech_level = 200;
}

}  // namespace orv_test::navigation
