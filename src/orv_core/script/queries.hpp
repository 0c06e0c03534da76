// The table of script queries: the names under which the game asks the mission scripts
// for texts, each with the id the scripts know it by. Stored as a 16-bit count, then per
// query a 32-bit id and its zero-terminated name (payload `base:script/queries`).
#pragma once

#include "orv_core/base/result.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv_core::script {

struct Query {
    std::uint32_t id = 0;
    std::string name;  // UTF-8; stored bytes that are not valid UTF-8 read as U+FFFD
    bool operator==(const Query&) const = default;
};

Result<std::vector<Query>> decode_queries(std::span<const std::uint8_t> bytes);

// Refuses what the stored form cannot hold: more than 65,535 queries ("too many script
// queries") and a name with a zero byte in it ("script query {} holds a NUL").
Result<std::vector<std::uint8_t>> encode_queries(std::span<const Query> queries);

// The id of the first query whose name equals `name`, ASCII letters compared without
// regard to case.
std::optional<std::uint32_t> query_id(std::span<const Query> queries, std::string_view name);

}  // namespace orv_core::script
