// The navigator's saved record as the save file carries it under `navigation`. This build
// saves no navigator yet: the record is a stand-in that no save holds. Reading refuses any
// value but null (which the save reads as no record), and validation refuses a present
// record, so a file with a navigator record is never half understood and never written.
#pragma once

#include "orv_core/base/result.hpp"

namespace orv_core::json {
class Reader;
class Writer;
}  // namespace orv_core::json

namespace orvane::navigation {

struct NavigatorSave {
    orv_core::Result<void> validate() const;
    void write_json(orv_core::json::Writer& out) const;
    static orv_core::Result<NavigatorSave> read_json(orv_core::json::Reader& in);
    friend bool operator==(const NavigatorSave&, const NavigatorSave&) = default;
};

}  // namespace orvane::navigation
