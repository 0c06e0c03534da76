// Fuzzes the ship list's readers of the model tables: the first 20 bytes are model 0's
// record, the next 48 its statistics block, the rest the zero-separated model names; the
// name number of the block and the first two bytes pick names too.
#include "orv_content/cache/asset_lookup.hpp"
#include "orvane/ships/ship_list.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace {

constexpr std::size_t kRecord = 20;
constexpr std::size_t kBlock = 48;

class Tables final : public orv_content::AssetLookup {
public:
    Tables(std::span<const std::uint8_t> records, std::span<const std::uint8_t> stats, std::span<const std::uint8_t> names)
        : records_(records), stats_(stats), names_(names) {}
    std::span<const orv_content::CacheFile> records() const override { return {}; }
    const orv_content::CacheFile* record(std::string_view) const override { return nullptr; }
    std::optional<std::span<const std::uint8_t>> payload(std::string_view id) const override {
        if (id == "base:model/records") return records_;
        if (id == "base:ship/stats") return stats_;
        if (id == "base:text/model-names") return names_;
        return std::nullopt;
    }

private:
    std::span<const std::uint8_t> records_, stats_, names_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (size >= 2) (void)orvane::ships::name_at(bytes.subspan(2), data[0] | data[1] << 8);
    if (size < kRecord + kBlock) return 0;
    const Tables tables(bytes.first(kRecord), bytes.subspan(kRecord, kBlock), bytes.subspan(kRecord + kBlock));
    (void)orvane::ships::model_name(tables, 0);
    (void)orvane::ships::npc_spec(tables, 0);
    (void)orvane::ships::object_spec(tables, 0, 7);
    (void)orvane::ships::object_spec(tables, 1, 7);
    return 0;
}
