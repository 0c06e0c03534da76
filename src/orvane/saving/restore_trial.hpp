// What a load picker tries of a chosen save beyond reading it before it lets the save go:
// the restore that will make it the running game, on the decoded save. Refused: the reason
// alone, without the path.
#pragma once

#include "orv_core/base/result.hpp"

#include <functional>

namespace orvane::saves {
struct SaveGame;
}

namespace orvane {

using RestoreTrial = std::function<orv_core::Result<void>(saves::SaveGame)>;

}  // namespace orvane
