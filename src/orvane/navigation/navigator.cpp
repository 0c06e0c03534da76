// The navigator's own small accessors.
#include "orvane/navigation/navigator.hpp"

namespace orvane::navigation {

std::optional<std::array<std::uint32_t, 2>> Sequence::drawn() const {
    // While nothing is reported, the stage fields are not handed out.
    if (stages.reported == 0) return std::nullopt;
    return std::array<std::uint32_t, 2>{stages.report_stage, static_cast<std::uint32_t>(stages.report_countdown)};
}

std::uint32_t Navigator::system_code() const {
    // An index past the entries, as with an empty list, gives 0 instead of an invalid read.
    return system_index < entries.size() ? entries[system_index].code : 0;
}

}  // namespace orvane::navigation
