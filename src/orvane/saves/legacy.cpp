/*
 * Recognises commander files of the DOS game by unscrambling and expanding their data block, and
 * turns a recognised file into a refusal message. legacy_refusal filters by size and first byte
 * and calls legacy_import, which searches for the marker offset by offset and has examine test the
 * hits. A block counts only when its check value, tag and section lengths all agree, and exactly
 * one must be found. The name and location then come from its string section. The input is never
 * changed, as unscrambling works on a copy.
 */
#include "orvane/saves/legacy.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/base/text.hpp"
#include "orvane/saves/save_game.hpp"

#include <algorithm>

namespace orvane::saves {
namespace {

namespace le = orv_core::le;

constexpr std::size_t kMinInput = 600;
constexpr std::size_t kMaxInput = 100'000;
// A candidate can cost an unscrambling of the rest of the file and an expansion to 38,986 + 21,813
// + 1,024 = 61,823 bytes, so both the number tried and the number kept are bounded.
constexpr std::size_t kMaxCandidates = 16;
constexpr std::size_t kMaxValid = 5;
constexpr std::size_t kMinExamined = 85;
// Enough for both text fields below: the name's window ends at 29 + 20 = 49 and the location's at
// 53 + 17 = 70.
constexpr std::size_t kMinStrings = 81;
constexpr std::uint32_t kTag = 17;

struct TextField {
    std::size_t offset;
    std::size_t window;
};
constexpr TextField kName{29, 20};
constexpr TextField kLocation{53, 17};

// The block starting at `start`, unscrambled and expanded, or none when it is not valid.
std::optional<LegacyBody> examine(std::span<const std::uint8_t> bytes, std::size_t start,
                                  const LegacyScrambler& scrambler) {
    // The caller ensures start + 8 <= bytes.size(), so this does not wrap. The rest must be even
    // because the loop reads two bytes at a time; leaving out the 4 check bytes keeps it even.
    const std::size_t rest = bytes.size() - start;
    if (rest < kMinExamined || rest % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> block(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end() - 4);
    std::uint32_t key = scrambler.seed;
    for (std::size_t i = 0; i < block.size(); i += 2) {
        const auto plain = static_cast<std::uint16_t>(le::u16(block, i) ^ (key & 0xFFFF));
        le::set_u16(block, i, plain);
        key = scrambler.step(key, static_cast<std::int16_t>(plain));
    }
    // After the last word the running key must equal the file's last 4 bytes, which are stored
    // unscrambled. The caller's marker covers only the low word of the tag; this 32-bit read also
    // requires the high word to be 0.
    if (key != le::u32(bytes, bytes.size() - 4) || le::u32(block, 0) != kTag) return std::nullopt;

    LegacyBody body;
    // Starts behind the 4-byte tag. legacy_expand moves pos on, so each section begins where the
    // one before it ended.
    std::size_t pos = 4;
    body.section1 = legacy_expand(block, pos, kLegacySection1);
    if (body.section1.size() != kLegacySection1) return std::nullopt;
    if (pos + kLegacyTableBytes > block.size()) return std::nullopt;
    // The table and the gap are not run-encoded and are skipped unread, 256 + 64 = 320 bytes. The
    // test before covers the table, the one after it the gap.
    pos += kLegacyTableBytes + kLegacyGapBytes;
    if (pos > block.size()) return std::nullopt;
    body.section2 = legacy_expand(block, pos, kLegacySection2);
    if (body.section2.size() != kLegacySection2) return std::nullopt;
    body.strings = legacy_expand(block, pos, kLegacyStringsMax);
    // The strings have no fixed length, but they must use up the block: bytes left over after
    // 1,024 expanded ones make it invalid.
    if (pos != block.size() || body.strings.size() < kMinStrings) return std::nullopt;
    return body;
}

}  // namespace

// For example, 5, 0, 3, 7 expands to 5, 0, 0, 0, 0, 7: the zero itself and three more.
std::vector<std::uint8_t> legacy_expand(std::span<const std::uint8_t> block, std::size_t& position, std::size_t limit) {
    std::vector<std::uint8_t> out;
    while (position < block.size() && out.size() < limit) {
        const std::uint8_t b = block[position++];
        out.push_back(b);
        if (b != 0) continue;
        // A zero in the block's last byte has no count after it and stands for itself.
        if (position == block.size()) break;
        // The count is consumed even when the output is already full, so that the next section
        // starts behind it. With limit 3, the bytes 0, 5 give three zeros and move the position by
        // 2; the rest of the run is dropped, not carried over.
        const std::size_t n = block[position++];
        const std::size_t room = limit - out.size();
        out.insert(out.end(), std::min(n, room), std::uint8_t{0});
        if (room < n) break;
    }
    return out;
}

// The closing zero must lie inside the window too, so a window of 20 holds at most 19 characters.
// Empty text, a byte that is not printable ASCII and a missing zero all give none.
std::optional<std::string> legacy_text_field(std::span<const std::uint8_t> section, std::size_t offset,
                                             std::size_t window) {
    if (section.size() < offset) return std::nullopt;
    const std::size_t end = std::min(section.size(), offset + window);
    for (std::size_t i = offset; i < end; ++i) {
        if (section[i] == 0) {
            if (i == offset) return std::nullopt;
            return std::string(section.begin() + static_cast<std::ptrdiff_t>(offset),
                               section.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (section[i] < 0x20 || section[i] > 0x7E) return std::nullopt;
    }
    return std::nullopt;
}

orv_core::Result<LegacyCommander> legacy_import(std::span<const std::uint8_t> bytes,
                                                const std::optional<LegacyScrambler>& scrambler) {
    using orv_core::Error;
    std::vector<LegacyBody> valid;
    // Without a scrambler the search is skipped and the import ends in the "No valid" error below.
    if (scrambler && bytes.size() >= 8) {
        const std::uint16_t marker = scrambler->marker();
        std::size_t candidates = 0;
        // A block may start at any offset, odd ones included, so the search moves by one byte.
        for (std::size_t p = 0; p + 8 <= bytes.size() && valid.size() < kMaxValid; ++p) {
            if (le::u16(bytes, p) != marker) continue;
            // The seventeenth hit ends the import with an error, even when an earlier candidate
            // was valid.
            if (++candidates > kMaxCandidates)
                return Error{"Too many candidate F170 data blocks; the file is not a valid original commander save."};
            if (auto body = examine(bytes, p, *scrambler)) valid.push_back(std::move(*body));
        }
    }
    if (valid.empty())
        return Error{"No valid F170 data block: the file is not an original commander save (or it is truncated/corrupt)."};
    if (valid.size() > 1)
        return Error{"More than one F170 data block matches; refusing to guess which one is the commander."};
    const auto& strings = valid.front().strings;
    auto name = legacy_text_field(strings, kName.offset, kName.window);
    if (!name) return Error{"The F170 string block has no commander name."};
    return LegacyCommander{.name = std::move(*name), .location = legacy_text_field(strings, kLocation.offset, kLocation.window)};
}

std::optional<orv_core::Error> legacy_refusal(std::span<const std::uint8_t> bytes,
                                              const std::optional<LegacyScrambler>& scrambler) {
    // The size test comes first, which keeps bytes[0] and the 4-byte read below within the input.
    if (bytes.size() < kMinInput || bytes.size() > kMaxInput || bytes[0] == '{') return std::nullopt;
    const bool header = le::u32(bytes, 0) == 1;
    const auto commander = legacy_import(bytes, scrambler);
    // Success of the import is what leads to this refusal. When the import fails, its text is
    // dropped and only the header value decides.
    if (commander)
        return orv_core::Error{orv_core::format(
            "Legacy commander file detected ({} bytes): commander {} in {}. The port imports original files "
            "read-only; the file was not modified. Use a native save (version {}).",
            bytes.size(), orv_core::text::quoted(commander->name),
            commander->location ? orv_core::text::shown(*commander->location) : "an unknown system", kVersion)};
    if (header)
        return orv_core::Error{orv_core::format(
            "Legacy commander file detected ({} bytes) but its F170 body is not valid; the file was not modified. "
            "Use a native save (version {}).",
            bytes.size(), kVersion)};
    return std::nullopt;
}

}  // namespace orvane::saves
