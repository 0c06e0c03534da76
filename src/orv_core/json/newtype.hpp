// Enumerations whose variants carry a value, stored as an object whose only key is the
// variant's name: {"Int": -25}. The unit form beside it is `Reader::read_variant`.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/json/reader.hpp"

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

namespace orv_core::json {

// The variant's index, its value read by `read_value(reader, index)`. A bare name of a
// variant fails with "invalid type: unit variant, expected newtype variant", an unknown
// name as an unknown variant, a second key as an unknown field of the object's place
// (`Reader::end_variant`), and any other kind of value with "expected value".
Result<std::size_t> read_newtype_variant(Reader& in, std::span<const std::string_view> names,
                                         const std::function<Result<void>(Reader&, std::size_t)>& read_value);

}  // namespace orv_core::json
