// Builders for the journal's stored forms: article text packed four characters to a
// big-endian 32-bit word as the DOS game keeps it (the inverse of journal::decode).
#pragma once

#include "support/bytes/byte_builder.hpp"

namespace orv_test::text {

// Packs `plain` and a zero byte into whole 4-byte groups (the last padded with zeros):
// each group's word holds the four 7-bit fields in bits 21-27, 14-20, 7-13 and 0-6 and
// their eighth bits in bits 31..28.
Bytes pack_article(const Bytes& plain);

}  // namespace orv_test::text
