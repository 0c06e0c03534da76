/*
 * Turns a system id into a 54-byte record of the borrowed block and unpacks fields from it.
 * `from_bytes` checks the block first, and the offsets used later rest on that check.
 * `tech_level`, `market`, `control` and `details` all go through `record`, which asks `index`,
 * which tries `listed` before falling back to a default record. The block runs: eight defaults, N
 * records, one record-sized slot opening with the zero id, then the excluded sectors and other
 * words.
 */
#include "orv_core/world/galaxy.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/world/system_key.hpp"

#include <algorithm>

namespace orv_core::galaxy {

namespace {

constexpr std::size_t kDefaults = 8;
constexpr std::size_t kFirstRecord = kDefaults * Tables::kRecordSize;  // 432
// Addresses up to this one are block offsets; later ones move with the record count.
constexpr std::uint32_t kLastFixedAddress = 18251;

// The centre of settled space, from which the default records are chosen.
constexpr std::int64_t kCentreX = 5912;
// With 329 records the zero-id slot ends at 432 + 54 x 330 - 1 = 18251, so the excluded sectors
// start just past the last fixed address.
constexpr std::int64_t kCentreY = 5412;

struct RegionClass {
    std::uint32_t above;  // the squared distance must exceed this
    std::int32_t region;
};
// Checked in order; a squared distance below 9 is class -2, anything else left is -3.
constexpr RegionClass kRegions[] = {{19599, -8}, {288, -7}, {99, -6}, {48, -5}, {24, -4}};

}  // namespace

std::optional<std::uint32_t> Tables::count(std::span<const std::uint8_t> block) {
    // Records whose id word lies beyond the block are passed over; record 1,024 is the
    // last place a terminating zero may stand.
    for (std::uint32_t i = 0; i <= kMaxRecords; ++i) {
        // A short block doesn't stop the loop; the size test before the read keeps it in bounds.
        const std::size_t at = kFirstRecord + std::size_t{kRecordSize} * i;
        if (at + 4 <= block.size() && le::u32(block, at) == 0) return i;
    }
    return std::nullopt;
}

Result<Tables> Tables::from_bytes(std::span<const std::uint8_t> block) {
    const auto n = count(block);
    if (!n) return Error{"The galaxy table has no terminating zero code."};
    if (*n < kMinRecords) return Error{format("The galaxy table has {} records, fewer than the original's {}.", *n, kMinRecords)};
    // An exact match leaves 2,732 bytes after the zero-id slot, which keeps the excluded-sector
    // reads in `index` inside the block.
    if (block.size() != std::size_t{kRecordSize} * *n + 3218) return Error{"The system tables block has the wrong size."};
    return Tables(block, *n);
}

std::optional<std::uint32_t> Tables::listed(std::uint32_t id) const {
    constexpr std::uint32_t kLinearLookups = 16;
    // The seventeenth lookup builds the sorted list; once it exists the counter no longer moves.
    if (!sorted_ && ++lookups_ > kLinearLookups) {
        auto keys = std::make_shared<std::vector<std::uint64_t>>();
        keys->reserve(records_);
        for (std::uint32_t i = 0; i < records_; ++i)
            keys->push_back(std::uint64_t{le::u32(block_, kFirstRecord + std::size_t{kRecordSize} * i)} << 32 | i);
        // The record number in the low half breaks ties, so a repeated id yields its lowest
        // record, as the linear scan does.
        std::sort(keys->begin(), keys->end());
        sorted_ = std::move(keys);
    }
    if (sorted_) {
        const auto at = std::lower_bound(sorted_->begin(), sorted_->end(), std::uint64_t{id} << 32);
        if (at != sorted_->end() && (*at >> 32) == id) return static_cast<std::uint32_t>(*at & 0xFFFFFFFF);
        return std::nullopt;
    }
    for (std::uint32_t i = 0; i < records_; ++i)
        if (le::u32(block_, kFirstRecord + std::size_t{kRecordSize} * i) == id) return i;
    return std::nullopt;
}

std::int32_t Tables::index(std::uint32_t id) const {
    if (const auto i = listed(id)) return static_cast<std::int32_t>(*i);
    // An unlisted system's record depends on this key alone.
    const std::uint32_t key = default_record_key(id);
    // The + 1 steps over the zero-id slot. Four sector words follow, compared with the key's low
    // 26 bits, so the star index plays no part.
    const std::size_t excluded = kFirstRecord + std::size_t{kRecordSize} * (records_ + 1);
    for (std::size_t k = 0; k < 4; ++k)
        if (le::u32(block_, excluded + 4 * k) == (key & 0x3FFFFFF)) return -1;

    // The DOS engine adds the star index & 7 to both distances. Kept: it decides which
    // default record every unlisted system reads.
    const std::int64_t s = key >> 26;
    const std::int64_t x = key & 0x1FFF;
    const std::int64_t y = (key >> 13) & 0x1FFF;
    const std::int64_t dx = (x > kCentreX ? x - kCentreX : kCentreX - x) + s;
    const std::int64_t dy = (y > kCentreY ? y - kCentreY : kCentreY - y) + s;
    // Neither distance can exceed 5,975, so the sum of squares fits 32 bits. At the centre itself,
    // s = 2 gives 8 and class -2, while s = 3 gives 18 and class -3.
    const auto d = static_cast<std::uint32_t>(dx * dx + dy * dy);
    for (const auto& r : kRegions)
        if (d > r.above) return r.region;
    return d < 9 ? -2 : -3;
}

std::span<const std::uint8_t> Tables::record(std::uint32_t id) const {
    const std::int32_t i = index(id);
    // Negative results count back from the end of the defaults: -1 reads record 7 and -8 reads
    // record 0.
    const std::size_t at = i >= 0 ? kFirstRecord + std::size_t{kRecordSize} * static_cast<std::size_t>(i)
                                  : std::size_t{kRecordSize} * static_cast<std::size_t>(8 + i);
    return block_.subspan(at, kRecordSize);
}

std::uint8_t Tables::tech_level(std::uint32_t id) const { return record(id)[5]; }

MarketInputs Tables::market(std::uint32_t id) const {
    const auto r = record(id);
    MarketInputs in;
    in.population = r[4];
    in.danger = r[12];
    in.class_word = le::u16(r, 10);
    std::copy_n(r.begin() + 13, 31, in.stock.begin());
    in.stock[31] = 0;
    in.stock[32] = 13;
    return in;
}

Control Tables::control(std::uint32_t id, std::uint32_t first, std::uint32_t second) const {
    const auto r = record(id);
    Control c;
    c.first_influence = r[44] >> 4;
    c.second_influence = r[44] & 0x0F;
    c.allegiance_class = le::u16(r, 10) >> 6;
    // On equal influence the second faction leads unless the allegiance class is 1.
    const bool first_leads = c.first_influence > c.second_influence ||
                             (c.first_influence == c.second_influence && c.allegiance_class == 1);
    c.dominant_influence = first_leads ? c.first_influence : c.second_influence;
    c.dominant_faction = first_leads ? first : second;
    c.other_faction = first_leads ? second : first;
    return c;
}

Details Tables::details(std::uint32_t id) const {
    const auto r = record(id);
    Details d;
    std::copy_n(r.begin() + 46, 8, d.tail.begin());
    for (std::size_t k = 0; k < 4; ++k) d.bytes5to8[k] = r[5 + k];
    d.byte9 = r[9];
    d.class_word = le::u16(r, 10);
    return d;
}

std::optional<std::uint32_t> Tables::dword(std::uint32_t address) const {
    std::uint64_t at = address;
    // With 331 records, address 18252 moves by 108 to 18360. The 64-bit sum keeps a high address
    // from wrapping back into the block.
    if (address > kLastFixedAddress) at += std::uint64_t{kRecordSize} * (records_ - kMinRecords);
    if (at + 4 > block_.size()) return std::nullopt;
    return le::u32(block_, static_cast<std::size_t>(at));
}

Tables::Records::Iterator::value_type Tables::Records::Iterator::operator*() const {
    return block_.subspan(kFirstRecord + std::size_t{kRecordSize} * index_, kRecordSize);
}

}  // namespace orv_core::galaxy
