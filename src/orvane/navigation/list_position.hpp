// The navigation list's page and selection as the list reads them, for the save's capture
// and restore: the live values are only clamped when the list is read, so a jump or a load
// can leave either past a shorter list.
#pragma once

#include "orvane/navigation/navigator.hpp"

#include <cstdint>
#include <utility>

namespace orvane::navigation {

// The page clamped to the last one, and a selection that names no row of the view (the
// Galaxy view's rows are the star-map entries, the other views' the current page) set back
// to what opening the view sets: the current system's entry in the Galaxy view, else the
// first row.
std::pair<std::uint32_t, std::int32_t> list_position(const Navigator& n);

}  // namespace orvane::navigation
