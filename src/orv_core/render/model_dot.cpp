#include "orv_core/render/model_dot.hpp"

#include "orv_core/base/format.hpp"

#include <algorithm>

namespace orv_core::model_dot {

namespace {

constexpr std::uint8_t kMaxDotSize = 16;

RowList row_list(const std::uint8_t* b) {
    RowList r{};
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<std::int8_t>(b[i]);
    return r;
}

bool has_end_marker(const RowList& r) {
    return std::any_of(r.begin() + 1, r.end(), [](std::int8_t b) { return b < 0; });
}

}  // namespace

Result<DotTables> DotTables::from_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kBytes) return Error{format("The dot tables must be {} bytes, not {}.", kBytes, bytes.size())};
    if (std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b > kMaxDotSize; }))
        return Error{"A dot size is out of range."};
    DotTables t;
    std::copy_n(bytes.begin(), 9, t.core.begin());
    std::copy_n(bytes.begin() + 9, 9, t.halo.begin());
    return t;
}

Result<ObjectDotTables> ObjectDotTables::from_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kFixedBytes || (bytes.size() - kFixedBytes) % kModelRecordBytes != 0)
        return Error{format("The object dot tables are {} bytes, not {} plus whole model records.", bytes.size(),
                            kFixedBytes)};
    ObjectDotTables t;
    for (std::size_t s = 0; s < kSprites; ++s) {
        t.sprites[s].halo = row_list(bytes.data() + 18 * s);
        t.sprites[s].core = row_list(bytes.data() + 18 * s + 9);
        if (!has_end_marker(t.sprites[s].halo) || !has_end_marker(t.sprites[s].core))
            return Error{"A dot sprite has no end marker."};
    }
    for (std::size_t i = 0; i < kSizeMap; ++i) {
        const auto v = static_cast<std::int8_t>(bytes[kSprites * 18 + i]);
        if (v < -7 || v > 0) return Error{"A dot size map entry is out of range."};
        t.size_map[i] = v;
    }
    for (std::size_t at = kFixedBytes; at < bytes.size(); at += kModelRecordBytes) {
        auto& rec = t.models.emplace_back();
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kModelRecordBytes, rec.begin());
    }
    return t;
}

}  // namespace orv_core::model_dot
