// Readable test failures for the script bridge's records: an action as its tag and the
// bytes of its fields, so that two lists of actions can be told apart at a glance.
#pragma once

#include "orvane/scripts/action.hpp"

#include <ostream>

namespace orvane::scripts {

void PrintTo(const Action& action, std::ostream* os);

}  // namespace orvane::scripts
