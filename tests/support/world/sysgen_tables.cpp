/*
 * Loads a ready-made set of generator tables into a system block through its entry setters. Those
 * setters only record words that are written when the block's bytes() runs, so a test can call
 * add_sysgen_tables() first and then replace single entries. The header's extern declaration gives
 * the const class array external linkage, so it must stay included here.
 */
#include "support/world/sysgen_tables.hpp"

namespace orv_test::world {

//  threshold       type model first-orbit temperature luminosity
const std::array<MassClassRow, 23> kTypicalClasses = {{
    {100,           1, 120, 0x0100,    40,       0},  //  0 debris
    {2000,          2, 121, 0x0200,    60,       0},  //  1 small moons
    {20000,         3, 122, 0x0300,    90,       0},  //  2 large moons
    {200000,       14, 125, 0x0600,   160,       0},  //  3 gas giants
    {1000000,       4, 121, 0x0300,    80,       0},  //  4 small planets
    {17000000,      5, 122, 0x0400,   200,       0},  //  5 rocky planets
    {30000000,     15, 140, 0x0800,  2800,    1200},  //  6 stars from here on
    {60000000,     16, 141, 0x0900,  3300,    3000},  //  7
    {100000000,    17, 142, 0x0A00,  4000,    8000},  //  8
    {150000000,    18, 143, 0x0B00,  5000,   20000},  //  9
    {200000000,    19, 144, 0x0C00,  5800,   40000},  // 10
    {300000000,    20, 145, 0x0D00,  7000,   90000},  // 11
    {500000000,    21, 146, 0x0E00,  9000,  200000},  // 12
    {800000000,    22, 147, 0x0F00, 12000,  500000},  // 13
    {1200000000,   23, 148, 0x1000, 16000, 1000000},  // 14
    {1600000000,   24, 149, 0x1100,  3500,  900000},  // 15 giants
    {2000000000,   24, 149, 0x1200,  3400, 1100000},  // 16
    {2500000000u,  26, 150, 0x1300,  3300, 1300000},  // 17
    {3000000000u,  27, 151, 0x1400,  3200, 1500000},  // 18
    {3500000000u,  28, 152, 0x1500, 20000, 3000000},  // 19
    {4000000000u,  29, 153, 0x1600, 25000, 4000000},  // 20
    {4200000000u,  30, 154, 0x1700, 30000, 5000000},  // 21
    {0,            31, 155, 0x1800, 40000, 8000000},  // 22 any mass
}};

SystemBlock& add_sysgen_tables(SystemBlock& block) {
    for (std::uint32_t i = 0; i < kTypicalClasses.size(); ++i) block.mass_class(i, kTypicalClasses[i]);
    // The largest value, 256 * 234 = 59904, still fits 16 bits. Entry 256 lies at address 20176,
    // the same word as the longitude of starport place 0, so the next loop leaves 100 there.
    for (std::uint32_t k = 0; k <= 256; ++k) block.orbit_zone(k, static_cast<std::uint16_t>(k * 234));
    for (std::uint32_t k = 0; k < 16; ++k)
        block.starport_place(k, static_cast<std::uint16_t>(k * 4096 + 100), static_cast<std::uint16_t>(k * 1000 + 77));
    // Models run from 81 to 90 and repeat, so k = 47 gets 88.
    for (std::uint32_t k = 0; k < 48; ++k) block.starport_model(k, static_cast<std::uint16_t>(81 + k % 10));
    for (std::uint32_t k = 0; k < 6; ++k) block.station_model(k, static_cast<std::uint16_t>(70 + k));
    return block.handmade_seeds(kTypicalSeed1, kTypicalSeed2);
}

}  // namespace orv_test::world
