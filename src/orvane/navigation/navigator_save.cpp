#include "orvane/navigation/navigator_save.hpp"

#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"

namespace orvane::navigation {

orv_core::Result<void> NavigatorSave::validate() const {
    return orv_core::Error{"Save has a navigator record, which this build cannot save yet."};
}

void NavigatorSave::write_json(orv_core::json::Writer& out) const {
    out.begin_object();
    out.end_object();
}

orv_core::Result<NavigatorSave> NavigatorSave::read_json(orv_core::json::Reader& in) {
    // Null never reaches here: the save's optional key takes it as no record.
    const orv_core::json::Token& next = in.peek();
    if (next.kind == orv_core::json::TokenKind::End || next.kind == orv_core::json::TokenKind::Fault)
        return in.stream_error();
    return in.error_at(next.start, "navigator records are not read by this build");
}

}  // namespace orvane::navigation
