// Fuzzes the check of each cache payload against its asset kind, which the cache reader
// runs only behind a matching CRC-32 and SHA-256 (out of a mutation's reach in the
// content_cache target). The input is the kind in its compact JSON form, a line feed,
// then the payload; the record is made to match the payload's size and digest so that
// the kind's own rule decides.
#include "orv_content/cache/asset_kind.hpp"
#include "orv_content/cache/manifest.hpp"
#include "orv_content/cache/payload_check.hpp"
#include "orv_core/json/reader.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orv_content;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t line_end = input.find('\n');
    if (line_end == std::string_view::npos) return 0;
    auto kind = orv_core::json::read_document<AssetKind>(
        input.substr(0, line_end), [](orv_core::json::Reader& r) { return read_asset_kind(r); });
    if (!kind) return 0;
    const std::span<const std::uint8_t> payload(data + line_end + 1, size - line_end - 1);
    const CacheFile record{"base:fuzz/payload", "fuzz/payload.bin", payload.size(), digest(payload), *kind};
    (void)validate_payload(record, payload);
    return 0;
}
