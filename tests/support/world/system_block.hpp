// A synthetic special-system block built from its byte layout: eight default records, N
// system records, the terminating record, four excluded sector codes and the 2,716 bytes
// of DOS data that follow (54 N + 3,218 bytes in all), into which the star-system
// generator's tables go at their DOS addresses. By default record i has the non-zero id
// 0x03FFE000 + i + 1 (sector y 8191), default record r has tech level r + 1, and every
// other byte is 0.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace orv_test::world {

struct SystemRecord {
    std::uint32_t id = 0;
    std::uint8_t population = 0;
    std::uint8_t tech_level = 0;
    std::array<std::uint8_t, 3> details6{};  // bytes 6..8
    std::uint8_t detail9 = 0;
    std::uint16_t class_word = 0;
    std::uint8_t danger = 0;
    std::array<std::uint8_t, 31> stock{};
    std::uint8_t control = 0;
    std::uint8_t byte45 = 0;
    std::array<std::uint8_t, 8> tail{};  // bytes 46..53

    std::array<std::uint8_t, 54> bytes() const;
};

// One mass class of the star-system generator's class tables.
struct MassClassRow {
    std::uint32_t threshold = 0;  // the class takes masses below it (0: any mass)
    std::uint16_t body_type = 0;
    std::uint16_t model = 0;
    std::uint16_t first_orbit = 0;  // first orbit position of the body's children
    std::uint16_t temperature = 0;
    std::uint32_t luminosity = 0;
};

class SystemBlock {
public:
    explicit SystemBlock(std::uint32_t records);

    SystemRecord& record(std::uint32_t i) { return records_.at(i); }
    SystemRecord& default_record(std::uint32_t r) { return defaults_.at(r); }
    SystemBlock& excluded(std::uint32_t k, std::uint32_t code);
    // The id word of the terminating record (0 unless a test breaks it).
    SystemBlock& terminator(std::uint32_t id);
    // A word at a block offset, written after everything else.
    SystemBlock& poke_u32(std::size_t offset, std::uint32_t value);
    // Extra bytes after the block, or fewer (negative).
    SystemBlock& grow(std::ptrdiff_t bytes);

    // A word at a DOS data-segment address, placed as galaxy::Tables::dword maps it.
    SystemBlock& dos_u32(std::uint32_t address, std::uint32_t value);
    // The star-system generator's tables, entry by entry.
    SystemBlock& mass_class(std::uint32_t i, const MassClassRow& row);
    SystemBlock& orbit_zone(std::uint32_t k, std::uint16_t value);  // k = orbit position / 64, 0..256
    SystemBlock& starport_place(std::uint32_t k, std::uint16_t longitude, std::uint16_t phase);  // k = 0..15
    SystemBlock& starport_model(std::uint32_t k, std::uint16_t model);
    SystemBlock& handmade_system(std::uint32_t k, std::uint32_t id, std::uint32_t first_row);  // k = 0..12
    SystemBlock& handmade_seeds(std::uint32_t s1, std::uint32_t s2);
    // k = 0: kind-0 stations, 1: kind-1 stations, 2..5: the four kind-2 models.
    SystemBlock& station_model(std::uint32_t k, std::uint16_t model);

    std::uint32_t records() const { return static_cast<std::uint32_t>(records_.size()); }
    std::vector<std::uint8_t> bytes() const;

private:
    std::array<SystemRecord, 8> defaults_{};
    std::vector<SystemRecord> records_;
    std::array<std::uint32_t, 4> excluded_{};
    std::uint32_t terminator_ = 0;
    std::map<std::size_t, std::uint32_t> pokes_;
    std::ptrdiff_t grow_ = 0;
};

}  // namespace orv_test::world
