// The mission script image: the DOS game's mission bytecode and records lie in one stretch
// of the DATA section, the script region, and point at each other with absolute addresses
// that the DOS loader relocates. The decoder copies the region, finds every relocated
// pointer in it from the executable's PE base relocations, rewrites each into the script
// image's region-independent pointer word, packs the image with the script engine's
// encoder, parses it back and walks every mission's reachable code once.
#pragma once

#include "orv_convert/embedded/data_section.hpp"

#include <cstdint>
#include <set>

namespace orv_convert::embedded {

orv_core::Result<EmbeddedTable> decode_mission_scripts(Bytes exe, std::uint32_t start, std::uint32_t table,
                                                       std::uint64_t count, std::uint32_t static_start,
                                                       std::uint32_t static_count);

// The RVAs that the executable's base relocations patch (entries of type 3; type 0 is
// padding, any other type is refused).
orv_core::Result<std::set<std::uint64_t>> base_relocations(Bytes exe);

}  // namespace orv_convert::embedded
