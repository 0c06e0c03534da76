// Valid text-table payloads written from plain strings through the system's own
// encoders: message tables, the journal text table, the story table and the script
// query table. For damaged payloads, write the bytes with ByteBuilder instead.
#pragma once

#include "support/bytes/byte_builder.hpp"

#include "orv_core/script/queries.hpp"
#include "orv_core/text/journal.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orv_test::text {

// Tables in the order given: (table id, its strings).
Bytes message_tables(const std::vector<std::pair<std::uint8_t, std::vector<std::string>>>& tables);
Bytes journal_table(const std::vector<std::string>& articles);
Bytes story_table(const std::vector<orv_core::journal::Story>& stories);
Bytes query_table(const std::vector<orv_core::script::Query>& queries);

}  // namespace orv_test::text
