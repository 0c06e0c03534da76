// The part of a system id that decides which default record of the special-system table
// a system that no record lists reads (galaxy::Tables::index): its sector (the low 26
// bits, which the excluded sectors are matched against) and its star index & 7 (added to
// the distances from the settled centre). Ids with the same key read the same record.
#pragma once

#include <cstdint>

namespace orv_core::galaxy {

inline std::uint32_t default_record_key(std::uint32_t id) { return (id & 0x3FFFFFF) | (((id >> 26) & 7) << 26); }

}  // namespace orv_core::galaxy
