// Payload validation: whether one payload is exactly what its manifest record says: its size
// and SHA-256, then the shape rules of its asset kind (fixed sizes, counts, ranges,
// signatures, or a full parse by the reader that the payload's user runs on it).
#pragma once

#include "orv_content/cache/manifest.hpp"
#include "orv_core/base/result.hpp"

#include <cstdint>
#include <span>

namespace orv_content {

orv_core::Result<void> validate_payload(const CacheFile& record, std::span<const std::uint8_t> payload);
// The kind's shape rules alone: for a payload whose record was just made from these very
// bytes, where the size and digest hold by construction.
orv_core::Result<void> validate_payload_shape(const CacheFile& record, std::span<const std::uint8_t> payload);

}  // namespace orv_content
