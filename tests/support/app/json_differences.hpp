// Where two JSON documents differ, member by member: for the tests that compare what the
// game wrote twice (a save and the save of its restored game, two replay state lines) and
// must name what differs rather than show two long texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orv_test::app {

// The paths at which `a` and `b` differ, as "navigation.markets[2].day: 10 -> 11" (a value
// written compactly, long values cut), in document order, at most `limit` of them; a
// member that only one side has shows "(none)" on the other. A text that is no JSON is
// named as such.
std::vector<std::string> json_differences(std::string_view a, std::string_view b, std::size_t limit = 6);

}  // namespace orv_test::app
