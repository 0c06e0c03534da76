// The hand-made system image: 147 body records of 68 bytes built from a table compiled
// into the program, from which the generator copies the systems that were laid out by
// hand (and the station and starport records it copies into generated systems). Of the
// table only a few rows are known; the others are marked, and a layout that holds an
// unknown row is never copied in part (see known_layout).
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace orv_core::names {
class Names;
}
namespace orv_core::galaxy {
class Tables;
}

namespace orv_core::sysgen {

inline constexpr std::size_t kHandmadeRows = 147;
inline constexpr std::size_t kImageSize = 9996;  // 147 records of 68 bytes
using HandmadeImage = std::array<std::uint8_t, kImageSize>;

// Rows 143 to 146: a star, a planet and an orbital station, the layout of a hand-made star
// that the hand-made system list does not name.
inline constexpr std::uint32_t kDefaultLayout = 143;

// Where a row's values come from.
enum class RowSource : std::uint8_t {
    given,     // known values of the DOS game's table
    derived,   // fixed by the table's layout (the kind-2 rows that end a layout)
    stand_in,  // values chosen here so that the records copied into generated systems are whole
    unknown,   // not known: the row writes nothing
};

// One row: kind (0 a body, 1 a surface starport, 2 the end of a layout), the image offset
// (68 x row), and the kind's columns (see sysgen_handcoded.cpp).
struct HandmadeRow {
    RowSource source = RowSource::unknown;
    std::array<std::int32_t, 15> columns{};
};

std::span<const HandmadeRow, kHandmadeRows> handmade_rows();

// The image: 9,996 zero bytes with a record for each row that is not unknown. Names are
// written only when a name generator is given.
HandmadeImage handcoded(const galaxy::Tables& systems, const names::Names* names);

// The layout that starts at `first_row` (below 147) runs to the next kind-2 row. When one
// of its rows is unknown, the default layout stands in for all of it.
struct LayoutChoice {
    std::uint32_t first_row = kDefaultLayout;
    bool stood_in = false;
};
LayoutChoice known_layout(std::uint32_t first_row);

}  // namespace orv_core::sysgen
