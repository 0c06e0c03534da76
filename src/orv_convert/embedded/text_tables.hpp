// Decoders of the DOS executable's font and text tables: the bitmap font, the character
// widths, the person-name text, the system strings, the message tables, the news journal
// (whose articles lie in MISSION.DAT), the journal stories, the intro credits and the
// script queries. Where the DOS data holds pointers the decoders follow them and write
// self-contained payloads; tables that the game logic has a codec for are written with
// its encoder and proved by parsing them back with the reader the game itself uses.
#pragma once

#include "orv_convert/embedded/data_section.hpp"
#include "orv_convert/embedded/layouts.hpp"

#include <cstdint>
#include <span>

namespace orv_convert::embedded {

orv_core::Result<EmbeddedTable> decode_font(Bytes exe, std::uint32_t font);
orv_core::Result<EmbeddedTable> decode_character_widths(Bytes exe, std::uint32_t char_widths);
orv_core::Result<EmbeddedTable> decode_name_text(Bytes exe, std::uint32_t name_pointers, std::uint32_t system_text);
orv_core::Result<EmbeddedTable> decode_system_strings(Bytes exe, std::uint32_t strings);
orv_core::Result<EmbeddedTable> decode_message_tables(Bytes exe, std::span<const MessageEntry> entries);
orv_core::Result<EmbeddedTable> decode_journal(Bytes exe, Bytes mission_dat, std::uint32_t offsets,
                                               std::uint64_t count);
orv_core::Result<EmbeddedTable> decode_journal_stories(Bytes exe, std::uint32_t records, std::uint64_t count);
orv_core::Result<EmbeddedTable> decode_intro_credits(Bytes exe, std::uint32_t credits);
orv_core::Result<EmbeddedTable> decode_script_queries(Bytes exe, std::uint32_t records, std::uint64_t count);

}  // namespace orv_convert::embedded
