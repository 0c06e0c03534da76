// The field table of a stored record: the one list of its keys, in declaration order,
// that both its reader (`read_record`) and its writer (`write_record`) walk, so that
// every key is spelt once.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace orv_core::json {

enum class Presence : std::uint8_t {
    Required,   // missing: "missing field"; short array: "invalid length"
    Optional,   // missing or null: none (the field reader sees null and takes it)
    Defaulted,  // missing: keeps the value the target was made with
    Omissible,  // read as Optional; a record's writer leaves the key out when it holds none, and the
                // array form may leave it off the end
};

struct Field {
    std::string_view name;
    Presence presence = Presence::Required;
};

struct RecordShape {
    std::string_view name;  // "Deadline": the failure texts say "struct Deadline"
    std::span<const Field> fields;
    // A key that names no field fails the read (the stored records' rule); a reader of
    // documents that carry more than it reads skips such keys instead.
    bool refuse_unknown = true;
};

}  // namespace orv_core::json
