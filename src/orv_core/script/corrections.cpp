#include "orv_core/script/corrections.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <utility>

namespace orv_core::script {
namespace {

// Each row keeps its bytes beside it so that the table stays one constexpr block.
constexpr std::array<std::uint8_t, 6> kOld1357 = {0x17, 0x02, 0x65, 0xA9, 0x00, 0x00};
// A menu entry with the constant 43,363 inserted ahead of the same entry with 43,365.
constexpr std::array<std::uint8_t, 12> kNew1357 = {0x17, 0x02, 0x63, 0xA9, 0x00, 0x00,
                                                   0x17, 0x02, 0x65, 0xA9, 0x00, 0x00};
constexpr std::array<std::uint8_t, 4> kOld24328 = {0x0A, 0x00, 0x00, 0x00};
constexpr std::array<std::uint8_t, 4> kNew24328 = {0x01, 0x00, 0x00, 0x00};
constexpr std::array<std::uint8_t, 4> kOld24430 = {0x78, 0x00, 0x00, 0x00};
constexpr std::array<std::uint8_t, 4> kNew24430 = {0x0C, 0x00, 0x00, 0x00};
constexpr std::array<std::uint8_t, 4> kOld24646 = {0xE8, 0x03, 0x00, 0x00};
constexpr std::array<std::uint8_t, 4> kNew24646 = {0x64, 0x00, 0x00, 0x00};
constexpr std::array<std::uint8_t, 4> kOld32510 = {0x17, 0x02, 0x00, 0x00};
constexpr std::array<std::uint8_t, 4> kNew32510 = {0x97, 0x01, 0x00, 0x00};
// A game statement 21 whose first two operands, a global-word read and the constant 2,
// become the constants 2 and 3.
constexpr std::array<std::uint8_t, 11> kOld53208 = {0x15, 0x04, 0x00, 0x00, 0x00, 0x00, 0x02, 0x02, 0x00, 0x00, 0x00};
constexpr std::array<std::uint8_t, 11> kNew53208 = {0x15, 0x02, 0x02, 0x00, 0x00, 0x00, 0x02, 0x03, 0x00, 0x00, 0x00};

constexpr Correction kKnownCorrections[] = {
    {1357, kOld1357, kNew1357},
    {24328, kOld24328, kNew24328},
    {24430, kOld24430, kNew24430},
    {24646, kOld24646, kNew24646},
    {32510, kOld32510, kNew32510},
    {53208, kOld53208, kNew53208},
};

constexpr std::uint32_t kMax32 = std::numeric_limits<std::uint32_t>::max();

// A moved offset or target, kept inside [0, limit]. Only damaged data can reach either
// end; the pointer checks that follow the corrections then refuse it.
std::uint32_t moved(std::uint32_t value, std::int64_t d, std::uint32_t limit) {
    std::int64_t v = static_cast<std::int64_t>(value) + d;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, limit));
}

Result<void> apply_one(std::vector<std::uint8_t>& blob, std::uint32_t& mission_table,
                       std::set<std::uint32_t>& relocations, const Correction& c) {
    const std::uint64_t start = c.offset;
    const std::uint64_t old_end = start + c.old_bytes.size();
    if (old_end > blob.size())
        return Error{format("script correction at {:#x} is outside the region", c.offset)};
    if (!std::equal(c.old_bytes.begin(), c.old_bytes.end(), blob.begin() + static_cast<std::ptrdiff_t>(start)))
        return Error{format("script correction at {:#x} does not match the imported data", c.offset)};

    if (c.new_bytes.size() == c.old_bytes.size()) {
        std::copy(c.new_bytes.begin(), c.new_bytes.end(), blob.begin() + static_cast<std::ptrdiff_t>(start));
        return {};
    }

    // A pointer word that overlaps the replaced bytes (or straddles the insertion point)
    // cannot be moved as a whole.
    for (std::uint32_t r : relocations) {
        std::uint64_t word_end = static_cast<std::uint64_t>(r) + 4;
        if (word_end > start && r < std::max(old_end, start + 1))
            return Error{format("script correction at {:#x} covers a relocated pointer", c.offset)};
    }

    const std::int64_t d = static_cast<std::int64_t>(c.new_bytes.size()) - static_cast<std::int64_t>(c.old_bytes.size());
    std::vector<std::pair<std::uint32_t, std::optional<std::uint32_t>>> words;
    words.reserve(relocations.size());
    for (std::uint32_t r : relocations) {
        std::optional<std::uint32_t> w;
        if (static_cast<std::uint64_t>(r) + 4 <= blob.size()) w = le::u32(blob, r);
        words.emplace_back(r, w);
    }

    blob.erase(blob.begin() + static_cast<std::ptrdiff_t>(start), blob.begin() + static_cast<std::ptrdiff_t>(old_end));
    blob.insert(blob.begin() + static_cast<std::ptrdiff_t>(start), c.new_bytes.begin(), c.new_bytes.end());

    std::set<std::uint32_t> rebuilt;
    for (auto [r, w] : words) {
        std::uint32_t at = r >= c.offset ? moved(r, d, kMax32) : r;
        rebuilt.insert(at);
        if (!w) continue;
        std::uint32_t word = *w;
        bool is_blob = (word & 0x80000000u) == 0 && (word & 0x40000000u) != 0;
        if (is_blob && (word & 0x3FFFFFFFu) > c.offset)
            word = 0x40000000u | moved(word & 0x3FFFFFFFu, d, 0x3FFFFFFFu);
        if (static_cast<std::uint64_t>(at) + 4 <= blob.size()) le::set_u32(blob, at, word);
    }
    relocations = std::move(rebuilt);
    if (mission_table >= c.offset) mission_table = moved(mission_table, d, kMax32);
    return {};
}

}  // namespace

std::span<const Correction> known_corrections() { return kKnownCorrections; }

Result<void> apply_corrections(std::vector<std::uint8_t>& blob, std::uint32_t& mission_table,
                               std::set<std::uint32_t>& relocations, std::span<const Correction> corrections) {
    // Work on copies so that a failing correction leaves the caller's image untouched.
    std::vector<std::uint8_t> b = blob;
    std::uint32_t table = mission_table;
    std::set<std::uint32_t> relocs = relocations;
    for (const Correction& c : corrections) ORV_TRY_VOID(apply_one(b, table, relocs, c));
    blob = std::move(b);
    mission_table = table;
    relocations = std::move(relocs);
    return {};
}

}  // namespace orv_core::script
