/*
 * Cuts the text data out of the DOS executable: font and width tables, names, system and message
 * strings, journal, credits and script queries. A decoder parses the section layout, maps an
 * address to a file offset, checks what it finds there and returns the payload with the offset its
 * table starts at. Strings behind pointers are reached by rva_of, section.offset and find_nul in
 * turn. Payloads that orv_core encodes are read back with its own readers before they are
 * returned. The functions share no mutable state, and a failed step returns an error instead of a
 * partial table.
 */
#include "orv_convert/embedded/text_tables.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/script/queries.hpp"
#include "orv_core/text/journal.hpp"
#include "orv_core/text/message_strings.hpp"
#include "orv_core/world/sector.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace orv_convert::embedded {

using orv_core::Error;
using orv_core::Result;
using orv_core::format;

namespace {

// 1160 bytes are exactly 116 records of 10 bytes, so a walk in record steps ends on the table's
// end.
constexpr std::uint64_t kFontBytes = 1160;
constexpr std::size_t kGlyphRecordBytes = 10;

// 510 pointers of 4 bytes fill 2040 bytes. The header starts at 2064, so the 24 bytes between are
// mapped but not copied, and 2064 + 120 gives the 2184 of the whole table.
constexpr std::uint64_t kNamePointerCount = 510;
constexpr std::uint64_t kNameTableBytes = 2184;     // the pointers and the header after them
constexpr std::uint64_t kNameHeaderAt = 2064;
constexpr std::uint64_t kNameHeaderBytes = 120;
constexpr std::uint64_t kNameStringLimit = 80;      // the NUL included
constexpr std::uint64_t kSystemTextBytes = 7706;
constexpr std::uint64_t kSolAt = 6333;              // "Sol" and its NUL

constexpr std::uint64_t kSystemStringCount = 267;
constexpr std::uint64_t kMessageStringLimit = 4096;
constexpr std::uint64_t kStoryBytes = 16;
constexpr std::uint32_t kNoArticle = 0xFFFFFFFF;
// The highest article number accepted, so 0 to 670 are valid references.
constexpr std::uint32_t kLastArticle = 670;
constexpr std::uint32_t kMaxGridRows = 64;
// Room for five 4-byte article references.
constexpr std::uint64_t kGridRowBytes = 20;
constexpr std::uint32_t kIntroCredits = 19;
constexpr std::uint64_t kIntroCreditLimit = 4096;
constexpr std::uint64_t kQueryBytes = 8;
constexpr std::uint64_t kQueryNameLimit = 64;

std::uint32_t u32_at(Bytes exe, std::uint64_t at) { return orv_core::le::u32(exe, static_cast<std::size_t>(at)); }

// The end is exclusive: from 100 with a zero byte at 104 gives 4 bytes without it, and passing 105
// keeps it. The end must not be below the start, because the unsigned difference would wrap.
Bytes text_at(Bytes exe, std::uint64_t from, std::uint64_t nul) {
    return exe.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(nul - from));
}

void append(std::vector<std::uint8_t>& out, Bytes b) { out.insert(out.end(), b.begin(), b.end()); }

// A story's article reference: none (-1) or an article of the journal.
Result<std::int32_t> article_reference(std::uint32_t value, const char* kind) {
    // The cast turns 0xFFFFFFFF into -1, and the accepted article numbers keep their value.
    if (value == kNoArticle || value <= kLastArticle) return static_cast<std::int32_t>(value);
    return Error{format("journal story {} names article {}", kind, static_cast<std::int32_t>(value))};
}

}  // namespace

// Copies the table unchanged once each record's advance width has passed the range check.
Result<EmbeddedTable> decode_font(Bytes exe, std::uint32_t font) {
    ORV_TRY(const DataSection section, DataSection::parse(exe));
    ORV_TRY(const std::uint64_t at, section.offset(font, kFontBytes));
    ORV_TRY(const Bytes table, range(exe, at, kFontBytes));
    for (std::size_t g = 0; g < table.size(); g += kGlyphRecordBytes) {
        // The advance is the last byte of its record: byte 9 for the first glyph, byte 1159 for
        // the last.
        const std::uint8_t advance = table[g + kGlyphRecordBytes - 1];
        if (advance < 1 || advance > 9) return Error{"font has an invalid advance width"};
    }
    return EmbeddedTable{{table.begin(), table.end()}, at};
}

// The 256 bytes are copied as they stand; no value among them is rejected.
Result<EmbeddedTable> decode_character_widths(Bytes exe, std::uint32_t char_widths) {
    ORV_TRY(const DataSection section, DataSection::parse(exe));
    ORV_TRY(const std::uint64_t at, section.offset(char_widths, 256));
    ORV_TRY(const Bytes table, range(exe, at, 256));
    return EmbeddedTable{{table.begin(), table.end()}, at};
}

// The payload is the 120 header bytes, then the 510 names in pointer order, then the system text
// block. The pointers themselves are dropped, so a name is found only by counting zero bytes after
// the header, and two pointers to one string give two copies, which keeps the numbering.
Result<EmbeddedTable> decode_name_text(Bytes exe, std::uint32_t name_pointers, std::uint32_t system_text) {
    ORV_TRY(const DataSection section, DataSection::parse(exe));
    ORV_TRY(const std::uint64_t table, section.offset(name_pointers, kNameTableBytes));
    ORV_TRY(const Bytes header, range(exe, table + kNameHeaderAt, kNameHeaderBytes));
    std::vector<std::uint8_t> out(header.begin(), header.end());

    for (std::uint64_t i = 0; i < kNamePointerCount; ++i) {
        const auto target = section.rva_of(u32_at(exe, table + 4 * i));
        if (!target) return Error{"Name string pointer precedes the image base"};
        // Only one byte is mapped here, because the length is unknown until the zero byte is
        // found.
        ORV_TRY(const std::uint64_t at, section.offset(*target, 1));
        const auto nul = find_nul(exe, at, kNameStringLimit);
        if (!nul) return Error{"Name string is not terminated"};
        // The + 1 keeps the zero byte, the only separator between names in the payload.
        append(out, text_at(exe, at, *nul + 1));
    }

    ORV_TRY(const std::uint64_t block_at, section.offset(system_text, kSystemTextBytes));
    ORV_TRY(const Bytes block, range(exe, block_at, kSystemTextBytes));
    // A known word at a fixed place shows that the address and the layout fit this block. The
    // block must also end in a zero byte, so that its last string is closed.
    const bool sol =
        block[kSolAt] == 'S' && block[kSolAt + 1] == 'o' && block[kSolAt + 2] == 'l' && block[kSolAt + 3] == 0;
    if (!sol || block.back() != 0) return Error{"Hand-coded system text is not where expected"};
    append(out, block);
    return EmbeddedTable{std::move(out), table};
}

// Joins the 267 strings in pointer order, each with its zero byte, so a string's position is its
// number.
Result<EmbeddedTable> decode_system_strings(Bytes exe, std::uint32_t strings) {
    ORV_TRY(const DataSection section, DataSection::parse(exe));
    ORV_TRY(const std::uint64_t table, section.offset(strings, 4 * kSystemStringCount));
    std::vector<std::uint8_t> out;
    for (std::uint64_t i = 0; i < kSystemStringCount; ++i) {
        const auto target = section.rva_of(u32_at(exe, table + 4 * i));
        if (!target) return Error{"a system string pointer is below the image base"};
        ORV_TRY(const std::uint64_t at, section.offset(*target, 1));
        if (at >= exe.size()) return Error{"a system string runs past the file"};
        // The limit is the file size, so there is no separate cap on the length of a system
        // string.
        const auto nul = find_nul(exe, at, exe.size());
        if (!nul) return Error{"a system string is not terminated"};
        append(out, text_at(exe, at, *nul + 1));
    }
    // Only the success of this parse matters; its result is dropped and the raw bytes are
    // returned.
    ORV_TRY_VOID(orv_core::sector::Strings::from_bytes(out));
    return EmbeddedTable{std::move(out), table};
}

Result<EmbeddedTable> decode_message_tables(Bytes exe, std::span<const MessageEntry> entries) {
    ORV_TRY(const DataSection section, DataSection::parse(exe));
    std::vector<orv_core::message_strings::Table> tables;
    std::uint64_t first_table = 0;
    for (const MessageEntry& entry : entries) {
        ORV_TRY(const std::uint64_t table, section.offset(entry.pointers, table_length(entry.count, 4)));
        // No table has been pushed yet during the first entry, so this keeps the offset of the
        // first pointer table as the source offset of the whole payload.
        if (tables.empty()) first_table = table;
        orv_core::message_strings::Table t{entry.table, {}};
        for (std::uint64_t i = 0; i < entry.count; ++i) {
            const auto target = section.rva_of(u32_at(exe, table + 4 * i));
            if (!target) return Error{format("message table {} entry {} is not a pointer", entry.table, i)};
            ORV_TRY(const std::uint64_t at, section.offset(*target, 1));
            if (at >= exe.size()) return Error{"message string outside the executable"};
            const auto nul = find_nul(exe, at, kMessageStringLimit);
            if (!nul) return Error{format("message table {} entry {} is unterminated", entry.table, i)};
            // Here the zero byte is left out, unlike in the name and system strings, since each
            // message becomes a separate element for the encoder.
            const Bytes text = text_at(exe, at, *nul);
            t.strings.emplace_back(text.begin(), text.end());
        }
        tables.push_back(std::move(t));
    }
    ORV_TRY(std::vector<std::uint8_t> payload, orv_core::message_strings::encode(tables));
    ORV_TRY_VOID(orv_core::message_strings::Messages::from_bytes(payload));
    if (entries.empty()) return Error{"no message tables"};
    return EmbeddedTable{std::move(payload), first_table};
}

// Consecutive offsets bound an article, so count offsets give count - 1 articles. Offsets 0, 50,
// 120 with a 120-byte MISSION.DAT give articles of 50 and 70 bytes. The returned offset is that of
// the offset table in the executable, not a place in MISSION.DAT.
Result<EmbeddedTable> decode_journal(Bytes exe, Bytes mission_dat, std::uint32_t offsets, std::uint64_t count) {
    ORV_TRY(const DataSection section, DataSection::parse(exe));
    ORV_TRY(const std::uint64_t table, section.offset(offsets, table_length(count, 4)));
    std::vector<std::uint32_t> ends;
    ends.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) ends.push_back(u32_at(exe, table + 4 * i));

    const std::uint64_t size = mission_dat.size();
    // The last offset must equal the file size, which ties the table to this MISSION.DAT and fails
    // on a wrong count or address.
    if (ends.empty() || ends.back() != size) {
        const std::string last = ends.empty() ? "None" : format("Some({})", ends.back());
        return Error{format("the journal offsets end at {}, not MISSION.DAT's {} bytes", last, size)};
    }
    std::vector<std::vector<std::uint8_t>> articles;
    for (std::size_t i = 0; i + 1 < ends.size(); ++i) {
        const std::uint32_t start = ends[i], end = ends[i + 1];
        // This must come before the subspan. Empty and backward articles fail, and so does a
        // middle offset past the end: with 0, 200, 120 and 120 bytes, the first article already
        // stops here.
        if (start >= end || end > size)
            return Error{format("journal article {} at {}..{} is out of order", i, start, end)};
        articles.push_back(orv_core::journal::decode(mission_dat.subspan(start, end - start)));
    }
    ORV_TRY(std::vector<std::uint8_t> payload, orv_core::journal::encode(articles));
    ORV_TRY_VOID(orv_core::journal::Journal::from_bytes(payload));
    return EmbeddedTable{std::move(payload), table};
}

// A record is 16 bytes: type at 0, two words at 4 and 8 whose meaning depends on the type,
// priority at 12 and flags at 14.
Result<EmbeddedTable> decode_journal_stories(Bytes exe, std::uint32_t records, std::uint64_t count) {
    ORV_TRY(const DataSection section, DataSection::parse(exe));
    ORV_TRY(const std::uint64_t table, section.offset(records, table_length(count, kStoryBytes)));
    std::vector<orv_core::journal::Story> stories;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t at = table + kStoryBytes * i;
        const std::uint32_t kind = u32_at(exe, at);
        const std::uint32_t a = u32_at(exe, at + 4);
        const std::uint32_t b = u32_at(exe, at + 8);
        orv_core::journal::Story story;
        story.priority = orv_core::le::u16(exe, static_cast<std::size_t>(at + 12));
        story.flags = orv_core::le::u16(exe, static_cast<std::size_t>(at + 14));
        if (kind == 1) {
            ORV_TRY(const std::int32_t article, article_reference(a, "single"));
            // Only the first word is checked as an article reference; the second is stored as a
            // signed number whatever its value.
            story.body = orv_core::journal::Pair{article, static_cast<std::int32_t>(b)};
        } else if (kind == 0) {
            // For a grid the first word is the address of the rows and the second their number, 1
            // to 64, so at most 1280 bytes are mapped.
            if (b < 1 || b > kMaxGridRows) return Error{format("journal story {} has {} rows", i, b)};
            const auto rows_rva = section.rva_of(a);
            if (!rows_rva) return Error{format("journal story {} grid is not an address", i)};
            ORV_TRY(const std::uint64_t rows_at, section.offset(*rows_rva, kGridRowBytes * b));
            orv_core::journal::Grid grid;
            for (std::uint32_t r = 0; r < b; ++r) {
                auto& row = grid.rows.emplace_back();
                for (std::size_t k = 0; k < row.size(); ++k) {
                    // Rows lie one after another: entry 3 of row 2 is read at rows_at + 40 + 12.
                    // One bad reference rejects the whole table.
                    ORV_TRY(row[k], article_reference(u32_at(exe, rows_at + kGridRowBytes * r + 4 * k), "grid"));
                }
            }
            story.body = std::move(grid);
        } else {
            return Error{format("journal story {} has type {}", i, kind)};
        }
        stories.push_back(std::move(story));
    }
    ORV_TRY(std::vector<std::uint8_t> payload, orv_core::journal::encode_stories(stories));
    ORV_TRY_VOID(orv_core::journal::decode_stories(payload));
    return EmbeddedTable{std::move(payload), table};
}

// The credits have no pointer table: 19 strings lie back to back, and each start is found from the
// end of the one before.
Result<EmbeddedTable> decode_intro_credits(Bytes exe, std::uint32_t credits) {
    ORV_TRY(const DataSection section, DataSection::parse(exe));
    ORV_TRY(const std::uint64_t first, section.offset(credits, 1));
    std::uint64_t at = first;
    for (std::uint32_t i = 0; i < kIntroCredits; ++i) {
        if (at >= exe.size()) return Error{"an intro credit runs past the file"};
        const auto nul = find_nul(exe, at, kIntroCreditLimit);
        if (!nul) return Error{"an intro credit is not terminated"};
        // A zero byte right at the start means an empty credit, which is refused rather than
        // counted as one of the 19.
        if (*nul == at) return Error{format("intro credit {} is empty", i)};
        at = *nul + 1;
    }
    // After the loop, at is one past the last zero byte, so the copy includes the terminator of
    // the last credit.
    const Bytes all = text_at(exe, first, at);
    return EmbeddedTable{{all.begin(), all.end()}, first};
}

// A record is a name pointer followed by a 4-byte value, which is passed on unchecked.
Result<EmbeddedTable> decode_script_queries(Bytes exe, std::uint32_t records, std::uint64_t count) {
    ORV_TRY(const DataSection section, DataSection::parse(exe));
    ORV_TRY(const std::uint64_t table, section.offset(records, table_length(count, kQueryBytes)));
    std::vector<orv_core::script::Query> queries;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t record = table + kQueryBytes * i;
        const auto target = section.rva_of(u32_at(exe, record));
        if (!target) return Error{format("script query {} is not a pointer", i)};
        ORV_TRY(const std::uint64_t at, section.offset(*target, 1));
        if (at >= exe.size()) return Error{"script query name outside the executable"};
        const auto nul = find_nul(exe, at, kQueryNameLimit);
        if (!nul) return Error{format("script query {} is unterminated", i)};
        const Bytes name = text_at(exe, at, *nul);
        // Only printable ASCII, 32 to 126, is accepted, which catches a pointer that leads to
        // other data. An empty name passes.
        if (!std::all_of(name.begin(), name.end(), [](std::uint8_t c) { return c >= 32 && c <= 126; }))
            return Error{format("script query {} is not text", i)};
        queries.push_back({u32_at(exe, record + 4), std::string(name.begin(), name.end())});
    }
    ORV_TRY(std::vector<std::uint8_t> payload, orv_core::script::encode_queries(queries));
    ORV_TRY_VOID(orv_core::script::decode_queries(payload));
    return EmbeddedTable{std::move(payload), table};
}

}  // namespace orv_convert::embedded
