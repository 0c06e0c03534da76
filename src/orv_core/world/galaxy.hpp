// The special-system table: a hand-set record for every named system, eight default
// records for the rest of the galaxy chosen by distance from the settled centre, and the
// DOS data that follows the table (excluded sectors and words read by address). Built
// from the system tables of the content cache, whose bytes it borrows.
#pragma once

#include "orv_core/base/result.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace orv_core::galaxy {

// What a station market is made from (see market::Market::generate).
struct MarketInputs {
    std::uint32_t population = 0;  // record byte 4
    std::uint32_t danger = 0;      // record byte 12
    std::uint32_t class_word = 0;  // record bytes 10-11
    // Record bytes 13..43 (goods 0..30), then 0 and 13 (goods 31 and 32), then four zeros.
    std::array<std::uint8_t, 37> stock{};
};

// The allegiance record of a system.
struct Control {
    std::uint32_t first_influence = 0;   // high nibble of byte 44
    std::uint32_t second_influence = 0;  // low nibble of byte 44
    std::uint32_t allegiance_class = 0;  // class word >> 6
    std::uint32_t dominant_influence = 0;
    std::uint32_t dominant_faction = 0;
    std::uint32_t other_faction = 0;
};

struct Details {
    std::array<std::uint8_t, 8> tail{};  // record bytes 46..53 as they are
    std::array<std::uint32_t, 4> bytes5to8{};
    std::uint32_t byte9 = 0;
    std::uint32_t class_word = 0;
};

class Tables {
public:
    static constexpr std::uint32_t kRecordSize = 54;
    static constexpr std::uint32_t kMinRecords = 329;  // the DOS game's own table
    static constexpr std::uint32_t kMaxRecords = 1024;

    // The number of records before the first zero id, found within the first 1,024.
    static std::optional<std::uint32_t> count(std::span<const std::uint8_t> block);
    // Validates the block (54 N + 3,218 bytes, N >= 329) and borrows it.
    static Result<Tables> from_bytes(std::span<const std::uint8_t> block);

    std::uint32_t records() const { return records_; }

    // 0..N-1 for a listed system, -1 in an excluded sector, else the region class -8..-2.
    std::int32_t index(std::uint32_t id) const;
    // The listed record of `id` (the first, where ids repeat), or none.
    std::optional<std::uint32_t> listed(std::uint32_t id) const;
    std::uint8_t tech_level(std::uint32_t id) const;
    MarketInputs market(std::uint32_t id) const;
    Control control(std::uint32_t id, std::uint32_t first, std::uint32_t second) const;
    Details details(std::uint32_t id) const;
    // The word at a DOS data-segment address; none when it lies outside the block.
    std::optional<std::uint32_t> dword(std::uint32_t address) const;

    // The N system records in table order, 54 bytes each. Unlike `dword`, whose fixed
    // addresses end at 18,251, this reaches every record of a table longer than the DOS
    // game's 329.
    class Records {
    public:
        class Iterator {
        public:
            using value_type = std::span<const std::uint8_t>;
            using difference_type = std::ptrdiff_t;

            Iterator() = default;
            value_type operator*() const;
            Iterator& operator++() {
                ++index_;
                return *this;
            }
            Iterator operator++(int) {
                Iterator before = *this;
                ++index_;
                return before;
            }
            bool operator==(const Iterator& other) const { return index_ == other.index_; }

        private:
            friend class Records;
            Iterator(std::span<const std::uint8_t> block, std::uint32_t index) : block_(block), index_(index) {}
            std::span<const std::uint8_t> block_;
            std::uint32_t index_ = 0;
        };

        Iterator begin() const { return {block_, 0}; }
        Iterator end() const { return {block_, count_}; }
        std::uint32_t size() const { return count_; }

    private:
        friend class Tables;
        Records(std::span<const std::uint8_t> block, std::uint32_t count) : block_(block), count_(count) {}
        std::span<const std::uint8_t> block_;
        std::uint32_t count_ = 0;
    };
    Records system_records() const { return Records(block_, records_); }

private:
    Tables(std::span<const std::uint8_t> block, std::uint32_t records) : block_(block), records_(records) {}
    // The 54 bytes of the record that `index` selects.
    std::span<const std::uint8_t> record(std::uint32_t id) const;
    std::span<const std::uint8_t> block_;
    std::uint32_t records_ = 0;
    // The listed ids in increasing order, each with its record number in the low 32 bits.
    // Made once a table has answered enough lookups to pay for it: a search over thousands
    // of systems asks one table thousands of times, while most tables are asked a few
    // times and never make it. Copies share it. Like the rest of a table, not for two
    // threads at once.
    mutable std::shared_ptr<const std::vector<std::uint64_t>> sorted_;
    mutable std::uint32_t lookups_ = 0;
};

}  // namespace orv_core::galaxy
