/*
 * Holds the fixed tables of the ship spawners and the small functions that read them. Jitter
 * functions turn a 16-bit draw into an angle or height, and ring_place turns these into a
 * position. The other functions map a class, code or grade to a table entry and bring out-of-range
 * input to a defined result. Nothing here keeps state or draws random numbers.
 */
#include "orv_core/npc/spawn_tables.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/fixed/wrapping.hpp"

#include <algorithm>
#include <cmath>

namespace orv_core::spawn {

namespace {

// The DOS game's model numbers, list by list.
constexpr std::uint8_t kList0[] = {26, 27, 28, 29, 30, 36, 34, 42, 40};
constexpr std::uint8_t kList1[] = {28, 29, 30, 34, 36, 37, 38, 39, 40, 44, 53, 41, 47, 57, 59, 61, 65, 68};
constexpr std::uint8_t kList2[] = {25, 19, 30, 19, 34, 32, 32, 34, 56, 56};
constexpr std::uint8_t kList3[] = {23, 25, 56, 56, 58, 58, 65, 65};
constexpr std::uint8_t kList4[] = {23, 24, 31, 20, 33, 21, 22, 43, 30, 34, 35, 39};
constexpr std::uint8_t kList5[] = {29, 30, 34, 36, 38, 40, 39, 55, 53, 60, 45, 54, 67, 44, 62, 68};
constexpr std::uint8_t kList6[] = {31, 26, 29, 20, 29, 30, 20, 23, 24, 31, 43, 34,
                                   35, 42, 34, 36, 35, 42, 48, 48, 40, 41, 41};
constexpr std::uint8_t kList7[] = {29, 31, 36, 31, 42, 44, 42, 38, 39, 40, 44, 41, 47, 64,
                                   47, 41, 45, 57, 45, 59, 67, 61, 65, 67, 68, 65, 68};
constexpr std::uint8_t kList8[] = {49, 49, 50, 50, 51, 51, 63, 63, 63, 63, 63};
constexpr std::uint8_t kList9[] = {69, 49, 49, 50, 50, 51, 51, 63, 63, 63, 63, 63};
constexpr std::uint8_t kList10[] = {28, 43, 34, 29, 36, 38, 37, 42, 48, 40, 41, 47, 39, 56, 65};
constexpr std::uint8_t kList11[] = {19, 20, 31, 33, 32, 21, 22, 23, 24, 25, 33, 27,
                                    43, 30, 26, 34, 35, 35, 42, 42, 28, 29, 36, 48};
constexpr std::uint8_t kList12[] = {32, 29, 35, 36, 42, 38, 37, 39, 39, 40};
constexpr std::uint8_t kList13[] = {15, 18};
constexpr std::uint8_t kList14[] = {30, 30, 34, 34};
// A uniform pick over the entries yields 70 two times in three.
constexpr std::uint8_t kList15[] = {70, 70, 71};
constexpr std::uint8_t kList16[] = {55, 64, 44, 47, 53, 60, 54, 62, 57, 45, 59, 61, 67, 62, 67, 56, 65, 58, 65, 68};
constexpr std::uint8_t kList18[] = {17};

// List 17 is list 9 again: the DOS game keeps two copies.
constexpr std::span<const std::uint8_t> kModelLists[kModelListCount] = {
    kList0,  kList1,  kList2,  kList3,  kList4,  kList5,  kList6,  kList7,  kList8, kList9,
    kList10, kList11, kList12, kList13, kList14, kList15, kList16, kList9, kList18,
};

constexpr std::uint8_t kFuelLoad[16] = {0, 1, 1, 5, 10, 20, 40, 60, 80, 80, 8, 0, 0, 0, 0, 0};
// One entry shorter than the fuel table, hence the different clamp in drive_byte.
constexpr std::uint8_t kDriveByte[15] = {0, 32, 32, 64, 96, 128, 160, 192, 224, 255, 32, 64, 96, 128, 0};
constexpr std::uint8_t kMissileCode[16] = {0xC0, 0xC1, 0xC1, 0x82, 0x82, 0x82, 0x82, 0x82,
                                           0x82, 0x82, 0x82, 0x82, 0x83, 0x83, 0x83, 0x84};
// The first sixteen codes pay nothing; 16 is the lowest with a bounty.
constexpr std::uint32_t kBounty[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 50, 100, 125, 150, 175, 200};

}  // namespace

// The two lowest bits have no effect: 0 to 3 all give -0.4, and 0x8000 gives exactly 0.
double angle_jitter(std::uint16_t v) {
    return (static_cast<double>((v >> 2) & 0x3FFF) / 16384.0 - 0.5) * 0.8;
}

double height_jitter(std::uint16_t v) {
    // The product needs 64 bits, as 65,535 x 1,000,000 exceeds 32. Integer division drops the
    // fraction before scaling: 32,768 gives 500,000 millionths, a height of 200,000.
    const std::uint32_t millionths = static_cast<std::uint32_t>(std::uint64_t{v} * 1'000'000 / 65536);
    return static_cast<double>(millionths) / 1'000'000.0 * 400'000.0;
}

// The ring lies in the plane of the first and third axes, with height on the second. Adding to the
// centre wraps rather than overflowing.
Triple64 ring_place(const Triple64& centre, double distance, double angle, double height) {
    const double offsets[3] = {distance * std::cos(angle), height, distance * std::sin(angle)};
    Triple64 out{};
    for (std::size_t i = 0; i < 3; ++i)
        out[i] = fixed::wrapping_add(centre[i], decimal::to_saturating<std::int64_t>(offsets[i]));
    return out;
}

// An empty span has no first element, so callers must keep the number in range or test the result
// before indexing.
std::span<const std::uint8_t> model_list(std::size_t list) {
    if (list >= kModelListCount) return {};
    return kModelLists[list];
}

std::uint8_t fuel_load(std::uint32_t drive_class) { return kFuelLoad[std::min<std::uint32_t>(drive_class, 15)]; }

std::uint8_t drive_byte(std::uint32_t drive_class) { return kDriveByte[std::min<std::uint32_t>(drive_class, 14)]; }

// Counting works as a lookup because the thresholds ascend: 1280 reaches three of them and is
// grade 3. Eight thresholds give at most 8, the last index of kLaserGrades.
std::size_t laser_grade(std::uint32_t value) {
    return static_cast<std::size_t>(std::count_if(kLaserGradeFrom.begin(), kLaserGradeFrom.end(),
                                                  [&](std::uint32_t from) { return value >= from; }));
}

std::uint16_t laser_mass(std::uint8_t code) {
    if (code == 0) return 0;
    for (const LaserGrade& g : kLaserGrades)
        if (g.code == code) return g.mass;
    return 0;
}

// The mask keeps the index inside the table, so 0x13 reads entry 3.
std::uint8_t missile_code(std::uint32_t quality_nibble) { return kMissileCode[quality_nibble & 0xF]; }

std::uint32_t bounty(std::uint32_t code) { return code < std::size(kBounty) ? kBounty[code] : 0; }

}  // namespace orv_core::spawn
