/*
 * Turns packed string tables into a map of byte views keyed by table id, and writes the same
 * layout back. `from_bytes` checks each header and terminator before it hands anything out, so
 * `get` only has to split an id and test that the table and index exist. `text` passes what `get`
 * finds through `plain`, which drops control codes and produces UTF-8.
 */
#include "orv_core/text/message_strings.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"

#include <algorithm>

namespace orv_core::message_strings {
namespace {

// The DOS game reads table 18 from table 12: ids 0xA400..0xA5FF give the strings of
// 0x9800..0x99FF, and a table stored under 18 is never reached. Kept: the scripts and
// pages name those ids.
constexpr std::uint8_t kAliasedTable = 18;
constexpr std::uint8_t kAliasTarget = 12;

// Shared by the parser and the encoder, so both accept the same tables. The upper count matches
// the 9-bit index of a message id: 512 strings are indices 0 to 511.
bool bad_table(std::uint8_t id, std::size_t count) { return id >= kTableLimit || count == 0 || count > kMaxStrings; }

// Three bytes are enough for the callers here, whose largest code point is 0x2026; that one comes
// out as E2 80 A6, and 0xE9 as C3 A9.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

Result<Messages> Messages::from_bytes(View bytes) {
    // Without this check an empty payload would skip the loop and pass as a valid set of no
    // tables.
    if (bytes.empty()) return Error{"no message tables"};
    Messages m;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        if (bytes.size() - pos < 3) return Error{"message table header cut short"};
        const std::uint8_t id = bytes[pos];
        const std::uint16_t count = le::u16(bytes, pos + 1);
        if (bad_table(id, count)) return Error{format("bad message table {:#x} of {}", id, count)};
        pos += 3;
        std::vector<View> strings;
        strings.reserve(count);
        for (std::uint16_t i = 0; i < count; ++i) {
            // An empty string is a lone zero: `end` equals `pos`, the view has length 0, and `pos`
            // still moves on by one.
            auto zero = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.end(), 0);
            if (zero == bytes.end()) return Error{"unterminated message string"};
            const auto end = static_cast<std::size_t>(zero - bytes.begin());
            strings.push_back(bytes.subspan(pos, end - pos));
            pos = end + 1;
        }
        if (!m.tables_.emplace(id, std::move(strings)).second)
            return Error{format("message table {:#x} repeated", id)};
    }
    return m;
}

std::optional<View> Messages::get(std::uint16_t id) const {
    if ((id & 0x8000) == 0) return std::nullopt;
    // Id 0xA405 gives table 18 and index 5; the alias turns the table into 12, so it reads the
    // same string as 0x9805.
    auto table = static_cast<std::uint8_t>((id >> 9) & 63);
    if (table == kAliasedTable) table = kAliasTarget;
    auto it = tables_.find(table);
    if (it == tables_.end()) return std::nullopt;
    const std::size_t index = id & 511;
    if (index >= it->second.size()) return std::nullopt;
    return it->second[index];
}

std::optional<std::string> Messages::text(std::uint16_t id) const {
    auto bytes = get(id);
    if (!bytes) return std::nullopt;
    return plain(*bytes);
}

std::string plain(View bytes) {
    std::string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t b = bytes[i];
        std::size_t used = 1;
        if (b == 0x01 || b == 0xFD) {
            used = 2;
        } else if (b == 0xFE) {
            used = 3;
        } else if (b == 0xFF) {
            // Appended before the operand check below, so a 0xFF cut short at the end still leaves
            // its ellipsis.
            append_utf8(out, 0x2026);
            used = i + 1 < bytes.size() && bytes[i + 1] == '0' ? 3 : 2;
        } else if (b == 0x0D) {
            out.push_back('\n');
        } else if (b >= 0x20) {
            append_utf8(out, b);
        }
        // A code whose operands run past the end ends the text.
        if (used > bytes.size() - i) break;
        i += used;
    }
    return out;
}

Result<std::vector<std::uint8_t>> encode(std::span<const Table> tables) {
    std::vector<std::uint8_t> out;
    for (const Table& t : tables) {
        if (bad_table(t.id, t.strings.size())) return Error{format("bad message table {:#x}", t.id)};
        le::put_u8(out, t.id);
        le::put_u16(out, static_cast<std::uint16_t>(t.strings.size()));
        for (const auto& s : t.strings) {
            // An inner zero would end the string early on reading and shift every string after it.
            if (std::find(s.begin(), s.end(), 0) != s.end()) return Error{"message string holds a NUL"};
            out.insert(out.end(), s.begin(), s.end());
            out.push_back(0);
        }
    }
    return out;
}

}  // namespace orv_core::message_strings
